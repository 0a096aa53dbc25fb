#include "databasefailuretext.h"

#include "dbtest.h"
#include "language.h"

namespace {

using DatabaseFailureCauseTest = DbTest;

// What a message adds under its text after a failure, in both languages: the database server that does
// not answer, the SQLite catalog's folder out of reach; nothing after a statement the catalog refused.
TEST_P(DatabaseFailureCauseTest, EachFailureNamesItsCauseAndWhatToDo)
{
    DbParameters away = Parameters();
    away.port = 1;  // nothing listens there
    away.file = QStringLiteral("/dev/null/Corvanti.sqlite");
    const bool sqlite = GetParam() == DbBackend::kSqlite;
    const struct {
        int language;
        QString headline;
        QString advice;
    } cases[] = {
        {kLanguageItalian,
         sqlite ? QStringLiteral("La cartella /dev/null non è raggiungibile.")
                : QStringLiteral("Il server del database non risponde ("),
         sqlite ? QStringLiteral("Controllare che la cartella /dev/null esista e, se è quella condivisa dal server, che sia "
                                 "montata su questo computer; poi riprovare.")
                : QStringLiteral("Attendere che torni raggiungibile, poi riprovare; se non torna, controllare il computer "
                                 "server, il suo servizio PostgreSQL e la rete.")},
        {kLanguageEnglish,
         sqlite ? QStringLiteral("The folder /dev/null cannot be reached.")
                : QStringLiteral("The database server does not answer ("),
         sqlite ? QStringLiteral("Check that the folder /dev/null exists and, if it is the one the server shares, that it "
                                 "is mounted on this computer; then try again.")
                : QStringLiteral("Wait until it can be reached again, then try again; if it does not come back, check the "
                                 "server computer, its PostgreSQL service and the network.")},
    };
    for (const auto& [language, headline, advice] : cases) {
        SetLanguage(language);
        CDbConnection connection(away);
        connection.SetTarget(kServer, true);
        ASSERT_NE(connection.Open(), kNoError);
        const QStringList lines = DatabaseFailureCause(connection).split(u'\n');
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(headline)) << lines[0].toStdString();
        EXPECT_EQ(lines[1], advice);
    }
    SetLanguage(kLanguageItalian);

    // A statement the catalog refuses is no outage: nothing is added to the message's own text.
    auto database = StartEngineDatabase();
    ASSERT_NE(database->OpenRecordset(QStringLiteral("SELECT NoSuchColumn FROM EngineConfiguration")), kNoError);
    EXPECT_EQ(DatabaseFailureCause(*database), QString()) << database->LastError().toStdString();
    EXPECT_EQ(SaveFailureCause(*database, QStringLiteral("/dev/null/")),
              QStringLiteral("La cartella /dev/null/ non è raggiungibile.\nControllare che la cartella /dev/null/ esista e, "
                             "se è quella condivisa dal server, che sia montata su questo computer; poi riprovare."));
}

INSTANTIATE_DB_TEST(DatabaseFailureCauseTest);

}  // namespace
