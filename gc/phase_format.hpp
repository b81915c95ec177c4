#pragma once
// Formats a collection phase by its name, for logs and tests. Kept apart from
// gc/core.hpp so that arena users don't compile fmt/format.h.
#include "gc/core.hpp"

#include <fmt/format.h>

#include <string_view>

template <>
struct fmt::formatter<pennon_gc::CollectionPhase> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(pennon_gc::CollectionPhase phase, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(pennon_gc::phase_name(phase), ctx);
    }
};
