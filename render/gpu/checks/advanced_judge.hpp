#pragma once
// Judging the advanced-blend self-check's read-back image: each case's pixel of
// each mode against the reference equations, rounded to 8 bits between the
// first and the second source as the target stores it.
#include "render/gpu/checks/advanced_scene.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace pennon_render_gpu::advanced_check {

// The 8-bit colour a working driver draws at a case's pixel of a mode.
std::array<std::uint8_t, 4> expected(Case c, std::size_t mode_index);

// The misses, each worded "{mode} drew {colour} where {colour} was expected
// ({case})"; none when every channel of every judged pixel is within 3. The
// image is the mapped readback: 32 rows of 256 bytes, R, G, B, A.
std::vector<std::string> judge(std::span<const std::uint8_t> mapped);

}  // namespace pennon_render_gpu::advanced_check
