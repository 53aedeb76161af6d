#pragma once

#include "AnimatedButton.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "MainWindow.h"
#include "ScreenArea.h"
#include "NotificationWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clean_page_testing {

using namespace sorvane;
using namespace sorvane::testing;

constexpr std::uint64_t MiB = 1048576;
// How long a test waits for a worker on a small fixture before it gives up.
constexpr int kWorkerTimeout = 60000;

// Holds a worker at a known place: the worker's thread calls wait_here()
// (from a platform hook) and stays there until the test thread opens the
// gate. It never holds a worker for good: after 20 s it lets go by itself.
class Gate {
public:
    std::atomic<bool> reached{false};

    void wait_here()
    {
        reached = true;
        released_.tryAcquire(1, 20000);
    }
    void open() { released_.release(1000); }

private:
    QSemaphore released_;
};

// The fake platform with a hook on every folder listing and file removal,
// run on the worker's thread. Set the hooks only while no worker runs.
class HookedPlatform : public FakePlatform {
public:
    std::function<void(const std::string&)> on_list;
    // Run before each file removal that reaches the system.
    std::function<void(const std::string&)> on_remove;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        if (on_list)
            on_list(path);
        return FakePlatform::list_directory(path, with_details);
    }
    Status remove_file(const std::string& path) override
    {
        if (on_remove)
            on_remove(path);
        return FakePlatform::remove_file(path);
    }
};

// Answers every message box that opens while it lives, so a test can never
// hang on one: with the next queued answer when the box offers it, else with
// No (a question) or OK. Remembers what each box said.
class BoxAnswerer : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QString details;  // the informative text below the main one
    };
    QList<Box> seen;
    QList<QMessageBox::StandardButton> answers;

    BoxAnswerer()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer_.start();
    }

private:
    QMessageBox* open_box() const
    {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            return box;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    void poll()
    {
        QMessageBox* box = open_box();
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        seen << Box{box->windowTitle(), box->text(), box->icon(), box->informativeText()};
        QMessageBox::StandardButton answer = box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
        if (!answers.isEmpty() && box->button(answers.first()))
            answer = answers.takeFirst();
        QAbstractButton* button = box->button(answer);
        if (!button)
            button = box->buttons().value(0);
        // Clicked from the event loop, outside this timer slot.
        QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    QTimer timer_;
};

// A window over fixture drives: C (and D when asked for) are folders of a
// scratch tree, the home folder is C:\Users\me, the recycle bin is a list in
// the fake, never the machine's own Trash.
struct Fixture {
    FixtureTree tree;
    HookedPlatform platform;
    std::optional<ScopedPlatformOverride> use;
    Gate gate;
    BoxAnswerer boxes;
    std::unique_ptr<MainWindow> window;

    // `set_up` runs before the window is built.
    explicit Fixture(const std::function<void(Fixture&)>& set_up = {})
    {
        tree.make_dir("C");
        tree.make_dir("D");
        platform.map_drive('C', tree.windows_path("C"));
        platform.set_home(std::string("C:\\Users\\me"));
        platform.set_env("TEMP", std::string("C:\\Users\\me\\AppData\\Local\\Temp"));
        platform.recycle_bin_items = std::vector<RecycleBinItem>{};
        platform.disk_usage.emplace("C:\\", DiskUsage{100 * 1073741824ULL, 60 * 1073741824ULL, 40 * 1073741824ULL});
        platform.disk_usage.emplace("D:\\", DiskUsage{100 * 1073741824ULL, 10 * 1073741824ULL, 90 * 1073741824ULL});
        platform.elevated.emplace(true);
        if (set_up)
            set_up(*this);
        use.emplace(platform);
        // The offscreen screen is 800 x 600: the window would be fitted to it.
        sorvane::ScreenArea::set_override(QRect(0, 0, 2560, 1600));
        window = std::make_unique<MainWindow>();
    }

    ~Fixture()
    {
        // A failed test may leave a worker held at the gate; let it go so
        // the window's end does not wait for the gate's own timeout.
        gate.open();
        window.reset();
    }

    void map_d() { platform.map_drive('D', tree.windows_path("D")); }

    // Files are named by their Windows path on drive C or D.
    void file(const std::string& windows_path, std::uint64_t size = 1,
              std::optional<std::int64_t> age_seconds = std::nullopt)
    {
        tree.write_file(relative(windows_path), size, age_seconds);
    }
    bool exists(const std::string& windows_path) const { return tree.exists(relative(windows_path)); }
    static std::string relative(const std::string& windows_path)
    {
        return std::string(1, windows_path[0]) + "/" + windows_path.substr(3);
    }

    // Holds the next worker that lists `folder` until gate.open().
    void hold_at(const std::string& folder)
    {
        auto fired = std::make_shared<std::atomic<bool>>(false);
        platform.on_list = [this, folder, fired](const std::string& path) {
            if (path == folder && !fired->exchange(true))
                gate.wait_here();
        };
    }

    MainWindow& w() { return *window; }

    // The clean page on screen, after the window's entrance effect has run,
    // so that the live log can be visible.
    void show_clean_page()
    {
        struct ShowWatch : QObject {
            int hides = 0, shows_after_hide = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Hide)
                    ++hides;
                if (e->type() == QEvent::Show && hides > 0)
                    ++shows_after_hide;
                return false;
            }
        } watch;
        window->content_stack->installEventFilter(&watch);
        window->show();
        window->switch_page(1);
        QTRY_VERIFY_WITH_TIMEOUT(watch.shows_after_hide > 0, 5000);
        window->content_stack->removeEventFilter(&watch);
    }

    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Presses "开始扫描" and waits until the controller is idle again.
    bool scan_and_wait()
    {
        click(window->scan_btn);
        return QTest::qWaitFor([this] { return idle(); }, kWorkerTimeout);
    }

    // True once the controller is idle again after a scan or a clean.
    bool idle() const
    {
        return window->scan_btn->isEnabled() && window->clean_btn->isEnabled() && !window->cancel_btn->isEnabled();
    }

    void tick_only(const std::vector<std::string>& keys)
    {
        window->deselect_all();
        for (const std::string& key : keys)
            window->checkbox(key)->setChecked(true);
    }

    QString toast_text() const { return window->notification->message_label->text(); }
    QString toast_icon() const { return window->notification->icon_label->text(); }

    QStringList lines(const QString& text) const { return text.split(QLatin1Char('\n')); }
};

inline const QString kInfoIcon = QStringLiteral("\u2139");
inline const QString kSuccessIcon = QStringLiteral("\u2713");
inline const QString kWarningIcon = QStringLiteral("\u26a0");
inline const QString kErrorIcon = QStringLiteral("\u2717");

}  // namespace clean_page_testing
