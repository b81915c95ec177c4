#include "core/loading/movie_events.hpp"

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/player_loads.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/replace_movie.hpp"

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::ScriptEvent;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

LoadError cancelled() { return LoadError(LoadError::Kind::Cancelled, {}); }

ScriptValue avm1_target_value(const DisplayObject& target) {
    if (target.base().avm1_object) return target.base().avm1_object;
    return pennon_core::Undefined{};
}

void broadcast_avm1(UpdateContext& ctx, const MovieLoader& loader, std::string_view event,
                    std::vector<ScriptValue> args) {
    const auto* avm1 = std::get_if<Avm1LoaderData>(&loader.vm_data);
    if (!avm1 || !avm1->broadcaster) return;
    args.insert(args.begin(), std::string(event));
    // A listener's error is the machine's to report; the load goes on.
    (void)ctx.avm1.call_method(ctx, *avm1->broadcaster, "broadcastMessage", args);
}

namespace {

void dispatch_as3(UpdateContext& ctx, const Avm2LoaderData& avm2, ScriptEvent event) {
    ctx.avm2.dispatch_event(ctx, avm2.loader_info, avm2.loader_info, event);
}

void show_error_movie(UpdateContext& ctx, const DisplayObject& target, std::string_view url) {
    if (target.kind() != pennon_display::Kind::MovieClip) return;
    auto movie = pennon_common::tag_utils::SwfMovie::make(
        ctx.mc, pennon_common::tag_utils::SwfMovieData::error_movie(std::string(url)));
    pennon_timeline::replace_with_movie(ctx, target, movie, true);
    pennon_timeline::set_preload_frame(target, 0);
}

}  // namespace

MovieResult movie_loader_progress(UpdateContext& ctx, LoaderHandle handle, std::uint64_t loaded, std::uint64_t total) {
    auto& manager = load_manager(ctx).write(ctx.mc);
    const MovieLoader* l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    if (const auto* avm2 = std::get_if<Avm2LoaderData>(&l->vm_data)) {
        ScriptEvent e;
        e.family = ScriptEvent::Family::Progress;
        e.type = "progress";
        e.bytes_loaded = static_cast<double>(loaded);
        e.bytes_total = static_cast<double>(total);
        dispatch_as3(ctx, *avm2, e);
    } else {
        broadcast_avm1(ctx, *l, "onLoadProgress",
                       {avm1_target_value(l->target), static_cast<double>(loaded), static_cast<double>(total)});
    }
    return {};
}

MovieResult movie_loader_complete(UpdateContext& ctx, LoaderHandle handle, std::optional<DisplayObject> content,
                                  std::uint16_t status) {
    auto& manager = load_manager(ctx).write(ctx.mc);
    MovieLoader* l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    const bool avm1 = std::holds_alternative<Avm1LoaderData>(l->vm_data);
    if (content && content->kind() == pennon_display::Kind::MovieClip) {
        pennon_timeline::post_instantiation(ctx, *content, false, false);
        // Movie parameters become properties of the clip's object.
        if (content->base().avm1_object && l->movie)
            for (const auto& [name, value] : (*l->movie)->parameters)
                ctx.avm1.define_value(ctx, content->base().avm1_object, name, value);
    } else if (content && avm1) {
        // An image: the target shows it at depth 1 of an empty movie.
        if (l->target.kind() != pennon_display::Kind::MovieClip || !l->movie)
            pennon::panic("An image loaded by ActionScript 1/2 needs a clip and a movie");
        pennon_timeline::replace_with_movie(ctx, l->target, *l->movie, true);
        pennon_display::replace_at_depth(ctx, l->target, *content, 1);
        pennon_timeline::set_preload_frame(l->target, 2);
        if (auto* d = pennon_timeline::clip_data(l->target))
            const_cast<pennon_timeline::ClipData*>(d)->current_frame = 1;
    }
    l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    l->state = LoaderState::Loaded;
    if (const auto* avm2 = std::get_if<Avm2LoaderData>(&l->vm_data)) {
        const auto loader_info = avm2->loader_info;
        ctx.avm2.loader_content_arrived(ctx, loader_info, content ? std::optional(content->erase()) : std::nullopt,
                                        static_cast<std::uint8_t>(l->content_type), status);
        // Images are complete now; movies once they have run their first frame.
        if (content && content->kind() != pennon_display::Kind::MovieClip)
            ctx.avm2.fire_init_and_complete_events(ctx, loader_info);
    } else {
        broadcast_avm1(ctx, *l, "onLoadComplete", {avm1_target_value(l->target), static_cast<double>(status)});
    }
    return {};
}

MovieResult movie_loader_error(UpdateContext& ctx, LoaderHandle handle, std::string_view message, std::uint16_t status,
                               bool redirected, std::string_view url, bool never_completed) {
    auto& manager = load_manager(ctx).write(ctx.mc);
    MovieLoader* l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    l->state = LoaderState::Failed;
    const DisplayObject target = l->target;
    show_error_movie(ctx, target, url);
    l = manager.get(handle);
    if (!l) return {};
    if (const auto* avm2 = std::get_if<Avm2LoaderData>(&l->vm_data)) {
        ScriptEvent http;
        http.family = ScriptEvent::Family::HttpStatus;
        http.type = "httpStatus";
        http.status = status;
        http.redirected = redirected;
        dispatch_as3(ctx, *avm2, http);
        ScriptEvent io;
        io.family = ScriptEvent::Family::IoError;
        io.type = "ioError";
        io.text = std::string(message);
        io.error_id = 0;
        dispatch_as3(ctx, *avm2, io);
    } else {
        broadcast_avm1(ctx, *l, "onLoadError",
                       {avm1_target_value(target), std::string(never_completed ? "LoadNeverCompleted" : "URLNotFound"),
                        static_cast<double>(status)});
    }
    return {};
}

MovieResult movie_loader_start(UpdateContext& ctx, LoaderHandle handle) {
    auto& manager = load_manager(ctx).write(ctx.mc);
    const MovieLoader* l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    if (const auto* avm2 = std::get_if<Avm2LoaderData>(&l->vm_data)) {
        ctx.avm2.set_up_globals(ctx);
        ScriptEvent open;
        open.family = ScriptEvent::Family::Plain;
        open.type = "open";
        dispatch_as3(ctx, *avm2, open);
    }
    return {};
}

}  // namespace pennon_loading
