#include "OpenFailure.h"

namespace sorvane {

QString open_failure_text(const QString& what, const QString& place, const SysError& error, bool still_there)
{
    const QString head = QStringLiteral("无法打开%1 %2：").arg(what, place);
    if (!still_there)
        return head + QStringLiteral("它已不存在。");
    // Whatever the system said, the thing is there: what failed is the
    // program that should show it (none installed, or it would not start).
    QString reason = QStringLiteral("系统中没有可以打开它的程序，或该程序无法启动");
    if (error.code != 0)
        reason += QStringLiteral("（错误代码 %1）").arg(error.code);
    return head + reason + QStringLiteral("。");
}

}  // namespace sorvane
