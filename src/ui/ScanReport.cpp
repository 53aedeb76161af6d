#include "ScanReport.h"

#include "SizeFormat.h"
#include "Theme.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>

namespace sorvane::scan_report {

namespace {

constexpr std::size_t kListedLargeFiles = 20;
constexpr int kNameChars = 40;
constexpr int kPathChars = 60;

}  // namespace

const char* size_class_color(double size_mb)
{
    // Tested from the largest bound down, so 600 fails here and turns amber, while exactly 500
    // falls through to kSizeMedium.
    if (size_mb > 1024)
        return theme::kRed;
    if (size_mb > 500)
        return theme::kAmber;
    if (size_mb > 100)
        return theme::kSizeMedium;
    return theme::kSizeSmall;
}

QString cut_with_ellipsis(const std::string& text, int max_chars)
{
    const QVector<uint> code_points = QString::fromStdString(text).toUcs4();
    // Keeps the read inside the vector: with a limit of 40, a 5-character name passes 5.
    const int kept = std::min(max_chars, code_points.size());
    return QString::fromUcs4(code_points.constData(), kept) + QStringLiteral("...");
}

QStringList large_file_pieces(const std::vector<LargeFileEntry>& files)
{
    QStringList pieces;
    pieces << QStringLiteral("发现的大型文件（>100MB）:\n");
    const std::size_t listed = std::min(files.size(), kListedLargeFiles);
    for (std::size_t i = 0; i < listed; ++i) {
        const LargeFileEntry& file = files[i];
        // A file in the cloud shows a length that is not here: say what counted.
        const QString note = file.content_remote ? QStringLiteral("，云端文件，仅计本机占用") : QString();
        pieces << QStringLiteral("  ") + cut_with_ellipsis(file.name, kNameChars) + QStringLiteral(" (") +
                      QString::fromStdString(format_size(file.size_mb)) + note + QStringLiteral(")");
        pieces << QStringLiteral("     ") + cut_with_ellipsis(file.path, kPathChars) + QStringLiteral("\n");
    }
    if (files.size() > kListedLargeFiles)
        pieces << QStringLiteral("  ... 还有 %1 个文件").arg(files.size() - kListedLargeFiles);
    return pieces;
}

void append_plain(QTextEdit* edit, const QString& text)
{
    QTextDocument* doc = edit->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one blank block, so adding another would leave an empty first
    // line.
    if (!doc->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);  // a '\n' in the text starts a new paragraph, as append does
    cursor.endEditBlock();
}

void scroll_to_bottom(QTextEdit* edit)
{
    QScrollBar* bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

}  // namespace sorvane::scan_report
