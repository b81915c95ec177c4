#pragma once
// The AVM2 object window's files: a BitmapData's pixels as a PNG in
// straight alpha (read back from the GPU first), and a ByteArray's bytes.
// Both are named by the object's address.
#include <vector>

#include "core/avm2/object.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_debug_ui {

// Syncs the bitmap's CPU pixels (its own stay premultiplied) and pushes
// SaveToFile with "0x….png"; an encoding failure is logged, nothing pushed.
void save_bitmap_png(pennon_render::OffscreenBackend& renderer, pennon_bitmap::BitmapRawData& bitmap,
                     const void* address, std::vector<pennon_core::Message>& messages);
// Pushes SaveToFile with every byte (whatever the position) as "0x….bin":
// the bytes are the script's own, no PNG.
void save_byte_array(pennon_core::avm2::Object byte_array, std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
