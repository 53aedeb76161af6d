/*
 * Turns a relative file name into a cleaned path with forward slashes.
 */
#include "ResourcePath.h"

#include "PlatformServices.h"

#include <QDir>

namespace sorvane {

QString resource_path(const QString& relative_path)
{
    const Result<std::string> executable_dir = platform_services().executable_directory();
    const QString data_dir = executable_dir.ok()
        ? QDir::fromNativeSeparators(QString::fromStdString(*executable_dir))
        : QDir::currentPath();
    // absoluteFilePath returns an already absolute argument unchanged, so data_dir is then
    // ignored.
    return QDir::cleanPath(QDir(data_dir).absoluteFilePath(relative_path));
}

}  // namespace sorvane
