#pragma once
// Movies sometimes arrive wrapped in a signed-data envelope (DER-encoded CMS
// SignedData): the movie is the envelope's encapsulated content. Nothing but
// the nesting is examined; signatures are not checked.
#include <cstdint>
#include <optional>
#include <span>

namespace pennon_loading {

// Envelopes inside envelopes are unwrapped up to this depth; deeper is
// unknown content.
inline constexpr unsigned kMaxEnvelopeDepth = 4;

// The content of one envelope; none when the bytes are not one. Every length
// is checked against the bytes left.
std::optional<std::span<const std::uint8_t>> unwrap_signed_data(std::span<const std::uint8_t> bytes);

}  // namespace pennon_loading
