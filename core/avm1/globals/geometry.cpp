// What the colour and geometry classes share, and their class set-up:
// Color, flash.geom.ColorTransform and flash.geom.Transform.
#include "core/avm1/globals/geometry.hpp"

#include <cmath>

#include "core/avm1/actions.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::globals {

// None covers both an ordinary script object and a display payload whose handle is null.
std::optional<pennon_display::DisplayObject> display_object_of(Object o) {
    const NativeObject& n = o.storage().native();
    if (!n.is_display_object() || !n.handle) return std::nullopt;
    return pennon_display::DisplayObject::from_erased(n.handle);
}

Result<std::optional<pennon_display::DisplayObject>> resolve_display_target(Activation& a, Value target) {
    using Out = std::optional<pennon_display::DisplayObject>;
    // An object is settled here and never read as a path, so one that is no display object gives
    // none.
    if (auto o = target.as_object(a)) return display_object_of(*o);
    if (target.is_nullish()) return Out();
    const AvmString path = PENNON_TRY(target.coerce_to_string(a));
    // Paths resolve from the base object if there is one, otherwise from this when it is an
    // object; with neither, there is no target.
    const Object start =
        a.base_object ? a.base_object : (a.this_value.is_object() ? a.this_value.get_object() : Object());
    if (!start) return Out();
    auto found = PENNON_TRY(detail::resolve_target_path(a, start, path, true));
    if (!found) return Out();
    return display_object_of(*found);
}

// A pixel is 20 twips, so 1.5 gives 30.
int32_t pixels_to_twips(double pixels) { return swf::Twips::from_pixels(pixels).get(); }

Result<pennon_render::Matrix> object_to_matrix(Object object, Activation& a) {
    double v[6];
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (int i = 0; i < 6; ++i) {
        const AvmString name = AvmString::new_ascii_static(a.gc(), names[i]);
        Value value;
        // The first three names, a, b and c, are read through get_opt, and a missing one becomes
        // undefined before coercion.
        if (i < 3) value = PENNON_TRY(object.get_opt(name, a, true)).value_or(Value());
        else value = PENNON_TRY(object.get(name, a));
        // Each value is coerced before the next is read, so script side effects run in the order
        // of names, and the first error stops the rest.
        v[i] = PENNON_TRY(value.coerce_to_f64(a));
    }
    pennon_render::Matrix m;
    m.a = static_cast<float>(v[0]);
    m.b = static_cast<float>(v[1]);
    m.c = static_cast<float>(v[2]);
    m.d = static_cast<float>(v[3]);
    // Translation is given in pixels and stored in twips: a tx of 10 becomes 200.
    m.tx = swf::Twips{pixels_to_twips(v[4])};
    m.ty = swf::Twips{pixels_to_twips(v[5])};
    return m;
}

Result<Value> new_geom_object(Activation& a, const char* name, std::span<const Value> args) {
    auto global = a.host().global_object(a.swf_version());
    if (!global) return Value();
    Object at = *global;
    for (const char* step : {"flash", "geom", name}) {
        // Each step is a plain data read from the global object, so for Point the walk is flash,
        // geom, Point. A missing or non-object step gives undefined and raises no error.
        auto v = at.get_data(pennon_wstr::WStr::from_latin1(step), a.swf_version());
        if (!v || !v->is_object()) return Value();
        at = v->get_object();
    }
    // Constructs whatever object script has left at that path.
    return at.construct(a, args);
}

}  // namespace pennon_core::avm1::globals
