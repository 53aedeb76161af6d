// The real GUI start: what it sets up before the window, how it describes a
// window that cannot be built, and Qt's own texts. Each test runs the whole
// start, application object included, so this program makes none of its own.
#include "ChildProgram.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "FontEngineChoice.h"
#include "GuiStart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

std::string g_self;  // this program, for its child mode

// The fake system with the program's folder under the test's control, and a
// count of the DPI requests.
class StartPlatform : public FakePlatform {
public:
    std::string executable_dir;
    int dpi_requests = 0;

    Result<std::string> executable_directory() override { return executable_dir; }
    Status set_dpi_awareness() override
    {
        ++dpi_requests;
        return {};
    }
};

// What the window factory saw of the application it was built in.
struct SeenAtWindow {
    bool called = false;
    bool app_existed = false;
    QString application_name;
    QString organization_name;
    bool high_dpi_scaling = false;
    bool high_dpi_pixmaps = false;
    QString working_directory;
    QString yes_text;
    QString no_text;
};

// A window that notes what it saw and ends the event loop with `code` as
// soon as the loop runs.
GuiStart::WindowFactory noting_window(SeenAtWindow& seen, int code)
{
    return [&seen, code] {
        seen.called = true;
        seen.app_existed = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        seen.application_name = QCoreApplication::applicationName();
        seen.organization_name = QCoreApplication::organizationName();
        seen.high_dpi_scaling = QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling);
        seen.high_dpi_pixmaps = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
        seen.working_directory = QDir::currentPath();
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        seen.yes_text = box.button(QMessageBox::Yes)->text();
        seen.no_text = box.button(QMessageBox::No)->text();
        QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
        return std::make_unique<QWidget>();
    };
}

// The program's arguments as the start gets them; they outlive the run.
struct Arguments {
    char name[16] = "GuiStartTest";
    char* argv[2] = {name, nullptr};
    int argc = 1;
};

SorvaneGuiFailure* new_failure()
{
    auto* failure = new SorvaneGuiFailure;
    std::memset(failure, 0xAB, sizeof *failure);  // whatever the caller's memory held
    failure->report_and_exit = nullptr;
    failure->report_context = nullptr;
    return failure;
}

QString native_text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.u8string());
}

// Qt's Chinese catalogue where the program takes it from: Qt's own folder on
// Linux (Debian's qttranslations5-l10n, installed by scripts/setup.sh), the
// translations folder beside the program on Windows (the build puts it there,
// as the installer does).
QString system_catalogue()
{
#ifdef _WIN32
    return native_text(std::filesystem::u8path(g_self).parent_path() / "translations" / "qt_zh_CN.qm");
#else
    return QDir(QLibraryInfo::location(QLibraryInfo::TranslationsPath)).filePath("qtbase_zh_CN.qm");
#endif
}

// The child modes of this program: a start whose window gives up with a
// fatal Qt message, or crashes. Its report function prints the failure and
// ends the process with status 0, as the launcher's does.
int run_failing_child(bool crash)
{
    static Arguments args;
    static SorvaneGuiFailure failure{};
    failure.report_and_exit = [](const SorvaneGuiFailure* f, void* context) {
        std::printf("reported by %s\nmessage: %s\n%s", static_cast<const char*>(context), f->message, f->trace);
        std::fflush(stdout);
        std::_Exit(0);
    };
    static char launcher[] = "the launcher";
    failure.report_context = launcher;
    GuiStart::run_with(args.argc, args.argv, &failure, [crash]() -> std::unique_ptr<QWidget> {
        if (crash) {
            // A read through a pointer that leads nowhere, as inside a font
            // engine given a font it cannot read.
            volatile std::uintptr_t address = 0x10;
            const volatile int* nowhere = reinterpret_cast<const volatile int*>(address);
            std::printf("read %d\n", *nowhere);
        }
        qFatal("the window gave up: %s", "no screen");
        return nullptr;
    });
    std::printf("the start returned\n");
    return 3;
}

// This program again in one of its child modes, its output with Unix line
// ends (Windows' text mode writes "\r\n").
ChildRun run_self(const char* mode)
{
    // The child is this program: its Qt finds the offscreen platform as ours did.
    ChildRun r = run_child(g_self, {mode}, {"QT_QPA_PLATFORM=offscreen"}, 120000);
    r.out = QString::fromStdString(r.out).replace("\r\n", "\n").toStdString();
    return r;
}

}  // namespace

class GuiStartTest : public QObject {
    Q_OBJECT

private:
    StartPlatform platform;
    std::optional<ScopedPlatformOverride> use;
    FixtureTree tree;
    QString initial_directory;

private slots:
    void initTestCase()
    {
        initial_directory = QDir::currentPath();
        platform.executable_dir = tree.native("program").u8string();
        tree.make_dir("program");
        tree.make_dir("elsewhere");
        tree.make_dir("no-catalogue");
        tree.make_dir("catalogue");
        QVERIFY2(QFile::exists(system_catalogue()),
                 qPrintable(system_catalogue() + " is missing: install qttranslations5-l10n (scripts/setup.sh)"));
        QVERIFY(QFile::copy(system_catalogue(), native_text(tree.native("catalogue/qtbase_zh_CN.qm"))));
        use.emplace(platform);
    }

    void cleanupTestCase()
    {
        use.reset();
        QDir::setCurrent(initial_directory);
    }

    void init()
    {
        // Left as the previous start set them: undone, so that each start
        // has to set them itself.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, false);
        QCoreApplication::setApplicationName(QStringLiteral("before"));
        QCoreApplication::setOrganizationName(QStringLiteral("before"));
        QVERIFY(QDir::setCurrent(native_text(tree.native("elsewhere"))));
        platform.dpi_requests = 0;
    }

    void sets_up_the_application_before_the_window()
    {
        Arguments args;
        std::unique_ptr<SorvaneGuiFailure> failure(new_failure());
        SeenAtWindow seen;
        const int code = GuiStart::run_with(args.argc, args.argv, failure.get(), noting_window(seen, 7));
        QCOMPARE(code, 7);  // the event loop's code
        QCOMPARE(failure->failed, 0);
        QVERIFY(seen.called);
        QVERIFY(seen.app_existed);
        QCOMPARE(seen.application_name, QString("Sorvane"));
        QCOMPARE(seen.organization_name, QString("NIMBRA工作室"));
        QVERIFY(seen.high_dpi_scaling);
        QVERIFY(seen.high_dpi_pixmaps);
        QCOMPARE(platform.dpi_requests, 1);
        // Relative names resolve beside the program.
        QCOMPARE(QDir(seen.working_directory).canonicalPath(),
                 QDir(QString::fromStdString(platform.executable_dir)).canonicalPath());
        QVERIFY(QCoreApplication::instance() == nullptr);  // gone again after the loop
    }

    void a_window_that_throws_is_described_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("type");
        QTest::newRow("standard exception") << 0 << "window could not be built" << "std::runtime_error";
        QTest::newRow("anything else") << 1 << "unknown error" << "int";
    }

    void a_window_that_throws_is_described()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, type);
        Arguments args;
        std::unique_ptr<SorvaneGuiFailure> failure(new_failure());
        bool loop_ran = false;
        const int code = GuiStart::run_with(args.argc, args.argv, failure.get(), [&]() -> std::unique_ptr<QWidget> {
            QTimer::singleShot(0, [&] { loop_ran = true; });
            if (kind == 0)
                throw std::runtime_error("window could not be built");
            throw 42;
        });
        QCOMPARE(code, 0);
        QVERIFY(!loop_ran);
        QCOMPARE(failure->failed, 1);
        QCOMPARE(QString::fromUtf8(failure->message), message);
        const QString trace = QString::fromUtf8(failure->trace);
        QVERIFY2(trace.startsWith("Traceback (" + type + "):\n  "), qPrintable(trace));
        QVERIFY2(trace.endsWith("\n" + type + ": " + message + "\n"), qPrintable(trace));
        // Real frames, down to this program's own code (glibc names the
        // program file, Windows the module).
        QVERIFY2(trace.contains("GuiStartTest"), qPrintable(trace));
        QVERIFY(QCoreApplication::instance() == nullptr);
    }

    void a_fatal_qt_message_goes_to_the_report_function()
    {
        // In a process of its own: the report ends it.
        const ChildRun r = run_self("--fatal-child");
        QVERIFY2(r.status == 0, qPrintable(QString::fromStdString(r.out + r.err)));  // not Qt's abort
        const QString out = QString::fromStdString(r.out);
        QVERIFY2(out.startsWith("reported by the launcher\nmessage: the window gave up: no screen\n"
                                "Traceback (qFatal):\n  "),
                 qPrintable(out));
        QVERIFY2(out.endsWith("\nqFatal: the window gave up: no screen\n"), qPrintable(out));
        QVERIFY(!out.contains("the start returned"));
    }

    void a_crash_goes_to_the_report_function()
    {
#ifndef _WIN32
        QSKIP("a crash is reported by the launcher on Windows only; elsewhere the system's crash handling stays");
#else
        const ChildRun r = run_self("--crash-child");
        const QString out = QString::fromStdString(r.out);
        QVERIFY2(r.status == 0, qPrintable(QString::fromStdString(r.out + r.err)));
        QVERIFY2(out.startsWith("reported by the launcher\nmessage: the program crashed: access violation "
                                "reading address 0x10 at GuiStartTest.exe+0x"),
                 qPrintable(out));
        // The trace starts at the faulting instruction, in this program, and
        // walks up through the GUI start to main.
        QVERIFY2(out.contains("\nTraceback (crash):\n  GuiStartTest.exe+0x"), qPrintable(out));
        QVERIFY2(out.count("\n  GuiStartTest.exe+0x") >= 3, qPrintable(out));
        const QString message = out.section('\n', 1, 1).mid(int(std::strlen("message: ")));
        QVERIFY2(out.endsWith("\ncrash: " + message + "\n"), qPrintable(out));
        QVERIFY(!out.contains("the start returned"));
        QVERIFY(!out.contains("qFatal"));
#endif
    }

    void the_font_engine_follows_the_fonts_data()
    {
        QTest::addColumn<QStringList>("fonts");
        QTest::addColumn<QString>("chosen");  // QT_QPA_PLATFORM; "-" for unset
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");  // "" for Qt's own choice
        const QStringList bitmap{"Noto Color Emoji"};
        const QString freetype = "windows:fontengine=freetype";
        QTest::newRow("every font has outlines") << QStringList() << "-" << QStringList() << "";
        QTest::newRow("a bitmap-only font") << bitmap << "-" << QStringList() << freetype;
        QTest::newRow("with other arguments") << bitmap << "-" << QStringList{"-style", "fusion"} << freetype;
        QTest::newRow("set but empty") << bitmap << "" << QStringList() << freetype;
        QTest::newRow("the user chose a platform") << bitmap << "windows" << QStringList() << "";
        QTest::newRow("-platform") << bitmap << "-" << QStringList{"-platform", "windows"} << "";
        QTest::newRow("--platform") << bitmap << "-" << QStringList{"--platform", "offscreen"} << "";
    }

    void the_font_engine_follows_the_fonts()
    {
        QFETCH(QStringList, fonts);
        QFETCH(QString, chosen);
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        std::vector<std::string> font_list;
        for (const QString& f : fonts)
            font_list.push_back(f.toStdString());
        std::vector<QByteArray> texts{"sorvane"};
        for (const QString& a : arguments)
            texts.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        const QByteArray chosen_text = chosen.toUtf8();
        const auto result = FontEngineChoice::platform_for(font_list, chosen == "-" ? nullptr : chosen_text.constData(),
                                                           int(texts.size()), argv.data());
        QCOMPARE(QString::fromStdString(result.value_or("")), platform);
    }

    void qt_texts_follow_the_catalogue_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("catalogue there") << native_text(tree.native("catalogue")) << "是(&Y)" << "否(&N)";
        QTest::newRow("no catalogue") << native_text(tree.native("no-catalogue")) << "&Yes" << "&No";
        QTest::newRow("no such folder") << native_text(tree.native("nowhere")) << "&Yes" << "&No";
    }

    void qt_texts_follow_the_catalogue()
    {
        QFETCH(QString, folder);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        Arguments args;
        std::unique_ptr<SorvaneGuiFailure> failure(new_failure());
        SeenAtWindow seen;
        const int code = GuiStart::run_with(args.argc, args.argv, failure.get(), noting_window(seen, 4), folder);
        // A missing catalogue is no failure: the window opens all the same.
        QCOMPARE(code, 4);
        QCOMPARE(failure->failed, 0);
        QVERIFY(seen.called);
        QCOMPARE(seen.yes_text, yes);
        QCOMPARE(seen.no_text, no);
    }

    void qt_texts_are_chinese_from_qts_own_folder()
    {
        Arguments args;
        std::unique_ptr<SorvaneGuiFailure> failure(new_failure());
        SeenAtWindow seen;
        QCOMPARE(GuiStart::run_with(args.argc, args.argv, failure.get(), noting_window(seen, 0)), 0);
        QCOMPARE(seen.yes_text, QString("是(&Y)"));
        QCOMPARE(seen.no_text, QString("否(&N)"));
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--fatal-child") == 0)
        return run_failing_child(false);
    if (argc == 2 && std::strcmp(argv[1], "--crash-child") == 0)
        return run_failing_child(true);
    g_self = std::filesystem::absolute(std::filesystem::u8path(argv[0])).u8string();
    GuiStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GuiStartTest.moc"
