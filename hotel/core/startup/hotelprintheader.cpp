#include "hotelprintheader.h"

#include <QStringList>

namespace lodgix {

bool HasDefaultPrintHeader(const PrintSettings& settings)
{
    PrintSettings defaults;
    SetDefaultPrintSettings(defaults);
    return settings.headerLines == defaults.headerLines;
}

void SetHotelPrintHeader(PrintSettings& settings, const HotelRecord& hotel)
{
    QStringList town;
    for (const QString& part : {hotel.postCode, hotel.city})
        if (!part.trimmed().isEmpty())
            town << part.trimmed();
    QString place = town.join(u' ');
    if (!hotel.province.trimmed().isEmpty())
        place += (place.isEmpty() ? QStringLiteral("(") : QStringLiteral(" (")) + hotel.province.trimmed() + u')';
    const QString phone = hotel.phone1.trimmed().isEmpty() ? hotel.webAddress.trimmed() : hotel.phone1.trimmed();
    settings.headerLines = {hotel.name.trimmed(), hotel.address.trimmed(), place, phone};
}

}  // namespace lodgix
