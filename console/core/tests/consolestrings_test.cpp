/*
 * Checks the console's user-visible strings: the engine and TAPI outcome texts, the country-code
 * notice in both languages, the short titles found at a fixed base plus a result code, and the
 * start-up progress texts with and without a PBX name. The expected texts are Italian, so each
 * test that switches language sets Italian again before it ends, keeping the lookups of later
 * tests in that language.
 */
#include "engineerrorcode.h"
#include "engineoutcome.h"
#include "language.h"
#include "startupprogress.h"
#include "stringtable.h"

#include "qstringprinter.h"

#include <gtest/gtest.h>

namespace {

// Base id of the result-code titles in the string table: a code's title sits at this base plus the
// code, so code 59 is read from id 15059.
constexpr unsigned kResultCodeStrings = 15000;

TEST(ConsoleStrings, EngineAndTapiOutcomesHaveTheirTexts)
{
    // Pairs the text each call actually returned with the text it must equal, so a single loop
    // checks every outcome of both services.
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {EngineOutcomeText(kEngineStarted), QStringLiteral("Nessun errore")},
        {EngineOutcomeText(kEngineDatabaseNotConfigured), QStringLiteral("Database non configurato")},
        {EngineOutcomeText(kEngineDatabaseNotConnected), QStringLiteral("Database non connesso")},
        {EngineOutcomeText(kEngineTcpServerFailed), QStringLiteral("Avvio TCP/IP Server")},
        {EngineOutcomeText(kEngineTcpClientFailed), QStringLiteral("Avvio TCP/IP Client")},
        {EngineOutcomeText(kEngineUdpServerFailed), QStringLiteral("Avvio UDP Server")},
        {EngineOutcomeText(kEngineConfigurationFailed), QStringLiteral("Avvio configurazione")},
        {TapiServiceOutcomeText(kTapiStarted), QStringLiteral("Nessun errore")},
        {TapiServiceOutcomeText(kTapiEngineNotStarted), QStringLiteral("Engine non avviato")},
        {TapiServiceOutcomeText(kTapiServerFailed), QStringLiteral("Avvio TAPI server")},
        {TapiServiceOutcomeText(kTapiPbxFault), QStringLiteral("Errore centralino")},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.text, test.expected);
}

// The notice of a missing country code names where the code is set on this system, in either language.
TEST(ConsoleStrings, TheCountryCodeNoticeNamesWhereTheCodeIsSet)
{
    constexpr unsigned kNoCountryCodeString = 10089;
    // The same checks run for each language: the notice must name the ini file, its section and
    // its key, and must contain none of the three control-panel or modem words.
    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        const QString notice = LoadResString(kNoCountryCodeString);
        for (const char* name : {"Shared/Registry.ini", "[Telephony]", "CountryCode"})
            EXPECT_TRUE(notice.contains(QLatin1String(name))) << language << ": " << notice.toStdString();
        for (const char* windows : {"Pannello di Controllo", "Control Panel", "Modem"})
            EXPECT_FALSE(notice.contains(QLatin1String(windows))) << language << ": " << notice.toStdString();
    }
    // Restores Italian, which the expected texts of the other tests rely on.
    SetLanguage(kLanguageItalian);
}

TEST(ConsoleStrings, ResultCodesShowTheConsolesShortTitles)
{
    struct Case {
        unsigned code;
        QString title;
    };
    const Case cases[] = {
        {kNoError, QStringLiteral("Nessun errore")},
        {kResourceAlreadyOpen, QStringLiteral("Risorsa occupata")},
        {kResourceOpenFailed, QStringLiteral("Avvio comunicazione")},
        {kSerialTimedOut, QStringLiteral("Configurazione risorsa")},
        {kChannelTimeout, QStringLiteral("Timeout dati")},
        {kServerTimeout, QStringLiteral("Timeout dati")},
        {kServerNoData, QStringLiteral("Allocazione dinamica")},
        {kClientShortHeader, QStringLiteral("Mancata risposta")},
        {kAcknowledgeStatus3, QStringLiteral("Parametro errato")},
        {kDbNotConnected, QStringLiteral("Errore connessione DB")},
        {59, QStringLiteral("Errore Buffer UDP")},
        // Never produced, so the console has no title of its own: the shared text shows.
        {17, QStringLiteral("Errore di configuratione porta seriale")},
        // From 60 on the console's table holds start-up messages, not codes.
        {62, QStringLiteral("L'applicazione verrà chiusa")},
    };
    // The code is streamed into the failure message so that a mismatch shows which code failed.
    for (const Case& test : cases)
        EXPECT_EQ(LoadResString(kResultCodeStrings + test.code), test.title) << test.code;
    // Every code from 0 to 59 must resolve to non-empty text, including the codes not listed in
    // the cases above.
    for (unsigned code = 0; code < 60; ++code)
        EXPECT_FALSE(LoadResString(kResultCodeStrings + code).isEmpty()) << code;
}

TEST(ConsoleStrings, ProgressTextsNameThePbx)
{
    EXPECT_EQ(LoadResString(kProgressConnectingDatabase), QStringLiteral("Connessione al database in corso..."));
    EXPECT_EQ(LoadResString(kProgressStartingUdpServer), QStringLiteral("Avvio Pultex UDP server..."));
    // PbxProgressText puts the given PBX name into the progress text, so "Hotel" makes the text
    // end in "centrale Hotel...".
    EXPECT_EQ(PbxProgressText(kProgressReadingInitialization, QStringLiteral("Hotel")),
              QStringLiteral("Richiesta inizializzazione per centrale Hotel..."));
    EXPECT_EQ(PbxProgressText(kProgressProcessingCallLog, QStringLiteral("PBX2")),
              QStringLiteral("Processamento log chiamate per centrale PBX2..."));
    // Only the TAPI text is checked in English, and the language goes back to Italian right after.
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(LoadResString(kProgressStartingTapi), QStringLiteral("Starting the TAPI service..."));
    SetLanguage(kLanguageItalian);
}

}  // namespace
