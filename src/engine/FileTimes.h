#pragma once

namespace sorvane {

// The one place that compares modification times of a listing, an open file
// and a record, whatever type they are kept in.
template <class A, class B>
bool same_modification_time(const A& a, const B& b)
{
    return a.mtime == b.mtime;
}

template <class A, class B>
bool modified_earlier(const A& a, const B& b)
{
    return a.mtime < b.mtime;
}

}  // namespace sorvane
