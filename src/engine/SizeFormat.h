#pragma once

#include <cstdint>
#include <string>

namespace sorvane {

constexpr double kBytesPerMiB = 1048576.0;
constexpr double kBytesPerGiB = 1073741824.0;

inline double bytes_to_mib(std::uint64_t bytes) { return static_cast<double>(bytes) / kBytesPerMiB; }

// A number with a fixed count of decimals and always a '.' as the decimal
// point, whatever locale the process runs in (the GUI toolkit sets one).
std::string format_fixed(double value, int decimals);

// A MiB amount as shown everywhere: "1.50 GB" above 1024 MiB, else "1024.00 MB".
std::string format_size(double size_mb);

}  // namespace sorvane
