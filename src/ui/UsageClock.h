#pragma once

#include <QString>
#include <QtGlobal>

namespace sorvane {

// The sidebar clock's text for a time of use: "⏱ 00:59:59", and once a whole
// day has passed "⏱ 1天 02:03:04". Fractions of a second are dropped; a
// negative time (the system clock was set back) reads as zero.
QString usage_clock_text(qint64 elapsed_ms);

}  // namespace sorvane
