// The ring of received-frame slots with a window that falls behind: no slot is written again before the
// window has handled its message, so what waits for the window stays within the ring and every frame
// reaches it whole and in order; a message dropped with its window frees its slot too.
#include "messagetarget.h"
#include "pbxframeslots.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kMessage = 0xC123;
constexpr int kFrames = 3 * CPbxFrameSlots::kSlotCount;

Bytes AlarmFrame(int number)
{
    return {0x16, 0x16, 71, 2, static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

// Copies each posted slot's frame as the view does.
class Window : public QObject {
public:
    explicit Window(const CPbxFrameSlots& ring) : m_slots(ring) {}
    std::vector<Bytes> frames;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QObject::event(event);
        const int slot = static_cast<int>(static_cast<WindowMessageEvent*>(event)->WParam() & 0xFFFF);
        frames.emplace_back(m_slots.Slot(slot), m_slots.Slot(slot) + m_slots.Length(slot));
        return true;
    }

private:
    const CPbxFrameSlots& m_slots;
};

TEST(PbxFrameSlotsTest, ASlotIsNotWrittenAgainBeforeTheWindowHandledItsMessage)
{
    CPbxFrameSlots ring;
    Window window(ring);
    QtMessageTarget target(&window);
    ring.SetTarget(&target);
    ring.SetMessage(kMessage);

    int stored = 0;
    while (stored < kFrames && ring.Store(AlarmFrame(stored)) >= 0)
        ++stored;
    EXPECT_EQ(stored, CPbxFrameSlots::kSlotCount);
    EXPECT_FALSE(ring.HasRoom());
    EXPECT_EQ(ring.Waiting(), CPbxFrameSlots::kSlotCount);

    QCoreApplication::sendPostedEvents(&window);
    EXPECT_TRUE(ring.HasRoom());
    EXPECT_EQ(ring.Waiting(), 0);
    for (; stored < kFrames; ++stored) {
        if (ring.Store(AlarmFrame(stored)) < 0) {
            QCoreApplication::sendPostedEvents(&window);
            ASSERT_GE(ring.Store(AlarmFrame(stored)), 0);
        }
    }
    QCoreApplication::sendPostedEvents(&window);
    ASSERT_EQ(window.frames.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(window.frames[static_cast<std::size_t>(i)], AlarmFrame(i)) << i;
}

TEST(PbxFrameSlotsTest, MessagesDroppedWithTheirWindowFreeTheirSlots)
{
    CPbxFrameSlots ring;
    auto window = std::make_unique<Window>(ring);
    QtMessageTarget target(window.get());
    ring.SetTarget(&target);
    ring.SetMessage(kMessage);
    for (int i = 0; i < CPbxFrameSlots::kSlotCount; ++i)
        ASSERT_GE(ring.Store(AlarmFrame(i)), 0);
    EXPECT_FALSE(ring.HasRoom());
    window.reset();
    EXPECT_TRUE(ring.HasRoom());
    EXPECT_GE(ring.Store(AlarmFrame(0)), 0);
}

}  // namespace
