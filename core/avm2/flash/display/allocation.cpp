/*
 * Builds the display object behind a script's `new` for Sprite, Shape and their subclasses. An
 * allocator first checks whether a timeline is already making the object and, if so, only links to
 * it. Otherwise it makes an empty object, or for Sprite an instance of the library symbol bound to
 * the class, and passes it to the shared finishing step. That step attaches the script object and
 * runs the first frame phases.
 */
#include "core/avm2/flash/display/allocation.hpp"

#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_avm2_flash {

namespace flag = pennon_display::flag;

avm2::Object initialize_for_allocator(pennon_core::UpdateContext& ctx, avm2::Context& cx, const DisplayObject& d,
                                      avm2::ClassObject cls) {
    // The script object is attached first, so the instantiation and frame steps below already find
    // it on the display object.
    const avm2::Object o = make_stage_object(ctx, cx, cls, d);
    d.base_mut().flags |= flag::PLACED_BY_SCRIPT;
    // A clip without a parent can't be reached by walking down the display tree, so it is put on
    // the orphan list.
    if (d.kind() == pennon_display::Kind::MovieClip && !d.base().parent) pennon_display::add_orphan(ctx, d);
    pennon_display::post_instantiation(ctx, d, pennon_display::Instantiator::Avm2);
    pennon_display::enter_frame(ctx, d);
    pennon_display::construct_frame(ctx, d);
    // The enter step has just been run by hand; this flag keeps the next regular pass from
    // entering the object a second time.
    d.base_mut().flags |= flag::SKIP_NEXT_ENTER_FRAME;
    pennon_display::set_flag_upwards(d, flag::HAS_ENTER_WORK);
    pennon_display::on_construction_complete(ctx, d);
    return o;
}

namespace {

template <DisplayObject (*Make)(pennon_core::UpdateContext&)>
avm2::Result<avm2::Object> allocate(avm2::Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    // Make is not called in this case: a timeline has its object ready and the script object must
    // link to that one, not to a new one.
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto& ctx = pm.update_context();
    return initialize_for_allocator(ctx, cx, Make(ctx), cls);
}

DisplayObject empty_clip(pennon_core::UpdateContext& ctx) {
    return pennon_timeline::new_movie_clip(ctx, ctx.root.root_movie);
}

DisplayObject empty_shape(pennon_core::UpdateContext& ctx) {
    return pennon_display::make_object(ctx.mc, pennon_display::Kind::Graphic, ctx.root.root_movie);
}

}  // namespace

avm2::Result<std::optional<DisplayObject>> bound_symbol_instance(pennon_core::UpdateContext& ctx, avm2::Context& cx,
                                                                 avm2::ClassObject cls, avm2::Class base) {
    pennon_library::Library library(ctx);
    // The nearest binding wins: if B extends A, A extends Sprite and only A is bound, `new B` gets
    // A's symbol.
    for (avm2::Class c = cls->i_class; c && c != base; c = c->super_class) {
        const auto symbol = library.class_symbol(c.erase());
        if (!symbol) continue;
        const auto movie_library = library.library_for_movie(symbol->movie);
        std::optional<DisplayObject> made;
        // The timelines make the clip and button kinds of library characters.
        pennon_timeline::ensure_timeline_instances(ctx);
        if (movie_library) made = pennon_library::instantiate_by_id(ctx, *movie_library, symbol->id);
        // Reached both when the movie has no library and when the character could not be
        // instantiated.
        if (!made) {
            const auto url = pennon_wstr::WString::from_utf8(symbol->movie.gc() ? symbol->movie->url : std::string());
            return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2136, {url.as_wstr()}));
        }
        return made;
    }
    // An empty optional is no failure: it tells the caller to make its own default object.
    return std::optional<DisplayObject>{};
}

// Sprite and MovieClip make an empty clip; a class bound to a library
// symbol by SymbolClass (itself or through a superclass) gets an instance of
// that symbol, its first frame placed before the constructor body runs.
avm2::Result<avm2::Object> sprite_allocator(avm2::Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto& ctx = pm.update_context();
    // The search stops before Sprite itself, but MovieClip lies below Sprite and is still looked
    // up.
    const avm2::Class sprite =
        PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Sprite));
    const auto made = PENNON_TRY(bound_symbol_instance(ctx, cx, cls, sprite));
    return initialize_for_allocator(ctx, cx, made ? *made : empty_clip(ctx), cls);
}

avm2::Result<avm2::Object> shape_allocator(avm2::Context& cx, avm2::ClassObject cls) {
    return allocate<&empty_shape>(cx, cls);
}

}  // namespace pennon_avm2_flash
