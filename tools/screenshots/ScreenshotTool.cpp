// Pictures of the three pages for the documentation. Runs the real window
// over whatever drives the environment maps (scripts/screenshots.sh builds a
// demo drive and sets SORVANE_DRIVES, HOME, TEMP... before starting this) and
// drives it only through its own buttons.
//
//   sorvane-screenshots OUTPUT_DIR
//
// Writes dashboard.png, clean-page.png and about.png into OUTPUT_DIR.
#include "AnimatedButton.h"
#include "MainWindow.h"
#include "ScanThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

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

bool save(MainWindow& window, const QDir& out, const QString& name)
{
    const QString path = out.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QPushButton* button_with_text(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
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

    MainWindow window;
    window.show();
    // The entrance effect hides and brings back the pages in the first 400 ms.
    pause(800);
    if (!save(window, out, QStringLiteral("dashboard.png")))
        return 1;

    // The clean page after a full scan, reached and started through the buttons.
    window.nav_buttons[1]->click();
    QPushButton* select_all = button_with_text(window.content_stack->widget(1), QStringLiteral("全选"));
    if (!select_all) {
        std::fprintf(stderr, "the clean page has no select-all button\n");
        return 1;
    }
    select_all->click();
    window.scan_btn->click();
    const bool finished = wait_for(
        [&] { return window.scan_thread && window.scan_thread->isFinished() && window.scan_btn->isEnabled(); },
        120000);
    if (!finished) {
        std::fprintf(stderr, "the scan did not finish within two minutes\n");
        return 1;
    }
    pause(300);  // the result toast settles in
    if (!save(window, out, QStringLiteral("clean-page.png")))
        return 1;

    // The About page without the scan's toast over it (shown for 5 s).
    window.nav_buttons[2]->click();
    pause(5500);
    return save(window, out, QStringLiteral("about.png")) ? 0 : 1;
}
