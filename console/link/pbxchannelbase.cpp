/*
 * Holds what the serial and LAN channels share: the notify target and message, the request queue,
 * the ring of received-frame slots with a bounded read-ahead list, and the traffic log. RouteFrame
 * hands answers to the queue and keeps every other frame in arrival order; WaitToRead, before each
 * read, moves read-ahead frames into the ring and blocks while there is no room, so unread frames
 * stay in the line.
 */
#include "pbxchannelbase.h"

#include "messagetarget.h"
#include "pbxcommandclass.h"
#include "pbxframe.h"
#include "trafficlog.h"

std::uint32_t CPbxChannelBase::DefaultMessage()
{
    return RegisterWindowMessage(QStringLiteral("CSerialWnd_DefaultComMsg"));
}

// A null log means the engine's shared traffic log.
CPbxChannelBase::CPbxChannelBase(CTrafficLog* log) : m_log(log ? *log : EngineTrafficLog()), m_queue(*this) {}

const std::uint8_t* CPbxChannelBase::GetFrameSlot(int slot) const
{
    return m_slots.Slot(slot);
}

std::size_t CPbxChannelBase::GetFrameLength(int slot) const
{
    return m_slots.Length(slot);
}

void CPbxChannelBase::SetNotifyTarget(MessageTarget* target)
{
    m_slots.SetTarget(target);
}

void CPbxChannelBase::SetNotification(MessageTarget* target, std::uint32_t message, std::int64_t tag)
{
    m_slots.SetTarget(target);
    // Message 0 means the registered default message, as Open documents.
    m_slots.SetMessage(message != 0 ? message : DefaultMessage());
    m_slots.SetTag(tag);
}

void CPbxChannelBase::ClearNotification()
{
    m_slots.SetTarget(nullptr);
    m_slots.SetMessage(0);
}

EngineErrorCode CPbxChannelBase::Queue(const std::uint8_t* bytes, std::size_t length,
                                       std::shared_ptr<Event> answerEvent,
                                       std::shared_ptr<PbxRequestRecord>* record, bool answerExpected,
                                       int timeoutMs)
{
    return m_queue.Enqueue(bytes, length, std::move(answerEvent), record, answerExpected, timeoutMs);
}

void CPbxChannelBase::RouteFrame(std::span<const std::uint8_t> frame)
{
    // A frame without an event code counts as an answer only while the queue takes answers;
    // otherwise it goes to the slots like an event.
    if (!IsPbxEventCode(frame[kPbxCodeOffset]) && m_queue.TakesAnswers()) {
        m_queue.DeliverAnswer(frame);
        return;
    }
    // The observer sees every non-answer frame, including one dropped below.
    if (m_observer)
        m_observer(frame);
    // Frames keep their order: none overtakes one read ahead.
    if (m_readAhead.empty() && m_slots.Store(frame) >= 0)
        return;
    // Past kMaxReadAhead waiting frames, a frame is only logged as dropped.
    if (m_readAhead.size() < kMaxReadAhead) {
        m_readAhead.emplace_back(frame.begin(), frame.end());
        return;
    }
    Log(" DROPPED PACKET", false, kNoError, frame);
}

bool CPbxChannelBase::WaitToRead(bool* heldBack)
{
    for (;;) {
        // Stops at the first frame that finds no room, keeping the order.
        while (!m_readAhead.empty() && m_slots.Store(m_readAhead.front()) >= 0)
            m_readAhead.pop_front();
        if (m_stopReading)
            return false;
        // What is not read stays in the line (the PBX's output buffer, the socket), which fills up and
        // holds the PBX back: the frames waiting in this program stay within the ring.
        if ((m_readAhead.empty() && m_slots.HasRoom()) || m_queue.RequestInProgress())
            return true;
        if (heldBack)
            *heldBack = true;
        // Woken by room in the ring, by StopHoldingBack, or by a request starting.
        m_slots.WaitForRoom([this] { return m_stopReading || m_queue.RequestInProgress(); });
    }
}

void CPbxChannelBase::StopHoldingBack()
{
    m_stopReading = true;
    m_slots.Wake();
}

void CPbxChannelBase::AllowHoldingBack()
{
    m_stopReading = false;
    // Frames still held in the read-ahead are discarded here.
    m_readAhead.clear();
}

void CPbxChannelBase::Log(std::string_view what, bool success, int code, std::span<const std::uint8_t> bytes)
{
    // Tag 3 gives "SERIAL3 DROPPED PACKET".
    std::string text = "SERIAL" + std::to_string(Tag());
    text += what;
    m_log.Write(TrafficKind::kSerial, text, success, code, bytes);
}
