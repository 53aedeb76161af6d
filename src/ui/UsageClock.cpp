/*
 * Formats elapsed milliseconds as clock text by splitting whole seconds into days and a time of
 * day.
 */
#include "UsageClock.h"

namespace sorvane {

QString usage_clock_text(qint64 elapsed_ms)
{
    const qint64 total_seconds = elapsed_ms > 0 ? elapsed_ms / 1000 : 0;
    const qint64 days = total_seconds / 86400;
    const qint64 of_day = total_seconds % 86400;
    const auto two_digits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // For 93784 seconds, days is 1 and of_day is 7384, which gives 02:03:04.
    const QString hms = two_digits(of_day / 3600) + QLatin1Char(':') + two_digits(of_day % 3600 / 60) +
                        QLatin1Char(':') + two_digits(of_day % 60);
    if (days > 0)
        return QStringLiteral("⏱ %1天 ").arg(days) + hms;
    return QStringLiteral("⏱ ") + hms;
}

}  // namespace sorvane
