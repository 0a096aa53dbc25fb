#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QDialog;
class QMenu;
class QPrinter;
class QWidget;

// The print commands of the object windows (entry phones, relays, lines, PC phone), reached from each
// window's own menu: print with the print dialog, print on the chosen printer at once, and print preview.
// A window prints what it shows: its title, then its picture across the page's width.
class ObjectWindowPrint {
public:
    static constexpr std::uint32_t kPrint = 57607;
    static constexpr std::uint32_t kPrintDirect = 57608;
    static constexpr std::uint32_t kPrintPreview = 57609;
    // The texts of the three commands have their ids.
    static constexpr unsigned kPrintFailedString = 1294;

    struct Hooks {
        std::function<int(QDialog&)> runDialog;               // exec() by default
        std::function<void(const QString& text)> showFailure;  // an error box by default
    };

    ObjectWindowPrint(QPrinter& printer, Hooks hooks);

    // Adds the three commands at the top of a window's menu, each printing `view` under the title it
    // carries when chosen.
    void AddCommands(QMenu& menu, QWidget& view, std::function<QString()> title);
    // Runs one of the three commands on the view; false when nothing was printed (cancelled or failed).
    bool Run(std::uint32_t command, QWidget& view, const QString& title);

private:
    QPrinter& m_printer;
    Hooks m_hooks;
};

// Draws the title and the widget's picture on the printer's pages, the picture as wide as the page allows
// and continued on further pages when it is taller; false when the printer could not be opened.
bool PrintWindowPicture(QWidget& view, const QString& title, QPrinter& printer);
