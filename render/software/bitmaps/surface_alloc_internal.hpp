#pragma once
// Pixel words allocated without ending the process: none when memory can't be
// had even after the emergency reserve. When the reserve was spent meanwhile the
// failure is noted with the admission, which may run the shed hook: never call
// this while holding a bitmap's lock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pennon_render_software::raster {

// `count` zeroed words.
std::optional<std::vector<std::uint32_t>> alloc_words(std::size_t count);
// The same without telling the admission: for callers that may hold a lock the
// shed hook could want (the tint step holds the bitmap's tint slot).
std::optional<std::vector<std::uint32_t>> alloc_words_quietly(std::size_t count) noexcept;

}  // namespace pennon_render_software::raster
