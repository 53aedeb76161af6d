#include "LocalTime.h"

namespace sorvane {

std::optional<std::tm> local_time(std::time_t seconds)
{
    std::tm out{};
#ifdef _WIN32
    if (::localtime_s(&out, &seconds) != 0)
        return std::nullopt;
#else
    // The reentrant form: workers convert times while the GUI thread may too.
    if (::localtime_r(&seconds, &out) == nullptr)
        return std::nullopt;
#endif
    return out;
}

}  // namespace sorvane
