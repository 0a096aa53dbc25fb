/*
 * Test helpers for the call windows: a message target that records what is posted to it, a
 * temporary suite whose Shared folder is seeded with the .psx assets, and a fixture that builds a
 * CIncomingCallDlg whose services write into the fixture's own fields. Tests build a CallSuite
 * before a Popup, since the dialog's pictures and ring sound are read from the suite's Shared
 * folder. They then call Deliver to run the events that the dialog or its balloon posted.
 */
#pragma once

#include "incomingcalldlg.h"
#include "buildtreepaths.h"
#include "messagetarget.h"
#include "tempsuite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

using Posted = std::tuple<std::uint32_t, std::uint64_t, std::int64_t>;

// Keeps every Post in arrival order, so a test can compare the whole sequence with an expected
// vector.
class RecordingTarget : public MessageTarget {
public:
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override
    {
        posted.emplace_back(message, wParam, lParam);
    }
    std::vector<Posted> posted;
};

// A suite whose Shared folder holds the call windows' pictures and sound, all or all but one.
class CallSuite {
public:
    explicit CallSuite(const QString& leaveOut = {}) : m_suite(QStringLiteral("Pultex"))
    {
        const QDir assets(SourceTreePath(QStringLiteral(SUITE_ASSETS_DIR "/shared")));
        // Only .psx files are copied, and a file whose name equals leaveOut is skipped, so a test
        // can run without one asset.
        for (const QString& name : assets.entryList({QStringLiteral("*.psx")}, QDir::Files))
            if (name != leaveOut)
                QFile::copy(assets.filePath(name), m_suite.SharedFolder() + name);
    }
    QString SharedFolder() const { return m_suite.SharedFolder(); }

private:
    TempSuite m_suite;
};

// A popup with its view, ring and incoming-call text written down.
struct Popup {
    Popup()
    {
        CIncomingCallDlg::Services services;
        services.view = &view;
        // The lambdas capture this. The dialog is declared last, so it is destroyed before the
        // fields they touch.
        services.setIncomingCallText = [this](const QString& text) { incomingText = text; };
        services.ringMuted = [this] { return muted; };
        services.playSound = [this](const QString& path) {
            rings << path;
            // Records the path and reports success without playing anything.
            return true;
        };
        dialog = std::make_unique<CIncomingCallDlg>(std::move(services));
    }
    void Deliver()
    {
        // Runs the events queued for the dialog first and then those queued for its balloon.
        QCoreApplication::sendPostedEvents(dialog.get());
        QCoreApplication::sendPostedEvents(dialog->Balloon());
    }
    RecordingTarget view;
    QString incomingText;
    bool muted = false;
    QStringList rings;
    std::unique_ptr<CIncomingCallDlg> dialog;
};
