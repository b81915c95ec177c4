#pragma once
// The upload routines the three texture classes share.
#include "core/avm2/flash/display3D/objects.hpp"

namespace pennon_avm2_flash::s3d {

// uploadFromBitmapData of the source at `layer` (the cube side, else 0) and
// mip level `level`, whose sides are the texture's halved that many times.
Result<Value> upload_bitmap_data(Context& cx, Object texture, Args args, std::uint32_t layer, std::uint32_t level = 0);
// uploadFromByteArray: data, byteArrayOffset, then `layer` and `miplevel` as read.
Result<Value> upload_byte_array(Context& cx, Object texture, Args args, std::uint32_t layer, std::uint32_t miplevel);
// Cube sides are 0 to 5: ArgumentError #2004 for any other.
std::optional<avm2::Error> check_side(std::uint32_t side);

}  // namespace pennon_avm2_flash::s3d
