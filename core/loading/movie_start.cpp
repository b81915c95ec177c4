/*
 * Settles which clip a registered load will fill and puts a placeholder movie in it before the
 * content arrives. A target with a recorded path is checked against that path and, when it no
 * longer matches, looked up again by name; the result is written back to the loader. A movie clip
 * target is then unloaded in the way its current movie calls for and given the placeholder, and
 * the start event goes out last. The load ends as cancelled when no usable target is left.
 */
#include "core/loading/movie_start.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/player_loads.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/replace_movie.hpp"
#include "core/timeline/unload_in_place.hpp"
#include "wstr/utf8.hpp"

namespace pennon_loading {

using pennon_common::tag_utils::SwfMovie;
using pennon_common::tag_utils::SwfMovieData;
using pennon_core::UpdateContext;
namespace flag = pennon_display::flag;

namespace {

// Pending removal counts as removed here, so a clip that is still listed but on its way out is not
// picked as a target.
bool marked_for_removal(const DisplayObject& o) {
    return o.base().has(flag::AVM1_REMOVED) || o.base().has(flag::AVM1_PENDING_REMOVAL);
}

// A missing name equals only another missing name in the same position; it never equals a present
// one.
bool same_names(const std::vector<std::optional<pennon_display::AvmString>>& a,
                const std::vector<std::optional<pennon_display::AvmString>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].has_value() != b[i].has_value()) return false;
        if (a[i] && !(*a[i] == *b[i])) return false;
    }
    return true;
}

// For the log only: the names "a", none and "b" give "a.?.b".
std::string joined(const std::vector<std::optional<pennon_display::AvmString>>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += '.';
        out += names[i] ? pennon_wstr::WStrToUtf8(names[i]->as_wstr()).to_utf8_lossy().into_string() : "?";
    }
    return out;
}

bool walks_children(const DisplayObject& o) {
    using pennon_display::Kind;
    return o.kind() == Kind::Stage || o.kind() == Kind::Avm1Button || o.kind() == Kind::MovieClip ||
           o.kind() == Kind::LoaderDisplay;
}

// The target found again by its recorded path; none when the path leads nowhere.
std::optional<DisplayObject> find_again(UpdateContext& ctx, const Avm1TargetPath& path) {
    // A root that sits on the stage is looked up afresh by its depth, so a clip that has since
    // taken that level is the one searched. A root elsewhere is used as recorded.
    DisplayObject at = path.root;
    const auto parent = path.root.base().parent;
    if (parent && parent->kind() == pennon_display::Kind::Stage) {
        auto stage = pennon_display::stage_of(ctx);
        const auto* c = stage ? pennon_display::container_of(*stage) : nullptr;
        auto level = c ? c->child_at_depth(path.root.base().depth) : std::nullopt;
        if (!level) return std::nullopt;
        at = *level;
    }
    for (const auto& name : path.names) {
        if (!walks_children(at)) return std::nullopt;
        const auto* c = pennon_display::container_of(at);
        if (!c) return std::nullopt;
        std::optional<DisplayObject> found;
        // The first child in depth list order that matches wins. A recorded name needs an equal
        // name, and a recorded missing name needs an unnamed child: from the root, the names "a"
        // and none lead to the child "a" and then to its first unnamed child.
        for (const auto& [depth, child] : c->depth_list) {
            if (marked_for_removal(child)) continue;
            const auto& n = child.base().name;
            if (name ? (n && *n == *name) : !n) {
                found = child;
                break;
            }
        }
        if (!found) return std::nullopt;
        at = *found;
    }
    return at;
}

void load_initial_loading_swf(UpdateContext& ctx, const DisplayObject& clip, const std::string& request_url,
                              const std::expected<pennon_url::Url, pennon_url::ParseError>& resolved) {
    // An address that did not resolve still gets a movie, the error movie, which keeps the address
    // as it was requested.
    if (!resolved) {
        auto movie = SwfMovie::make(ctx.mc, SwfMovieData::error_movie(request_url));
        pennon_timeline::replace_with_movie(ctx, clip, movie, true);
        pennon_timeline::set_preload_frame(clip, 0);
        return;
    }
    // The placeholder keeps the clip's own SWF version and already carries the resolved address
    // while the real content is on its way.
    SwfMovieData data = SwfMovieData::empty(clip.base().swf_version(), std::nullopt);
    data.url = resolved->href();
    pennon_timeline::replace_with_movie(ctx, clip, SwfMovie::make(ctx.mc, std::move(data)), true);
    auto stage = pennon_display::stage_of(ctx);
    const auto* c = stage ? pennon_display::container_of(*stage) : nullptr;
    // Only the clip at depth 0 of the stage gets the default root name again after its movie was
    // replaced.
    if (auto level0 = c ? c->child_at_depth(0) : std::nullopt; level0 && *level0 == clip)
        pennon_display::set_default_root_name(ctx, clip);
}

}  // namespace

std::expected<Started, pennon_core::LoadError> start_movie_load(
    UpdateContext& ctx, LoaderHandle handle, const std::string& request_url,
    const std::expected<pennon_url::Url, pennon_url::ParseError>& resolved) {
    auto& manager = load_manager(ctx).write(ctx.mc);
    MovieLoader* l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    if (l->target_path) {
        std::optional<DisplayObject> target;
        if (!marked_for_removal(l->target)) {
            // The path is worked out again from the clip as it is now. A clip that was renamed or
            // moved no longer matches, and the search below may then settle on another clip that
            // has the recorded path.
            const auto now = Avm1TargetPath::of(l->target);
            if (now.root == l->target_path->root && same_names(now.names, l->target_path->names)) target = l->target;
        }
        if (!target) target = find_again(ctx, *l->target_path);
        if (!target) {
            PENNON_WARN("pennon_core::loader",
                        "Load of {} dropped: its target {} was removed or renamed before the load started, and Flash "
                        "sends no event for it",
                        request_url, joined(l->target_path->names));
            // With no target the loader is taken out of the manager altogether, whereas the
            // removed target below leaves its loader registered as failed.
            manager.remove(handle);
            return std::unexpected(cancelled());
        }
        l->target = *target;
    }
    // This also covers targets without a recorded path, and a level found by depth alone, whose
    // removal marks the search does not look at.
    if (l->target.base().has(flag::AVM1_REMOVED)) {
        l->state = LoaderState::Failed;
        PENNON_WARN("pennon_core::loader", "movie_loader: Target clip was already AVM1 removed");
        return std::unexpected(cancelled());
    }
    // Copied out of the loader, which is not read again once the unloading below begins.
    const DisplayObject target = l->target;
    Started started;
    auto stage = pennon_display::stage_of(ctx);
    const auto* c = stage ? pennon_display::container_of(*stage) : nullptr;
    if (auto level0 = c ? c->child_at_depth(0) : std::nullopt; level0 && *level0 == target)
        started.level0_target = true;
    // Targets of other kinds get no placeholder and go straight to the start event.
    if (target.kind() == pennon_display::Kind::MovieClip) {
        const auto& movie = *target.base().movie;
        // The movie being replaced decides the unloading: an ActionScript 3 one is replaced
        // directly, version 0 takes the plain unload, and the others are unloaded in place.
        if (movie.is_action_script_3()) {
            load_initial_loading_swf(ctx, target, request_url, resolved);
        } else if (movie.version() == 0) {
            pennon_display::avm1_unload(ctx, target);
            load_initial_loading_swf(ctx, target, request_url, resolved);
        } else {
            pennon_timeline::avm1_unload_in_place(ctx, target);
            load_initial_loading_swf(ctx, target, request_url, resolved);
        }
    }
    // Sent once the placeholder is in, so whoever handles the start finds the target already
    // emptied; an error here ends the load.
    PENNON_TRY_VOID(movie_loader_start(ctx, handle));
    return started;
}

}  // namespace pennon_loading
