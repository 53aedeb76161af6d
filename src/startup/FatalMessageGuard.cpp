#include "FatalMessageGuard.h"

#include "StackTrace.h"

#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace sorvane {

namespace {

std::atomic<SorvaneGuiFailure*> g_failure{nullptr};
std::atomic<QtMessageHandler> g_previous{nullptr};

void copy_text(char* dst, std::size_t size, const std::string& text)
{
    std::snprintf(dst, size, "%s", text.c_str());
}

void describe_fatal(SorvaneGuiFailure* failure, const QMessageLogContext& context, const std::string& message)
{
    failure->failed = 1;
    copy_text(failure->message, sizeof failure->message, message);
    std::string where;
    if (context.file)
        where = std::string("  at ") + context.file + ":" + std::to_string(context.line) +
                (context.function ? std::string(" (") + context.function + ")" : std::string()) + "\n";
    copy_text(failure->trace, sizeof failure->trace,
              "Traceback (qFatal):\n" + stack_trace() + where + "qFatal: " + message + "\n");
}

}  // namespace

FatalMessageGuard::FatalMessageGuard(SorvaneGuiFailure* failure)
{
    g_failure.store(failure);
    previous_ = qInstallMessageHandler(&FatalMessageGuard::handle);
    g_previous.store(previous_);
}

FatalMessageGuard::~FatalMessageGuard()
{
    qInstallMessageHandler(previous_);
    g_failure.store(nullptr);
}

// Qt aborts as soon as the handler of a fatal message returns, and gives no
// other way back: QMessageLogger::fatal is noexcept, so an exception thrown
// here ends in std::terminate, and a longjmp would skip the destructors of
// the half-built application object, which is undefined behaviour. So the
// handler does not return at all: it describes the failure and hands it to
// the launcher's report, which prints the error line, the trace and the
// Enter prompt like after any failed start, then ends the process with
// _Exit(0), running nothing over Qt's broken state. Without a launcher to
// report to (a test calling the start directly), the message goes on to the
// previous handler and Qt aborts as it always did.
void FatalMessageGuard::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    SorvaneGuiFailure* failure = g_failure.load();
    if (type == QtFatalMsg && failure && failure->report_and_exit) {
        // A second fatal message, from another thread, waits here for good:
        // the first one's report ends the process.
        static std::mutex reporting;
        reporting.lock();
        // Qt's message ends in line breaks; the error line adds its own.
        QString text = message;
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        describe_fatal(failure, context, text.toStdString());
        failure->report_and_exit(failure, failure->report_context);
    }
    if (QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
}

}  // namespace sorvane
