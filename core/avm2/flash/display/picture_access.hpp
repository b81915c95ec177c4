#pragma once
// What a remote movie may read of another origin's pictures, videos and
// movies (core/display/picture_access.hpp). The readers (BitmapData.draw,
// Bitmap.bitmapData) fail with the SecurityError of the format otherwise.
#include <string_view>

#include "core/avm2/error.hpp"
#include "core/avm2/flash/display/glue.hpp"

namespace pennon_avm2_flash {

// Fails with #2121 (a movie that did not let the reader in), #2122 (the load
// did not ask) or #2123 (no policy let the movie in) for the first object of
// `tree` the movie may not read; `what` names
// the reader ("BitmapData.draw").
avm2::Result<void> check_picture_access(avm2::Context& cx, const DisplayObject& tree, std::string_view what);

}  // namespace pennon_avm2_flash
