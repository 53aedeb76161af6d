#pragma once

#include <utility>

namespace sorvane::win32 {

// Holds one reference to a COM interface and releases it.
template <class T>
class Win32ComPtr {
public:
    Win32ComPtr() = default;
    ~Win32ComPtr() { reset(); }
    Win32ComPtr(Win32ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Win32ComPtr& operator=(Win32ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    Win32ComPtr(const Win32ComPtr&) = delete;
    Win32ComPtr& operator=(const Win32ComPtr&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For the out-parameter of a call that hands over a new reference.
    T** put()
    {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset()
    {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

}  // namespace sorvane::win32
