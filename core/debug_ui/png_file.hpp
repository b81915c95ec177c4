#pragma once
// The debug windows' PNG files: premultiplied RGBA pixels, their alpha taken
// out, encoded as an 8-bit RGBA PNG in memory.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace pennon_debug_ui {

// The file's bytes, or why the encoder refused (the text of "Couldn't create png: {}").
std::expected<std::vector<std::uint8_t>, std::string> premultiplied_png(std::span<const std::uint8_t> rgba,
                                                                        std::uint32_t width, std::uint32_t height);

}  // namespace pennon_debug_ui
