#pragma once

#include "billline.h"
#include "checkinrecord.h"
#include "compiledrules.h"
#include "conventionrecord.h"
#include "engineerrorcode.h"
#include "grouprecord.h"
#include "hotelsettings.h"
#include "pricetable.h"
#include "ratingconfiguration.h"
#include "roomrecord.h"
#include "seasontable.h"
#include "servicerecord.h"

#include <functional>
#include <memory>
#include <vector>

namespace lodgix {

class CHotelDatabase;

inline constexpr quint16 kNoRoom = 0xFFFF;

// The index of the room with that id in the room table, or kNoRoom.
quint16 FindRoomIndex(int roomId, const std::vector<RoomRecord>& rooms);
// The season of a day: a low period, else a high one, else the middle season. A period whose start is after
// its end never matches.
Season GetSeason(const OleDate& date, const SeasonTable& seasons);

// The rooms' prices and the hotel's seasons as stored when they were read. One read serves every price of
// one pricing (the rooms of a group, the rows of a list), so that a change another workstation stored is
// seen without reading the catalog once per room.
struct StoredPrices {
    std::vector<RoomRecord> rooms;
    SeasonTable seasons;
};

// Treatments as the front desk numbers them (0 overnight only .. 3 full board); 4 is a price typed by hand.
inline constexpr int kTreatmentCount = 4;

// The nights a stay from its first night to its last night holds, both counted: what its bill charges at
// the check-out, and what the check-out shows.
int StayNights(const OleDate& firstNight, const OleDate& lastNight);

// Builds the bills of stays: the room's nights, its extension's outgoing calls priced with the rating
// program's tariffs, the charged services and the key-card charges. A daily price comes from the room's
// prices and the hotel's seasons as stored when it is asked for (another workstation may have changed them
// since start-up); the rest works on the tables start-up loaded (rooms, rating configuration, settings),
// which must outlive it.
class StayBilling {
public:
    static constexpr unsigned kPhoneChargeFailedString = 2126;  // asked Yes/No: go on without the calls?
    static constexpr unsigned kPhoneLineString = 2127;          // "Spesa telefonica"
    static constexpr qint64 kPhoneVatHundredths = 2000;         // the phone line's VAT, 20%
    static constexpr int kAreaLabelLength = 63;

    // Asks the question of a string id; true for Yes.
    using Question = std::function<bool(unsigned stringId)>;

    StayBilling(CHotelDatabase& database, int hotelId, const std::vector<RoomRecord>& rooms,
                const RatingConfiguration& rating, const HotelSettings& settings);
    ~StayBilling();

    // "Now" of the nights so far and of today's season; the PC's clock unless a test sets one.
    void SetClock(std::function<OleDate()> clock);
    // The same clock as a moment, which tells the two passes of the hour that the change to winter time
    // repeats apart; unset, the pass of the clock's reading nearest to the PC's clock.
    void SetMomentClock(std::function<QDateTime()> clock);

    // The hotel's rooms and seasons as stored now; a hotel without stored periods has the default calendar,
    // the one its start-up stores. The catalog's error when either cannot be read.
    int ReadStoredPrices(StoredPrices& prices) const;

    // Today's daily price of the room with that treatment and the selected services, from the agreement's
    // prices when one is given, and its VAT, read from the catalog. False for an unknown room or treatment,
    // or when the stored rooms or seasons cannot be read.
    bool CalcDailyPrice(int roomId, int treatment, const std::vector<ServiceRecord>& services,
                        const ConventionRecord* convention, Money& price, VatRate& vat) const;
    // The same from prices already read.
    bool CalcDailyPrice(const StoredPrices& stored, int roomId, int treatment, const std::vector<ServiceRecord>& services,
                        const ConventionRecord* convention, Money& price, VatRate& vat) const;
    // The same on another day, without an agreement.
    bool CalcDailyPriceOnDate(const OleDate& date, int roomId, int treatment, const std::vector<ServiceRecord>& services,
                              Money& price, VatRate& vat) const;
    bool CalcDailyPriceOnDate(const StoredPrices& stored, const OleDate& date, int roomId, int treatment,
                              const std::vector<ServiceRecord>& services, Money& price, VatRate& vat) const;
    // Why the last daily price was not given: the catalog's error when the stored rooms or seasons could not
    // be read, kDbRecordSelection for a room or treatment the catalog does not have; kNoError after a price.
    int PriceError() const { return m_priceError; }

    // The outgoing calls of the extension that started strictly between start and end, priced one by one by
    // the suite's rating rule and summed, then rounded once to the cent; VAT 20%. False when the PBX's
    // records cannot be read, the calls cannot be read, or a call cannot be priced. An extension without a
    // numeric dialling number has no calls.
    bool ComputePhoneCharges(int pbx, int extension, const OleDate& start, const OleDate& end, Money& amount,
                             VatRate& vat);
    // The same between two moments: a reading of the hour that happens twice places no call before or
    // after it.
    bool ComputePhoneCharges(int pbx, int extension, const QDateTime& start, const QDateTime& end, Money& amount,
                             VatRate& vat);

    // The stay's bill: the nights (to the last night when checking out, else the nights so far), the phone
    // calls up to the check-out (or now), the services and the key-card charges. When the calls cannot be
    // priced, ask decides on string 2126 whether to go on without them. False, with the list empty, for a
    // room not in the table or a No.
    bool BuildStayBill(const CheckInRecord& stay, std::vector<BillLine>& lines, bool toCheckOut, bool reset,
                       const Question& ask);
    // The bill of every room of the group whose open stay (among those given) belongs to the group, in the
    // group's order, each up to its check-out.
    bool BuildGroupBill(const std::vector<CheckInRecord>& openStays, std::vector<BillLine>& lines,
                        const GroupRecord& group, const Question& ask);

private:
    bool DailyPrice(const StoredPrices& stored, const OleDate& day, int roomId, int treatment,
                    const std::vector<ServiceRecord>& services, const ConventionRecord* convention, Money& price,
                    VatRate& vat) const;
    void AddKeyCardLines(const CheckInRecord& stay, std::vector<BillLine>& lines);
    const CompiledRules& Rules();
    QDateTime CurrentMoment() const;

    CHotelDatabase& m_database;
    int m_hotelId;
    const std::vector<RoomRecord>& m_rooms;
    const RatingConfiguration& m_rating;
    const HotelSettings& m_settings;
    std::function<OleDate()> m_clock;
    std::function<QDateTime()> m_momentClock;
    mutable int m_priceError = kNoError;
    std::unique_ptr<CompiledRules> m_rules;  // compiled at the first call priced by time
};

}  // namespace lodgix
