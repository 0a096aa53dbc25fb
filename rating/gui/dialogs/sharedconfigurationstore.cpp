/*
 * Runs all three shared-file stores through one routine, StoreAsking, which receives the actual
 * store call as a lambda. It gives the file this workstation's copy path and a wait notice, then
 * runs the store with a chooser that asks the user about each conflict. It saves this
 * workstation's configuration beside the shared file when the store failed, when any conflict went
 * to the other side, or when the file kept the other side unasked. Finally, when asking is
 * allowed, it tells the user what happened.
 */
#include "sharedconfigurationstore.h"

#include "computername.h"
#include "databasewaitnotice.h"
#include "folders.h"
#include "stringtable.h"
#include "writeproblem.h"

#include <QMessageBox>

namespace {

constexpr unsigned kProgramNameText = 1003;
constexpr unsigned kConflictQuestion = 60770;
constexpr unsigned kGroupText = 60771;
constexpr unsigned kTariffText = 60772;
constexpr unsigned kRuleText = 60773;
constexpr unsigned kPrintSettingsText = 60774;
constexpr unsigned kTablesText = 60775;
constexpr unsigned kNotSavedText = 60776;
constexpr unsigned kLockedText = 60777;
constexpr unsigned kKeptTheirsText = 60778;
constexpr unsigned kSideCopyText = 60779;
constexpr unsigned kRulesFullText = 60780;
constexpr unsigned kPrefixesFullText = 60781;
constexpr unsigned kHardLinkedText = 60782;
constexpr unsigned kRatingsText = 60783;
constexpr unsigned kNumberText = 60784;
constexpr unsigned kMergingText = 60785;

// This workstation's configuration, beside the shared file, where the file keeps another's side.
QString SideCopyPath()
{
    // The name includes this computer's name, so each workstation's side copy has its own file in
    // the shared folder.
    return GetSharedFolder() + QStringLiteral("PrcCnf_") + ComputerName() + QStringLiteral(".epc");
}

// The shared file as this workstation found it, where this workstation's side is taken over another's.
QString FileCopyPath()
{
    // This path differs from the side copy's only in its suffix, and StoreAsking hands it to the
    // file before storing.
    return GetSharedFolder() + QStringLiteral("PrcCnf_") + ComputerName() + QStringLiteral("_altra.epc");
}

QString ItemText(const RatingConflict& conflict)
{
    // Each listed item gets its own resource text, filled in with the conflict's name or a table
    // limit; Tables, and any value not listed, fall through to the generic tables text.
    switch (conflict.item) {
    case RatingConflict::Item::PrefixGroup:
        return LoadResString(kGroupText).arg(conflict.name);
    case RatingConflict::Item::Tariff:
        return LoadResString(kTariffText).arg(conflict.name);
    case RatingConflict::Item::Rule:
        return LoadResString(kRuleText).arg(conflict.name);
    case RatingConflict::Item::PrintSettings:
        return LoadResString(kPrintSettingsText);
    case RatingConflict::Item::RulesFull:
        return LoadResString(kRulesFullText).arg(RuleTable::kMaxRules);
    case RatingConflict::Item::PrefixesFull:
        return LoadResString(kPrefixesFullText).arg(conflict.name).arg(PrefixGroup::kMaxEntries);
    case RatingConflict::Item::Ratings:
        return LoadResString(kRatingsText).arg(conflict.name);
    case RatingConflict::Item::Number:
        return LoadResString(kNumberText).arg(conflict.name);
    case RatingConflict::Item::Tables:
        break;
    }
    return LoadResString(kTablesText);
}

template <typename StoreStep>
RatingFileResult StoreAsking(SharedRatingFile& file, const RatingConfiguration& mine, QWidget* parent, bool canAsk,
                             StoreStep&& store)
{
    const QString sideCopy = SideCopyPath();
    const QString fileCopy = FileCopyPath();
    file.SetFileCopyPath(fileCopy);
    // The merge of a full table and the wait for another workstation's store take a moment on this thread.
    CDatabaseWaitNotice notice(parent, kMergingText);
    // The notice is registered only while the store runs and is unregistered before it goes out of
    // scope at the end of this function.
    file.SetWaitObserver(&notice);
    bool mineLeftOut = false;
    const RatingFileResult result = store([&](const RatingConflict& conflict) {
        // Without canAsk, every conflict goes to Theirs without a box being shown.
        const bool keepMine =
            canAsk && QMessageBox::question(parent, LoadResString(kProgramNameText),
                                            LoadResString(kConflictQuestion).arg(ItemText(conflict), sideCopy, fileCopy),
                                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        // Once any conflict goes to Theirs this flag stays true, so this workstation's whole
        // configuration is saved beside the file.
        mineLeftOut = mineLeftOut || !keepMine;
        return keepMine ? RatingMergeChoice::Mine : RatingMergeChoice::Theirs;
    });
    file.SetWaitObserver(nullptr);
    notice.WaitEnded();
    // What the file does not take is kept beside it, also when the store failed: no edit is lost unsaid.
    const bool keptTheirsUnasked = result == RatingFileResult::Ok && file.KeptTheirsUnasked();
    // Through short-circuit evaluation, the side copy is written only in those three cases, and it
    // counts as saved only if that write returns Ok.
    const bool sideCopySaved = (result != RatingFileResult::Ok || mineLeftOut || keptTheirsUnasked) &&
                               SaveRatingConfiguration(sideCopy, kExportFileTag, mine) == RatingFileResult::Ok;
    if (keptTheirsUnasked && canAsk)
        QMessageBox::information(parent, LoadResString(kProgramNameText), LoadResString(kKeptTheirsText).arg(sideCopy));
    // A wait for the lock ended by the program's end: no one is there to read a box.
    if (result != RatingFileResult::Ok && canAsk && !file.WaitStopped()) {
        // Locked and HardLinked have their own reasons; any other failure gets WriteProblem's text
        // for the file's path.
        const QString why = result == RatingFileResult::Locked       ? LoadResString(kLockedText)
                            : result == RatingFileResult::HardLinked ? LoadResString(kHardLinkedText)
                                                                     : WriteProblem(file.Path());
        QString text = LoadResString(kNotSavedText).arg(file.Path(), why);
        // The side-copy line is added only when that save succeeded, so the message never points
        // to a file that was not written.
        if (sideCopySaved)
            text += u'\n' + LoadResString(kSideCopyText).arg(sideCopy);
        QMessageBox::critical(parent, LoadResString(kProgramNameText), text);
    }
    // The store's result is returned unchanged, whatever happened to the side copy.
    return result;
}

}  // namespace

RatingFileResult StoreSharedConfiguration(SharedRatingFile& file, RatingConfiguration& configuration, QWidget* parent,
                                          bool canAsk)
{
    // This copy, taken before the store, is what gets saved beside the file, whatever Store does
    // to configuration.
    const RatingConfiguration mine = configuration;
    return StoreAsking(file, mine, parent, canAsk,
                       [&](const RatingConflictChooser& choose) { return file.Store(configuration, choose); });
}

RatingFileResult StoreSharedDefaults(SharedRatingFile& file, RatingConfiguration& defaults, QWidget* parent,
                                     bool canAsk)
{
    // Replace takes no chooser, so no conflict question is asked, but a failed replace still saves
    // the defaults beside the file.
    return StoreAsking(file, defaults, parent, canAsk,
                       [&](const RatingConflictChooser&) { return file.Replace(defaults); });
}

RatingFileResult StoreSharedPrintSettings(SharedRatingFile& file, const RatingConfiguration& configuration,
                                          QWidget* parent)
{
    // The print settings are always stored with canAsk set to true.
    return StoreAsking(file, configuration, parent, true, [&](const RatingConflictChooser& choose) {
        return file.StorePrintSettings(configuration.printSettings, choose);
    });
}
