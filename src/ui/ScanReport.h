#pragma once

#include "CleanerRecords.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QTextEdit;

// How the clean page words and colours a scan's results. Plain functions,
// so that the rules can be checked without a window.
namespace sorvane::scan_report {

// The text colour of a result row: red above 1024 MiB, amber above 500,
// blue above 100, green otherwise (all bounds exclusive).
const char* size_class_color(double size_mb);

// The first `max_chars` characters (code points, so an emoji is never cut in
// half) followed by "..." whether anything was cut or not.
QString cut_with_ellipsis(const std::string& text, int max_chars);

// The pieces the large-file box shows, each appended as its own paragraph:
// a heading, two lines for each of the first twenty files, and a line
// counting the files left out.
QStringList large_file_pieces(const std::vector<LargeFileEntry>& files);

// Appends like QTextEdit::append, but always as plain text: file names and
// paths may contain '<' and must never be read as markup.
void append_plain(QTextEdit* edit, const QString& text);

// Keeps the newest line in view.
void scroll_to_bottom(QTextEdit* edit);

}  // namespace sorvane::scan_report
