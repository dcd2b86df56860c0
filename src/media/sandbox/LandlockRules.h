// Landlock for the decoder: read-only beneath the given paths, nothing else of the file system
// (no writes, no execution, no new files of any kind), no TCP where the kernel has network
// rules, and (where the kernel scopes them) no signal or abstract unix socket outside.
#pragma once

#include <string>
#include <vector>

struct LandlockOutcome {
    enum class State { Held, NotAvailable, Failed } state = State::NotAvailable;
    std::string detail; // "ABI 4, 12 paths, TCP closed", or why not
};

LandlockOutcome restrictToReadOnly(const std::vector<std::string>& paths);
