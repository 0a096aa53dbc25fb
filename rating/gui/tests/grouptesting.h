#pragma once

#include "dbtransaction.h"
#include "ratingdatabase.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <vector>

// Stores an extension group of `pbx` with the given member indexes; its id, 0 when it was not stored.
inline std::int32_t InsertTestGroup(CRatingDatabase& database, const QString& name, int pbx,
                                    const std::vector<int>& members)
{
    ExtensionGroup group;
    group.name = name;
    group.pbx = static_cast<std::uint8_t>(pbx);
    group.memberCount = static_cast<int>(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        group.members[i] = static_cast<std::uint8_t>(members[i]);
    EXPECT_EQ(database.InsertGroup(group), 0);
    std::vector<GroupListEntry> groups;
    EXPECT_EQ(database.SelectGroups(pbx, groups), 0);
    for (const GroupListEntry& entry : groups)
        if (entry.name == name)
            return entry.id;
    return 0;
}

// Stores `count` groups of `pbx` named `prefix` + 0, 1, ..., each with member `i % 8`, in one transaction:
// a table filled to its limit in a moment, not one commit per group.
inline void InsertTestGroups(CRatingDatabase& database, const QString& prefix, int pbx, int count)
{
    QStringList columns{QStringLiteral("PBXIdentifier"), QStringLiteral("GroupName"), QStringLiteral("NumElement")};
    for (int i = 1; i <= ExtensionGroup::kMaxMembers; ++i)
        columns << QStringLiteral("Index%1").arg(i);
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
    const QString insert = QStringLiteral("INSERT INTO Groups (%1) VALUES (%2)").arg(columns.join(u','), marks);
    DbTransaction transaction(database);
    ASSERT_EQ(transaction.BeginResult(), 0);
    for (int g = 0; g < count; ++g) {
        QVariantList values{pbx, prefix + QString::number(g), 1, g % 8};
        while (values.size() < columns.size())
            values << 0;
        ASSERT_EQ(database.OpenRecordset(insert, values), 0) << g;
        database.CloseRecordset();
    }
    ASSERT_EQ(transaction.Commit(), 0);
}
