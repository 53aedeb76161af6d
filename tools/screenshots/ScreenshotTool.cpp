// Pictures of the window for the documentation. Runs the real window over
// whatever drives the environment maps (scripts/screenshots.sh builds a demo
// drive and sets SORVANE_DRIVES, HOME, TEMP... before starting this) and
// drives it only through its own widgets: buttons, the drive cards, the
// drive selector. Every widget is found by its object name, never by its
// text, so that a changed wording does not stop the pictures.
//
//   sorvane-screenshots OUTPUT_DIR
//
// Writes dashboard.png, main-window.png, clean-page.png, review.png,
// clean-confirm.png, about.png and space-map.png into OUTPUT_DIR; exits non-zero, naming the step, when one
// cannot be taken.
#include "AnimatedButton.h"
#include "MainWindow.h"
#include "ScreenArea.h"
#include "QtTranslation.h"
#include "ReviewDialog.h"
#include "ReviewRowDelegate.h"
#include "ScanThread.h"
#include "SpaceMapPage.h"
#include "SpaceMapTree.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

using sorvane::MainWindow;

namespace {

// Lets the event loop run, for a while or until the condition holds.
bool wait_for(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void pause(int ms)
{
    wait_for([] { return false; }, ms);
}

bool fail(const char* what)
{
    std::fprintf(stderr, "sorvane-screenshots: %s\n", what);
    return false;
}

bool save(const QImage& image, const QDir& out, const QString& name)
{
    const QString path = out.filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "sorvane-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool save(MainWindow& window, const QDir& out, const QString& name)
{
    return save(window.grab().toImage(), out, name);
}

// A press on the drive card of `drive`, as the mouse gives it.
bool press_card(MainWindow& window, const std::string& drive)
{
    const auto bar = window.disk_progress_bars.find(drive);
    if (bar == window.disk_progress_bars.end())
        return false;
    QWidget* card = bar->second->parentWidget();
    const QPoint centre = card->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, card->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, card->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &release);
    return true;
}

// The window with the open message box drawn over its middle, where the box
// stands on a screen large enough for both (the offscreen screen is smaller
// than the window, so the box's own position says nothing).
QImage window_with_box(MainWindow& window, QWidget& box)
{
    QImage picture = window.grab().toImage();
    const QImage box_picture = box.grab().toImage();
    QPainter painter(&picture);
    painter.drawImage((picture.width() - box_picture.width()) / 2, (picture.height() - box_picture.height()) / 2,
                      box_picture);
    return picture;
}

bool dashboard_and_card_press(MainWindow& window, const QDir& out)
{
    // The entrance effect hides and brings back the pages in the first 400 ms.
    pause(800);
    if (!save(window, out, QStringLiteral("dashboard.png")))
        return false;
    // A press on the D: card: its clean page, and the toast that says so.
    if (!press_card(window, "D:\\"))
        return fail("the dashboard has no card for D:\\");
    pause(400);
    if (window.content_stack->currentIndex() != 1)
        return fail("a press on the D: card did not open the clean page");
    return save(window, out, QStringLiteral("main-window.png"));
}

bool scan_of_c(MainWindow& window, const QDir& out)
{
    const int c_drive = window.drive_combo->findData(QStringLiteral("C:\\"));
    if (c_drive < 0)
        return fail("the drive selector has no C:\\");
    window.drive_combo->setCurrentIndex(c_drive);
    auto* select_all = window.content_stack->widget(1)->findChild<QPushButton*>(QStringLiteral("select_all_button"));
    if (!select_all)
        return fail("the clean page has no select-all button");
    select_all->click();
    window.scan_btn->click();
    const bool finished = wait_for(
        [&] { return window.scan_thread && window.scan_thread->isFinished() && window.scan_btn->isEnabled(); },
        120000);
    if (!finished)
        return fail("the scan did not finish within two minutes");
    if (window.scan_results.empty())
        return fail("the scan found nothing to show");
    pause(300);  // the result toast settles in
    return save(window, out, QStringLiteral("clean-page.png"));
}

// The list of the temporary files, opened with the row's "查看" button,
// sorted by size, one file unticked; closed with "取消", so the clean that
// follows is asked about everything found.
bool review(MainWindow& window, const QDir& out)
{
    QListWidgetItem* row = nullptr;
    for (int i = 0; i < window.result_list->count() && !row; ++i) {
        if (window.result_list->item(i)->data(sorvane::ReviewRowDelegate::kKeyRole).toString() == "temp")
            row = window.result_list->item(i);
    }
    if (!row)
        return fail("the scan left no row for the temporary files");
    bool saved = false;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<sorvane::ReviewDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        dialog->view()->sortByColumn(sorvane::ReviewItemModel::kSize, Qt::DescendingOrder);
        sorvane::ReviewItemModel& model = *dialog->model();
        model.setData(model.index(1, sorvane::ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole);
        dialog->view()->setCurrentIndex(model.index(1, sorvane::ReviewItemModel::kName));
        QTimer::singleShot(300, dialog, [&, dialog] {
            saved = save(window_with_box(window, *dialog), out, QStringLiteral("review.png"));
            dialog->reject();
        });
    });
    poll.start();
    const QRect button = sorvane::ReviewRowDelegate::button_rect(window.result_list->visualItemRect(row));
    const QPoint at = button.center();
    QWidget* viewport = window.result_list->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);  // returns when the dialog is closed
    poll.stop();
    if (!seen)
        return fail("the row's button opened no review");
    return saved;
}

// The confirmation of a clean of everything found, answered No: nothing of
// the demo drive is removed.
bool confirmation(MainWindow& window, const QDir& out)
{
    bool saved = false;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        // Drawn once before it is taken; answered from the event loop.
        QTimer::singleShot(300, box, [&, box] {
            saved = save(window_with_box(window, *box), out, QStringLiteral("clean-confirm.png"));
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
        });
    });
    poll.start();
    window.clean_btn->click();  // returns when the box is closed
    poll.stop();
    if (!seen)
        return fail("the clean button opened no confirmation");
    if (window.clean_thread)
        return fail("the confirmation was answered No, yet a clean started");
    return saved;
}

bool about_page(MainWindow& window, const QDir& out)
{
    // Without the scan's toast over it (shown for 5 s).
    window.nav_buttons[2]->click();
    pause(5500);
    return save(window, out, QStringLiteral("about.png"));
}

// The space map of C: after its scan, with the cleanable places marked and
// the largest file selected.
bool space_map(MainWindow& window, const QDir& out)
{
    window.nav_buttons[3]->click();
    sorvane::SpaceMapPage& page = *window.space_map_page;
    auto* combo = page.drive_combo();
    const int c = combo->findData(QStringLiteral("C:\\"));
    if (c < 0)
        return fail("the space map offers no C:");
    combo->setCurrentIndex(c);
    page.scan_button()->click();
    if (!wait_for([&] { return page.tree() && !page.busy() && page.frame(); }, 60000))
        return fail("the space map's scan of C: did not end in a map");
    page.mark_box()->setChecked(true);
    if (!wait_for([&] { return page.frame() && page.frame()->cleanable_counted; }, 30000))
        return fail("the cleanable places were not marked");
    // The largest file of the drive, found by going down the largest entries.
    const sorvane::SpaceMapTree& tree = *page.tree();
    sorvane::TreemapSource::Entry e = tree.root();
    while (tree.child_count(e) > 0)
        e = tree.child(e, 0);
    page.select(e);
    pause(3500);  // the scan's toast goes
    return save(window, out, QStringLiteral("space-map.png"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sorvane-screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // As the program's start does: Qt's own texts (the box's buttons) in Chinese.
    if (!sorvane::QtTranslation::install(app, sorvane::QtTranslation::default_folder())) {
        std::fprintf(stderr, "sorvane-screenshots: no Qt Chinese catalogue in %s (qttranslations5-l10n)\n",
                     qPrintable(sorvane::QtTranslation::default_folder()));
        return 1;
    }

    // Pictures of the window at the size it is made for, not fitted to the
    // offscreen screen (800 x 600).
    sorvane::ScreenArea::set_override(QRect(0, 0, 2560, 1600));
    MainWindow window;
    window.show();
    const bool ok = dashboard_and_card_press(window, out) && scan_of_c(window, out) && review(window, out) &&
                    confirmation(window, out) &&
                    about_page(window, out) && space_map(window, out);
    return ok ? 0 : 1;
}
