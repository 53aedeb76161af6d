#include "ByteTotal.h"

#include "SizeFormat.h"

namespace sorvane {

double ByteTotal::mib() const
{
    // Each carry is 2^64 bytes, that is 2^44 MiB.
    constexpr double kMiBPerCarry = 17592186044416.0;
    return static_cast<double>(carries_) * kMiBPerCarry + bytes_to_mib(low_);
}

}  // namespace sorvane
