#include "base/log.hpp"

#include <cstdio>

namespace pennon::log {

// Placeholder until the filter and writers land: warnings and above to stderr.
bool enabled(std::string_view, Level level) { return level >= Level::Warn; }

void write(std::string_view target, Level level, std::string_view message) {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(target.size()), target.data(), int(message.size()),
                 message.data());
}

}  // namespace pennon::log
