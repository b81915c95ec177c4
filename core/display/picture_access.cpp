/*
 * Walks a display tree depth first and reports the first object whose picture or movie the reader
 * may not read, with its URL and error code. unreadable_picture settles who the reader is and
 * packs it into a Walk; the recursive function checks an object before its children, so a refusal
 * at a parent ends the search there.
 */
#include "core/display/picture_access.hpp"

#include "core/display/kinds.hpp"
#include "core/display/video_object.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_display {
namespace {

constexpr int kMaxDepth = 256;
using Movie = pennon_common::tag_utils::SwfMovieData;

// Anything but Unchecked gives 2123, so Readable must be ruled out before the call, as both uses
// below do.
int code_of(pennon_core::PixelAccess access) { return access == pennon_core::PixelAccess::Unchecked ? 2122 : 2123; }

struct Walk {
    pennon_core::UpdateContext& ctx;
    const Movie* reader;
    // Refers to a local string of unreadable_picture, so a Walk must not outlive that call.
    const std::string& reader_url;
};

std::optional<UnreadablePicture> unreadable(const Walk& w, const DisplayObject& d, const Movie* outer, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    const auto& movie = d.base().movie;
    // Movies are compared by address, not by URL; null when the object has none.
    const Movie* own = movie.gc() ? &*movie : nullptr;
    // A picture's movie has no SWF version.
    if (d.kind() == Kind::Bitmap && own && own->version() == 0) {
        const auto access = pennon_core::pixel_access(w.ctx, own->url);
        if (access != pennon_core::PixelAccess::Readable) return UnreadablePicture{own->url, code_of(access)};
    }
    // Another movie's objects are read only where it let the reader in; asked
    // once where its objects begin.
    if (own && own != outer && own != w.reader && own->version() != 0 && !own->url.empty() &&
        !pennon_core::content_granted(w.ctx, own->url, w.reader_url))
        return UnreadablePicture{own->url, 2121};
    // A video shows the pictures of the stream it plays.
    if (d.kind() == Kind::Video) {
        const auto* pictures = std::get_if<std::shared_ptr<NetStreamPictures>>(&d.as<VideoRecord>()->source);
        if (pictures && *pictures) {
            std::string url = (*pictures)->source_url();
            // A stream without a URL counts as readable and is not looked up.
            const auto access =
                url.empty() ? pennon_core::PixelAccess::Readable : pennon_core::pixel_access(w.ctx, url);
            if (access != pennon_core::PixelAccess::Readable) return UnreadablePicture{std::move(url), code_of(access)};
        }
    }
    // The children get this object's movie as `outer`, so a clip and its children from one movie
    // ask for the grant once, at the topmost.
    if (const auto* c = container_of(d))
        for (const auto& child : *c->render_list())
            if (auto found = unreadable(w, child, own, depth + 1)) return found;
    return std::nullopt;
}

}  // namespace

std::optional<UnreadablePicture> unreadable_picture(pennon_core::UpdateContext& ctx, const DisplayObject& tree,
                                                    const Movie* reader) {
    if (!pennon_core::requester_of(ctx).remote) return std::nullopt;
    const auto& root = ctx.root.root_movie;
    if (!reader) reader = root.gc() ? &*root : nullptr;
    const std::string reader_url = reader ? reader->url : std::string();
    return unreadable(Walk{ctx, reader, reader_url}, tree, nullptr, 0);
}

}  // namespace pennon_display
