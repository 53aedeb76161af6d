#pragma once

#include <ctime>
#include <optional>

namespace sorvane {

// The broken-down local time of a moment, in the system's time zone with the
// daylight-saving rule that applies to that moment. nullopt where the system
// cannot convert it (the Windows runtime refuses moments before 1970).
std::optional<std::tm> local_time(std::time_t seconds);

}  // namespace sorvane
