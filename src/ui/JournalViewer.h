#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sorvane {

// The clean journal shown inside the program, for a system that has no
// program to open it with: its last lines, read only, its place, and a
// button that copies the place for the user to open it themselves.
class JournalViewer : public QDialog {
    Q_OBJECT
public:
    // `why`: the sentence that says why the system did not open it.
    JournalViewer(const QString& journal_path, const QString& why, QWidget* parent = nullptr);

    // The last `max_lines` lines of at most the last `max_bytes` bytes of
    // the file, decoded as UTF-8; an empty text when it cannot be read. A
    // link is not followed: the journal is only ever a regular file.
    static QString tail_of(const QString& path, int max_lines, qint64 max_bytes);

    static constexpr int kShownLines = 500;
    static constexpr qint64 kReadBytes = 512 * 1024;

    QPlainTextEdit* text() const { return text_; }
    QLabel* place_label() const { return place_label_; }
    QPushButton* copy_button() const { return copy_button_; }

private:
    QPlainTextEdit* text_ = nullptr;
    QLabel* place_label_ = nullptr;
    QPushButton* copy_button_ = nullptr;
};

}  // namespace sorvane
