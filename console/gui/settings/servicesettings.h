#pragma once

class CContactCache;
class InstallationSettings;
class QWidget;
struct EngineSettings;

// The engine's configuration: the access password first when the configuration is protected (a wrong or
// cancelled one shows "Password di accesso non valida" and opens nothing), then the configuration sheet,
// whose values are taken over when it ends with OK. True when they were.
bool OpenEngineConfiguration(InstallationSettings& installation, EngineSettings& settings, QWidget* parent);

// The TAPI driver's settings, over the contacts that the console keeps.
void OpenTapiSettings(CContactCache& contacts, EngineSettings& settings, QWidget* parent);
