// The periodic refresh of the drive cards' usage figures.
#include "MainWindow.h"

#include "PlatformServices.h"
#include "Theme.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace sorvane {

namespace {

constexpr double kBytesPerGb = 1073741824.0;

// Plenty free, getting low, critical; a drive exactly at a bound is already
// in the worse class.
const char* free_space_color(double free_ratio)
{
    if (free_ratio > 0.3)
        return theme::kSecondAccent;
    if (free_ratio > 0.1)
        return theme::kAmber;
    return theme::kRed;
}

QString usage_text(double free_gb, double total_gb)
{
    return QStringLiteral("<span style=\"color: %1; font-weight: bold;\">%2 GB</span>"
                          " <span style=\"color: %3;\">可用 / %4 GB 总计</span>")
        .arg(QString(free_space_color(free_gb / total_gb)), QString::number(free_gb, 'f', 1),
             QString(theme::kGrey555), QString::number(total_gb, 'f', 1));
}

template <class Map>
auto registered(const Map& map, const std::string& drive) -> typename Map::mapped_type
{
    const auto it = map.find(drive);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

void MainWindow::update_disk_info()
{
    for (const std::string& drive : cleaner.all_drives()) {
        QProgressBar* bar = registered(disk_progress_bars, drive);
        QLabel* info = registered(disk_info_labels, drive);
        const Result<DiskUsage> usage = platform_services().query_disk_usage(drive);
        if (!usage.ok() || usage->total == 0) {
            // An empty card reader or a drive gone away: say so, but leave the
            // bar at the last figure we knew.
            if (info)
                info->setText(QStringLiteral("无法访问"));
            continue;
        }
        const double total_gb = static_cast<double>(usage->total) / kBytesPerGb;
        const double used_gb = static_cast<double>(usage->used) / kBytesPerGb;
        const double free_gb = static_cast<double>(usage->free) / kBytesPerGb;
        if (bar) {
            const int used_percent = static_cast<int>(used_gb / total_gb * 100);
            bar->setValue(std::clamp(used_percent, bar->minimum(), bar->maximum()));
        }
        if (info)
            info->setText(usage_text(free_gb, total_gb));
    }
}

}  // namespace sorvane
