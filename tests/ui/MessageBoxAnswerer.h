#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>

// Answers the modal message boxes the window opens, so a test never hangs on
// one: every box that shows up is recorded and closed with the next queued
// answer (OK, or the box's escape button, when the queue is empty).
class MessageBoxAnswerer : public QObject {
public:
    struct Seen {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QWidget* parent;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxAnswerer()
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { answer_open_box(); });
        poll_.start();
    }

    void queue_answer(QMessageBox::StandardButton button) { answers_.push_back(button); }
    const QList<Seen>& seen() const { return seen_; }
    void clear() { seen_.clear(); }

private:
    void answer_open_box()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_)
            return;
        answered_ = box;
        seen_.append({box->icon(), box->windowTitle(), box->text(), box->parentWidget(), box->standardButtons()});
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else if (QAbstractButton* escape = box->escapeButton())
            escape->click();
        else
            box->reject();
    }

    QTimer poll_;
    std::deque<QMessageBox::StandardButton> answers_;
    QList<Seen> seen_;
    QPointer<QMessageBox> answered_;
};
