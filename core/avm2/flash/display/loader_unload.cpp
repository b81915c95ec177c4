// Loader.unload and Loader.unloadAndStop: the content leaves the Loader and
// the LoaderInfo goes back to not loaded; unloadAndStop first stops what the
// content left running.
#include <unordered_set>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/flash/display/loader_info.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Value;
using pennon_display::Kind;

constexpr const char* kUnloadTarget = "pennon_avm2_flash::loader";
// Event types whose listeners remove_frame_listeners drops from a stopped object, whichever code
// added them.
constexpr std::string_view kStoppedEvents[] = {"enterFrame", "frameConstructed", "exitFrame", "activate", "deactivate"};

// The downcast is unchecked, so callers must pass an object that really is a LoaderInfo.
pennon_gc::Gc<LoaderInfoData> data_of_info(avm2::Object li) {
    return li.ptr.erase().downcast_unchecked<LoaderInfoData>();
}

// Gives none for the root movie's LoaderInfo, which has no Loader, and for a Loader whose display
// object is absent or no container. Callers test for none before touching the child list.
std::optional<DisplayObject> loader_display_of(const LoaderInfoData& d) {
    if (!d.loader) return std::nullopt;
    auto o = display_object_of(Value::object(*d.loader));
    if (!o || !o->is_container()) return std::nullopt;
    return o;
}

// The loaded root, unless its construction failed; else the Loader's first child.
std::optional<DisplayObject> content_of(const LoaderInfoData& d) {
    // A root clip whose constructor failed ends the search with none; the Loader's children are
    // not tried in its place.
    if (d.stream == LoaderStream::Loaded && d.root) {
        const auto& r = *d.root;
        if (r.kind() == Kind::MovieClip) {
            const auto* c = pennon_timeline::clip_data(r);
            if (c && c->has(pennon_timeline::clip_flag::CONSTRUCTOR_FAILED)) return std::nullopt;
        }
        return r;
    }
    // Reached while not loaded, or when loaded without a root object. The first entry of the
    // render list then counts as the content.
    const auto loader = loader_display_of(d);
    const auto* c = loader ? pennon_display::container_of(*loader) : nullptr;
    if (!c || c->num_children() == 0) return std::nullopt;
    return c->render_list_ref()[0];
}

// An object counts as inside itself, so sounds owned directly by the content match too. The walk
// follows parents until one has none.
bool is_inside(DisplayObject o, const DisplayObject& ancestor) {
    for (std::optional<DisplayObject> at = o; at; at = at->base().parent)
        if (*at == ancestor) return true;
    return false;
}

// Stops the sounds whose owning display object lies in the content's tree. Sounds without an owner
// keep playing, since nothing ties them to this content.
void stop_sounds_inside(pennon_core::UpdateContext& ctx, const DisplayObject& content) {
    std::vector<pennon_core::backend::audio::SoundInstanceHandle> stop;
    auto& sounds = ctx.root.audio_manager.sounds;
    for (auto it = sounds.begin(); it != sounds.end();) {
        if (it->display_object && is_inside(DisplayObject::from_erased(*it->display_object), content)) {
            // The backend is told first, because the instance handle lives in the entry that the
            // next line erases.
            ctx.audio.stop_sound(it->instance);
            it = sounds.erase(it);  // the others keep their order
        } else {
            ++it;
        }
    }
}

void remove_frame_listeners(avm2::Context& cx, const DisplayObject& o) {
    const auto object = script_object_of(o);
    // Objects that have no dispatch list are left alone, so that stopping a large tree does not
    // give one to objects that never had a listener.
    if (!object || !avm2::dispatch_list_of(*object)) return;
    const avm2::Object list_holder = avm2::ensure_dispatch_object(cx, *object);
    auto list = static_cast<avm2::DispatchObjectData&>(list_holder.ptr.write(cx.mc())).list.borrow_mut();
    for (const auto type : kStoppedEvents)
        list->remove_event(cx.strings.intern_wstr(pennon_wstr::WStr::from_latin1(type)));
}

// Timer's `_timerId`: after EventDispatcher's two slots and three of its own.
constexpr std::size_t kTimerIdSlot = 5;

// Whether a listener is a function of code loaded into the domain.
bool defined_in(avm2::Object f, const avm2::Domain& domain) {
    // Functions without a translation unit belong to no loaded code and give false. Domains are
    // compared for equality, so code in a parent or child domain does not match.
    if (f.kind != avm2::ObjectKind::FunctionObject) return false;
    const auto& method = static_cast<const avm2::FunctionObjectData&>(*f.ptr).method;
    return method && method->unit && method->unit->domain == domain;
}

// The Timers that code of the movie started leave the player's timers, and
// read as not running.
void stop_timers_of(pennon_core::UpdateContext& ctx, avm2::Context& cx, const avm2::Domain& domain) {
    auto& entries = player_machine(cx).timer_domains;
    // The ids are gathered before the entries are erased, because afterwards nothing links a timer
    // to its domain.
    std::vector<std::int32_t> ids;
    for (const auto& [id, d] : entries)
        if (d == domain) ids.push_back(id);
    std::erase_if(entries, [&](const auto& e) { return e.second == domain; });
    for (const auto id : ids) {
        // Taking the timer removes it from the player's timers and hands over its callback,
        // through which the Timer object is found. An id that is no longer there is skipped.
        auto timer = ctx.root.timers.take({pennon_core::TimerKind::Object, id});
        if (!timer) continue;
        const auto* closure = std::get_if<pennon_core::Avm2ClosureCallback>(&timer->callback);
        if (!closure || !closure->function) continue;
        const avm2::Object f = object_from_erased(*closure->function);
        if (f.kind != avm2::ObjectKind::FunctionObject) continue;
        const auto& receiver = static_cast<const avm2::FunctionObjectData&>(*f.ptr).bound_receiver;
        // The callback is a method bound to its Timer, so the receiver is the object to update.
        // The slot count is checked before the write because the index is fixed by layout, not
        // looked up by name.
        if (receiver && kTimerIdSlot < receiver->ptr->slots.size())
            receiver->ptr.write(cx.mc()).slots[kTimerIdSlot] = Value::integer(-1);
    }
}

// The movie's listeners on the stage go, when the Loader sits on it.
void remove_stage_listeners_of(avm2::Context& cx, const std::optional<DisplayObject>& loader,
                               const avm2::Domain& domain) {
    if (!loader) return;
    // Climbs to the topmost container above the Loader. If that is not the Stage, the Loader is
    // off the display list and the stage's listeners are left as they are.
    DisplayObject at = *loader;
    while (at.base().parent && at.base().parent->is_container()) at = *at.base().parent;
    if (at.kind() != Kind::Stage) return;
    const auto stage_object = script_object_of(at);
    if (!stage_object || !avm2::dispatch_list_of(*stage_object)) return;
    const avm2::Object holder = avm2::ensure_dispatch_object(cx, *stage_object);
    auto list = static_cast<avm2::DispatchObjectData&>(holder.ptr.write(cx.mc())).list.borrow_mut();
    // Filters by the code behind the listener, so listeners other movies put on the stage stay
    // registered.
    list->remove_handlers_where(cx.mc(), [&](avm2::Object f) { return defined_in(f, domain); });
    pennon_display::note_stage_event_listeners_changed();
}

}  // namespace

// Stops a display tree: clips and their stream sounds, the frame and
// activation listeners, nested Loaders. A script can nest objects a million
// levels deep, so the walk keeps its own stack; children are visited in
// order, each subtree before the next sibling.
void stop_content(pennon_core::UpdateContext& ctx, avm2::Context& cx, const DisplayObject& top) {
    std::vector<DisplayObject> stack{top};
    while (!stack.empty()) {
        const DisplayObject o = stack.back();
        stack.pop_back();
        if (o.kind() == Kind::MovieClip) pennon_timeline::stop(ctx, o);
        remove_frame_listeners(cx, o);
        // A nested Loader is handed over whole: its own unloadAndStop stops, unloads and detaches
        // its content. The walk therefore does not push the Loader's children as well.
        if (o.kind() == Kind::LoaderDisplay) {
            if (const auto li = loader_info_of_loader_display(cx, o)) loader_info_unload_and_stop(ctx, cx, *li);
            continue;
        }
        if (o.kind() != Kind::Stage && o.kind() != Kind::Avm1Button && o.kind() != Kind::MovieClip) continue;
        const auto* c = pennon_display::container_of(o);
        if (!c) continue;
        const auto children = c->render_list();
        // Pushed last to first, because the stack pops from the back. With children A and B, where
        // A holds a, the order of visits is A, a, B.
        for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back(*it);
    }
}

// Announces the unload, resets the LoaderInfo and detaches the content. The root movie's
// LoaderInfo is left untouched. With no content there is no "unload" event, but the reset still
// happens, which also clears an earlier error.
void loader_info_unload(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info) {
    const auto data = data_of_info(loader_info);
    if (data->root_movie) return;
    // Must be read before the reset below, which clears the root that content_of looks at. It also
    // decides whether "unload" goes out, and the event is sent first so that listeners still find
    // the old movie and root in place.
    const auto content = content_of(*data);
    if (content)
        avm2::dispatch_event(*cx.machine, loader_info,
                             avm2::bare_event_of_type(
                                 *cx.machine, cx.strings.intern_wstr(pennon_wstr::WStr::from_latin1("unload")), false),
                             false);
    {
        // The write access is confined to this block, so it has ended before remove_child runs.
        // The loader link is kept: it is needed just below, and for the next load.
        auto& w = data.write(cx.mc());
        w.movie = empty_loader_movie(ctx);
        w.root.reset();
        w.stream = LoaderStream::NotLoaded;
        w.init_fired = false;
        w.complete_fired = false;
        w.content_exposed = false;
        w.errored = false;
    }
    const auto loader = loader_display_of(*data);
    // The parent is checked after the event, as a listener or earlier script may have moved the
    // content elsewhere. Content that is no longer the Loader's direct child stays where it is.
    if (content && loader && content->base().parent && *content->base().parent == *loader)
        pennon_display::remove_child(ctx, *loader, *content);
}

void loader_info_unload_and_stop(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info) {
    const auto data = data_of_info(loader_info);
    // The flag stops re-entry. If content was moved so that it now contains its own Loader,
    // stop_content reaches that Loader and calls back here; the second call returns at once. The
    // same holds for an "unload" listener that calls unloadAndStop again.
    if (data->unloading || data->root_movie) return;
    data.write(cx.mc()).unloading = true;
    if (const auto content = content_of(*data)) {
        const auto loader = loader_display_of(*data);
        const auto parent = content->base().parent;
        if (!parent || !loader || *parent != *loader) {
            // The exchange sets the flag while testing it, so the message is logged once per
            // player machine.
            if (!std::exchange(player_machine(cx).unload_moved_logged, true))
                PENNON_INFO(kUnloadTarget,
                            "Loader.unloadAndStop: content moved out of its Loader, stopped where it is");
        }
        stop_content(ctx, cx, *content);
        stop_sounds_inside(ctx, *content);
        if (data->content_type == LoadedContent::Swf) {
            PlayerMachine& pm = player_machine(cx);
            // The domain is found through the loaded movie, so this has to come before
            // loader_info_unload, which puts an empty movie in its place.
            const avm2::Domain domain = pm.domain_of_movie(data->movie.gc());
            // Content loaded into another movie's domain: its code cannot be
            // told from that movie's, whose timers and listeners must live on.
            if (!pm.domain_shared(domain, data->movie.gc())) {
                stop_timers_of(ctx, cx, domain);
                remove_stage_listeners_of(cx, loader, domain);
            }
        }
    }
    // Runs without content too, so the state is reset either way. The unloading flag stays set
    // across it because it dispatches the "unload" event.
    loader_info_unload(ctx, cx, loader_info);
    data.write(cx.mc()).unloading = false;
}

}  // namespace pennon_avm2_flash
