#include "mergedratingcheck.h"
#include "mergesweep.h"

#include <QString>

#include <gtest/gtest.h>

#include <iostream>

// A merge of two workstations' rule and prefix edits stores no rating that the window which made the edit
// did not show: where no order of the merged tables rates every number so, it asks, and the side not
// taken is kept apart by the store.
namespace {

using mergesweep::Apply;
using mergesweep::Defaults;
using mergesweep::Edit;

int FindRule(const RuleTable& rules, const QString& name)
{
    for (int r = 0; r < rules.Count(); ++r)
        if (rules.rules[static_cast<std::size_t>(r)].name == name)
            return r;
    return -1;
}

int RuleEndingWith(const RuleTable& rules, const QString& end)
{
    for (int r = 0; r < rules.Count(); ++r)
        if (rules.rules[static_cast<std::size_t>(r)].name.endsWith(end))
            return r;
    return -1;
}

}  // namespace

// The check itself: a merge that gives numbers a tariff neither window showed is named by their prefix.
TEST(MergedRatingCheck, NamesTheNumbersAMergeRatesOtherwiseThanTheWindows)
{
    const RatingConfiguration base = Defaults();
    const int mobile = FindRule(base.rules, QStringLiteral("Chiamate verso cellulari"));
    ASSERT_GE(mobile, 0);
    RatingConfiguration mine = base;
    mine.rules.rules[static_cast<std::size_t>(mobile)].tariffSlot = 30;
    const MergedRatingCheck check(base, mine, base);
    EXPECT_TRUE(check.Misrated(mine).empty());
    EXPECT_FALSE(check.Misrated(base).empty()) << "mine's edit lost";
    RatingConfiguration deleted = base;
    deleted.rules.rules.erase(deleted.rules.rules.begin() + mobile);
    const std::vector<QString> misrated = check.Misrated(deleted);
    ASSERT_FALSE(misrated.empty());
    EXPECT_TRUE(misrated.front().startsWith(u'3')) << misrated.front().toStdString();
}

// Cases met at real windows, each one edit per side: every number is stored as the window whose edit reaches
// it showed, or the merge asks.
TEST(MergedRatingCheck, EditsMetAtTwoWindowsStoreNoRatingUnshown)
{
    const RatingConfiguration base = Defaults();
    struct Case {
        const char* mineRule;  // the end of its name
        Edit mineEdit;
        const char* theirsRule;
        Edit theirsEdit;
    };
    const Case cases[] = {
        {"fascia 1 Mobile", Edit::Prefixes, "fascia 1", Edit::Prefixes},
        {"fascia 1", Edit::Prefixes, "fascia 1 Mobile", Edit::Prefixes},
        {"Regola servizi 15", Edit::Delete, "fascia 6 Mobile", Edit::Delete},
        {"Regola servizi 2", Edit::Tariff, "fascia 4", Edit::GroupPrefix},
        {"fascia 4", Edit::Prefixes, "Chiamate internazionali", Edit::Tariff},
        {"Chiamate urbane", Edit::Add, "Chiamate interurbane", Edit::Prefixes},
    };
    for (const Case& c : cases) {
        const int a = RuleEndingWith(base.rules, QString::fromLatin1(c.mineRule));
        const int b = RuleEndingWith(base.rules, QString::fromLatin1(c.theirsRule));
        ASSERT_GE(a, 0) << c.mineRule;
        ASSERT_GE(b, 0) << c.theirsRule;
        RatingConfiguration mine = base;
        Apply(mine, c.mineEdit, a, b, 30);
        RatingConfiguration theirs = base;
        Apply(theirs, c.theirsEdit, b, a, 31);
        for (const RatingMergeChoice answer : {RatingMergeChoice::Mine, RatingMergeChoice::Theirs}) {
            const mergesweep::Outcome outcome = mergesweep::Merge(base, mine, theirs, answer);
            EXPECT_EQ(outcome.misrated, 0) << c.mineRule << " / " << c.theirsRule << (outcome.asked ? " (asked)" : "");
        }
    }
}

// Three workstations, each changing one rule's prefixes and storing in turn: the last store merges over the
// first two's, and the local numbers stay local.
TEST(MergedRatingCheck, ThreeWorkstationsEachChangingARuleStoreNoRatingUnshown)
{
    const RatingConfiguration base = Defaults();
    const int local = FindRule(base.rules, QStringLiteral("Chiamate urbane"));
    const int longDistance = FindRule(base.rules, QStringLiteral("Chiamate interurbane"));
    const int mobile = FindRule(base.rules, QStringLiteral("Chiamate verso cellulari"));
    ASSERT_GE(local, 0);
    ASSERT_GE(longDistance, 0);
    ASSERT_GE(mobile, 0);
    RatingConfiguration first = base;
    Apply(first, Edit::Prefixes, local, mobile, 30);
    RatingConfiguration second = base;
    Apply(second, Edit::Prefixes, longDistance, local, 31);
    RatingConfiguration third = base;
    Apply(third, Edit::Prefixes, mobile, longDistance, 32);
    // The first stores the file alone, the second merges over it, the third over both.
    bool askedSecond = false;
    const RatingConfiguration file = MergeRatingConfiguration(base, second, first, [&](const RatingConflict&) {
        askedSecond = true;
        return RatingMergeChoice::Theirs;
    });
    EXPECT_EQ(mergesweep::Merge(base, second, first).misrated, 0);
    const mergesweep::Outcome last = mergesweep::Merge(base, third, file);
    EXPECT_EQ(last.misrated, 0) << (last.asked ? "asked" : "unasked");
    const RatingConfiguration stored = MergeRatingConfiguration(base, third, file, nullptr);
    EXPECT_EQ(mergesweep::TariffOf(QStringLiteral("064567"), stored), mergesweep::TariffOf(QStringLiteral("064567"), file));
}

// Every default rule edited on one side against others on the other, each kind of edit on each side: every
// number is stored as the windows showed it, or as the side the answers took where both changed it and a
// question was put. Every eleventh rule here; rating_merge_sweep takes every pair.
TEST(MergedRatingCheck, EveryKindOfEditOnEachSideStoresWhatTheWindowsShowedOrTheAnswerChose)
{
    const mergesweep::Totals totals = mergesweep::Sweep(11);
    std::cout << "merges " << totals.merges << ", asked " << totals.asked << ", misrated " << totals.misrated << " ("
              << totals.numbersMisrated << " numbers)\n";
    EXPECT_GE(totals.merges, 150);
    EXPECT_EQ(totals.misrated, 0);
}
