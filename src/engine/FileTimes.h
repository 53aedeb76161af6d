#pragma once

namespace sorvane {

// The one place that compares modification times of a listing, an open file
// and a record, whatever type they are kept in.
template <class A, class B>
bool same_modification_time(const A& a, const B& b)
{
    return a.mtime == b.mtime;
}

// Where one side was kept in Windows' own steps of 100 ns (the size tree
// keeps them so): the same moment to that step. On Windows, whose file
// times are such steps, that is the same time exactly.
template <class A, class B>
bool same_modification_step(const A& a, const B& b)
{
    return a.mtime.windows_ticks() == b.mtime.windows_ticks();
}

template <class A, class B>
bool modified_earlier(const A& a, const B& b)
{
    return a.mtime < b.mtime;
}

}  // namespace sorvane
