#pragma once

#include "DataDirPlatform.h"
#include "MainWindow.h"
#include "ScreenArea.h"

#include <QLabel>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace window_fixture {

// The fake system with one more fault the plain fake cannot inject: the
// default application that fails to start.
class WindowPlatform : public DataDirPlatform {
public:
    std::function<sorvane::Status(const std::string&)> open_override;

    sorvane::Status open_with_default_app(const std::string& native_path) override
    {
        if (open_override)
            return open_override(native_path);
        return DataDirPlatform::open_with_default_app(native_path);
    }
};

inline sorvane::DiskUsage usage_gib(double total, double free)
{
    constexpr double kGib = 1073741824.0;
    const auto total_bytes = static_cast<std::uint64_t>(std::llround(total * kGib));
    const auto free_bytes = static_cast<std::uint64_t>(std::llround(free * kGib));
    return sorvane::DiskUsage{total_bytes, total_bytes - free_bytes, free_bytes};
}

// A window over a fake system with drive C:. The platform outlives the
// window, whose engine keeps a reference to it.
struct Fixture {
    QTemporaryDir data_dir;  // the program's folder, without logo.png unless a test puts one there
    WindowPlatform platform;
    std::optional<sorvane::ScopedPlatformOverride> use;
    std::unique_ptr<sorvane::MainWindow> window;

    explicit Fixture(const std::function<void(WindowPlatform&)>& set_up = {})
    {
        platform.executable_dir = data_dir.path().toStdString();
        platform.drive_roots = std::vector<std::string>{"C:\\"};
        platform.disk_usage.emplace("C:\\", usage_gib(100, 50));
        if (set_up)
            set_up(platform);
        use.emplace(platform);
        // The offscreen screen is 800 x 600: the window would be fitted to it.
        sorvane::ScreenArea::set_override(QRect(0, 0, 2560, 1600));
        window = std::make_unique<sorvane::MainWindow>();
    }

    QLabel* label_with_text(const QString& text) const { return label_in(window.get(), text); }

    static QLabel* label_in(QWidget* parent, const QString& text)
    {
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
};

}  // namespace window_fixture
