#include "SpaceScanThread.h"

#include "SpaceTreeBuilder.h"
#include "SpaceTreeMapSource.h"

#include <chrono>
#include <exception>

namespace sorvane {

namespace {

// Often enough to see it move, seldom enough not to flood the GUI thread.
constexpr std::chrono::milliseconds kProgressEvery{120};

}  // namespace

SpaceScanThread::SpaceScanThread(std::string path, QObject* parent) : QThread(parent), path_(std::move(path)) {}

SpaceScanThread::~SpaceScanThread()
{
    cancel();
    wait();
}

void SpaceScanThread::run()
{
    try {
        PlatformServices& platform = platform_services();
        // The place itself is never followed: a folder that is a link is
        // refused, as every walk refuses it; what leads to it is resolved
        // the way the system resolves any path.
        const Result<std::string> where = platform.resolve_location(path_);
        if (!where) {
            error_ = QString::fromStdString(where.error().text());
            return;
        }
        SpaceTreeBuilder builder(platform);
        builder.set_cancel_flag(&cancel_);
        auto last = std::chrono::steady_clock::now() - kProgressEvery;
        builder.set_progress_sink([this, &last](const SpaceTreeBuilder::Progress& p) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < kProgressEvery)
                return;
            last = now;
            emit scan_progress(p.entries, p.bytes, QString::fromStdString(p.folder));
        });
        Result<SpaceTree> tree = builder.build(*where);
        if (!tree) {
            error_ = QString::fromStdString(tree.error().text());
            return;
        }
        tree_ = std::make_shared<SpaceTreeMapSource>(std::move(*tree));
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
    } catch (...) {
        error_ = QStringLiteral("unknown error");
    }
}

}  // namespace sorvane
