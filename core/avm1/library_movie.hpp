#pragma once
// The built-in library movie: the classes written in ActionScript
// (AsBroadcaster, ContextMenu, Error, flash.geom's Rectangle, Point and
// Matrix, ExternalInterface's script half), assembled from
// library/playerglobal.asm and kept as constant data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace pennon_core::avm1 {

std::span<const std::uint8_t> library_movie_bytes() noexcept;

// The [start, end) byte ranges of the DoAction blocks of an uncompressed
// movie, in order; nothing for anything else.
std::vector<std::pair<std::size_t, std::size_t>> do_action_blocks(std::span<const std::uint8_t> movie);

}  // namespace pennon_core::avm1
