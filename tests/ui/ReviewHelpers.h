#pragma once

// Opening a category's review from its result row and acting on it, for the
// tests that drive the window with clicks.
#include "CleanPageFixture.h"
#include "ReviewDialog.h"
#include "ReviewRowDelegate.h"

#include <QListWidget>
#include <QTimer>

#include <functional>
#include <string>

namespace review_helpers {

using namespace clean_page_testing;

inline QListWidgetItem* row_of(QListWidget* list, const QString& key)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(ReviewRowDelegate::kKeyRole).toString() == key)
            return list->item(i);
    }
    return nullptr;
}

// Runs `act` on the dialog of type `Dialog` as soon as it is open (it is
// modal: the click that opens it returns only when it has closed).
template <class Dialog>
void when_modal_opens(const std::function<void(Dialog&)>& act)
{
    auto* poll = new QTimer();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        // A failed check inside `act` returns early: never leave the test
        // hanging on an open dialog.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

inline void when_review_opens(const std::function<void(ReviewDialog&)>& act)
{
    when_modal_opens<ReviewDialog>(act);
}

// The clean page on screen, one category ticked, and its scan done.
inline bool scan_only(Fixture& f, const std::string& key)
{
    f.show_clean_page();
    f.tick_only({key});
    return f.scan_and_wait();
}

inline int row_with_path(const ReviewItemModel& model, const QString& path)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.path_at(r) == path)
            return r;
    }
    return -1;
}

// Opens the review of `key` from its result row and runs `act` on it.
inline void review(Fixture& f, const QString& key, const std::function<void(ReviewDialog&)>& act)
{
    MainWindow& w = f.w();
    QListWidgetItem* row = row_of(w.result_list, key);
    QVERIFY(row);
    when_review_opens(act);
    const QRect button = ReviewRowDelegate::button_rect(w.result_list->visualItemRect(row));
    QTest::mouseClick(w.result_list->viewport(), Qt::LeftButton, {}, button.center());
}

inline void untick(ReviewDialog& dialog, const std::string& path)
{
    ReviewItemModel& model = *dialog.model();
    const int r = row_with_path(model, QString::fromStdString(path));
    QVERIFY2(r >= 0, path.c_str());
    QVERIFY(model.setData(model.index(r, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole));
}

}  // namespace review_helpers
