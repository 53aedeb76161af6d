#pragma once

#include "SysError.h"

#include <cassert>
#include <utility>
#include <variant>

namespace sorvane {

// A value or the SysError that prevented it. Small on purpose: the engine
// only needs to test, read the value, or pass the error on.
template <class T>
class Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(SysError error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return std::get<0>(data_); }
    const T& value() const { assert(ok()); return std::get<0>(data_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const SysError& error() const { assert(!ok()); return std::get<1>(data_); }

private:
    std::variant<T, SysError> data_;
};

// Success or a SysError, for operations that return nothing.
class Status {
public:
    Status() = default;
    Status(SysError error) : failed_(true), error_(std::move(error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const SysError& error() const { assert(failed_); return error_; }

private:
    bool failed_ = false;
    SysError error_;
};

}  // namespace sorvane
