#pragma once

#include <functional>
#include <string>

namespace sorvane::testing {

// What a check run in a child process found.
struct ChildOutcome {
    bool skipped = false;
    std::string message;  // the skip reason, or the failures; empty when all held
};

// Runs `body` in a forked child, so that what it does to the process (a
// memory limit, a mount namespace of its own, mounts in it) stays there.
// `body` returns the failures it found, empty when none. With
// `private_mounts` the child first enters a mount namespace of its own in
// which no mount propagates back; where that is not allowed (no root, no
// namespaces) the outcome is a skip with the reason. A child that dies
// (a signal) or throws (std::bad_alloc) is a failure.
ChildOutcome run_in_child(const std::function<std::string()>& body, bool private_mounts);

}  // namespace sorvane::testing
