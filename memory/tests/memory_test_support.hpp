#pragma once
// Shared by the memory tests: a clean memory state per test, the memory log
// lines captured, and scenarios that need a process of their own.
#include "memory/alloc_admission.hpp"
#include "memory/host_hooks.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_log.hpp"
#include "memory/memory_owners.hpp"
#include "memory/refusal_window.hpp"
#include "memory/state_internal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pennon_memory::test {

struct Line {
    memory_log::Level level;
    std::string text;
};

// Captures every memory log line while alive.
class Lines {
public:
    Lines();
    ~Lines();
    std::vector<Line> take();
    std::vector<Line> all() const;

private:
    static void on_line(void* self, memory_log::Level level, std::string_view target, std::string_view text);
    mutable std::mutex lock_;
    std::vector<Line> lines_;
};

// Every process-wide memory figure back to its start.
void reset_memory_state();

// Runs `scenario` in a forked child; answers its failure text ("" when it passed
// and exited normally).
std::string in_child(const std::function<std::string()>& scenario);

// Capped address spaces need the plain system allocator: the sanitizers reserve
// vast shadow mappings and bring their own allocator.
bool can_cap_address_space() noexcept;
#define PENNON_NEEDS_ADDRESS_CAP()                                                     \
    do {                                                                               \
        if (!::pennon_memory::test::can_cap_address_space())                           \
            GTEST_SKIP() << "a sanitizer build can't run with a capped address space"; \
    } while (0)

// Limits the child's address space to what it maps now plus `headroom` bytes.
bool limit_address_space(std::uint64_t headroom);

constexpr std::uint64_t MiB = 1u << 20;

}  // namespace pennon_memory::test
