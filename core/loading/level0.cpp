/*
 * Turns a fetched body into the player's new root movie and moves the pending load over to it. The
 * body is sniffed, made into movie data and released before one player update swaps the root.
 * Inside that update the old root's variables are read first, since the install replaces the
 * object that holds them, and they are defined on the new root before any load event goes out. A
 * body that cannot become a movie returns early and leaves the current root in place.
 */
#include "core/loading/level0.hpp"

#include "base/log.hpp"
#include "core/display/ops.hpp"
#include "core/loading/body_release.hpp"
#include "core/loading/content_type.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/root_load.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_loading {

using pennon_common::tag_utils::SwfMovieData;
using pennon_core::LoadError;
using pennon_core::UpdateContext;

namespace {

// Empty when there is no stage, the stage has no container or nothing sits at depth 0.
std::optional<DisplayObject> level0(const UpdateContext& ctx) {
    auto stage = pennon_display::stage_of(ctx);
    const auto* c = stage ? pennon_display::container_of(*stage) : nullptr;
    return c ? c->child_at_depth(0) : std::nullopt;
}

}  // namespace

MovieResult replace_level0(pennon_core::Player& player, LoaderHandle handle, std::vector<std::uint8_t> body,
                           std::optional<swf::SwfBuf> buf, const std::string& url, std::uint16_t status,
                           const std::optional<std::string>& loader_url) {
    // The kind is judged from the bytes, not from the URL or status, and is checked before
    // anything in the player changes.
    const ContentType type = sniff_content(body);
    if (type != ContentType::Swf)
        return std::unexpected(
            LoadError(LoadError::Kind::UnexpectedData, fmt::format("{} (expected Swf)", content_type_name(type))));
    std::optional<SwfMovieData> data;
    if (buf) {
        data = SwfMovieData::from_swf_buf(std::move(*buf), body.size(), url, loader_url);
    } else {
        auto made = SwfMovieData::from_data(body, url, loader_url);
        if (!made) {
            // Running out of memory is reported through the loader's own error path in a separate
            // update, and that outcome is returned. Other parse failures go back to the caller as
            // InvalidSwf without an event from here.
            if (made.error().is_out_of_memory()) {
                PENNON_WARN("pennon_core::loader", "Movie {} not loaded into _level0: {}", url_for_log(url),
                            made.error().to_string());
                MovieResult result;
                player_update(player, [&](UpdateContext& ctx) {
                    result = movie_loader_error(ctx, handle, "Movie loader error", status, false, url, true);
                });
                return result;
            }
            return std::unexpected(LoadError(LoadError::Kind::InvalidSwf, made.error().to_string()));
        }
        data = std::move(*made);
    }
    data->parse_ahead();
    // The size has to be read before the body is moved away; both progress events below report it.
    const std::uint64_t n = body.size();
    release_body(std::move(body));

    MovieResult result;
    player.mutate_with_update_context([&](UpdateContext& ctx) {
        std::vector<std::pair<std::string, pennon_core::ScriptValue>> saved;
        if (auto old = level0(ctx); old && old->base().avm1_object)
            saved = ctx.avm1.own_properties(ctx, old->base().avm1_object);
        ctx.root.sockets.close_all();
        ctx.root.timers.clear();
        if (auto installed = install_root_movie(ctx, std::move(*data)); !installed) {
            result = std::unexpected(installed.error());
            return;
        }
        // Looked up again because the install has put a new object at this depth; `old` above
        // names the former one.
        auto root = level0(ctx);
        auto& manager = load_manager(ctx).write(ctx.mc);
        // The record still targets what the load was started on. Without this step the progress
        // and complete events below would work on the replaced root. A stale handle gives null and
        // the retargeting is skipped.
        if (MovieLoader* l = manager.get(handle); l && root) {
            l->target = *root;
            if (auto* a = std::get_if<Avm1LoaderData>(&l->vm_data)) a->caller = *root;
        }
        if (root && root->base().avm1_object)
            for (auto& [name, value] : saved) ctx.avm1.define_value(ctx, root->base().avm1_object, name, value);
        // Progress goes out twice, both times as n of n bytes. If either one fails, its error
        // becomes the result and the completion is not sent.
        for (int i = 0; i < 2; ++i)
            if (auto sent = movie_loader_progress(ctx, handle, n, n); !sent) {
                result = sent;
                return;
            }
        result = movie_loader_complete(ctx, handle, std::nullopt, status);
    });
    return result;
}

}  // namespace pennon_loading
