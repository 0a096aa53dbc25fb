#pragma once

#include <QString>

// What failed, and what to do, for the lines a message adds under its own text: one function per kind of
// cause, each giving an empty text when that cause is not the one at hand. The database's causes are in
// DatabaseFailureCause, built on these.

// A folder that cannot be reached (missing, or a share that is not mounted) or cannot be written.
QString FolderFailureCause(const QString& folder);
// A file that cannot be written where it is, or the folder that would hold it.
QString FileFailureCause(const QString& file);
// The message's text with the cause on lines of its own; the text alone when there is no cause.
QString WithCause(const QString& text, const QString& cause);
