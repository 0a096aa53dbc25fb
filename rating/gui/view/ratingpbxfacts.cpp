/*
 * Bounds-checked lookups into the PBX table. Every accessor first asks IsPresent, so an absent
 * slot or an out-of-range index gives an empty string or -1 and never reads the slot's lists.
 */
#include "ratingpbxfacts.h"

int RatingPbxFacts::HighestPresent() const
{
    // The scan runs downward, so the first present slot it meets is the highest; with slots 0 and
    // 2 present it returns 2.
    for (int pbx = Count() - 1; pbx >= 0; --pbx) {
        if (IsPresent(pbx))
            return pbx;
    }
    return 0;
}

QString RatingPbxFacts::ExtensionLabel(int pbx, int extension) const
{
    if (!IsPresent(pbx) || extension < 0 || extension >= At(pbx).extensionLabels.size())
        return {};
    return At(pbx).extensionLabels[extension];
}

QString RatingPbxFacts::LineName(int pbx, int line) const
{
    if (!IsPresent(pbx) || line < 0 || line >= At(pbx).lineNames.size())
        return {};
    return At(pbx).lineNames[line];
}

int RatingPbxFacts::ExtensionNumber(int pbx, int extension) const
{
    if (!IsPresent(pbx) || extension < 0 || extension >= At(pbx).extensionNumbers.size())
        return -1;
    bool ok = false;
    // Text that toInt cannot parse gives -1, the same as an index past the list.
    const int number = At(pbx).extensionNumbers[extension].toInt(&ok);
    return ok ? number : -1;
}
