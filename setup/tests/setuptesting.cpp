/*
 * Helpers for setup tests. They build package files from a TestPackage: the instance package from
 * the first slot's codes, and a setup package whose optional payloads are added as named streams.
 * They also register slots in a ProductRegistry, write executable shell scripts, list work folders
 * and point the leak sanitizer at a suppressions file. Each builder returns the result of
 * TestPackage::Build, and each writer returns whether its last file step succeeded.
 */
#include "setuptesting.h"

#include "buildtreepaths.h"
#include "instanceslots.h"
#include "productregistry.h"

#include <QDir>
#include <QFile>

bool BuildInstancePackage(const QString& path)
{
    TestPackage package;
    // Row 0 is the row TakeSlots uses for slot 1, so this package carries slot 1's product and
    // package codes.
    const InstanceSlot& slot1 = InstanceSlotTable()[0];
    package.properties = {{QStringLiteral("ProductCode"), slot1.productCode},
                          {QStringLiteral("ProductName"), QStringLiteral("Engine instance")}};
    package.cabinets = {QStringLiteral("SqlRun.Cab")};
    package.packageCode = slot1.packageCode;
    return package.Build(path);
}

bool BuildSetupPackage(const QString& path, const QList<QPair<QString, QString>>& properties, const QString& cabinet,
                       const QString& instancePackage, const QString& helper)
{
    // The same suffix is appended to every stream name added below.
    const QString suffix = QStringLiteral(".39438627_C68D_4d9f_9027_47DD3C239F98");
    TestPackage package;
    package.properties = properties;
    package.properties.prepend({QStringLiteral("ProductCode"), QStringLiteral("{5E7A0C61-0D3B-4C57-9E0A-1B2C3D4E5F60}")});
    // A stream is added only for a non-empty source, so passing an empty string leaves that
    // payload out of the package entirely.
    if (!cabinet.isEmpty())
        package.streams << qMakePair(QStringLiteral("SVMSDE2000.SqlRunCab") + suffix, cabinet);
    if (!instancePackage.isEmpty())
        package.streams << qMakePair(QStringLiteral("SVMSDE2000.SqlRun01Msi") + suffix, instancePackage);
    if (!helper.isEmpty())
        package.streams << qMakePair(QStringLiteral("SVMSDE2000.HelperExe") + suffix, helper);
    return package.Build(path);
}

// Slots are numbered from 1 and the range is inclusive. For example, first 1 and last 3 register
// "Slot1" to "Slot3" from table rows 0 to 2. Nothing happens when first is greater than last.
void TakeSlots(ProductRegistry& registry, int first, int last)
{
    for (int slot = first; slot <= last; ++slot) {
        const InstanceSlot& row = InstanceSlotTable()[static_cast<std::size_t>(slot - 1)];
        registry.RegisterProduct(row.productCode, row.packageCode, QStringLiteral("Slot%1").arg(slot));
        registry.AddInstance(QStringLiteral("Slot%1").arg(slot));
    }
}

bool WriteScript(const QString& path, const QString& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The body is wrapped with a shell line before it and a newline after it.
    file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    file.close();
    // Permissions are owner-only read, write and execute, and their result is what the function
    // returns.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList WorkFoldersIn(const QString& folder)
{
    // Matches files and folders alike, hidden ones included, whose names start with "SV".
    return QDir(folder).entryList({QStringLiteral("SV*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void UseLeakSuppressions()
{
    // A value already in the environment is left as it is. Otherwise the suppressions file is
    // resolved in the source tree, and the report of which suppressions were used is turned off.
    if (!qEnvironmentVariableIsSet("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", "suppressions=" + SourceTreePath(QStringLiteral(LSAN_SUPPRESSIONS)).toLocal8Bit() +
                                    ":print_suppressions=0");
}
