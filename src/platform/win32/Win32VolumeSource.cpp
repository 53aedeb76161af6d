/*
 * Reads byte ranges at given offsets through one handle and hides the whole-sector rule of raw
 * drives from the caller. read() widens a range to sector bounds and, if that changes it, goes
 * through bounce_; read_aligned() repeats ReadFile until the range is full or a call fails.
 * Unaligned reads share bounce_, so calls on one object must not overlap.
 */
#include "Win32VolumeSource.h"

#include "Win32Error.h"
#include "Win32Path.h"

#include <cstring>

namespace sorvane {

using namespace win32;

// A sector of 0 becomes 1 because read() divides by it; with 1 every range counts as aligned.
Win32VolumeSource::Win32VolumeSource(Win32Handle handle, std::string name, std::uint32_t sector)
    : handle_(std::move(handle)), name_(std::move(name)), sector_(sector == 0 ? 1 : sector)
{
}

Result<std::unique_ptr<Win32VolumeSource>> Win32VolumeSource::open_file(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    // A link is opened itself, not its target, and others may still write, rename or delete the
    // file.
    Win32Handle h(CreateFileW(p->full().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
    if (!h.valid())
        return last_error(path);
    return std::make_unique<Win32VolumeSource>(std::move(h), path, 1);
}

Status Win32VolumeSource::read_aligned(std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        // One call reads at most a DWORD's worth; the reader asks far less.
        const DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
        // Each call carries its own 64-bit position in two halves, so no seek is needed.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(handle_.get(), out, want, &got, &at))
            return last_error(name_);
        if (got == 0)
            return error_from_code(name_, ERROR_HANDLE_EOF);  // the volume ends before what its table says
        out += got;
        offset += got;
        size -= got;
    }
    return {};
}

Status Win32VolumeSource::read(std::uint64_t offset, void* buffer, std::size_t size)
{
    // With 512-byte sectors, 100 bytes at 1000 give start 512 and aligned_end 1536: 1024 bytes are
    // read and the copy begins 488 bytes in.
    const std::uint64_t start = offset - offset % sector_;
    const std::uint64_t end = offset + size;
    const std::uint64_t aligned_end = end % sector_ == 0 ? end : end + (sector_ - end % sector_);
    if (start == offset && aligned_end == end)
        return read_aligned(offset, buffer, size);
    // A drive reads whole sectors only: read them around the bytes asked for.
    bounce_.resize(static_cast<std::size_t>(aligned_end - start));
    if (Status s = read_aligned(start, bounce_.data(), bounce_.size()); !s)
        return s;
    std::memcpy(buffer, bounce_.data() + (offset - start), size);
    return {};
}

}  // namespace sorvane
