/*
 * Grows a loaded body chunk by chunk, with announced reservations and appends both going through
 * grow_to, which asks memory admission first and turns a refused or failed allocation into false.
 */
#include "core/loading/body_buffer.hpp"

#include <algorithm>
#include <new>

#include <fmt/format.h>

#include "memory/alloc_admission.hpp"

namespace pennon_loading {

namespace {

constexpr std::uint64_t kSmall = std::uint64_t{1} << 20;

bool admits(std::uint64_t bytes) {
    if (bytes < kSmall) return true;
    return pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a loaded body");
}

}  // namespace

bool body_admitted(std::uint64_t bytes) { return admits(bytes); }

pennon_core::LoadError body_out_of_memory(std::uint64_t bytes) {
    return pennon_core::LoadError(pennon_core::LoadError::Kind::FetchError,
                                  fmt::format("out of memory: no room for a body of {} bytes", bytes));
}

// `capacity` is the wanted total, not the increase. On false the bytes and the capacity are
// unchanged.
bool BodyBuffer::grow_to(std::uint64_t capacity) {
    if (capacity > bytes_.max_size() || !admits(capacity)) return false;
    try {
        bytes_.reserve(static_cast<std::size_t>(capacity));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void BodyBuffer::reserve_announced(std::optional<std::uint64_t> length) {
    if (!length || *length == 0) return;
    (void)grow_to(std::min(*length, kMaxBodyReservation));
}

std::expected<void, pennon_core::LoadError> BodyBuffer::append(std::span<const std::uint8_t> chunk) {
    const std::uint64_t need = std::uint64_t{bytes_.size()} + chunk.size();
    if (need > bytes_.capacity()) {
        // Doubling keeps appends cheap; when memory refuses the double, a
        // smaller step may still fit.
        const std::uint64_t doubled = std::max<std::uint64_t>(need, std::uint64_t{bytes_.capacity()} * 2);
        // A full 64 MiB buffer given 16 KiB more tries 128 MiB, then about 72 MiB. An empty one
        // given 800 bytes has doubled = 800 and step = 900, so after a refusal the larger step
        // isn't tried.
        const std::uint64_t step = need + need / 8;
        if (!grow_to(doubled) && (step >= doubled || !grow_to(step))) return std::unexpected(body_out_of_memory(need));
    }
    // The room is there already, so this doesn't reallocate; `chunk` must not point into this
    // buffer.
    bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
    return {};
}

}  // namespace pennon_loading
