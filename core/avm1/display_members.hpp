#pragma once
// GetMember and SetMember of a display property ("_x", "_alpha", ...) on a
// clip's script object or a reference to it, for the action loop: the
// property's index kept in the op's entry, so that neither the general
// lookup nor the table's name search runs.
#include <cstdint>
#include <optional>

#include "core/avm1/activation.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "core/display/display_object.hpp"
#include "core/display/kinds.hpp"
#include "core/display/position.hpp"
#include "core/rules/display_numbers.hpp"

namespace pennon_core::avm1 {

namespace detail {

// The entries (index + 1) of the display properties read from the record
// without the table.
namespace display_entry {
inline constexpr uint8_t kX = 1;
inline constexpr uint8_t kY = 2;
inline constexpr uint8_t kXScale = 3;
inline constexpr uint8_t kYScale = 4;
inline constexpr uint8_t kAlpha = 7;
inline constexpr uint8_t kRotation = 11;
}  // namespace display_entry

[[gnu::always_inline]] inline bool display_entry_names(const ScopeLookupCache& cache, AvmString name, uint8_t version) {
    return cache.display != 0 && cache.name == name.repr().get() && cache.version == version;
}

// The records of a reference (SWF 6 and later) whose cached object still
// holds its clip on the display list, the name being none of the object's
// own and no child's (the clip has no children): what the general steps
// find for every clip of a loop over many, from loads alone. False
// wherever they might go another way.
[[gnu::always_inline]] inline bool plain_clip(const Activation& a, const Value& receiver, const ScopeLookupCache& cache,
                                              Object& object, pennon_display::DisplayObject& display) {
    if (!receiver.is_movie_clip() || a.swf_version() < 6) return false;
    const Object cached = receiver.get_movie_clip().cached();
    if (!cached) return false;
    const ObjectData& od = *cached.ptr();
    if (!od.native.is_display_object() || !od.native.handle || od.properties.may_hold(cache.hash)) return false;
    const auto d = pennon_display::DisplayObject::from_erased(od.native.handle);
    const auto& b = d.base();
    if (b.has(pennon_display::flag::AVM1_REMOVED)) return false;
    const auto kind = d.kind();
    if ((kind == pennon_display::Kind::MovieClip || kind == pennon_display::Kind::Avm1Button) &&
        (b.marks & pennon_display::mark_bit::MAY_HAVE_CHILDREN)) {
        const auto& children = d.as<pennon_display::ContainerRecord>()->children;
        if (!children.depth_list.empty() || !children.render_list_ref().empty()) return false;
    }
    object = cached;
    display = d;
    return true;
}

// The numbers of the common display properties, straight from the record
// as their getters give them (-0 read as 0); false for the others, and for
// scale and rotation while the record keeps no decomposition.
[[gnu::always_inline]] inline bool plain_display_number(const pennon_display::DisplayObjectBase& b, uint8_t entry,
                                                        double& out) {
    namespace e = display_entry;
    switch (entry) {
        // Twips are integers: never -0.
        case e::kX: out = b.matrix.tx.to_pixels(); return true;
        case e::kY: out = b.matrix.ty.to_pixels(); return true;
        case e::kAlpha:
            out = pennon_rules::avm1_multiplier_percent(b.color_transform.a_multiply.get()) + 0.0;
            return true;
        case e::kXScale:
        case e::kYScale:
        case e::kRotation:
            if (!pennon_display::decomposition_kept(b)) return false;
            out = (entry == e::kXScale ? b.scale_x : entry == e::kYScale ? b.scale_y : b.rotation) + 0.0;
            return true;
        default: return false;
    }
}

// display_member_read where plain_clip does not hold, or the property is
// not plain_display_number's: the value, with `answered` false (and
// nothing changed) where the general steps would go another way. (Out of
// line, and by value: the plain path's value stays in registers.)
Value display_member_read_other(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache,
                                bool& answered);

// GetMember of `name` on `receiver` (a reference to a clip) without either
// on the stack: true with the entry's display property in `out`, as
// display_member_get_top would push it; false with nothing changed.
[[gnu::always_inline]] inline bool display_member_read(Activation& a, const Value& receiver, AvmString name,
                                                       const ScopeLookupCache& cache, Value& out) {
    if (!display_entry_names(cache, name, a.swf_version())) return false;
    Object object;
    pennon_display::DisplayObject d;
    double n;
    if (plain_clip(a, receiver, cache, object, d) && plain_display_number(d.base(), cache.display, n)) [[likely]] {
        out = Value::number(n);
        return true;
    }
    bool answered = false;
    const Value v = display_member_read_other(a, receiver, name, cache, answered);
    if (answered) out = v;
    return answered;
}

// Notes in the entry the display property `name` names, when the receiver
// is a clip (or a reference) and the name is interned; clears the entry's
// display index otherwise.
void fill_display_member(Activation& a, const Value& receiver, AvmString name, ScopeLookupCache& cache);

// GetMember with a clip (or a reference) and a name as the top two values:
// true when the entry's display property answered (the value in their
// place); otherwise nothing is changed and the entry is filled for the next
// time.
bool display_member_get_top(Activation& a, ScopeLookupCache& cache);

// SetMember of a number into "_x" or "_y" of a reference to a clip that
// answers as display_member_set_top would without running script: true when
// stored (the operands gone); false with nothing changed.
bool display_member_set_plain(Activation& a, ScopeLookupCache& cache);

// SetMember with a clip (or a reference), a name (a string) and a value as
// the top three: true when stored (the operands gone), the store's error
// (the operands gone), or false for the action to take (nothing changed,
// the entry filled for the next time).
Result<bool> display_member_set_top(Activation& a, ScopeLookupCache& cache);

}  // namespace detail
}  // namespace pennon_core::avm1
