// CHotelDatabase: the room and client service lists' edits of a service that the list showed earlier.
#include "hoteldatabase.h"

#include "statementtext.h"

namespace lodgix {

namespace {

RowValues ServiceAsRead(HotelTable table, const QString& name, Money price)
{
    RowValues row;
    row.Add(QStringLiteral("NomeServizio"), HotelTextValue(table, "NomeServizio", name));
    row.Add(QStringLiteral("Prezzo"), price.Text());
    return row;
}

}  // namespace

int CHotelDatabase::UpdateRoomServiceIfUnchanged(int id, const QString& readName, Money readPrice, const QString& name,
                                                 Money price, VatRate vat)
{
    return WriteIfUnchanged(HotelTable::kRoomServices, 0, "IDRoomService", id,
                            ServiceAsRead(HotelTable::kRoomServices, readName, readPrice),
                            [&] { return UpdateRoomService(id, name, price, vat); });
}

int CHotelDatabase::UpdateClientServiceIfUnchanged(int id, const QString& readName, Money readPrice, VatRate readVat,
                                                   const QString& name, Money price, VatRate vat)
{
    RowValues read = ServiceAsRead(HotelTable::kClientServices, readName, readPrice);
    read.Add(QStringLiteral("IVA"), readVat.Text());
    return WriteIfUnchanged(HotelTable::kClientServices, 0, "IDRoomService", id, read,
                            [&] { return UpdateClientService(id, name, price, vat); });
}

}  // namespace lodgix
