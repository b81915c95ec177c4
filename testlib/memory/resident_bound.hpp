#pragma once
// A bound on a process's resident set as it holds in this build. Under the
// address sanitizer the process holds about three times the program's own
// memory (the shadow and the red zones around every block), and up to 256 MiB
// of freed blocks wait in its quarantine before they are used again.
#include <cstdint>

namespace testlib {

constexpr std::uint64_t resident_bound(std::uint64_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    return 3 * bytes + (std::uint64_t{256} << 20);
#else
    return bytes;
#endif
}

// The same bound in KiB (getrusage's ru_maxrss).
constexpr long resident_bound_kib(long kib) {
    return static_cast<long>(resident_bound(static_cast<std::uint64_t>(kib) * 1024) / 1024);
}

}  // namespace testlib
