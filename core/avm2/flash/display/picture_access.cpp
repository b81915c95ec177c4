#include "core/avm2/flash/display/picture_access.hpp"

#include "core/avm2/flash/player_machine.hpp"
#include "core/display/kinds.hpp"
#include "core/display/video_object.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr int kMaxDepth = 256;

std::optional<std::pair<std::string, pennon_core::PixelAccess>> unreadable(pennon_core::UpdateContext& ctx,
                                                                           const DisplayObject& d, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    // A picture's movie has no SWF version.
    const auto& movie = d.base().movie;
    if (d.kind() == pennon_display::Kind::Bitmap && movie.gc() && movie->version() == 0) {
        const auto access = pennon_core::pixel_access(ctx, movie->url);
        if (access != pennon_core::PixelAccess::Readable) return std::pair(movie->url, access);
    }
    // A video shows the pictures of the stream it plays.
    if (d.kind() == pennon_display::Kind::Video) {
        const auto* pictures = std::get_if<std::shared_ptr<pennon_display::NetStreamPictures>>(
            &d.as<pennon_display::VideoRecord>()->source);
        if (pictures && *pictures) {
            std::string url = (*pictures)->source_url();
            const auto access = url.empty() ? pennon_core::PixelAccess::Readable : pennon_core::pixel_access(ctx, url);
            if (access != pennon_core::PixelAccess::Readable) return std::pair(std::move(url), access);
        }
    }
    if (const auto* c = pennon_display::container_of(d))
        for (const auto& child : *c->render_list())
            if (auto found = unreadable(ctx, child, depth + 1)) return found;
    return std::nullopt;
}

}  // namespace

avm2::Result<void> check_picture_access(avm2::Context& cx, const DisplayObject& tree, std::string_view what) {
    auto& ctx = update_context(cx);
    // A local movie reads every picture: the tree is not walked.
    if (!pennon_core::requester_of(ctx).remote) return {};
    const auto found = unreadable(ctx, tree, 0);
    if (!found) return {};
    const auto& root = ctx.root.root_movie;
    return avm2::fail(avm2::Error::make(
        avm2::ErrorClass::SecurityError, found->second == pennon_core::PixelAccess::Unchecked ? 2122 : 2123,
        {pennon_wstr::WString::from_utf8(what).as_wstr(),
         pennon_wstr::WString::from_utf8(root.gc() ? root->url : std::string()).as_wstr(),
         pennon_wstr::WString::from_utf8(found->first).as_wstr()}));
}

}  // namespace pennon_avm2_flash
