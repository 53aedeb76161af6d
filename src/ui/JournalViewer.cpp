/*
 * Shows the last part of a log file in a read-only window, together with its path. The reading is
 * bounded twice, first by bytes and then by lines, so a huge log costs no more than a small one.
 * The text is read once, while the window is built, and does not follow later writes to the file.
 */
#include "JournalViewer.h"

#include "CleanPageStyles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

namespace sorvane {

// Gives an empty string when the file can't be read as well as when it holds no text; the
// constructor shows one message for both.
QString JournalViewer::tail_of(const QString& path, int max_lines, qint64 max_bytes)
{
    const QFileInfo info(path);
    // isFile() follows links, so a link to a regular file has to be ruled out separately.
    if (info.isSymLink() || !info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const bool cut = size > max_bytes;
    if (cut && !file.seek(size - max_bytes))
        return {};
    // The limit applies here too, in case the file has grown since its size was taken.
    QByteArray bytes = file.read(max_bytes);
    // A read that starts inside the file starts inside a line: that piece goes.
    if (cut) {
        // From "ne1\nline2\n" only "line2\n" stays. With no break at all, the whole block belongs
        // to one unfinished line and is dropped. Cutting at a break also removes any UTF-8
        // character split by the seek.
        const int first_break = bytes.indexOf('\n');
        bytes = first_break < 0 ? QByteArray() : bytes.mid(first_break + 1);
    }
    // A final line break yields an empty last entry: "a\nb\n" splits into "a", "b" and "". It is
    // removed so that it doesn't use up one of the allowed lines.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > max_lines)
        lines = lines.mid(lines.size() - max_lines);
    return lines.join(QLatin1Char('\n'));
}

JournalViewer::JournalViewer(const QString& journal_path, const QString& why, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("journal_viewer"));
    setWindowTitle(QStringLiteral("清理日志"));
    setStyleSheet(clean_page_style::item_dialog());
    resize(820, 520);
    auto* layout = new QVBoxLayout(this);

    // The number is filled into the fixed text alone, before the joining, so a percent sign in the
    // reason stays untouched.
    auto* note = new QLabel(why + QStringLiteral("\n以下是日志的最后 %1 行，只供查看。").arg(kShownLines), this);
    note->setObjectName(QStringLiteral("journal_note"));
    note->setWordWrap(true);
    layout->addWidget(note);

    // The label and the clipboard use this same string, so what is copied matches what is shown.
    const QString place = QDir::toNativeSeparators(journal_path);
    place_label_ = new QLabel(QStringLiteral("位置: ") + place, this);
    place_label_->setObjectName(QStringLiteral("journal_place"));
    place_label_->setWordWrap(true);
    place_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(place_label_);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("journal_text"));
    text_->setReadOnly(true);
    // Keeps each log line on one row; long ones scroll sideways.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QString tail = tail_of(journal_path, kShownLines, kReadBytes);
    text_->setPlainText(tail.isEmpty() ? QStringLiteral("（无法读取日志文件）") : tail);
    layout->addWidget(text_, 1);

    auto* buttons = new QHBoxLayout();
    copy_button_ = new QPushButton(QStringLiteral("复制路径"), this);
    copy_button_->setObjectName(QStringLiteral("journal_copy_path"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("journal_close"));
    close->setDefault(true);
    buttons->addWidget(copy_button_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copy_button_, &QPushButton::clicked, this, [place] { QApplication::clipboard()->setText(place); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The newest lines are the ones wanted.
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

}  // namespace sorvane
