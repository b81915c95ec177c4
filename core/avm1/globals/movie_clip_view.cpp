// MovieClip's view properties: cacheAsBitmap, scrollRect and scale9Grid (with
// object_to_rectangle, which reads a rectangle from an object's fields), and
// getTextSnapshot.
#include "core/avm1/actions.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/scope.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"

namespace pennon_core::avm1::globals::movie_clip {

namespace {

namespace dops = pennon_display;
using pennon_display::Rect;

// A twip is a twentieth of a pixel, so 30 twips give 1.5. The comparison matches both signs of
// zero, so a script gets plain 0 and not negative zero.
double view_pixels(int32_t twips) {
    const double px = swf::Twips{twips}.to_pixels();
    return px == 0 ? 0.0 : px;
}

// Turns stored edges back into the x, y, width, height order of the script constructor. Edges of
// 200 and 700 twips give x 10 and width 25. The subtraction is done unsigned because extreme edges
// could overflow a signed one, which is undefined in C++; unsigned arithmetic wraps instead.
Result<Value> rectangle_of(Activation& a, const Rect& r) {
    const Value args[] = {Value::number(view_pixels(r.x_min.get())), Value::number(view_pixels(r.y_min.get())),
                          Value::number(view_pixels(static_cast<int32_t>(static_cast<uint32_t>(r.x_max.get()) -
                                                                         static_cast<uint32_t>(r.x_min.get())))),
                          Value::number(view_pixels(static_cast<int32_t>(static_cast<uint32_t>(r.y_max.get()) -
                                                                         static_cast<uint32_t>(r.y_min.get()))))};
    return new_geom_object(a, "Rectangle", args);
}

}  // namespace

// Reads the fields in a fixed order and stops at the first one missing, so the later ones are then
// not looked at. An object with x 10 and width 5 gives horizontal edges of 200 and 300 twips.
Result<std::optional<Rect>> object_to_rectangle(Activation& a, Object o) {
    static constexpr const char* kFields[] = {"x", "y", "width", "height"};
    uint32_t v[4];
    for (int i = 0; i < 4; ++i) {
        const auto stored = o.get_local_stored(AvmString::new_ascii_static(a.gc(), kFields[i]), a);
        if (!stored) return std::optional<Rect>();
        // A coercion can fail, and the error then leaves through the macro before any rectangle is
        // built. Fields coerced earlier have had their effects by that time.
        const double n = PENNON_TRY(stored->coerce_to_f64(a));
        // Kept unsigned so that the additions and the scaling below wrap on overflow, where signed
        // arithmetic would be undefined.
        v[i] = static_cast<uint32_t>(f64_to_i32(n));
    }
    auto twips = [](uint32_t px) { return swf::Twips{static_cast<int32_t>(px * 20u)}; };
    return std::optional<Rect>(Rect{twips(v[0]), twips(v[0] + v[2]), twips(v[1]), twips(v[1] + v[3])});
}

Result<Value> get_cache_as_bitmap(Activation&, Object this_obj, std::span<const Value>) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    // Tells whether a cache is held now; the flag that the setter writes is not consulted.
    return Value::boolean(static_cast<bool>(c->base().bitmap_cache));
}

Result<Value> set_cache_as_bitmap(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    // The flag has to be written before the recheck, which is handed only the clip and not the new
    // value. A missing argument counts as undefined and so as false.
    c->base_mut().set(dops::flag::CACHE_AS_BITMAP, arg(args, 0).as_bool(a.swf_version()));
    dops::recheck_cache_as_bitmap(*c);
    return Value();
}

Result<Value> get_scroll_rect(Activation& a, Object this_obj, std::span<const Value>) {
    const auto c = clip_of(this_obj);
    // The flag decides whether there is a rectangle at all. Clearing it is enough to make this
    // undefined, even though the setter leaves the old numbers in place.
    if (!c || !c->base().has(dops::flag::HAS_SCROLL_RECT)) return Value();
    const auto* rare = c->base().rare_or_null();
    // The rare data is optional storage, so the flag can be on without it; the invalid rectangle
    // then stands in.
    return rectangle_of(a, rare ? rare->next_scroll_rect : dops::invalid_rect());
}

Result<Value> set_scroll_rect(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    const Value v = arg(args, 0);
    if (!v.is_object()) {
        c->base_mut().set(dops::flag::HAS_SCROLL_RECT, false);
        // Clearing changes how the clip is drawn without passing through set_next_scroll_rect, so
        // the invalidation is asked for here.
        dops::invalidate_from_parent(*c);
        return Value();
    }
    // Set before the fields are read, so it stays on when the object turns out to lack one of
    // them.
    c->base_mut().set(dops::flag::HAS_SCROLL_RECT, true);
    if (const auto r = PENNON_TRY(object_to_rectangle(a, v.get_object()))) dops::set_next_scroll_rect(*c, *r);
    return Value();
}

Result<Value> get_scale9_grid(Activation& a, Object this_obj, std::span<const Value>) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    stub_method(a, "MovieClip", "scale9Grid");
    const auto* rare = c->base().rare_or_null();
    // An invalid rectangle is how an unset grid is stored, so it reads as undefined just as absent
    // rare data does.
    if (!rare || !dops::is_valid(rare->scaling_grid)) return Value();
    return rectangle_of(a, rare->scaling_grid);
}

Result<Value> set_scale9_grid(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    stub_method(a, "MovieClip", "scale9Grid");
    const Value v = arg(args, 0);
    // The starting value is the unset grid, which is what null, undefined or a number leaves in
    // place.
    std::optional<Rect> grid = dops::invalid_rect();
    if (v.is_object()) {
        grid = PENNON_TRY(object_to_rectangle(a, v.get_object()));
        if (!grid) return Value();
    }
    auto& b = c->base_mut();
    // A clip without rare data already reads as having no grid, so the storage is created only for
    // a valid one. When it exists it is overwritten in either case, which lets an invalid grid
    // erase an earlier one.
    if (b.rare || dops::is_valid(*grid)) b.rare_mut().scaling_grid = *grid;
    return Value();
}

Result<Value> get_text_snapshot(Activation& a, Object this_obj, std::span<const Value>) {
    const AvmString name = AvmString::new_ascii_static(a.gc(), "TextSnapshot");
    detail::specials_before_lookup(a, name);
    // The class is found by name through the current scope, so a TextSnapshot that a script has
    // put in scope is the one constructed. If the name leads to something that is not a function,
    // the result is undefined.
    const auto found = PENNON_TRY(scope_resolve(a.scope, name, a));
    const Object ctor = PENNON_TRY(found.value.coerce_to_object_or_bare(a));
    if (!ctor.is_function()) return Value();
    // The object itself is the constructor's one argument. It is not checked for being a clip
    // here.
    const Value self = Value::object(this_obj);
    return FunctionObject::construct(ctor, a, std::span<const Value>(&self, 1));
}

}  // namespace pennon_core::avm1::globals::movie_clip
