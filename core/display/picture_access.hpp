#pragma once
// What a remote movie may read of the pictures a display tree shows: another
// origin's image or video only when its load asked for the policy file and
// was let in, another origin's movie only when it let the reading movie in
// (Security.allowDomain). BitmapData.draw of both script machines asks here.
#include <cstdint>
#include <optional>
#include <string>

#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

struct UnreadablePicture {
    std::string url;
    // The code of the SecurityError: 2121 (a movie that did not let the
    // reader in), 2122 (a load that did not ask for the policy file), 2123
    // (no policy let the reader in).
    int code = 0;
};

// The first object of `tree` the movie `reader` (the drawing code's; the
// root movie when none) may not read; none when the root movie is local,
// which reads everything.
std::optional<UnreadablePicture> unreadable_picture(pennon_core::UpdateContext& ctx, const DisplayObject& tree,
                                                    const pennon_common::tag_utils::SwfMovieData* reader);

}  // namespace pennon_display
