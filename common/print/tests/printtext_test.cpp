#include "printtext.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

// A font record as stored (a configuration written without print settings holds zeros, a damaged one
// anything): the printed font always has a face and a size.
namespace {

constexpr int kPointsPerInch = 72;

// A page of 72 dots per inch: one point is one pixel.
QImage PointPage()
{
    QImage page(100, 100, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kPointsPerInch / 0.0254));
    page.setDotsPerMeterY(qRound(kPointsPerInch / 0.0254));
    return page;
}

TEST(DeviceFont, AMissingFaceOrSizeTakesTheDefaultTextFont)
{
    const struct {
        const char* face;
        std::int32_t height;
        const char* expectedFace;
        int expectedPixels;
    } cases[] = {
        {"", 0, "Arial", 10},
        {"", 12, "Arial", 12},
        {"   ", -14, "Arial", 14},
        {"DejaVu Sans", 0, "DejaVu Sans", 10},
        {"DejaVu Sans", 16, "DejaVu Sans", 16},
        {"DejaVu Sans", std::numeric_limits<std::int32_t>::min(), "DejaVu Sans", 10},
        {"DejaVu Sans", 100000, "DejaVu Sans", 10},
    };
    const QImage page = PointPage();
    for (const auto& c : cases) {
        LogFont record;
        record.SetFaceName(QString::fromLatin1(c.face));
        record.SetHeight(c.height);
        const QFont font = DeviceFont(record, page);
        EXPECT_EQ(font.family(), QString::fromLatin1(c.expectedFace)) << c.face << " " << c.height;
        EXPECT_EQ(font.pixelSize(), c.expectedPixels) << c.face << " " << c.height;
    }
}

}  // namespace
