#pragma once
// A body as it arrives, in one buffer that grows only as far as the memory
// admission allows: a peer sending without end, or announcing more than it
// sends, can't make the process run out of memory.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/backend/navigator.hpp"

namespace pennon_loading {

// The first reservation for an announced length is capped here; the buffer
// grows past it as bytes come.
inline constexpr std::uint64_t kMaxBodyReservation = std::uint64_t{64} << 20;

class BodyBuffer {
public:
    // Reserves room for an announced length (at most kMaxBodyReservation); a
    // refusal only loses the reservation.
    void reserve_announced(std::optional<std::uint64_t> length);
    // Appends a chunk, growing the buffer; an out-of-memory FetchError when
    // the growth is refused (the buffer is left as it was).
    std::expected<void, pennon_core::LoadError> append(std::span<const std::uint8_t> chunk);

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t capacity() const { return bytes_.capacity(); }
    std::vector<std::uint8_t> take() && { return std::move(bytes_); }

private:
    bool grow_to(std::uint64_t capacity);
    std::vector<std::uint8_t> bytes_;
};

// Whether memory admits a body of this many bytes.
bool body_admitted(std::uint64_t bytes);

// The error of a body whose growth memory refused.
pennon_core::LoadError body_out_of_memory(std::uint64_t bytes);

}  // namespace pennon_loading
