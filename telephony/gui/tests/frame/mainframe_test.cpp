// The operator console's frame in this process, offscreen, with a notification icon of the test's: the
// icon, the menu texts, the window toggles and their layout, the protection, the tool buttons' names, the
// keys of the PC phone and the lines window, the settings command, the exit while an alarm waits, and a
// screenshot.
#include "buildtreepaths.h"
#include "consolestatefixture.h"
#include "derivedview.h"
#include "engineeventdispatcher.h"
#include "sqldatabase.h"
#include "eventlistdlg.h"
#include "eventpopupdlg.h"
#include "fonivraicon.h"
#include "installationsettings.h"
#include "keypaddisplay.h"
#include "language.h"
#include "lineview.h"
#include "mainframe.h"
#include "objectwindowprint.h"
#include "recorderftpclient.h"
#include "operatorsettingsrecords.h"
#include "pcphoneview.h"
#include "settingspage.h"
#include "stringtable.h"
#include "systemconfiguration.h"
#include "textdlg.h"
#include "waitfor.h"
#include "widgettesting.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QPushButton>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Stands in for the notification icon and records its calls. Add always succeeds and marks the
// icon shown. Modify succeeds only while it is shown. Remove counts each call and reports whether
// the icon had been shown.
class FakeIcon : public NotificationIcon {
public:
    bool Add(const NotificationIconData& data) override
    {
        ++added;
        shown = true;
        last = data;
        return true;
    }
    bool Modify(const NotificationIconData& data) override
    {
        last = data;
        return shown;
    }
    bool Remove() override
    {
        ++removed;
        const bool was = shown;
        shown = false;
        return was;
    }
    int added = 0;
    int removed = 0;
    bool shown = false;
    NotificationIconData last;
};

// Runs one pass of pending events, so that messages posted to the frame's target are handled
// before the test checks the result.
void Pump() { QCoreApplication::processEvents(); }

// The pages of a PDF file a window printed; -1 when there is no such file.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // "/Type /Page" is a prefix of "/Type /Pages", so the page-tree nodes are subtracted. For
    // example, one page under one tree node gives 2 matches - 1 = 1 page. A file that does not
    // start with %PDF also gives -1.
    return bytes.startsWith("%PDF") ? static_cast<int>(bytes.count("/Type /Page") - bytes.count("/Type /Pages")) : -1;
}

// The frame is built lazily by Frame(), so a test can change settings, protection or the PC phone
// option first and have the frame start with them.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetLanguage affects every later lookup, so TearDown sets Italian again. A test that
        // switched to English then leaves the next one on the Italian texts that it compares with.
        SetLanguage(kLanguageItalian);
        ASSERT_TRUE(m_folder.isValid());
        MakeConsoleState(m_state, 8, 4, 2, 2);
        m_state.ownExtensionStateText = QStringLiteral("204 PRONTO");
        m_installation.Load();  // a first start: the defaults
        // The installation's associated extension and the state's own extension are both 3, and
        // the key test changes that extension's status entry.
        m_installation.SetAssociatedExtension(3);
        m_state.ownExtension = 3;
        m_images.BuildImageLists(1);
        m_images.BuildImageLists(2);
        m_images.BuildImageLists(3);
        m_images.BuildImageLists(4);
    }

    void TearDown() override { SetLanguage(kLanguageItalian); }

    CMainFrame& Frame()
    {
        // The services hold pointers to the fixture's members. m_frame is declared after them, so
        // it is destroyed before them.
        if (!m_frame) {
            CMainFrame::Services services;
            services.state = &m_state;
            services.settings = &m_settings;
            services.installation = &m_installation;
            services.images = &m_images;
            services.settingsFolder = m_folder.path() + u'/';
            services.recorder = &m_recorder;
            auto icon = std::make_unique<FakeIcon>();
            // The icon's ownership moves into the frame; m_icon stays valid only as long as the
            // frame does.
            m_icon = icon.get();
            services.icon = std::move(icon);
            // Replaces running the dialog. It records the dialog's object name and, for event
            // lists, their parameters, then returns m_answer's result. Without an answer it
            // returns Rejected, so no dialog ever blocks a test.
            services.runDialog = [this](QDialog& dialog) {
                m_dialogs << dialog.objectName();
                if (auto list = qobject_cast<CEventListDlg*>(&dialog))
                    m_lists.push_back({list->ListType(), list->Extension(), list->Option(), list->SecondOption()});
                return m_answer ? m_answer(dialog) : int(QDialog::Rejected);
            };
            services.servicesText = [] { return QStringLiteral("SERVIZI: NON DISTURBARE"); };
            m_frame = std::make_unique<CMainFrame>(std::move(services));
            m_frame->resize(1024, 768);
        }
        return *m_frame;
    }

    // Posts the command id as the message's first parameter and pumps, so the command has been
    // handled when this returns.
    void Command(std::uint32_t command, std::int64_t lParam = 0)
    {
        Frame().Target().Post(WM_COMMAND, command, lParam);
        Pump();
    }

    QString ActionText(std::uint32_t command) { return Frame().Action(command)->text(); }

    // m_folder is declared first because m_installation's initialiser uses its path, and members
    // are built in declaration order.
    QTemporaryDir m_folder;
    // A recorder whose host is never found: the frame only hands it on.
    CRecorderFtpClient m_recorder{[](std::string&) { return 1; }, CRecorderFtpClient::kDefaultPort};
    OperatorConsoleState m_state;
    OperatorSettingsRecords m_settings;
    InstallationSettings m_installation{m_folder.path() + QStringLiteral("/Installation.ini")};
    // m_images takes m_state and m_settings.main by reference, and both are declared above it.
    OperatorImageLists m_images{m_state, m_settings.main, [](PbxLabelKind, int, int) { return QString(); },
                                Choosers()};

    // Free extensions, lines and entry phones, relays on.
    static IconPictureChoosers Choosers()
    {
        IconPictureChoosers choosers;
        choosers.extension = [](int, QString& text) {
            text = QStringLiteral("LIBERO");
            return 243;
        };
        choosers.line = [](int, QString& text) {
            text = QStringLiteral("LIBERA");
            return 247;
        };
        choosers.entryPhone = [](int, QString& text) {
            text = QStringLiteral("RIPOSO");
            return 213;
        };
        choosers.relay = [](int) { return 310; };
        return choosers;
    }
    std::unique_ptr<CMainFrame> m_frame;
    FakeIcon* m_icon = nullptr;
    QStringList m_dialogs;
    // The defaulted equality lets a whole vector of recorded lists be compared with one EXPECT_EQ.
    struct List {
        int type, extension, option, secondOption;
        bool operator==(const List&) const = default;
    };
    std::vector<List> m_lists;
    std::function<int(QDialog&)> m_answer;
};

TEST_F(MainFrameTest, TheCloseBoxHidesToTheIconAndADoubleClickBringsItBackMaximised)
{
    CMainFrame& frame = Frame();
    frame.show();
    frame.SetIconData({QStringLiteral("Fonivra"), QStringLiteral("Fonivra"), QString(), NotificationIconData::kBalloonWarning});
    // close() returns false because the frame ignores the close and hides to the icon instead.
    EXPECT_FALSE(frame.close());  // the close box does not close it
    Pump();
    EXPECT_TRUE(frame.IsIconShown());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(m_icon->added, 1);
    EXPECT_EQ(m_icon->last.tip, QStringLiteral("Fonivra"));

    // A single click means nothing; the double click restores.
    frame.Target().Post(CMainFrame::kIconMessage, 0, 513);
    Pump();
    EXPECT_TRUE(frame.IsIconShown());
    frame.Target().Post(CMainFrame::kIconMessage, 0, CMainFrame::kIconDoubleClick);
    Pump();
    EXPECT_FALSE(frame.IsIconShown());
    EXPECT_EQ(m_icon->removed, 1);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);

    // The balloon's click restores it as well.
    frame.Target().Post(CMainFrame::kHideToIconMessage, 0, 0);
    Pump();
    ASSERT_TRUE(frame.IsIconShown());
    frame.Target().Post(CMainFrame::kIconMessage, 0, CMainFrame::kBalloonClick);
    Pump();
    EXPECT_FALSE(frame.IsIconShown());
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrameTest, EveryMenuTextInBothLanguages)
{
    struct Text {
        std::uint32_t command;
        const char* italian;
        const char* english;
    };
    const Text texts[] = {
        {CMainFrame::kSettings, "Impostazioni", "Settings"},
        {CMainFrame::kExitCommand, "Esci", "Exit"},
        {CMainFrame::kWakeUpEvents, "Eventi sveglia", "Wake-up events"},
        {CMainFrame::kAlarms, "Allarmi", "Alarms"},
        {CMainFrame::kToggleExtensions, "Derivati", "Extensions"},
        {CMainFrame::kToggleLines, "Linee Esterne", "External lines"},
        {CMainFrame::kToggleEntryPhones, "Citofoni", "Entry phones"},
        {CMainFrame::kTogglePcPhone, "Telefono Virtuale", "Virtual telephone"},
        {CMainFrame::kToggleRelays, "Relays", "Relays"},
        {CMainFrame::kStatusBarCommand, "Barra di stato", "Status bar"},
        {CMainFrame::kToolBarCommand, "Barra delle applicazioni", "Tool bar"},
        {CMainFrame::kIncomingCalls, "Chiamate entranti", "Incoming calls"},
        {CMainFrame::kOutgoingCalls, "Chiamate uscenti", "Outgoing calls"},
        {CMainFrame::kMissedCalls, "Chiamate perse", "Missed calls"},
        {CMainFrame::kAllCalls, "Tutte", "All"},
        {CMainFrame::kContactManager, "Gestione contatti", "Contact management"},
        {CMainFrame::kCallContact, "Chiama contatto", "Call contact"},
        {CMainFrame::kPbxDirectory, "Rubrica centralino", "PBX phone book"},
        {CMainFrame::kVoiceMailSwitch, "Attiva/disattiva voice mail", "Voice mail on/off"},
    };
    const char* menusItalian[] = {"Gestione", "Visualizza", "Lista chiamate", "Rubrica", "Funzioni"};
    const char* menusEnglish[] = {"Manage", "View", "Call list", "Address book", "Functions"};
    for (const bool english : {false, true}) {
        SetLanguage(english ? kLanguageEnglish : kLanguageItalian);
        // The menus are rebuilt after each language switch, because their texts are taken from the
        // current language when they are built.
        Frame().BuildMenusAndToolButtons();
        for (const Text& text : texts)
            EXPECT_EQ(ActionText(text.command), QString::fromUtf8(english ? text.english : text.italian)) << text.command;
        QStringList titles;
        // findChildren also returns submenus, and the titles are checked by containment, so
        // neither menu order nor nesting matters.
        for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
            titles << menu->title();
        for (const char* title : english ? menusEnglish : menusItalian)
            EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    }
}

// The same icon on every window: each object window's frame, and whatever window sets none of its own
// (dialogs, message and error boxes).
TEST_F(MainFrameTest, EveryWindowCarriesTheProgramsIcon)
{
    // QIcon has no value equality, so both icons are compared as their 16 x 16 images.
    const auto same = [](const QIcon& icon) {
        return !icon.isNull() && icon.pixmap(16, 16).toImage() == FonivraIcon().pixmap(16, 16).toImage();
    };
    CMainFrame& frame = Frame();
    frame.show();
    Pump();
    for (const ObjectWindow window : {ObjectWindow::Extensions, ObjectWindow::Lines, ObjectWindow::EntryPhones,
                                      ObjectWindow::Relays, ObjectWindow::PcPhone}) {
        if (!frame.IsWindowOpen(window))
            frame.ToggleWindow(window);
        ASSERT_NE(frame.SubWindow(window), nullptr);
        EXPECT_TRUE(same(frame.SubWindow(window)->windowIcon())) << static_cast<int>(window);
    }
    UseFonivraIconForEveryWindow();
    CTextDlg text(QStringLiteral("nota"));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fonivra"), QStringLiteral("errore"));
    EXPECT_TRUE(same(text.windowIcon()));
    EXPECT_TRUE(same(box.windowIcon()));
    // Clears the application-wide icon set above so that it does not carry into later tests.
    QApplication::setWindowIcon(QIcon());
}

// The entry-phone, relay, lines and PC phone windows print from their own menus: with the print dialog,
// at once, or in the preview, each its title and its picture; a printer that cannot be opened says so.
TEST_F(MainFrameTest, TheObjectWindowsPrintFromTheirMenus)
{
    CMainFrame& frame = Frame();
    frame.show();
    Pump();
    QTemporaryDir folder;
    int previewPages = 0;
    // The preview is shown so that it lays out its pages, which are counted before it is rejected.
    // Any other dialog, the print dialog included, is accepted so that printing goes ahead.
    m_answer = [&previewPages](QDialog& dialog) {
        if (auto preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->show();
            QCoreApplication::processEvents();
            if (auto widget = preview->findChild<QPrintPreviewWidget*>())
                previewPages = widget->pageCount();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted);  // the print dialog: print
    };
    for (const ObjectWindow window :
         {ObjectWindow::Lines, ObjectWindow::EntryPhones, ObjectWindow::Relays, ObjectWindow::PcPhone}) {
        if (!frame.IsWindowOpen(window))
            frame.ToggleWindow(window);
        QMdiSubWindow* sub = frame.SubWindow(window);
        ASSERT_NE(sub, nullptr);
        ASSERT_NE(sub->systemMenu(), nullptr);
        QPrinter& printer = frame.Printer(window);
        // PDF output writes a file on a machine without printers, so each print can be checked by
        // its pages.
        printer.setOutputFormat(QPrinter::PdfFormat);
        for (const std::uint32_t command :
             {ObjectWindowPrint::kPrint, ObjectWindowPrint::kPrintDirect, ObjectWindowPrint::kPrintPreview}) {
            QAction* action = sub->systemMenu()->findChild<QAction*>(QString::number(command));
            ASSERT_NE(action, nullptr) << static_cast<int>(window) << " " << command;
            EXPECT_EQ(action->text(), LoadResString(command));
            const QString path =
                folder.filePath(QStringLiteral("window%1-%2.pdf").arg(static_cast<int>(window)).arg(command));
            printer.setOutputFileName(path);
            previewPages = 0;
            action->trigger();
            if (command == ObjectWindowPrint::kPrintPreview) {
                EXPECT_GE(previewPages, 1) << static_cast<int>(window);
                // The preview only renders pages; it writes no file.
                EXPECT_FALSE(QFile::exists(path));
            } else {
                EXPECT_GE(PdfPages(path), 1) << path.toStdString();
                // What the print looks like, beside the screenshots.
                QDir().mkpath(ScreenshotFolder());
                const QString kept =
                    ScreenshotFolder() + QStringLiteral("/objectwindow_print_%1.pdf").arg(static_cast<int>(window));
                // QFile::copy does not overwrite an existing file, so the copy kept from a
                // previous run is removed first.
                QFile::remove(kept);
                QFile::copy(path, kept);
            }
        }
    }
    // The PC phone, a strip without caption, offers them on a right click too.
    QMenu* phoneMenu = frame.PcPhoneView()->findChild<QMenu*>(QStringLiteral("printMenu"));
    ASSERT_NE(phoneMenu, nullptr);
    EXPECT_EQ(frame.PcPhoneView()->contextMenuPolicy(), Qt::CustomContextMenu);
    for (const std::uint32_t command :
         {ObjectWindowPrint::kPrint, ObjectWindowPrint::kPrintDirect, ObjectWindowPrint::kPrintPreview})
        EXPECT_NE(phoneMenu->findChild<QAction*>(QString::number(command)), nullptr) << command;

    // A printer that cannot be opened: the box, and nothing printed.
    frame.Printer(ObjectWindow::Lines).setOutputFileName(folder.filePath(QStringLiteral("missing/folder/lines.pdf")));
    // Boxes shown while the recorder lives are read back through Seen instead of waiting for the
    // operator.
    MessageBoxRecorder boxes;
    frame.SubWindow(ObjectWindow::Lines)
        ->systemMenu()
        ->findChild<QAction*>(QString::number(ObjectWindowPrint::kPrintDirect))
        ->trigger();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, LoadResString(ObjectWindowPrint::kPrintFailedString));
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
}

// A file one window was printed to through the print dialog stays as it is when another window prints
// at once: each window prints on its own printer. The preview opens large enough to read the page.
TEST_F(MainFrameTest, ADirectPrintLeavesAnotherWindowsFileAndThePreviewIsReadable)
{
    CMainFrame& frame = Frame();
    frame.show();
    Pump();
    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("lines.pdf"));
    QSize previewSize;
    double previewZoom = 0;
    m_answer = [&](QDialog& dialog) {
        if (auto preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->show();
            QCoreApplication::processEvents();
            previewSize = preview->size();
            if (auto widget = preview->findChild<QPrintPreviewWidget*>())
                previewZoom = widget->zoomFactor();
            return int(QDialog::Rejected);
        }
        // The print dialog: the person chooses a PDF file.
        if (auto print = qobject_cast<QPrintDialog*>(&dialog)) {
            // The dialog's printer is pointed at the chosen PDF file, as a person choosing a file
            // would do.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(chosen);
        }
        return int(QDialog::Accepted);
    };
    const auto trigger = [&frame](ObjectWindow window, std::uint32_t command) {
        if (!frame.IsWindowOpen(window))
            frame.ToggleWindow(window);
        frame.SubWindow(window)->systemMenu()->findChild<QAction*>(QString::number(command))->trigger();
    };
    trigger(ObjectWindow::Lines, ObjectWindowPrint::kPrint);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray printed = file.readAll();
    file.close();
    ASSERT_TRUE(printed.startsWith("%PDF"));

    MessageBoxRecorder boxes;  // a machine without a printer says so
    // A direct print from the relays window uses that window's own printer, so the lines file must
    // come out byte for byte as before.
    trigger(ObjectWindow::Relays, ObjectWindowPrint::kPrintDirect);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), printed);
    file.close();

    trigger(ObjectWindow::Relays, ObjectWindowPrint::kPrintPreview);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // At least half the available screen in each direction, with a zoom of at least a quarter,
    // counts as readable.
    EXPECT_GE(previewSize.width(), screen.width() / 2) << previewSize.width();
    EXPECT_GE(previewSize.height(), screen.height() / 2) << previewSize.height();
    EXPECT_GE(previewZoom, 0.25);
}

// A print that failed, on a machine without printers or to a file that cannot be written, leaves the
// window's printer ready: the next print to a PDF file, at once or through the print dialog, is printed.
TEST_F(MainFrameTest, AFailedPrintLeavesTheWindowAbleToPrint)
{
    CMainFrame& frame = Frame();
    frame.show();
    Pump();
    QTemporaryDir folder;
    QString chosen;
    m_answer = [&chosen](QDialog& dialog) {
        if (auto print = qobject_cast<QPrintDialog*>(&dialog)) {  // the person chooses a PDF file
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(chosen);
        }
        return int(QDialog::Accepted);
    };
    const struct {
        const char* name;
        ObjectWindow window;
        QString failingFile;  // none: a machine without printers
        std::uint32_t next;
    } cases[] = {
        {"no printer, then at once", ObjectWindow::Lines, QString(), ObjectWindowPrint::kPrintDirect},
        {"no printer, then with the print dialog", ObjectWindow::Relays, QString(), ObjectWindowPrint::kPrint},
        {"a file in no folder, then at once", ObjectWindow::EntryPhones,
         folder.filePath(QStringLiteral("missing/folder/entry.pdf")), ObjectWindowPrint::kPrintDirect},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (!frame.IsWindowOpen(test.window))
            frame.ToggleWindow(test.window);
        QMenu* menu = frame.SubWindow(test.window)->systemMenu();
        QPrinter& printer = frame.Printer(test.window);
        // What a machine without printers offers: PDF, with no file unless one is named.
        printer.setOutputFileName(test.failingFile);
        printer.setOutputFormat(QPrinter::PdfFormat);
        MessageBoxRecorder boxes;
        menu->findChild<QAction*>(QString::number(ObjectWindowPrint::kPrintDirect))->trigger();
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, LoadResString(ObjectWindowPrint::kPrintFailedString));

        // The pointer difference is the case's index, 0, 1 or 2, which gives each case its own
        // file name.
        const QString path = folder.filePath(QStringLiteral("%1.pdf").arg(static_cast<int>(&test - cases)));
        // A direct print uses the printer's own file name, while the print dialog takes the path
        // through chosen in m_answer.
        if (test.next == ObjectWindowPrint::kPrintDirect)
            printer.setOutputFileName(path);
        else
            chosen = path;
        menu->findChild<QAction*>(QString::number(test.next))->trigger();
        EXPECT_EQ(boxes.Seen().size(), 1u);  // no second failure
        EXPECT_GE(PdfPages(path), 1);
        // The printer keeps the path afterwards, even after a print through the dialog, so the
        // dialog works on the window's own printer.
        EXPECT_EQ(printer.outputFileName(), path);
    }
}

TEST_F(MainFrameTest, TogglesOpenAndCloseEachWindowAndLayTheOthersOut)
{
    // Set before Frame() builds the frame, so the PC phone starts at the right.
    m_settings.main.SetPcPhoneOption(0);  // the PC phone at the right
    CMainFrame& frame = Frame();
    frame.show();
    Pump();
    const std::pair<std::uint32_t, ObjectWindow> toggles[] = {
        {CMainFrame::kToggleExtensions, ObjectWindow::Extensions}, {CMainFrame::kToggleLines, ObjectWindow::Lines},
        {CMainFrame::kToggleEntryPhones, ObjectWindow::EntryPhones}, {CMainFrame::kToggleRelays, ObjectWindow::Relays},
        {CMainFrame::kTogglePcPhone, ObjectWindow::PcPhone}};
    for (const auto& [command, window] : toggles) {
        Command(command);
        EXPECT_TRUE(frame.IsWindowOpen(window)) << command;
        // The checked marks only follow the windows after UpdateCommandUi.
        frame.UpdateCommandUi();
        EXPECT_TRUE(frame.Action(command)->isChecked()) << command;
    }
    // Every window where the layout puts it: the PC phone in the top right corner, the lines below the
    // extensions, the entry phones and relays in the right column.
    const QSize client = frame.MdiArea()->viewport()->size();
    const QRect pcPhone = frame.SubWindow(ObjectWindow::PcPhone)->geometry();
    EXPECT_EQ(pcPhone.right(), client.width() - 1);
    EXPECT_EQ(pcPhone.top(), 0);
    const QRect extensions = frame.SubWindow(ObjectWindow::Extensions)->geometry();
    const QRect lines = frame.SubWindow(ObjectWindow::Lines)->geometry();
    EXPECT_EQ(extensions.bottom() + 1, lines.top());
    EXPECT_EQ(lines.bottom(), client.height() - 1);
    EXPECT_EQ(extensions.width(), client.width() - pcPhone.width());
    EXPECT_EQ(frame.SubWindow(ObjectWindow::EntryPhones)->geometry().top(), pcPhone.bottom() + 1);
    EXPECT_EQ(frame.SubWindow(ObjectWindow::Relays)->geometry().bottom(), client.height() - 1);
    EXPECT_TRUE(SaveScreenshot(frame, QStringLiteral("fonivra-frame")));

    // Closing the PC phone and the right column gives the extensions the whole width.
    for (const auto command : {CMainFrame::kTogglePcPhone, CMainFrame::kToggleEntryPhones, CMainFrame::kToggleRelays})
        Command(command);
    EXPECT_FALSE(frame.IsWindowOpen(ObjectWindow::PcPhone));
    EXPECT_EQ(frame.SubWindow(ObjectWindow::Extensions)->geometry().width(), client.width());
    // A window closed by its own close box leaves the layout too.
    frame.SubWindow(ObjectWindow::Lines)->close();
    Pump();
    // The close box's close is handled through the event loop, so the test polls for up to 2000
    // ms.
    EXPECT_TRUE(WaitFor([&frame] { return !frame.IsWindowOpen(ObjectWindow::Lines); }, 2000));
    EXPECT_EQ(frame.SubWindow(ObjectWindow::Extensions)->geometry().height(), client.height());

    // The compact PC phone spans the top, the extensions below it.
    m_settings.main.SetPcPhoneOption(1);
    Command(CMainFrame::kTogglePcPhone);
    const QRect compact = frame.SubWindow(ObjectWindow::PcPhone)->geometry();
    EXPECT_EQ(compact, QRect(0, 0, client.width(), compact.height()));
    EXPECT_EQ(frame.SubWindow(ObjectWindow::Extensions)->geometry().top(), compact.bottom() + 1);
}

TEST_F(MainFrameTest, ProtectionDisablesItsCommandsAndEmptyToolButtonsAreNotSet)
{
    m_settings.toolbar.SetLabel(1, QStringLiteral("Portineria"));
    m_installation.SetProtection(InstallationSettings::kProtectionUser);
    CMainFrame& frame = Frame();
    frame.UpdateCommandUi();
    for (const auto command : {32795u, 32796u, 32797u, 32798u, 32803u, 32804u, 32809u, 32818u, 32823u})
        EXPECT_FALSE(frame.Action(command)->isEnabled()) << command;
    for (const auto command : {32799u, 32800u, 32785u, 32828u})
        EXPECT_TRUE(frame.Action(command)->isEnabled()) << command;
    Command(CMainFrame::kSettings);
    // Under user protection the settings command opens no dialog at all.
    EXPECT_TRUE(m_dialogs.isEmpty());

    // The tool button whose label stays empty shows the placeholder text and is disabled, while
    // the one labelled in the test shows its label and is enabled.
    EXPECT_EQ(ActionText(32812), QStringLiteral("Funzione non impostata"));
    EXPECT_FALSE(frame.Action(32812)->isEnabled());
    EXPECT_EQ(ActionText(32813), QStringLiteral("Portineria"));
    EXPECT_TRUE(frame.Action(32813)->isEnabled());
    // The voice-mail switch waits for the third plug-in.
    EXPECT_FALSE(frame.Action(CMainFrame::kVoiceMailSwitch)->isEnabled());
    m_settings.third.SetInUse(true);
    frame.UpdateCommandUi();
    EXPECT_TRUE(frame.Action(CMainFrame::kVoiceMailSwitch)->isEnabled());

    // Only with administrator protection does the same command reach the configuration sheet.
    m_installation.SetProtection(InstallationSettings::kProtectionAdministrator);
    Command(CMainFrame::kSettings);
    EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("CSystemConfiguration")});
}

TEST_F(MainFrameTest, ListsAndDialogsOpenWithTheirOptions)
{
    // Twelve commands: the first eight record event lists in m_lists, and every one records its
    // dialog name. The names of the four plain dialogs therefore start after the first eight,
    // hence mid(8).
    for (const auto command : {32795u, 32796u, 32803u, 32797u, 32798u, 32809u, 32823u, 32828u, 32799u, 32800u,
                               32804u, 57664u})
        Command(command);
    const std::vector<List> expected{{1, 255, 0, 0}, {1, 255, 1, 0}, {1, 255, 2, 0}, {1, 255, 3, 0},
                                     {0, 255, 0, 0}, {2, 255, 0, 0}, {4, 255, 0, 0}, {3, 255, 0, 2}};
    EXPECT_EQ(m_lists, expected);
    EXPECT_EQ(m_dialogs.mid(8), (QStringList{QStringLiteral("190"), QStringLiteral("193"),
                                            QStringLiteral("194"), QStringLiteral("501")}));
}

TEST_F(MainFrameTest, TheWindowsGetTheProgramsRecorderClient)
{
    EXPECT_EQ(Frame().WindowContext().recorder, &m_recorder);
}

TEST_F(MainFrameTest, KeysReachThePcPhone)
{
    CMainFrame& frame = Frame();
    frame.show();
    Command(CMainFrame::kTogglePcPhone);
    Command(CMainFrame::kToggleLines);
    CPCPhoneView* phone = frame.PcPhoneView();
    ASSERT_NE(phone, nullptr);
    auto press = [&frame](int key, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(frame.MdiArea()->viewport(), &event);
        Pump();
    };
    // Ready, the digit keys collect the dial string; without an engine the other keys send nothing.
    m_state.tables.extensionStatus[3].bytes[2] = 2;
    const QString keys = QStringLiteral("123456789*0#RrPp");
    for (const QChar key : keys)
        press(0, QString(key));
    press(Qt::Key_Return);
    // R, r, P and p are not collected, and Return sends nothing without an engine, so the dial
    // string keeps the twelve dial characters.
    EXPECT_EQ(phone->DialString(), QStringLiteral("123456789*0#"));
    EXPECT_EQ(phone->Display()->SecondLine(), QStringLiteral("123456789*0#"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(phone->DialString(), QStringLiteral("123456789*0"));
    press(Qt::Key_Delete);
    EXPECT_EQ(phone->DialString(), QString());
    // Not ready, Backspace and Delete leave the dial string alone.
    press(0, QStringLiteral("5"));
    m_state.tables.extensionStatus[3].bytes[2] = 7;
    press(Qt::Key_Backspace);
    press(Qt::Key_Delete);
    EXPECT_EQ(phone->DialString(), QStringLiteral("5"));
    // The keys F1-F16 choose the line that the lines window seizes.
    press(Qt::Key_F3);
    EXPECT_EQ(frame.LinesView()->ChosenLine(), 2);
    press(Qt::Key_F16);
    EXPECT_EQ(frame.LinesView()->ChosenLine(), 15);
}

TEST_F(MainFrameTest, SettingsAnsweredOkWriteTheFiveFilesAndRebuildTheLists)
{
    m_settings.main.SetOpenAtStart(MainSettings::kExtensions, 1);
    CMainFrame& frame = Frame();
    frame.show();
    // Only the extensions are set to open at start before the sheet changes the settings.
    frame.OpenStartupWindows();
    const QSize before = m_images.List(ObjectKind::Lines).cellSize;
    m_answer = [](QDialog& dialog) {
        auto sheet = qobject_cast<CSystemConfiguration*>(&dialog);
        if (!sheet)
            return int(QDialog::Rejected);
        // Changes are made on the sheet's own records and only reach the live ones through the OK.
        sheet->Records()->main.SetLabelsShown(MainSettings::kLines, 1);
        sheet->Records()->main.SetLabelMinimumCharacters(MainSettings::kLines, 20);
        sheet->Records()->main.SetOpenAtStart(MainSettings::kLines, 1);
        sheet->Records()->toolbar.SetLabel(0, QStringLiteral("Centralino"));
        return int(QDialog::Accepted);
    };
    Command(CMainFrame::kSettings);
    for (const char* name : {"FvCnf.fps", "FvOfPgin.frs", "FvSrv2Pgin.frs", "FvToolNew.frs", "FvSrv3Pgin.frs"})
        EXPECT_TRUE(QFileInfo::exists(m_folder.path() + u'/' + QLatin1StringView(name))) << name;
    EXPECT_EQ(m_settings.toolbar.Label(0), QStringLiteral("Centralino"));
    // Showing the line labels with at least 20 characters changes the lines' cell size, so the
    // lists were rebuilt.
    EXPECT_NE(m_images.List(ObjectKind::Lines).cellSize, before);
    // After OK the lines window is open under its new open-at-start setting, and the extensions
    // window stays open.
    EXPECT_TRUE(frame.IsWindowOpen(ObjectWindow::Lines));
    EXPECT_TRUE(frame.IsWindowOpen(ObjectWindow::Extensions));

    // Cancelled, nothing is taken over.
    m_answer = {};
    Command(CMainFrame::kSettings);
    EXPECT_EQ(m_settings.toolbar.Label(0), QStringLiteral("Centralino"));
}

TEST_F(MainFrameTest, SettingsOkWritesTheRecordsByteForByteAndKeepsAMarkMovedMeanwhile)
{
    const OleDate moved(2026, 12, 11, 8, 30, 0);
    CMainFrame& frame = Frame();
    frame.show();
    m_answer = [&](QDialog& dialog) {
        auto sheet = qobject_cast<CSystemConfiguration*>(&dialog);
        if (!sheet)
            return int(QDialog::Rejected);
        sheet->Page(6)->findChild<QCheckBox*>(QStringLiteral("1114"))->setChecked(true);  // hotel mode
        sheet->Page(7)->findChild<QCheckBox*>(QStringLiteral("1132"))->setChecked(true);  // call filter
        // Meanwhile the popup moves the missed-call mark of the live record and saves it.
        m_settings.main.SetMissedCallReference(moved);
        // The sheet is closed by its own button and its own result is returned, so the frame sees
        // what the sheet decided.
        sheet->findChild<QPushButton*>(QStringLiteral("1"))->click();
        return sheet->result();
    };
    Command(CMainFrame::kSettings);
    // The missed-call mark moved on the live record while the sheet was open survives the OK
    // instead of being overwritten by the sheet's copy.
    EXPECT_EQ(m_settings.main.MissedCallReference(), moved);
    EXPECT_EQ(m_settings.main.CheckInManagement(), 1);
    EXPECT_EQ(m_settings.office.Flags(), 0x1B);
    // The five files hold the live records as a save of them writes them.
    QTemporaryDir expected;
    // The expected files are what saving the live records writes, so the files written on OK must
    // match them byte for byte.
    ASSERT_TRUE(SaveSettingsFiles(expected.path() + u'/', m_settings));
    for (const char* name : {"FvCnf.fps", "FvOfPgin.frs", "FvSrv2Pgin.frs", "FvToolNew.frs", "FvSrv3Pgin.frs"}) {
        QFile written(m_folder.path() + u'/' + QLatin1StringView(name));
        QFile wanted(expected.path() + u'/' + QLatin1StringView(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(wanted.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(written.readAll(), wanted.readAll()) << name;
    }
}

TEST_F(MainFrameTest, SettingsCancelledAfterAFontLeaveTheLiveRecordsAndTheFiles)
{
    // The live main record's bytes before the sheet opens, to compare with after the cancel.
    const QByteArray before = m_settings.main.Bytes();
    CMainFrame& frame = Frame();
    frame.show();
    bool fontChosen = false;
    m_answer = [&](QDialog& dialog) {
        auto sheet = qobject_cast<CSystemConfiguration*>(&dialog);
        if (!sheet)
            return int(QDialog::Rejected);
        // Answers the font dialog opened by the sheet's font button with a serif font at 12
        // points.
        ModalAnswerer answer([](QDialog* modal) {
            if (auto fonts = qobject_cast<QFontDialog*>(modal)) {
                fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 12));
                fonts->accept();
            }
        });
        sheet->Page(0)->findChild<QPushButton*>(QStringLiteral("1122"))->click();
        // The chosen font reached the sheet's copy of the records, which makes the later cancel
        // meaningful.
        fontChosen = sheet->Records()->main.Font(MainSettings::kExtensions, 0).FaceName() == "DejaVu Serif";
        sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
        return sheet->result();
    };
    Command(CMainFrame::kSettings);
    EXPECT_TRUE(fontChosen);
    EXPECT_EQ(m_settings.main.Bytes(), before);
    // On cancel no settings file is written.
    EXPECT_FALSE(QFileInfo::exists(m_folder.path() + QStringLiteral("/FvCnf.fps")));
}

TEST_F(MainFrameTest, ExitWaitsWhileAnAlarmIsPending)
{
    CMainFrame& frame = Frame();
    frame.show();
    QSignalSpy closing(&frame, &CMainFrame::Closing);
    // With an alarm pending on this extension, the close command neither emits Closing nor hides
    // the frame.
    m_state.tables.extensionAlarm[2].SetPending(true);
    Command(CMainFrame::kCloseCommand);
    Pump();
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(frame.isVisible());

    // Showing the alarm clears it; the popup is told.
    CEventPopupDlg popup(frame.WindowContext(), frame.Target(), 3);
    frame.SetPopup(&popup);
    CSqlDatabase database;
    EngineEventDispatcher dispatcher(m_state, database, m_settings.main, frame);
    frame.SetDispatcher(&dispatcher);
    // The alarm message opens the alarm list for the extension given in the message, as the
    // recorded list then shows.
    frame.Target().Post(CMainFrame::kAlarmMessage, 2, 2);
    Pump();
    Pump();
    EXPECT_EQ(m_lists.back(), (List{2, 2, 0, 0}));
    EXPECT_FALSE(frame.IsAlarmPending());
    EXPECT_EQ(popup.Refreshes(), 1);
    // The popup and the dispatcher are locals that are destroyed before the fixture's frame, so
    // they are detached first.
    frame.SetPopup(nullptr);
    frame.SetDispatcher(nullptr);

    Command(CMainFrame::kCloseCommand);
    Pump();
    // With the alarm cleared, the same command now closes the frame and emits Closing exactly
    // once.
    EXPECT_EQ(closing.count(), 1);
}

}  // namespace
