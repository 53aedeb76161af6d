#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sorvane::mft {

// A window on bytes read from a disk, where every field is little-endian and
// every offset is suspect. has() says whether a field lies wholly inside;
// the readers assume the caller asked it first (they never read past the
// end: an unchecked read of a field outside gives 0).
class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    bool has(std::size_t offset, std::size_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }
    // The part [offset, offset + length), or an empty view when it does not fit.
    ByteView part(std::size_t offset, std::size_t length) const
    {
        return has(offset, length) ? ByteView(data_ + offset, length) : ByteView();
    }

    std::uint8_t u8(std::size_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
    std::uint16_t u16(std::size_t offset) const { return static_cast<std::uint16_t>(read(offset, 2)); }
    std::uint32_t u32(std::size_t offset) const { return static_cast<std::uint32_t>(read(offset, 4)); }
    std::uint64_t u64(std::size_t offset) const { return read(offset, 8); }
    std::int64_t i64(std::size_t offset) const { return static_cast<std::int64_t>(read(offset, 8)); }

private:
    std::uint64_t read(std::size_t offset, std::size_t length) const
    {
        if (!has(offset, length))
            return 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The disk's order is the machine's: one copy, no shifts.
        std::uint64_t v = 0;
        std::memcpy(&v, data_ + offset, length);
        return v;
#else
        std::uint64_t v = 0;
        for (std::size_t i = length; i-- > 0;)
            v = (v << 8) | data_[offset + i];
        return v;
#endif
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace sorvane::mft
