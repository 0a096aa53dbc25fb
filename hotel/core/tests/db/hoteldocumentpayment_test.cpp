// An issued document's payment rewritten by two workstations at once, each on its own connection: the
// one that reads the stay's document as it is stored writes it, with its file, and the other is refused
// and writes nothing.
#include "hoteldbtest.h"

#include <atomic>
#include <latch>
#include <thread>

namespace lodgix {
namespace {

class HotelDocumentPaymentTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped())
            m_hotel = PrepareHotel();
    }

    // A closed stay whose second document is the file.
    int ClosedStay(const QString& file)
    {
        CheckInRecord stay;
        stay.roomId = 1;
        stay.startDate = OleDate(2027, 3, 1);
        stay.endDate = OleDate(2027, 3, 2);
        stay.checkInDate = OleDate(2027, 3, 1, 14, 0);
        stay.checkOutDate = OleDate(2027, 3, 3, 10, 0);
        stay.documents[0] = {1, QStringLiteral("Recv202700001.psx"), QStringLiteral("Contanti"), Money::FromCents(1000)};
        stay.documents[1] = {2, file, QStringLiteral("Contanti"), Money::FromCents(34100)};
        EXPECT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError) << Db().LastError().toStdString();
        return stay.checkInId;
    }

    StayDocument Stored(int checkInId)
    {
        std::vector<CheckInRecord> stays;
        EXPECT_EQ(Db().LoadCheckIns(m_hotel, OleDate(2000, 1, 1), OleDate(2100, 1, 1), 0xFFFF, stays), kNoError);
        for (const CheckInRecord& stay : stays)
            if (stay.checkInId == checkInId)
                return stay.documents[1];
        ADD_FAILURE() << "no stay " << checkInId;
        return {};
    }

    int m_hotel = 0;
};

// The documents of a year that the stays name, in any of their places: what a check-out's documents left
// in the folder are told apart by.
TEST_P(HotelDocumentPaymentTest, TheDocumentNamesOfAYearAreThoseTheStaysName)
{
    ClosedStay(QStringLiteral("Fatt202700004.psx"));
    ClosedStay(QStringLiteral("Recv202600009.psx"));
    const auto names = [&](int year) {
        QSet<QString> found{QStringLiteral("left over")};
        EXPECT_EQ(Db().LoadStayDocumentNames(m_hotel, year, found), kNoError) << Db().LastError().toStdString();
        return found;
    };
    EXPECT_EQ(names(2027), (QSet<QString>{QStringLiteral("Recv202700001.psx"), QStringLiteral("Fatt202700004.psx")}));
    EXPECT_EQ(names(2026), QSet<QString>{QStringLiteral("Recv202600009.psx")});
    EXPECT_EQ(names(2025), QSet<QString>{});
}

TEST_P(HotelDocumentPaymentTest, ReadFindsTheDocumentsSlotAndAnUnchangedOneIsWritten)
{
    const QString file = QStringLiteral("Fatt202700004.psx");
    const int id = ClosedStay(file);
    CHotelDatabase::DocumentPayment read;
    ASSERT_EQ(Db().ReadDocumentPayment(m_hotel, file, read), kNoError);
    EXPECT_EQ(read.checkInId, id);
    EXPECT_EQ(read.document, 2);
    EXPECT_EQ(read.file, file);
    EXPECT_EQ(read.amount, Money::FromCents(34100));
    EXPECT_EQ(read.paymentType, QStringLiteral("Contanti"));
    CHotelDatabase::DocumentPayment none;
    EXPECT_EQ(Db().ReadDocumentPayment(m_hotel, QStringLiteral("fatt202700004.psx"), none), kDbRecordSelection);

    // The file's step refusing: nothing written.
    EXPECT_EQ(Db().SetDocumentPaymentIfUnchanged(m_hotel, read, Money::FromCents(100), QStringLiteral("Bonifico"),
                                                 [] { return static_cast<int>(kDbRecordSelection); }),
              kDbRecordSelection);
    EXPECT_EQ(Stored(id).paymentType, QStringLiteral("Contanti"));
    EXPECT_EQ(Db().SetDocumentPaymentIfUnchanged(m_hotel, read, Money::FromCents(100), QStringLiteral("Bonifico"), {}),
              kNoError);
    EXPECT_EQ(Stored(id).total, Money::FromCents(100));
    EXPECT_EQ(Stored(id).paymentType, QStringLiteral("Bonifico"));
    // Read before that write: refused.
    EXPECT_EQ(Db().SetDocumentPaymentIfUnchanged(m_hotel, read, Money::FromCents(200), QStringLiteral("Carta"), {}),
              CHotelDatabase::kRecordChanged);
    EXPECT_EQ(Stored(id).paymentType, QStringLiteral("Bonifico"));
}

// Both read the document, then both write at once: one writes its file and its amount, the other nothing.
TEST_P(HotelDocumentPaymentTest, TwoWorkstationsRewritingOneDocumentAtOnceCannotBothWrite)
{
    const QString file = QStringLiteral("Recv202700009.psx");
    const int id = ClosedStay(file);
    std::atomic<int> stored{0};
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    std::atomic<int> fileWrites{0};
    std::latch start(2);
    const auto edit = [&](const QString& payment) {
        CHotelDatabase database(Parameters());
        CHotelDatabase::DocumentPayment read;
        if (database.Connect(kServer) != kNoError || database.ReadDocumentPayment(m_hotel, file, read) != kNoError) {
            ++failed;
            start.count_down();
            return;
        }
        start.arrive_and_wait();
        const int result = database.SetDocumentPaymentIfUnchanged(m_hotel, read, Money::FromCents(500), payment, [&] {
            ++fileWrites;
            return static_cast<int>(kNoError);
        });
        if (result == kNoError)
            ++stored;
        else if (result == CHotelDatabase::kRecordChanged)
            ++refused;
        else
            ++failed;
    };
    std::thread left(edit, QStringLiteral("Bonifico"));
    std::thread right(edit, QStringLiteral("Assegno"));
    left.join();
    right.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(stored.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(fileWrites.load(), 1);
    const QString payment = Stored(id).paymentType;
    EXPECT_TRUE(payment == QStringLiteral("Bonifico") || payment == QStringLiteral("Assegno")) << payment.toStdString();
}

INSTANTIATE_DB_TEST(HotelDocumentPaymentTest);

}  // namespace
}  // namespace lodgix
