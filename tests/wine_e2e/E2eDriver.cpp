// A Qt "generic" plugin that drives the real program for the end-to-end
// check under Wine, as a user would: the launcher is started with
// "-plugin sorvane-e2e" (its arguments go to Qt unchanged) and Qt loads this
// plugin from generic\ beside it. It links nothing of the program: it finds
// the window's widgets by their object names, presses "深度扫描" and then
// "开始扫描" (a scan only: nothing is ever cleaned), waits for the scan to
// end, prints what the page shows, and closes the window once the picture
// of the screen has been taken (the file named by SORVANE_E2E_DONE exists).
// Every line it prints starts with "e2e: ".
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "e2e: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class E2eDriver : public QObject {
public:
    E2eDriver()
    {
        clock_.start();
        timer_.setInterval(200);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start();
    }

private:
    enum class Stage { WaitForWindow, OpenCleanPage, StartScan, WaitForScanStart, WaitForScanEnd, WaitForPicture };

    QWidget* window() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->metaObject()->className() == QByteArray("sorvane::MainWindow"))
                return w;
        return nullptr;
    }

    template <typename T>
    T* child(const char* name) const
    {
        QWidget* w = window();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    void fail(const QString& why)
    {
        say("FAILED: " + why);
        timer_.stop();
        QCoreApplication::exit(3);
    }

    void step()
    {
        const qint64 stage_ms = clock_.elapsed() - stage_start_;
        switch (stage_) {
        case Stage::WaitForWindow:
            if (window() && stage_ms > 1500) {  // past the entrance effect
                say("window shown, platform " + QGuiApplication::platformName());
                next(Stage::OpenCleanPage);
            } else if (stage_ms > 60000) {
                fail("no main window after 60 s");
            }
            return;
        case Stage::OpenCleanPage:
            if (auto* deep = child<QAbstractButton>("deep_scan_button")) {
                deep->click();
                next(Stage::StartScan);
            } else {
                fail("no \"deep_scan_button\" on the dashboard");
            }
            return;
        case Stage::StartScan: {
            auto* scan = child<QAbstractButton>("scan_btn");
            if (!scan || !scan->isVisible()) {
                if (stage_ms > 10000)
                    fail("the clean page with \"scan_btn\" did not open");
                return;
            }
            scan->click();
            say("scan started");
            next(Stage::WaitForScanStart);
            return;
        }
        case Stage::WaitForScanStart:
            // The button is disabled while the scan runs; a scan that ends
            // within one poll is caught by its status text below.
            if (auto* scan = child<QAbstractButton>("scan_btn"); scan && !scan->isEnabled())
                next(Stage::WaitForScanEnd);
            else if (stage_ms > 2000)
                next(Stage::WaitForScanEnd);
            return;
        case Stage::WaitForScanEnd: {
            auto* scan = child<QAbstractButton>("scan_btn");
            auto* status = child<QLabel>("status_label");
            if (scan && scan->isEnabled() && status && !status->text().startsWith(QStringLiteral("正在"))) {
                auto* list = child<QListWidget>("result_list");
                auto* total = child<QLabel>("total_size_label");
                auto* files = child<QLabel>("file_count_label");
                say("scan finished after " + QString::number(stage_ms / 1000.0, 'f', 1) + " s");
                say("status: " + status->text());
                say("results: " + QString::number(list ? list->count() : -1) + " rows");
                for (int i = 0; list && i < list->count(); ++i)
                    say("row: " + list->item(i)->text());
                say("total: " + (total ? total->text() : QString()) + " / " + (files ? files->text() : QString()));
                next(Stage::WaitForPicture);
            } else if (stage_ms > 600000) {
                fail("the scan did not end within 10 minutes");
            }
            return;
        }
        case Stage::WaitForPicture: {
            const QString done = QString::fromLocal8Bit(qgetenv("SORVANE_E2E_DONE"));
            if (!picture_asked_ && stage_ms >= 2000) {
                picture_asked_ = true;  // the toast is up and every widget painted
                if (QWidget* w = window()) {
                    // Where the window lies on the screen, its frame included, in pixels.
                    const QRect frame = w->frameGeometry();
                    const qreal ratio = w->devicePixelRatioF();
                    say(QString("window at %1 %2 %3 %4")
                            .arg(qRound(frame.x() * ratio)).arg(qRound(frame.y() * ratio))
                            .arg(qRound(frame.width() * ratio)).arg(qRound(frame.height() * ratio)));
                }
                say("ready for the picture");
            }
            if (picture_asked_ && (done.isEmpty() || QFileInfo::exists(done))) {
                say("closing the window");
                timer_.stop();
                if (QWidget* w = window())
                    w->close();
            } else if (stage_ms > 120000) {
                fail("no picture taken within 2 minutes");
            }
            return;
        }
        }
    }

    void next(Stage stage)
    {
        stage_ = stage;
        stage_start_ = clock_.elapsed();
    }

    QTimer timer_;
    QElapsedTimer clock_;
    Stage stage_ = Stage::WaitForWindow;
    qint64 stage_start_ = 0;
    bool picture_asked_ = false;
};

}  // namespace

class E2eDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "e2e_driver.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key == QLatin1String("sorvane-e2e") ? new E2eDriver : nullptr;
    }
};

#include "E2eDriver.moc"
