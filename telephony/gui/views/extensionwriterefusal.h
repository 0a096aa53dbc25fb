#pragma once

#include <QByteArray>
#include <QString>

// Why a guarded wake-up or programming write of an extension changed nothing, or only the PBX, with what the
// catalog holds (`holds`, the stored record; empty when it could not be read). Empty for any other result,
// which the error box shows.
QString WakeUpRefusalText(int result, int extension, const QByteArray& holds);
QString ProgrammingRefusalText(int result, int extension);
