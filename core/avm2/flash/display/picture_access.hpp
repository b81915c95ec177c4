#pragma once
// What a remote movie may read of another origin's pictures and videos: the
// pixels of one whose load asked for the policy file and was let in
// (core/fetch/policy_files.hpp). The readers (BitmapData.draw,
// Bitmap.bitmapData) fail with the SecurityError of the format otherwise.
#include <string_view>

#include "core/avm2/error.hpp"
#include "core/avm2/flash/display/glue.hpp"

namespace pennon_avm2_flash {

// Fails with #2122 (the load did not ask) or #2123 (no policy let the movie
// in) for the first picture of `tree` the movie may not read; `what` names
// the reader ("BitmapData.draw").
avm2::Result<void> check_picture_access(avm2::Context& cx, const DisplayObject& tree, std::string_view what);

}  // namespace pennon_avm2_flash
