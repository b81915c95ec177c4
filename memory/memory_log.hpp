#pragma once
// The memory system's log lines. They go to the program's log; tests may also
// watch them, since field reports read these lines.
#include "base/log.hpp"

#include <fmt/core.h>

#include <string_view>
#include <utility>

namespace pennon_memory::memory_log {

using Level = pennon::log::Level;
using Observer = void (*)(void* context, Level level, std::string_view target, std::string_view text);

// One watcher of every memory line (tests); null to stop watching.
void set_observer(Observer observer, void* context) noexcept;
bool observed() noexcept;

void write(Level level, std::string_view target, std::string_view text);

template <class... Args>
void say(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (!observed() && !pennon::log::enabled(target, level)) return;
    write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace pennon_memory::memory_log
