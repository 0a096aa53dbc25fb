#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A closed account as its tab file holds it: the report title, the column headings, the rows (the
// empty and total rows included).
struct ClosedAccountList {
    QString title;
    QStringList headings;
    QList<QStringList> rows;
};

// The largest closed-account file read; a longer one is refused rather than read into memory.
inline constexpr qint64 kMaxClosedAccountFileBytes = 64 * 1024 * 1024;

// The list in the text a closed account's tab file holds: UTF-8, a title line, a headings line and one
// line per row, each ended by CR LF, every row with as many cells as there are headings. Nothing when the
// text is not such a file (bad UTF-8, a missing line end, a row of another width, no headings line).
std::optional<ClosedAccountList> ParseClosedAccountText(const QByteArray& bytes);
// The list of the file at `path`; nothing when it cannot be read whole, is longer than
// kMaxClosedAccountFileBytes, or is not such a file.
std::optional<ClosedAccountList> ReadClosedAccountFile(const QString& path);
