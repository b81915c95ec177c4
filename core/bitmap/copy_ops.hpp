#pragma once
// Per-pixel operations from a source rectangle into a target at a point:
// dissolve, threshold, palette map, merge and channel copy. Source and target
// may be the same bitmap; reads then see this call's earlier writes.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bitmap/pixel_ops.hpp"

namespace pennon_bitmap {

enum class ThresholdOperation : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
// "==", "!=", "<", "<=", ">", ">="; none for anything else.
std::optional<ThresholdOperation> threshold_operation_from(std::u16string_view text);

// The new seed.
std::int32_t pixel_dissolve(RenderBackend& renderer, const BitmapData& target, const BitmapData& source,
                            const IntRect& src, std::int32_t dest_x, std::int32_t dest_y, std::int32_t seed,
                            std::int32_t pixels, std::uint32_t fill_argb);

// The number of pixels that passed.
std::uint32_t threshold(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                        std::int32_t dest_x, std::int32_t dest_y, ThresholdOperation op, std::uint32_t value,
                        std::uint32_t argb, std::uint32_t mask, bool copy_source);

using PaletteTable = std::array<std::uint32_t, 256>;
void palette_map(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                 std::int32_t dest_x, std::int32_t dest_y, const PaletteTable& red, const PaletteTable& green,
                 const PaletteTable& blue, const PaletteTable& alpha);

void merge(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
           std::int32_t dest_x, std::int32_t dest_y, std::int32_t red_mult, std::int32_t green_mult,
           std::int32_t blue_mult, std::int32_t alpha_mult);

// Channels: 1 red, 2 green, 4 blue, 8 alpha.
void copy_channel(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                  std::int32_t dest_x, std::int32_t dest_y, std::uint32_t source_channel, std::uint32_t dest_channel);

}  // namespace pennon_bitmap
