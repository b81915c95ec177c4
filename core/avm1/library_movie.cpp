/*
 * Steps over the tags of an uncompressed SWF by their lengths, noting where action bodies lie
 * without decoding them.
 */
#include "core/avm1/library_movie.hpp"

namespace pennon_core::avm1 {

std::vector<std::pair<std::size_t, std::size_t>> do_action_blocks(std::span<const std::uint8_t> movie) {
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    if (movie.size() < 9 || movie[0] != 'F' || movie[1] != 'W' || movie[2] != 'S') return blocks;
    // The stage rectangle: a 5-bit field size, then four fields.
    const std::size_t rect_bits = 5 + 4 * static_cast<std::size_t>(movie[8] >> 3);
    // The rectangle is padded to whole bytes, then come frame rate and count: 15-bit fields give
    // 65 bits, 9 bytes, so tags start at 21.
    std::size_t pos = 8 + (rect_bits + 7) / 8 + 4;
    while (pos + 2 <= movie.size()) {
        const std::uint16_t head = static_cast<std::uint16_t>(movie[pos] | movie[pos + 1] << 8);
        pos += 2;
        std::size_t len = head & 0x3F;
        if (len == 0x3F) {
            if (pos + 4 > movie.size()) break;
            len = std::size_t{movie[pos]} | std::size_t{movie[pos + 1]} << 8 | std::size_t{movie[pos + 2]} << 16 |
                  std::size_t{movie[pos + 3]} << 24;
            pos += 4;
        }
        // pos is at most the size here, so the subtraction can't wrap; a cut-off tag ends the
        // walk, keeping the ranges already found.
        if (len > movie.size() - pos) break;
        const std::uint16_t code = head >> 6;
        if (code == 0) break;
        if (code == 12) blocks.emplace_back(pos, pos + len);
        pos += len;
    }
    return blocks;
}

}  // namespace pennon_core::avm1
