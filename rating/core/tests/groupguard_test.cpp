// Groups saved from a copy read earlier, at two workstations on one catalog.
#include "ratingdatabase.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "guardedrace.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kPbx = 0;

// Two connections to one catalog stand for two workstations, here and there. ResetGroup leaves
// exactly one group, whose id is kept in m_id.
class GroupGuardTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBX1"));
        m_here = std::make_unique<CRatingDatabase>(Parameters());
        m_there = std::make_unique<CRatingDatabase>(Parameters());
        ASSERT_EQ(m_here->Connect(kServer), kNoError);
        ASSERT_EQ(m_there->Connect(kServer), kNoError);
        ASSERT_EQ(m_here->CreateGroupsTable(), kNoError);
        ResetGroup();
    }

    // The one group, as it is before each workstation reads it: "Reception" with member 7.
    void ResetGroup()
    {
        // An id of 0 means no group has been inserted yet; otherwise the previous case's group is
        // deleted first, so the listing below finds exactly one.
        if (m_id != 0) {
            ASSERT_EQ(m_here->DeleteGroup(m_id), kNoError);
        }
        ExtensionGroup group;
        group.name = QStringLiteral("Reception");
        // memberCount is both the next free slot and, after the increment, the count stored.
        group.members[static_cast<std::size_t>(group.memberCount++)] = 7;
        ASSERT_EQ(m_here->InsertGroup(group), kNoError);
        std::vector<GroupListEntry> entries;
        ASSERT_EQ(m_here->SelectGroups(kPbx, entries), kNoError);
        ASSERT_EQ(entries.size(), 1u);
        // The new group's id is taken from the single listed entry.
        m_id = entries.front().id;
    }

    CRatingDatabase& Here() { return *m_here; }
    CRatingDatabase& There() { return *m_there; }
    std::int32_t Id() const { return m_id; }

    static void AddMember(ExtensionGroup& group, int member)
    {
        group.members[static_cast<std::size_t>(group.memberCount++)] = static_cast<std::uint8_t>(member);
    }

private:
    std::unique_ptr<CRatingDatabase> m_here;
    std::unique_ptr<CRatingDatabase> m_there;
    std::int32_t m_id = 0;
};

// What the other workstation does to the group between this one's read and its save.
struct ElsewhereCase {
    const char* what;
    std::function<int(CRatingDatabase&, ExtensionGroup&)> change;  // gives its result; edits the copy it stored
    // The result this workstation's later save over its stale copy is expected to get.
    int refusal;
};

TEST_P(GroupGuardTest, ASaveOverAGroupChangedOrDeletedElsewhereIsRefusedAndWritesNothing)
{
    const ElsewhereCase cases[] = {
        {"member added",
         [](CRatingDatabase& db, ExtensionGroup& group) {
             // The copy as read is passed to UpdateGroup as the state the stored group must still
             // match.
             const ExtensionGroup read = group;
             AddMember(group, 9);
             return db.UpdateGroup(read, group);
         },
         CRatingDatabase::kRecordChanged},
        {"renamed only in case",
         [](CRatingDatabase& db, ExtensionGroup& group) {
             const ExtensionGroup read = group;
             // A rename that only changes letter case still counts as a change to the stored
             // group.
             group.name = QStringLiteral("RECEPTION");
             return db.UpdateGroup(read, group);
         },
         CRatingDatabase::kRecordChanged},
        {"deleted", [](CRatingDatabase& db, ExtensionGroup& group) { return db.DeleteGroup(group.id); },
         CRatingDatabase::kRecordRemoved},
    };
    for (const ElsewhereCase& test : cases) {
        SCOPED_TRACE(test.what);
        ResetGroup();
        ExtensionGroup here;
        ExtensionGroup there;
        ASSERT_EQ(Here().SelectGroup(Id(), here), kNoError);
        ASSERT_EQ(There().SelectGroup(Id(), there), kNoError);
        // The other workstation's change lands after both reads, so `here` is now stale.
        ASSERT_EQ(test.change(There(), there), kNoError);

        ExtensionGroup edited = here;
        AddMember(edited, 12);
        // The save passes the stale copy as read, so it must be refused with the case's code.
        EXPECT_EQ(Here().UpdateGroup(here, edited), test.refusal);

        ExtensionGroup stored;
        const int read = Here().SelectGroup(Id(), stored);
        if (test.refusal == CRatingDatabase::kRecordRemoved) {
            EXPECT_EQ(read, kDbRecordSelection);  // still gone: nothing was written
            continue;
        }
        ASSERT_EQ(read, kNoError);
        // The refused save left the other workstation's version in place, member by member.
        EXPECT_EQ(stored.name, there.name);
        EXPECT_EQ(stored.memberCount, there.memberCount);
        EXPECT_TRUE(std::equal(stored.members.begin(), stored.members.end(), there.members.begin()));
    }
}

TEST_P(GroupGuardTest, ASaveOverTheGroupAsReadIsStored)
{
    ExtensionGroup read;
    ASSERT_EQ(Here().SelectGroup(Id(), read), kNoError);
    ExtensionGroup edited = read;
    AddMember(edited, 12);
    // The saved copy is still the stored state, so an update from another connection goes through.
    ASSERT_EQ(There().UpdateGroup(read, edited), kNoError);
    ExtensionGroup stored;
    ASSERT_EQ(Here().SelectGroup(Id(), stored), kNoError);
    // The original member 7 plus the added 12.
    EXPECT_EQ(stored.memberCount, 2);
    EXPECT_EQ(stored.members[1], 12);
}

// Each workstation adds its own member to the group it read, round after round, both at once.
class GroupRaceSide : public RaceSide {
public:
    // Read keeps the group as read in m_read, and Write saves m_read plus this side's member,
    // passing m_read as the state it expects.
    GroupRaceSide(const DbParameters& parameters, std::int32_t id, int member)
        : m_database(parameters), m_id(id), m_member(member) {}
    bool Connect(const QString& server) { return m_database.Connect(server) == kNoError; }
    bool Read() override { return m_database.SelectGroup(m_id, m_read) == kNoError; }
    int Write() override
    {
        ExtensionGroup edited = m_read;
        // Each write adds one member to the copy from the last Read, never to what was stored
        // since then.
        edited.members[static_cast<std::size_t>(edited.memberCount++)] = static_cast<std::uint8_t>(m_member);
        return m_database.UpdateGroup(m_read, edited);
    }

private:
    CRatingDatabase m_database;
    std::int32_t m_id;
    int m_member;
    ExtensionGroup m_read;
};

TEST_P(GroupGuardTest, TwoWorkstationsRacingOnOneGroupLoseNoStoredChange)
{
    constexpr int kRounds = 40;
    constexpr int kMembers[] = {21, 22};
    const RaceTally tally = RaceGuardedWrites(
        kRounds,
        [&](int side) -> std::unique_ptr<RaceSide> {
            auto workstation = std::make_unique<GroupRaceSide>(Parameters(), Id(), kMembers[side]);
            // A side that cannot connect is returned as nullptr.
            return workstation->Connect(kServer) ? std::move(workstation) : nullptr;
        },
        {CRatingDatabase::kRecordChanged});
    EXPECT_EQ(tally.failed, 0);
    ExtensionGroup stored;
    ASSERT_EQ(Here().SelectGroup(Id(), stored), kNoError);
    const auto first = stored.members.begin();
    const auto end = first + stored.memberCount;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // Every member reported stored is stored; a refused save added none.
        EXPECT_EQ(std::count(first, end, kMembers[side]), tally.stored[static_cast<std::size_t>(side)]);
        EXPECT_EQ(tally.stored[static_cast<std::size_t>(side)] + tally.refused[static_cast<std::size_t>(side)], kRounds);
    }
    // Both read before either writes: one save of each round finds the group as it read it.
    EXPECT_EQ(tally.stored[0] + tally.stored[1], kRounds);
    // The starting member 7 plus one stored save per round: 1 + 40 = 41.
    EXPECT_EQ(stored.memberCount, 1 + kRounds);
}

INSTANTIATE_DB_TEST(GroupGuardTest);

}  // namespace
