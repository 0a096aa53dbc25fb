#include "sharedratingfile.h"

#include "busywaitobserver.h"
#include "ratingconfigurationsteps.h"
#include "rulematcher.h"
#include "ruleordering.h"
#include "tempsuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

// Two workstations' Tarivo on one shared configuration file: each reads it at its start, edits, and stores
// at its end, in either order. Edits of different items are all kept; an item both changed is told to the
// one storing second, whose choice decides.
namespace {

const OleDate kNow(2030, 3, 14, 9, 26, 53);
constexpr int kUrbanGroup = 0;
constexpr int kZoneOneGroup = 2;
constexpr int kZoneSevenGroup = 14;
constexpr int kLongDistanceTariff = 3;

using Edit = std::function<void(RatingConfiguration&)>;

void RenameTariff(RatingConfiguration& configuration, int tariff, const QString& name)
{
    configuration.tariffs.tariffs[static_cast<std::size_t>(tariff)].name = name;
}

void AddPrefix(RatingConfiguration& configuration, int group, const QString& number)
{
    configuration.prefixGroups.groups[static_cast<std::size_t>(group)].entries.push_back({number, number});
}

bool HasPrefix(const RatingConfiguration& configuration, int group, const QString& number)
{
    for (const PrefixEntry& entry : configuration.prefixGroups.groups[static_cast<std::size_t>(group)].entries)
        if (entry.number == number)
            return true;
    return false;
}

int FindRule(const RatingConfiguration& configuration, const QString& name)
{
    for (int r = 0; r < configuration.rules.Count(); ++r)
        if (configuration.rules.rules[static_cast<std::size_t>(r)].name == name)
            return r;
    return -1;
}

class SharedRatingFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("PrcCnf.psx"));
        RatingConfiguration built;
        ASSERT_EQ(RunRatingFirstRun(built, m_path, nullptr, kNow), RatingFileResult::Ok);
    }

    // Both workstations read the file, edit, and store in the given order; the file as it ends.
    RatingConfiguration Run(const Edit& first, const Edit& second, bool secondStoresFirst,
                            RatingMergeChoice choice = RatingMergeChoice::Mine)
    {
        SharedRatingFile files[2] = {SharedRatingFile(m_path), SharedRatingFile(m_path)};
        RatingConfiguration configurations[2];
        for (int w = 0; w < 2; ++w)
            EXPECT_EQ(files[w].Load(configurations[w]), RatingFileResult::Ok);
        first(configurations[0]);
        second(configurations[1]);
        const int order[2] = {secondStoresFirst ? 1 : 0, secondStoresFirst ? 0 : 1};
        for (int step = 0; step < 2; ++step) {
            const int w = order[step];
            EXPECT_EQ(files[w].Store(configurations[w],
                                     [&](const RatingConflict& conflict) {
                                         told.push_back({step, conflict.item, conflict.name});
                                         return choice;
                                     }),
                      RatingFileResult::Ok);
        }
        RatingConfiguration stored;
        EXPECT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
        return stored;
    }

    struct Told {
        int step;
        RatingConflict::Item item;
        QString name;
    };

    TempSuite m_suite;  // the default logo path lies in its Shared folder
    QTemporaryDir m_dir;
    QString m_path;
    std::vector<Told> told;
};

// Edits of different items (tariffs, prefixes of one group and of another, a rule added and another
// deleted, the print settings), stored in both orders: nothing is asked, everything is kept.
TEST_F(SharedRatingFileTest, EditsOfDifferentItemsAreAllKept)
{
    const QString deleted = [] {
        RatingConfiguration defaults;
        RunRatingFirstRun(defaults, QString(), nullptr, kNow);
        return defaults.rules.rules.back().name;
    }();
    const Edit first = [](RatingConfiguration& c) {
        RenameTariff(c, 2, QStringLiteral("Urbana A"));
        AddPrefix(c, kUrbanGroup, QStringLiteral("02"));
        SortRuleTable(c.rules, c.prefixGroups);
        RatingRule pesaro;
        pesaro.name = QStringLiteral("Pesaro");
        pesaro.expressions = {{kBeginsWith, QStringLiteral("0721")}};
        pesaro.tariffSlot = 5;
        InsertRuleOrdered(pesaro, c.rules, c.prefixGroups);
        c.printSettings.title = QStringLiteral("Hotel A");
    };
    const Edit second = [](RatingConfiguration& c) {
        RenameTariff(c, 5, QStringLiteral("Verde B"));
        AddPrefix(c, kUrbanGroup, QStringLiteral("06"));
        AddPrefix(c, kZoneOneGroup, QStringLiteral("0046"));
        SortRuleTable(c.rules, c.prefixGroups);
        c.rules.rules.pop_back();
    };
    for (const bool secondStoresFirst : {false, true}) {
        SCOPED_TRACE(secondStoresFirst ? "second ends first" : "first ends first");
        told.clear();
        SetUp();
        const RatingConfiguration c = Run(first, second, secondStoresFirst);
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(c.tariffs.tariffs[2].name, QStringLiteral("Urbana A"));
        EXPECT_EQ(c.tariffs.tariffs[5].name, QStringLiteral("Verde B"));
        EXPECT_TRUE(HasPrefix(c, kUrbanGroup, QStringLiteral("02")));
        EXPECT_TRUE(HasPrefix(c, kUrbanGroup, QStringLiteral("06")));
        EXPECT_TRUE(HasPrefix(c, kZoneOneGroup, QStringLiteral("0046")));
        EXPECT_EQ(FindRuleTariff(QStringLiteral("0612345"), c.rules, c.prefixGroups), 2);
        EXPECT_EQ(FindRuleTariff(QStringLiteral("0212345"), c.rules, c.prefixGroups), 2);
        EXPECT_EQ(FindRuleTariff(QStringLiteral("0721123456"), c.rules, c.prefixGroups), 5);
        EXPECT_EQ(FindRule(c, deleted), -1);
        EXPECT_EQ(c.rules.Count(), 33);
        EXPECT_EQ(c.printSettings.title, QStringLiteral("Hotel A"));
    }
}

// Both rename one tariff: the workstation storing second is told, and its choice stands in the file.
TEST_F(SharedRatingFileTest, OneItemChangedByBothIsToldToTheSecond)
{
    const Edit first = [](RatingConfiguration& c) { RenameTariff(c, 3, QStringLiteral("Prima")); };
    const Edit second = [](RatingConfiguration& c) { RenameTariff(c, 3, QStringLiteral("Seconda")); };
    for (const RatingMergeChoice choice : {RatingMergeChoice::Mine, RatingMergeChoice::Theirs}) {
        for (const bool secondStoresFirst : {choice == RatingMergeChoice::Theirs}) {
            told.clear();
            SetUp();
            const RatingConfiguration stored = Run(first, second, secondStoresFirst, choice);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].step, 1);
            EXPECT_EQ(told[0].item, RatingConflict::Item::Tariff);
            const QString secondToStore = secondStoresFirst ? QStringLiteral("Prima") : QStringLiteral("Seconda");
            const QString firstToStore = secondStoresFirst ? QStringLiteral("Seconda") : QStringLiteral("Prima");
            EXPECT_EQ(told[0].name, secondToStore);
            EXPECT_EQ(stored.tariffs.tariffs[3].name, choice == RatingMergeChoice::Mine ? secondToStore : firstToStore);
        }
    }
}

// The print settings stored on their own leave this workstation's other edits for its end, and another
// workstation's edits stored meanwhile stay.
TEST_F(SharedRatingFileTest, PrintSettingsStoredAloneKeepEveryonesEdits)
{
    SharedRatingFile mineFile(m_path);
    SharedRatingFile otherFile(m_path);
    RatingConfiguration mine;
    RatingConfiguration other;
    ASSERT_EQ(mineFile.Load(mine), RatingFileResult::Ok);
    ASSERT_EQ(otherFile.Load(other), RatingFileResult::Ok);
    const auto refuse = [](const RatingConflict&) {
        ADD_FAILURE() << "nothing was changed by both";
        return RatingMergeChoice::Theirs;
    };

    RenameTariff(other, 4, QStringLiteral("Cellulari B"));
    ASSERT_EQ(otherFile.Store(other, refuse), RatingFileResult::Ok);
    RenameTariff(mine, 2, QStringLiteral("Urbana A"));
    mine.printSettings.title = QStringLiteral("Hotel A");
    ASSERT_EQ(mineFile.StorePrintSettings(mine.printSettings, refuse), RatingFileResult::Ok);

    RatingConfiguration stored;
    ASSERT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
    EXPECT_EQ(stored.printSettings.title, QStringLiteral("Hotel A"));
    EXPECT_EQ(stored.tariffs.tariffs[4].name, QStringLiteral("Cellulari B"));
    EXPECT_NE(stored.tariffs.tariffs[2].name, QStringLiteral("Urbana A"));  // at the end, with the rest

    ASSERT_EQ(mineFile.Store(mine, refuse), RatingFileResult::Ok);
    ASSERT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
    EXPECT_EQ(stored.printSettings.title, QStringLiteral("Hotel A"));
    EXPECT_EQ(stored.tariffs.tariffs[4].name, QStringLiteral("Cellulari B"));
    EXPECT_EQ(stored.tariffs.tariffs[2].name, QStringLiteral("Urbana A"));
    EXPECT_EQ(mine.tariffs.tariffs[4].name, QStringLiteral("Cellulari B"));  // what it now holds, as stored
}

// What both changed is asked with no lock held: a workstation's question never holds up another's store.
// An item that only the file as read under the lock puts in question (another workstation stored it while
// this one was asking) keeps the file's side, and the store says so.
TEST_F(SharedRatingFileTest, QuestionsComeBeforeTheLockAndLaterConflictsKeepTheFilesSide)
{
    SharedRatingFile mineFile(m_path);
    SharedRatingFile otherFile(m_path);
    SharedRatingFile thirdFile(m_path);
    RatingConfiguration mine;
    RatingConfiguration other;
    RatingConfiguration third;
    ASSERT_EQ(mineFile.Load(mine), RatingFileResult::Ok);
    ASSERT_EQ(otherFile.Load(other), RatingFileResult::Ok);
    ASSERT_EQ(thirdFile.Load(third), RatingFileResult::Ok);
    RenameTariff(other, 3, QStringLiteral("Altra"));
    ASSERT_EQ(otherFile.Store(other, nullptr), RatingFileResult::Ok);
    RenameTariff(mine, 3, QStringLiteral("Mia"));
    RenameTariff(mine, 4, QStringLiteral("Mia anche"));
    RenameTariff(third, 4, QStringLiteral("Terza"));

    int asked = 0;
    ASSERT_EQ(mineFile.Store(mine,
                             [&](const RatingConflict& conflict) {
                                 ++asked;
                                 EXPECT_EQ(conflict.name, QStringLiteral("Mia"));
                                 QLockFile lock(mineFile.LockPath());
                                 EXPECT_TRUE(lock.tryLock(0)) << "asked under the lock";
                                 lock.unlock();
                                 // Meanwhile a third workstation stores the other tariff.
                                 EXPECT_EQ(thirdFile.Store(third, nullptr), RatingFileResult::Ok);
                                 return RatingMergeChoice::Mine;
                             }),
              RatingFileResult::Ok);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(mineFile.KeptTheirsUnasked());
    RatingConfiguration stored;
    ASSERT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
    EXPECT_EQ(stored.tariffs.tariffs[3].name, QStringLiteral("Mia"));
    EXPECT_EQ(stored.tariffs.tariffs[4].name, QStringLiteral("Terza"));
}

// README's layout for several workstations: each one's Shared/PrcCnf.psx is a link to the server's file.
class LinkedRatingFiles : public testing::Test {
protected:
    static constexpr int kWorkstations = 2;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir root(m_dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("server/Shared")));
        m_serverPath = root.filePath(QStringLiteral("server/Shared/PrcCnf.psx"));
        RatingConfiguration built;
        ASSERT_EQ(RunRatingFirstRun(built, m_serverPath, nullptr, kNow), RatingFileResult::Ok);
        for (int w = 0; w < kWorkstations; ++w) {
            const QString shared = QStringLiteral("workstation%1/Shared").arg(w);
            ASSERT_TRUE(root.mkpath(shared));
            m_links[w] = root.filePath(shared + QStringLiteral("/PrcCnf.psx"));
            ASSERT_TRUE(QFile::link(m_serverPath, m_links[w]));
        }
    }

    TempSuite m_suite;
    QTemporaryDir m_dir;
    QString m_serverPath;
    QString m_links[kWorkstations];
};

TEST_F(LinkedRatingFiles, EveryWorkstationTakesTheLockBesideTheServersFile)
{
    const QString serverLock = QFileInfo(m_serverPath).canonicalFilePath() + QStringLiteral(".lock");
    for (const QString& link : m_links)
        EXPECT_EQ(SharedRatingFile(link).LockPath(), serverLock);

    // While another workstation's store holds the lock, this one's is refused and changes nothing.
    SharedRatingFile file(m_links[1], 0);
    RatingConfiguration configuration;
    ASSERT_EQ(file.Load(configuration), RatingFileResult::Ok);
    RenameTariff(configuration, 3, QStringLiteral("Mia"));
    const QByteArray before = [&] {
        QFile server(m_serverPath);
        return server.open(QIODevice::ReadOnly) ? server.readAll() : QByteArray();
    }();
    QLockFile held(serverLock);
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::Locked);
    QFile server(m_serverPath);
    ASSERT_TRUE(server.open(QIODevice::ReadOnly));
    EXPECT_EQ(server.readAll(), before);
}

// Both workstations end at the same moment, each with its own edit, round after round: the server's file
// keeps both, and each workstation's file is still the link to it.
TEST_F(LinkedRatingFiles, StoresAtTheSameMomentKeepBothSides)
{
    constexpr int kRounds = 20;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<SharedRatingFile> files;
        RatingConfiguration configurations[kWorkstations];
        for (int w = 0; w < kWorkstations; ++w) {
            files.emplace_back(m_links[w]);
            ASSERT_EQ(files.back().Load(configurations[w]), RatingFileResult::Ok);
            RenameTariff(configurations[w], 2 + w, QStringLiteral("Giro %1 postazione %2").arg(round).arg(w));
        }
        RatingFileResult results[kWorkstations];
        std::vector<std::thread> stores;
        for (int w = 0; w < kWorkstations; ++w)
            stores.emplace_back([&, w] { results[w] = files[static_cast<std::size_t>(w)].Store(configurations[w], nullptr); });
        for (std::thread& store : stores)
            store.join();
        RatingConfiguration stored;
        ASSERT_EQ(LoadRatingConfiguration(m_serverPath, kRatingFileOlderTag, kRatingFileTag, stored),
                  RatingFileResult::Ok);
        for (int w = 0; w < kWorkstations; ++w) {
            EXPECT_EQ(results[w], RatingFileResult::Ok);
            if (stored.tariffs.tariffs[static_cast<std::size_t>(2 + w)].name !=
                QStringLiteral("Giro %1 postazione %2").arg(round).arg(w))
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
    for (const QString& link : m_links)
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
}

// A workstation's name made a hard link to the server's file, in place of a symbolic one: a save would give
// that name a file of its own and the other workstations would no longer see its stores. The store is
// refused, both names stay the one file, and it holds what it held.
TEST_F(LinkedRatingFiles, AHardLinkedFileIsNotWrittenAndStaysOneFile)
{
    const QString hardLink = QFileInfo(m_links[0]).absolutePath() + QStringLiteral("/PrcCnfFisico.psx");
    ASSERT_EQ(::link(QFile::encodeName(m_serverPath).constData(), QFile::encodeName(hardLink).constData()), 0);
    const auto contentOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contentOf(m_serverPath);
    for (const QString& name : {hardLink, m_links[1]}) {
        SharedRatingFile file(name);
        RatingConfiguration configuration;
        ASSERT_EQ(file.Load(configuration), RatingFileResult::Ok);
        RenameTariff(configuration, 3, QStringLiteral("Mia"));
        EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::HardLinked) << name.toStdString();
    }
    struct stat server {};
    struct stat linked {};
    ASSERT_EQ(::stat(QFile::encodeName(m_serverPath).constData(), &server), 0);
    ASSERT_EQ(::stat(QFile::encodeName(hardLink).constData(), &linked), 0);
    EXPECT_EQ(server.st_ino, linked.st_ino) << "the names lead to one file";
    EXPECT_EQ(contentOf(m_serverPath), before);
}

// With nothing edited since the file was read, a store writes nothing, whatever the file: a hard-linked one
// is no reason for a refusal, and the names stay one file.
TEST_F(LinkedRatingFiles, AStoreWithNothingEditedWritesNothingEvenToAHardLinkedFile)
{
    const QString hardLink = QFileInfo(m_links[0]).absolutePath() + QStringLiteral("/PrcCnfFisico.psx");
    ASSERT_EQ(::link(QFile::encodeName(m_serverPath).constData(), QFile::encodeName(hardLink).constData()), 0);
    for (const QString& name : {hardLink, m_links[1]}) {
        SharedRatingFile file(name);
        RatingConfiguration configuration;
        ASSERT_EQ(file.Load(configuration), RatingFileResult::Ok);
        EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::Ok) << name.toStdString();
        EXPECT_FALSE(file.KeptTheirsUnasked());
    }
    struct stat server {};
    struct stat linked {};
    ASSERT_EQ(::stat(QFile::encodeName(m_serverPath).constData(), &server), 0);
    ASSERT_EQ(::stat(QFile::encodeName(hardLink).constData(), &linked), 0);
    EXPECT_EQ(server.st_ino, linked.st_ino);
    EXPECT_EQ(server.st_nlink, 2u);
}

// Another rule or period chosen in the view, with a hard-linked file: a selection is no edit, so nothing is
// written and nothing refused, and the names stay one file.
TEST_F(LinkedRatingFiles, ASelectionAloneIsNoRefusalOfAHardLinkedFile)
{
    const QString hardLink = QFileInfo(m_links[0]).absolutePath() + QStringLiteral("/PrcCnfFisico.psx");
    ASSERT_EQ(::link(QFile::encodeName(m_serverPath).constData(), QFile::encodeName(hardLink).constData()), 0);
    SharedRatingFile file(hardLink);
    RatingConfiguration configuration;
    ASSERT_EQ(file.Load(configuration), RatingFileResult::Ok);
    configuration.viewState.selectedRule = static_cast<std::uint16_t>(configuration.viewState.selectedRule + 3);
    configuration.viewState.selectedTariff = static_cast<std::uint16_t>(configuration.viewState.selectedTariff + 1);
    EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::Ok);
    EXPECT_FALSE(file.KeptTheirsUnasked());
    struct stat server {};
    struct stat linked {};
    ASSERT_EQ(::stat(QFile::encodeName(m_serverPath).constData(), &server), 0);
    ASSERT_EQ(::stat(QFile::encodeName(hardLink).constData(), &linked), 0);
    EXPECT_EQ(server.st_ino, linked.st_ino);
    EXPECT_EQ(server.st_nlink, 2u);
    // An edit of the tables beside the selection is still refused.
    RenameTariff(configuration, 3, QStringLiteral("Mia"));
    EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::HardLinked);
}

// The defaults restored: written into the server's file through the workstation's link, which stays a
// link; a hard-linked name is refused and stays one file with the others.
TEST_F(LinkedRatingFiles, RestoredDefaultsGoWhereTheLinksLeadAndAHardLinkIsNotSplit)
{
    RatingConfiguration defaults;
    RunRatingFirstRun(defaults, QString(), nullptr, kNow);
    RenameTariff(defaults, 2, QStringLiteral("Ripristinata"));
    SharedRatingFile linked(m_links[0]);
    RatingConfiguration configuration;
    ASSERT_EQ(linked.Load(configuration), RatingFileResult::Ok);
    EXPECT_EQ(linked.Replace(defaults), RatingFileResult::Ok);
    EXPECT_TRUE(QFileInfo(m_links[0]).isSymLink());
    RatingConfiguration stored;
    ASSERT_EQ(LoadRatingConfiguration(m_serverPath, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
    EXPECT_EQ(stored.tariffs.tariffs[2].name, QStringLiteral("Ripristinata"));

    const QString hardLink = QFileInfo(m_links[1]).absolutePath() + QStringLiteral("/PrcCnfFisico.psx");
    ASSERT_EQ(::link(QFile::encodeName(m_serverPath).constData(), QFile::encodeName(hardLink).constData()), 0);
    SharedRatingFile hard(hardLink);
    ASSERT_EQ(hard.Load(configuration), RatingFileResult::Ok);
    RenameTariff(defaults, 2, QStringLiteral("Di nuovo"));
    EXPECT_EQ(hard.Replace(defaults), RatingFileResult::HardLinked);
    struct stat server {};
    struct stat other {};
    ASSERT_EQ(::stat(QFile::encodeName(m_serverPath).constData(), &server), 0);
    ASSERT_EQ(::stat(QFile::encodeName(hardLink).constData(), &other), 0);
    EXPECT_EQ(server.st_ino, other.st_ino);
}

// The wait for another workstation's lock ends as soon as the program is asked to end, and the store
// fails as locked, changing nothing.
TEST_F(LinkedRatingFiles, TheLockWaitEndsWhenTheProgramIsAskedToEnd)
{
    SharedRatingFile file(m_links[0], 60 * 60 * 1000);
    RatingConfiguration configuration;
    ASSERT_EQ(file.Load(configuration), RatingFileResult::Ok);
    RenameTariff(configuration, 3, QStringLiteral("Mia"));
    QLockFile held(file.LockPath());
    ASSERT_TRUE(held.tryLock(0));
    int asked = 0;
    file.SetStopWaiting([&asked] { return ++asked >= 3; });
    EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::Locked);
    EXPECT_TRUE(file.WaitStopped());
    EXPECT_EQ(asked, 3);
}

// A wait for another workstation's lock that lasts is told to the window's wait notice, whose Cancel ends
// it: the store fails as locked and changes nothing, and the notice goes.
TEST_F(LinkedRatingFiles, ALongLockWaitIsShownAndItsCancelEndsIt)
{
    struct Notice : BusyWaitObserver {
        bool KeepWaiting() override { return ++asked < 3; }
        void WaitEnded() override { ++ended; }
        int asked = 0;
        int ended = 0;
    } notice;
    SharedRatingFile file(m_links[0], 60 * 60 * 1000);
    RatingConfiguration configuration;
    ASSERT_EQ(file.Load(configuration), RatingFileResult::Ok);
    RenameTariff(configuration, 3, QStringLiteral("Mia"));
    QLockFile held(file.LockPath());
    ASSERT_TRUE(held.tryLock(0));
    file.SetWaitObserver(&notice);
    EXPECT_EQ(file.Store(configuration, nullptr), RatingFileResult::Locked);
    EXPECT_EQ(notice.asked, 3);
    EXPECT_EQ(notice.ended, 1);
    RatingConfiguration stored;
    ASSERT_EQ(LoadRatingConfiguration(m_serverPath, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
    EXPECT_NE(stored.tariffs.tariffs[3].name, QStringLiteral("Mia"));
}

// Both workstations add rules past the table's 64 and this one's are chosen: the other's left out are in
// the copy of the file as it was found, which the store makes before writing. No question taken for this
// workstation's side, no copy.
TEST_F(SharedRatingFileTest, YesAtAFullTableKeepsTheOtherSidesRulesInTheFileCopy)
{
    const QString copy = m_dir.filePath(QStringLiteral("PrcCnf_altra.epc"));
    const auto addRules = [](const QString& name, const QString& prefix, int count) {
        return [=](RatingConfiguration& c) {
            for (int r = 0; r < count; ++r) {
                RatingRule rule;
                rule.name = name + QString::number(r);
                rule.expressions = {{kBeginsWith, prefix + QString::number(r)}};
                rule.tariffSlot = 1;
                c.rules.rules.push_back(rule);
            }
            RenameTariff(c, 2, name);  // both changed the table
        };
    };
    RatingConfiguration defaults;
    RunRatingFirstRun(defaults, QString(), nullptr, kNow);
    const int room = RuleTable::kMaxRules - defaults.rules.Count();
    for (const RatingMergeChoice choice : {RatingMergeChoice::Mine, RatingMergeChoice::Theirs}) {
        QFile::remove(copy);
        RatingConfiguration built;
        ASSERT_EQ(RunRatingFirstRun(built, m_path, nullptr, kNow), RatingFileResult::Ok);
        SharedRatingFile files[2] = {SharedRatingFile(m_path), SharedRatingFile(m_path)};
        RatingConfiguration configurations[2];
        for (int w = 0; w < 2; ++w)
            ASSERT_EQ(files[w].Load(configurations[w]), RatingFileResult::Ok);
        addRules(QStringLiteral("Altra "), QStringLiteral("88"), room - 4)(configurations[0]);
        addRules(QStringLiteral("Mia "), QStringLiteral("77"), room - 4)(configurations[1]);
        ASSERT_EQ(files[0].Store(configurations[0], nullptr), RatingFileResult::Ok);
        files[1].SetFileCopyPath(copy);
        ASSERT_EQ(files[1].Store(configurations[1], [&](const RatingConflict&) { return choice; }), RatingFileResult::Ok);
        EXPECT_EQ(files[1].KeptFileCopy(), choice == RatingMergeChoice::Mine);
        RatingConfiguration kept;
        const bool copied = LoadRatingConfiguration(copy, kExportFileOlderTag, kExportFileTag, kept) == RatingFileResult::Ok;
        EXPECT_EQ(copied, choice == RatingMergeChoice::Mine);
        if (copied) {
            int theirs = 0;
            for (const RatingRule& rule : kept.rules.rules)
                theirs += rule.name.startsWith(QStringLiteral("Altra ")) ? 1 : 0;
            EXPECT_EQ(theirs, room - 4) << "every rule the other workstation added";
        }
    }
}

// One workstation puts prefix 00399 into zone 1's group, the other into zone 7's, and both change the long
// distance tariff. The tariff's question says nothing of what 00399 pays: that is asked by its prefix, and
// the answer holds in the file; what it leaves out is in a copy (the other's file as found, on Yes; this
// workstation's side copy, which a No makes, holds this one's).
TEST_F(SharedRatingFileTest, ANumberBothPutInTheirOwnGroupIsAskedBesideTheTariff)
{
    const QString copy = m_dir.filePath(QStringLiteral("PrcCnf_altra.epc"));
    const QString number = QStringLiteral("003994567");
    const auto slotOf = [&number](const RatingConfiguration& c) { return FindRuleTariff(number, c.rules, c.prefixGroups); };
    for (const RatingMergeChoice choice : {RatingMergeChoice::Mine, RatingMergeChoice::Theirs}) {
        const bool yes = choice == RatingMergeChoice::Mine;
        SCOPED_TRACE(yes ? "Yes" : "No");
        QFile::remove(copy);
        RatingConfiguration built;
        ASSERT_EQ(RunRatingFirstRun(built, m_path, nullptr, kNow), RatingFileResult::Ok);
        SharedRatingFile files[2] = {SharedRatingFile(m_path), SharedRatingFile(m_path)};
        RatingConfiguration configurations[2];
        for (int w = 0; w < 2; ++w)
            ASSERT_EQ(files[w].Load(configurations[w]), RatingFileResult::Ok);
        AddPrefix(configurations[0], kZoneSevenGroup, QStringLiteral("00399"));
        RenameTariff(configurations[0], kLongDistanceTariff, QStringLiteral("Interurbane B"));
        AddPrefix(configurations[1], kZoneOneGroup, QStringLiteral("00399"));
        RenameTariff(configurations[1], kLongDistanceTariff, QStringLiteral("Interurbane A"));
        const std::int16_t theirsSlot = slotOf(configurations[0]);
        const std::int16_t mineSlot = slotOf(configurations[1]);
        ASSERT_NE(theirsSlot, mineSlot);
        const RatingConfiguration mine = configurations[1];
        ASSERT_EQ(files[0].Store(configurations[0], nullptr), RatingFileResult::Ok);
        files[1].SetFileCopyPath(copy);
        std::vector<RatingConflict> asked;
        ASSERT_EQ(files[1].Store(configurations[1],
                                 [&](const RatingConflict& conflict) {
                                     asked.push_back(conflict);
                                     return choice;
                                 }),
                  RatingFileResult::Ok);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].item, RatingConflict::Item::Tariff);
        EXPECT_EQ(asked[1].item, RatingConflict::Item::Number);
        EXPECT_EQ(asked[1].name, QStringLiteral("00399"));
        EXPECT_FALSE(files[1].KeptTheirsUnasked());
        RatingConfiguration stored;
        ASSERT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
        EXPECT_EQ(slotOf(stored), yes ? mineSlot : theirsSlot);
        EXPECT_EQ(stored.tariffs.tariffs[kLongDistanceTariff].name,
                  yes ? QStringLiteral("Interurbane A") : QStringLiteral("Interurbane B"));
        // What the file leaves out is in a copy.
        EXPECT_EQ(files[1].KeptFileCopy(), yes);
        RatingConfiguration kept;
        if (yes) {
            ASSERT_EQ(LoadRatingConfiguration(copy, kExportFileOlderTag, kExportFileTag, kept), RatingFileResult::Ok);
            EXPECT_EQ(slotOf(kept), theirsSlot);
        } else {
            EXPECT_FALSE(QFile::exists(copy));
            EXPECT_EQ(slotOf(mine), mineSlot);  // the side copy a No makes is this configuration
        }
    }
}

// Taking this workstation's side over the other's where the other's copy cannot be written fails, and
// writes nothing.
TEST_F(SharedRatingFileTest, MineOverTheirsWithAnUnwritableFileCopyWritesNothing)
{
    SharedRatingFile files[2] = {SharedRatingFile(m_path), SharedRatingFile(m_path)};
    RatingConfiguration configurations[2];
    for (int w = 0; w < 2; ++w)
        ASSERT_EQ(files[w].Load(configurations[w]), RatingFileResult::Ok);
    RenameTariff(configurations[0], 3, QStringLiteral("Altra"));
    RenameTariff(configurations[1], 3, QStringLiteral("Mia"));
    ASSERT_EQ(files[0].Store(configurations[0], nullptr), RatingFileResult::Ok);
    files[1].SetFileCopyPath(m_dir.filePath(QStringLiteral("missing/PrcCnf_altra.epc")));
    EXPECT_EQ(files[1].Store(configurations[1], [](const RatingConflict&) { return RatingMergeChoice::Mine; }),
              RatingFileResult::CannotWrite);
    RatingConfiguration stored;
    ASSERT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, stored), RatingFileResult::Ok);
    EXPECT_EQ(stored.tariffs.tariffs[3].name, QStringLiteral("Altra"));
}

}  // namespace
