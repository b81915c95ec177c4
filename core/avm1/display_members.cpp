// The display properties of clips read and stored through the op's entry:
// the same steps as the general member lookup and assignment of a
// display-object script object, with the table's index known.
#include "core/avm1/display_members.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/avm1/bound_text.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/display_properties.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/text_binding.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/position.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"

namespace pennon_core::avm1::detail {

namespace {

namespace dops = pennon_display;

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
    if (!od.native.is_display_object() || !od.native.handle || od.properties.may_hold_bits(cache.display_bits))
        return false;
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
    // Twips are integers: never -0. (The positions ahead of the table's
    // jump: what most reads are.)
    if (entry == e::kX) {
        out = b.matrix.tx.to_pixels();
        return true;
    }
    if (entry == e::kY) {
        out = b.matrix.ty.to_pixels();
        return true;
    }
    switch (entry) {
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

// A number written into `out` in one store: the action loop copies the whole
// value right after, and a copy of a value just written in two halves waits
// until both stores are done.
[[gnu::always_inline]] inline void write_number_whole(Value& out, double n) {
#if defined(__SSE2__)
    static_assert(sizeof(Value) == 16 && std::is_trivially_copyable_v<Value>);
    const auto halves = std::bit_cast<std::array<uint64_t, 2>>(Value::number(n));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out),
                     _mm_set_epi64x(static_cast<int64_t>(halves[1]), static_cast<int64_t>(halves[0])));
#else
    out = Value::number(n);
#endif
}

struct Clip {
    Object object;
    DisplayObject display;
};

// The clip's script object and display object, as coercing the receiver to
// an object finds them (false for anything else, a bare object included).
// The reference to a clip on the display list (SWF 6 and later) is taken
// inline: what one op finds on every clip of a loop over many. (Filled in
// place: a copy of the pair just made would wait on its stores.)
bool clip_resolved(Activation& a, const Value& receiver, Clip& out);

[[gnu::always_inline]] inline bool clip_of(Activation& a, const Value& receiver, Clip& out) {
    if (receiver.is_movie_clip() && a.swf_version() >= 6) [[likely]] {
        // From SWF 6 a reference's own clip is its cached object's while that
        // clip is on the display list: taken here without the path's steps.
        if (const Object cached = receiver.get_movie_clip().cached()) {
            const NativeObject& n = cached.ptr()->native;
            if (n.is_display_object() && n.handle) {
                const DisplayObject d = DisplayObject::from_erased(n.handle);
                if (!d.base().has(dops::flag::AVM1_REMOVED)) [[likely]] {
                    out.object = cached;
                    out.display = d;
                    return true;
                }
            }
        }
    }
    return clip_resolved(a, receiver, out);
}

bool clip_resolved(Activation& a, const Value& receiver, Clip& out) {
    Object o;
    if (receiver.is_object()) {
        o = receiver.get_object();
    } else if (receiver.is_movie_clip()) {
        const auto r = resolve_reference(a, receiver.get_movie_clip());
        if (!r) return false;
        // From SWF 6 a reference's own clip is its cached object's.
        if (r->from_cache && a.swf_version() >= 6) {
            out.object = r->object;
            out.display = r->display;
            return true;
        }
        o = r->object;
    } else {
        return false;
    }
    if (!o.ptr()->native.is_display_object()) return false;
    const auto d = display_of(o);
    if (!d) return false;
    out.object = o;
    out.display = *d;
    return true;
}

// The lookup of the object's own entries and its children, which come
// before the table (path names such as "_root" are none of its names). A
// clip without children is answered without the children's search.
[[gnu::always_inline]] inline bool table_answers(Activation& a, const Clip& c, AvmString name, uint64_t hash) {
    if (c.object.ptr()->properties.find_hashed(name, hash, a.is_case_sensitive()) != PropertyMap<Property>::NONE)
        return false;
    const auto kind = c.display.kind();
    if (kind != pennon_display::Kind::MovieClip && kind != pennon_display::Kind::Avm1Button) return true;
    if (!(c.display.base().marks & pennon_display::mark_bit::MAY_HAVE_CHILDREN)) return true;
    const auto& children = c.display.as<pennon_display::ContainerRecord>()->children;
    if (children.depth_list.empty() && children.render_list_ref().empty()) return true;
    return !dops::child_by_name(c.display, name, a.swf_version() >= 7);
}

// No prototype of the object holds the name (so no setter serves it): the
// walk observes every map it reads, and the entry keeps its answer while
// the epoch holds.
bool chain_free(Object o, AvmString name, ScopeLookupCache& cache, bool cs) {
    const Value first = first_proto(o);
    if (cache.epoch == lookup_epoch() && first.is_object() && first.get_object() == cache.holder) return true;
    const uint64_t epoch = lookup_epoch();
    Value cur = first;
    for (uint32_t depth = 0; cur.is_object(); ++depth) {
        const Object level = cur.get_object();
        if (depth >= kMaxProtoDepth || level.ptr()->native.kind == NativeObject::Kind::Super) return false;
        const auto& props = level.ptr()->properties;
        props.observe();
        if (props.find_hashed(name, cache.hash, cs) != PropertyMap<Property>::NONE) return false;
        cur = level.proto_value();
    }
    if (!first.is_object()) return false;
    cache.holder = first.get_object();
    cache.epoch = epoch;
    return true;
}

// The table's getter into the receiver's slot, the name gone.
[[gnu::noinline]] bool get_by_table(Activation& a, uint8_t entry, Object object, DisplayObject d, AvmString name) {
    auto& st = a.avm1->stack;
    Value& slot = st[st.size() - 2];
    slot = a.avm1->display_properties.by_index(entry - 1)->get(a, d);
    st.pop_back();
    if (slot.is_string()) note_bound_text_read(a, object, name, slot);
    return true;
}

}  // namespace

void fill_display_member(Activation& a, const Value& receiver, AvmString name, ScopeLookupCache& cache) {
    cache.display = 0;
    const bool clip =
        receiver.is_movie_clip() || (receiver.is_object() && receiver.get_object().ptr()->native.is_display_object());
    if (!clip || !name.is_interned() || !a.avm1) return;
    const auto index = a.avm1->display_properties.index_of(name);
    if (!index) return;
    cache.name = name.repr().get();
    cache.version = a.swf_version();
    cache.hash = name_hash(name);
    cache.display_bits = PropertyMap<Property>::name_bits(cache.hash);
    cache.holder = Object();
    // No getter entry's holder any more (cached_getter).
    cache.function = nullptr;
    cache.display = static_cast<uint8_t>(*index + 1);
}

namespace {

// The general steps of display_member_get_top. (The operands are read in
// place, field by field, and the result written straight into its slot:
// copies of whole values just stored by the pushes would wait on the store.)
[[gnu::noinline]] bool get_general(Activation& a, ScopeLookupCache& cache) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    const Value& key = st[n - 1];
    if (!key.is_string()) return false;
    const AvmString name = key.get_string();
    const Value& receiver = st[n - 2];
    // The entry's display property read, as the general lookup reads it
    // where the clip's object holds no such name of its own and no child
    // has it; wherever that lookup would go another way nothing is changed.
    if (display_entry_names(cache, name, a.swf_version())) {
        if (Clip c; clip_of(a, receiver, c) && table_answers(a, c, name, cache.hash)) {
            // The getters run no script: the slot stays where it is.
            Value& slot = st[n - 2];
            slot = a.avm1->display_properties.by_index(cache.display - 1)->get(a, c.display);
            st.pop_back();
            if (slot.is_string()) note_bound_text_read(a, c.object, name, slot);
            return true;
        }
    }
    fill_display_member(a, receiver, name, cache);
    return false;
}

}  // namespace

Result<bool> display_member_set_top(Activation& a, ScopeLookupCache& cache) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    const AvmString name = st[n - 2].get_string();
    a.bound_text_reads.clear();
    // The entry's display property stored, as the general assignment stores
    // it where the clip's object holds no such name of its own, nothing
    // watches it and no prototype holds it (the first prototype and the
    // lookup epoch of that check are kept in the entry).
    Clip c;
    if (!display_entry_names(cache, name, a.swf_version()) || !clip_of(a, st[n - 3], c) ||
        c.object.ptr()->has_watchers() || !table_answers(a, c, name, cache.hash) ||
        !chain_free(c.object, name, cache, a.is_case_sensitive())) {
        fill_display_member(a, st[n - 3], name, cache);
        return false;
    }
    // Taken before anything that may run script (which may move the stack).
    const Value value = st[n - 1];
    // Text fields bound to a variable of that name follow it, as in any
    // store into a clip.
    if ((c.display.base().marks & pennon_display::mark_bit::MAY_HAVE_BINDINGS) &&
        pennon_display::avm1_text_field_bindings(c.display)) {
        if (auto bound = update_bound_text_fields(a, c.display, name, value); !bound) [[unlikely]] {
            st.truncate(n - 3);
            return std::unexpected(bound.error());
        }
    }
    const DisplayProperty* p = a.avm1->display_properties.by_index(cache.display - 1);
    if (p->set) {
        if (auto stored = p->set(a, c.display, value); !stored) [[unlikely]] {
            st.truncate(n - 3);
            return std::unexpected(stored.error());
        }
    }
    st.truncate(n - 3);
    return true;
}

// Every step that may call out is a tail call: the path of a plain clip
// saves no registers.
bool display_member_get_top(Activation& a, ScopeLookupCache& cache) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    const Value& key = st[n - 1];
    Object object;
    DisplayObject d;
    if (!key.is_string() || !display_entry_names(cache, key.get_string(), a.swf_version()) ||
        !plain_clip(a, st[n - 2], cache, object, d))
        return get_general(a, cache);
    double px;
    if (!plain_display_number(d.base(), cache.display, px))
        return get_by_table(a, cache.display, object, d, key.get_string());
    st[n - 2] = Value::number(px);
    st.pop_back();
    return true;
}

namespace {

// display_member_read where plain_clip does not hold, or the property is
// not plain_display_number's (out of line: the plain path saves fewer
// registers). Without `note` a text is not noted as a bound field's read:
// the caller leaves it to the general read, which notes it.
[[gnu::noinline]] bool read_other(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache,
                                  Value& out, bool note) {
    Clip c;
    Object object;
    DisplayObject d;
    if (plain_clip(a, receiver, cache, object, d)) {
        c.object = object;
        c.display = d;
    } else if (!clip_of(a, receiver, c) || !table_answers(a, c, name, cache.hash)) {
        return false;
    }
    out = a.avm1->display_properties.by_index(cache.display - 1)->get(a, c.display);
    if (note && out.is_string()) note_bound_text_read(a, c.object, name, out);
    return true;
}

}  // namespace

bool display_member_read(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache,
                         Value& out) {
    if (!display_entry_names(cache, name, a.swf_version())) return false;
    Object object;
    DisplayObject d;
    double n;
    if (plain_clip(a, receiver, cache, object, d) && plain_display_number(d.base(), cache.display, n)) [[likely]] {
        write_number_whole(out, n);
        return true;
    }
    return read_other(a, receiver, name, cache, out, true);
}

NumberRead display_member_number(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache) {
    if (!display_entry_names(cache, name, a.swf_version())) return {0, false};
    Object object;
    DisplayObject d;
    double n;
    if (plain_clip(a, receiver, cache, object, d) && plain_display_number(d.base(), cache.display, n)) [[likely]]
        return {n, true};
    if (Value out; read_other(a, receiver, name, cache, out, false) && out.is_number()) return {out.get_number(), true};
    return {0, false};
}

namespace {

// The parent's bitmap cache marked stale after a store moved its child
// (called last, out of line: the plain store's path saves no registers).
[[gnu::noinline]] bool parent_marked_stale(const DisplayObject& parent) {
    dops::invalidate_cached_bitmap(parent);
    return true;
}

}  // namespace

bool display_member_store_number(Activation& a, const Value& receiver, AvmString name, const ScopeLookupCache& cache,
                                 double px) {
    namespace e = display_entry;
    const uint8_t entry = cache.display;
    // The entry's prototype was found free of the name in this epoch.
    if ((entry != e::kX && entry != e::kY) || cache.epoch != lookup_epoch() ||
        !display_entry_names(cache, name, a.swf_version()))
        return false;
    Object object;
    DisplayObject d;
    if (!plain_clip(a, receiver, cache, object, d) || object.ptr()->has_watchers() ||
        (d.base().marks & pennon_display::mark_bit::MAY_HAVE_BINDINGS))
        return false;
    // The first prototype where the map keeps its position; else the general
    // store, whose chain check finds it for the next time.
    const auto& props = object.ptr()->properties;
    const uint32_t proto = props.known_proto();
    if (proto >= PropertyMap<Property>::kProtoUnknown) return false;
    const Value& first = props.value(proto).value;
    if (!first.is_object() || first.get_object() != cache.holder) return false;
    a.bound_text_reads.clear();
    if (std::isnan(px)) return true;
    // (Nothing here runs script: the stack the receiver lies on stays.)
    if (const DisplayObject* stale =
            dops::position_stored(d, swf::Twips{pennon_rules::avm1_position_twips(px)}, entry == e::kX))
        return parent_marked_stale(*stale);
    return true;
}

bool display_member_set_plain(Activation& a, ScopeLookupCache& cache) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    const Value& key = st[n - 2];
    const Value& value = st[n - 1];
    if (!value.is_number() || !key.is_string() ||
        !display_member_store_number(a, st[n - 3], key.get_string(), cache, value.get_number()))
        return false;
    st.truncate(n - 3);
    return true;
}

}  // namespace pennon_core::avm1::detail
