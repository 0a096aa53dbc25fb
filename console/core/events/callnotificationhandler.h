#pragma once

#include "dialleddigitsrecorder.h"
#include "engineclient.h"
#include "incomingcallpopup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class BoundPbxRecords;
class CContactCache;
class CEngineClient;
class CEventSender;
class CSqlDatabase;
class CUdpEventListener;
class TimedSteps;

// Tells the person at this workstation about the calls of its own extension (the bound extension of the
// bound PBX), in one of two ways chosen by the engine settings' incoming-call handler: 0 the console's own
// popup with its balloon, any other value the TAPI driver, an outside program that shows the console as
// a modem and gets modem-style result texts on 127.0.0.1 (the TAPI sender) while it sends its modem
// commands to the TAPI listener.
//
// All of it arrives as the view's WM_USER+101, told apart by lParam: the call notifications of the event
// processing (0x1111), the popup's and balloon's buttons (0x2222), and the TAPI listener's datagrams
// (anything else; the low byte of wParam is the listener's slot). Nothing happens without an engine client
// or a TAPI listener. GUI thread only; engine requests block it up to 6 seconds each, while a dial sends
// each digit as a step of its own, its pauses on the thread's timers; the program's end cuts a dial short
// at once and hangs its extension up.
class CallNotificationHandler {
public:
    static constexpr std::int64_t kNotification = 0x1111;
    static constexpr std::int64_t kPopupButton = 0x2222;
    static constexpr std::uint64_t kNotificationTag = 0x11110000;
    static constexpr std::uint32_t kCallerIdBase = 0x80;  // n of a line's caller id: 0x80 + line
    static constexpr std::uint64_t kAcceptButton = 1059;
    static constexpr std::uint64_t kRejectButton = 1060;
    // Every engine request of this handler waits at most this long.
    static constexpr int kRequestSeconds = 6;
    // The TAPI call flag.
    static constexpr std::uint8_t kNoTapiCall = 0;
    static constexpr std::uint8_t kTapiDialled = 1;
    static constexpr std::uint8_t kTapiAnswered = 2;
    // Handler 0 is the console's own popup; any other value is the TAPI driver.
    static constexpr std::uint8_t kPopupHandler = 0;

    struct Services {
        // Asked at each message, as a restart of the engine replaces them; the sender may be null.
        std::function<const CEngineClient*()> engineClient;
        std::function<CUdpEventListener*()> tapiListener;
        std::function<CEventSender*()> tapiSender;
        BoundPbxRecords* boundRecords = nullptr;
        std::function<int()> boundPbx;
        std::function<int()> boundExtension;
        // Whether the bound PBX's link status is 0.
        std::function<bool()> boundLinkUp;
        // Byte 0 of the engine settings.
        std::function<std::uint8_t()> incomingCallHandler;
        CSqlDatabase* database = nullptr;
        // The contacts cache for caller names; may give null.
        std::function<CContactCache*()> contacts;
        // The length of each fixed wait of the dial, given its usual length; the usual one when empty.
        std::function<int(int ms)> waitLength;
        // Starts (true) or kills (false) the ring repetition timer of the view.
        std::function<void(bool run)> ringTimer;
        IncomingCallPopupFactory popupFactory;
    };

    explicit CallNotificationHandler(Services services);
    ~CallNotificationHandler();

    // The view's WM_USER+101.
    void OnPbxEvent(std::uint64_t wParam, std::int64_t lParam);
    // One TAPI driver's datagram, as OnPbxEvent reads it from the listener's slot.
    void OnTapiCommand(QByteArrayView datagram);
    // Ring repetition (the view's timer 2).
    void OnRingTimer();
    // After a wait of the window thread in which a ring was shown with what the events carried (the
    // catalog's labels and names were missing): a call that still rings is shown again with them.
    void ShowRingNamesAgain();

    // Set by the status board: caller names then come from the shared address book.
    void SetSharedAddressBook(bool shared) { m_sharedAddressBook = shared; }
    void SetPopupFactory(IncomingCallPopupFactory factory) { m_services.popupFactory = std::move(factory); }

    std::uint8_t TapiCallFlag() const { return m_tapiCallFlag; }
    // Whether a dial of the TAPI driver still waits to send its next request.
    bool Dialling() const;
    IncomingCallPopup* Popup() const { return m_popup.get(); }

    // The command text of a datagram: its trailing CR, LF and NUL removed, nothing else.
    static QByteArray CommandText(QByteArrayView datagram);

private:
    void OnNotification(std::uint32_t n);
    void OnButton(std::uint64_t button);
    void AnnounceRingToDriver();
    QByteArray RingForDriver() const;  // read from the bound copy and the catalog
    // What a ring shows in the popup, read from the bound copy and the catalog before the popup is touched.
    struct RingTexts {
        std::uint8_t state = kStateIncomingCall;  // 0: nothing is shown
        QString line2;
        QString line1;
        bool heldReturning = false;  // the held call's saved lines come back
        bool ringTimer = true;
        QString savedLine2;
        QString savedLine1;
    };
    void ShowRingInPopup();
    RingTexts ReadRingTexts() const;
    // Each show, change or hide of the popup (or the driver's call) counts: a ring whose reads waited sees
    // whether one came meanwhile.
    void PopupChanged() { ++m_popupChanges; }
    void OnCallerId(int line);
    void Answer();
    void Dial(const QByteArray& number);
    void HangUp();
    void HangUpOrReject();

    void StopDial();
    // The client of the dial's requests: the program's end stops them. None without an engine client.
    std::optional<CEngineClient> DialClient() const;
    void HangUpCutDial();

    void Send(QByteArrayView text) const;
    int WaitLength(int ms) const;
    const CEngineClient* CurrentClient() const;
    void RingTimer(bool run) const;
    bool UsesPopup() const;
    const QByteArray* BoundCopy() const;
    int BoundState() const;
    QString LineLabel(int line) const;
    QString ContactName(const QString& number) const;
    void ShowCallerId(const QString& number, int line);
    const CEngineClient& Client() const { return *m_client; }
    std::uint8_t Pbx() const;
    std::uint8_t Extension() const;

    Services m_services;
    const CEngineClient* m_client = nullptr;  // during one message
    std::uint8_t m_tapiCallFlag = kNoTapiCall;
    // The digits a dial sends, noted as the extension's dialled digits in the engine database.
    class EngineDigits : public DialledDigitsRecorder {
    public:
        explicit EngineDigits(CSqlDatabase* database) : m_database(database) {}
        void AppendDialledDigits(std::uint8_t pbx, std::uint8_t extension, const QString& digits) override;

    private:
        CSqlDatabase* m_database;
    };

    std::unique_ptr<TimedSteps> m_dial;  // the requests of a dial still to come
    EngineDigits m_engineDigits{m_services.database};
    std::unique_ptr<IncomingCallPopup> m_popup;
    bool m_popupAllowed = false;
    unsigned m_popupChanges = 0;
    QString m_savedLine2;
    QString m_savedLine1;
    bool m_sharedAddressBook = false;
};
