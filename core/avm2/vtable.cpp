/*
 * Builds the table a class uses to find its members: a shape (names, slots, metadata) paired with
 * a table of bound methods, both starting from the superclass's. A full build walks the class's
 * traits, giving each a slot id or a method index (disp id), and refuses the class when two traits
 * clash. If the class already has a usable shape, only its bound methods are made anew, since
 * these carry the superclass object and scope. Lookups by multiname then read the shape's trait
 * map and a small record of recent misses.
 */
#include "core/avm2/vtable.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/translation_unit.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Gc;
using pennon_gc::Mutation;

// Starts from the superclass's table without copying its shared part: entries below base_len_ are
// read through shared_, and only the own_ tail is copied. The shared vector belongs to other
// tables too, so it must not be written here.
MethodTableBuilder::MethodTableBuilder(const VTableData* super) {
    if (!super) return;
    shared_ = super->shared;
    base_len_ = super->base_len;
    own_ = super->own;
}

// Replaces an entry at an existing disp id, as an override does; the total never changes. An entry
// in the shared part first has to move into own_, together with all that follow it, because the
// split is a single point. With base_len_ 10 and two own entries, set(7) copies 7, 8 and 9 to the
// front of own_, leaving base_len_ 7 and five own entries.
void MethodTableBuilder::set(uint32_t disp, BoundMethod m) {
    if (disp >= total()) pennon::panic("method table entry set past its end");
    if (disp < base_len_) {
        own_.insert(own_.begin(), shared_->begin() + disp, shared_->begin() + base_len_);
        base_len_ = disp;
    }
    own_[disp - base_len_] = std::move(m);
}

// Chooses how the finished table is stored. A shareable one may keep its shared prefix and own
// tail; any other gets a flat own vector, an empty shared one and base length 0.
MethodTableBuilder::Finished MethodTableBuilder::finish(Mutation& mc, bool shareable) {
    using Vec = std::vector<BoundMethod>;
    if (shareable) {
        // Keeps the split while the tail is short or small beside the prefix, and otherwise
        // flattens into a new shared vector that subclasses can point to. A tail of 10 stays on a
        // prefix of 40, but on a prefix of 20 it is merged into 30 shared entries.
        if (own_.size() <= 8 || base_len_ >= 4 * own_.size()) {
            if (!shared_) shared_ = Gc<Vec>::make(mc);
            own_.shrink_to_fit();
            return {shared_, std::move(own_), base_len_};
        }
        Vec all;
        all.reserve(base_len_ + own_.size());
        // Only the first base_len_ shared entries belong to this table; the rest of that vector
        // may have been overridden in own_.
        if (shared_) all.insert(all.end(), shared_->begin(), shared_->begin() + base_len_);
        all.insert(all.end(), own_.begin(), own_.end());
        const auto n = static_cast<uint32_t>(all.size());
        return {Gc<Vec>::make(mc, std::move(all)), {}, n};
    }
    Vec all;
    all.reserve(base_len_ + own_.size());
    if (shared_) all.insert(all.end(), shared_->begin(), shared_->begin() + base_len_);
    all.insert(all.end(), own_.begin(), own_.end());
    return {Gc<Vec>::make(mc), std::move(all), 0};
}

// Finds the disp id that a method, getter or setter trait has in a finished map. Nothing is
// returned if the name is absent or bound to another kind of property, or if that accessor half is
// missing.
std::optional<uint32_t> shape_disp_id(const TraitMap& map, const Trait& trait) {
    const AvmString name = trait.name.name;
    const TraitBucket* b = map.bucket_for(name, trait_name_mix(name));
    if (!b) return std::nullopt;
    for (const TraitEntry& e : *b) {
        // The first entry whose namespace matches decides the answer, even when its kind is wrong,
        // so bucket order matters.
        if (!Namespace::matches(e.ns, trait.name.ns)) continue;
        const Property& p = e.prop;
        switch (trait.kind) {
            case Trait::Kind::Method:
                if (p.kind == Property::Kind::Method) return p.id;
                return std::nullopt;
            case Trait::Kind::Getter:
                if (p.kind == Property::Kind::Virtual && p.get) return p.get;
                return std::nullopt;
            case Trait::Kind::Setter:
                if (p.kind == Property::Kind::Virtual && p.set) return p.set;
                return std::nullopt;
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

constexpr uint32_t MAX_OWN_SLOTS = 1u << 20;
// A slot trait takes at least five bytes: name, kind, id, type and value index.
constexpr uint64_t LEAST_SLOT_TRAIT_BYTES = 5;

// The most own slots a class's ids may ask for: no more than its file's
// bytes could declare, whatever the ids say.
uint32_t own_slot_limit(const ClassData& c) {
    // With no file size known, only the fixed cap applies. A file of 1000 bytes allows 200 own
    // slots, so offsets 0 to 199.
    if (c.file_bytes == 0) return MAX_OWN_SLOTS;
    return static_cast<uint32_t>(std::min<uint64_t>(MAX_OWN_SLOTS, c.file_bytes / LEAST_SLOT_TRAIT_BYTES));
}

// The ABC file a class's instance initialiser comes from, if any.
const void* init_abc(const ClassData& c) {
    // The pointer serves only as an identity, to tell whether two classes come from the same file.
    if (!c.instance_init || !c.instance_init->unit) return nullptr;
    return c.instance_init->unit->abc.get();
}

// Tells whether the class inherits slots from an ancestor of another ABC file. The ids in this
// file cannot then be relied on to follow the inherited ones, so build_vtable numbers the slots
// itself.
bool slot_ids_ignored(const ClassData& c) {
    const void* own = init_abc(c);
    if (!own) return false;
    for (Class a = c.super_class; a; a = a->super_class) {
        const void* theirs = init_abc(*a);
        if (theirs && theirs != own && a->vtable && a->vtable->slot_count() > 0) return true;
    }
    return false;
}

struct Built {
    Shape shape;
    MethodTableBuilder::Finished methods;
};

// Builds shape and method table from the class's traits, in their order. Returns nothing when a
// slot id clashes or is out of range, or when a method or accessor meets a property of another
// kind under its name.
std::optional<Built> build_vtable(Context& cx, Class cls, Gc<ClassObjectData> super_object,
                                  const std::optional<ScopeChain>& scope, VTable super_vt, bool shareable) {
    Mutation& mc = cx.mc();
    const ClassData& c = *cls;
    const std::vector<Trait>& traits = *c.traits;
    const ShapeData* super_shape = super_vt ? super_vt->shape.get() : nullptr;

    MethodTableBuilder methods(super_vt.get());
    TraitMapBuilder names(super_shape ? &super_shape->trait_map : nullptr);
    names.expect(traits.size());
    std::map<uint32_t, MetadataList> slot_meta, disp_meta;
    if (super_shape && super_shape->slot_metadata) slot_meta = *super_shape->slot_metadata;
    if (super_shape && super_shape->disp_metadata) disp_meta = *super_shape->disp_metadata;
    const uint32_t inherited = super_vt ? super_vt->slot_count() : 0;

    // Protected names of the superclass are visible under ours as well.
    if (c.protected_namespace && super_shape && super_shape->protected_namespace) {
        const Namespace ours = *c.protected_namespace, theirs = *super_shape->protected_namespace;
        // Matches are gathered first and inserted once the walk is over. This comes before the
        // class's own traits, so that a protected override finds the inherited entry and reuses
        // its disp id.
        std::vector<std::pair<AvmString, Property>> again;
        super_shape->trait_map.for_each([&](AvmString name, Namespace ns, const Property& p) {
            if (Namespace::exactly_equal(ns, theirs)) again.emplace_back(name, p);
        });
        for (auto& [name, p] : again) names.insert(name, ours, p);
    }

    const bool ignore_ids = slot_ids_ignored(c);
    const uint32_t slot_limit = own_slot_limit(c);
    // Indexed by slot id minus the inherited count; an empty element is a gap left by explicit
    // ids.
    std::vector<std::optional<SlotEntry>> own_slots;
    // The disp id given to each method-like trait, in trait order, for the reuse check near the
    // end.
    std::vector<uint32_t> noted;
    own_slots.reserve(traits.size());
    noted.reserve(traits.size());
    bool made_slots = false;

    for (const Trait& t : traits) {
        const AvmString name = t.name.name;
        const Namespace ns = t.name.ns;
        switch (t.kind) {
            case Trait::Kind::Slot:
            case Trait::Kind::Const:
            case Trait::Kind::Class: {
                SlotEntry entry;
                if (t.kind == Trait::Kind::Class) {
                    if (!t.cls || t.cls->is_c_class()) pennon::panic("class trait without an instance side");
                    entry.default_value = Value::null();
                    entry.type = PropertyClass::of_class(t.cls->c_class());
                } else {
                    entry.default_value = t.default_value;
                    entry.type = t.type;
                }
                uint32_t slot_id;
                // Automatic numbering takes the next place after the highest own slot so far and
                // does not go back to fill gaps.
                if (t.id == 0 || ignore_ids) {
                    slot_id = inherited + static_cast<uint32_t>(own_slots.size());
                    own_slots.emplace_back(std::move(entry));
                } else {
                    // Ids in the file count from 1. With 3 inherited slots, id 5 becomes slot 4 at
                    // offset 1, and offset 0 stays a gap until another trait claims it.
                    slot_id = t.id - 1;
                    // An explicit id may not land on an inherited slot, nor, below, on an own slot
                    // already taken.
                    if (slot_id < inherited) return std::nullopt;
                    const uint32_t at = slot_id - inherited;
                    if (at < own_slots.size()) {
                        if (own_slots[at]) return std::nullopt;
                    } else {
                        // Ids come from the file: a table no class needs is a clash.
                        if (at >= slot_limit) return std::nullopt;
                        own_slots.resize(at + 1);
                    }
                    own_slots[at] = std::move(entry);
                }
                made_slots = true;
                names.insert(name, ns,
                             t.kind == Trait::Kind::Slot ? Property::slot(slot_id) : Property::const_slot(slot_id));
                if (t.metadata) slot_meta[slot_id] = t.metadata;
                break;
            }
            case Trait::Kind::Method: {
                BoundMethod bm{t.method, super_object, scope};
                // The lookup also sees inherited names, so a hit is normally an override: it keeps
                // the disp id, and code holding that index reaches the new method.
                const auto found = names.get(name, ns);
                uint32_t disp;
                if (!found) {
                    disp = methods.total();
                    methods.append(std::move(bm));
                    names.insert(name, ns, Property::method(disp));
                } else if (found->kind == Property::Kind::Method) {
                    disp = found->id;
                    methods.set(disp, std::move(bm));
                } else {
                    return std::nullopt;  // another kind under the same name
                }
                // An override without metadata leaves the inherited entry for its disp id in
                // place.
                if (t.metadata) disp_meta[disp] = t.metadata;
                noted.push_back(disp);
                break;
            }
            case Trait::Kind::Getter:
            case Trait::Kind::Setter: {
                const bool getter = t.kind == Trait::Kind::Getter;
                BoundMethod bm{t.method, super_object, scope};
                const auto found = names.get(name, ns);
                uint32_t disp;
                if (!found) {
                    disp = methods.total();
                    methods.append(std::move(bm));
                    names.insert(
                        name, ns,
                        getter ? Property::virtual_(disp, std::nullopt) : Property::virtual_(std::nullopt, disp));
                } else if (found->kind == Property::Kind::Virtual) {
                    // Getter and setter share one property but have separate disp ids. If the
                    // superclass has only a getter at 4 and this class adds a setter while the
                    // total is 9, the setter is appended at 9 and the property becomes get 4, set
                    // 9.
                    const std::optional<uint32_t> mine = getter ? found->get : found->set;
                    if (mine) {
                        disp = *mine;
                        methods.set(disp, std::move(bm));
                    } else {
                        disp = methods.total();
                        methods.append(std::move(bm));
                        Property both = *found;
                        (getter ? both.get : both.set) = disp;
                        names.replace(name, ns, both);
                    }
                } else {
                    return std::nullopt;
                }
                if (t.metadata) disp_meta[disp] = t.metadata;
                noted.push_back(disp);
                break;
            }
        }
    }

    SlotTable slots;
    // A class that adds no slots shares its superclass's slot table instead of copying it.
    if (made_slots) {
        std::vector<SlotEntry> all;
        all.reserve(inherited + own_slots.size());
        if (super_vt && super_vt->shape->slots)
            all.insert(all.end(), super_vt->shape->slots->begin(), super_vt->shape->slots->end());
        // Gaps become default entries, so that each slot id stays equal to its index in the table.
        for (auto& e : own_slots) all.push_back(e ? std::move(*e) : SlotEntry{});
        slots = SlotTable::make(mc, std::move(all));
    } else if (super_vt) {
        slots = super_vt->shape->slots;
    }

    // Makes each non-public interface name lead to the class's public member of the same name, so
    // a call through the interface finds the implementation. It has to run before names.finish,
    // which produces the final map.
    if (shareable) {
        if (!c.all_interfaces) pennon::panic("interface aliases before the interfaces are known");
        const Namespace public_internal =
            Namespace::make_public(mc, cx.strings.common().empty(), ApiVersion::VM_INTERNAL);
        for (const Class& iface : *c.all_interfaces) {
            if (!iface->traits) continue;
            for (const Trait& t : *iface->traits) {
                if (t.name.ns.is_public()) continue;
                const auto found = names.get(t.name.name, public_internal);
                // A member the class does not have publicly gets no alias, and the build carries
                // on.
                if (!found) continue;
                TraitBucket& b = names.own_bucket(t.name.name);
                for (auto it = b.begin(); it != b.end(); ++it) {
                    if (Namespace::matches(it->ns, t.name.ns)) {
                        b.erase(it);
                        break;
                    }
                }
                // Placed at the front because shape_disp_id takes the first matching entry, so the
                // alias wins over any other match left in the bucket.
                b.insert(b.begin(), TraitEntry{t.name.ns, *found});
            }
        }
    }

    auto shape_data = ShapeData{};
    shape_data.protected_namespace = c.protected_namespace;
    if (!slot_meta.empty() || !disp_meta.empty()) {
        shape_data.slot_metadata = std::move(slot_meta);
        shape_data.disp_metadata = std::move(disp_meta);
    }
    shape_data.trait_map = names.finish(mc);
    const uint32_t total = methods.total();
    // A shape may be reused only if looking up each method-like trait in the finished map gives
    // back the disp id assigned above, as the fast path has nothing else to go by. An alias or a
    // repeated name that changes an answer rules reuse out.
    bool reusable = total <= 0xFFFFFFFEu;
    size_t k = 0;
    for (const Trait& t : traits) {
        if (!reusable) break;
        if (!t.is_method_like()) continue;
        const auto d = shape_disp_id(shape_data.trait_map, t);
        if (!d || k >= noted.size() || *d != noted[k]) reusable = false;
        ++k;
    }
    shape_data.super_shape = super_vt ? super_vt->shape : Shape();
    shape_data.cls = cls;
    shape_data.slots = slots;
    shape_data.method_count = total;
    shape_data.with_interface_properties = shareable;
    shape_data.reusable = reusable;
    return Built{Shape::make(mc, std::move(shape_data)), methods.finish(mc, shareable)};
}

// Makes the vtable by the fast path where it can and by the full build otherwise. The result is
// null when the full build refuses the class.
VTable init_vtable_impl(Context& cx, Class cls, Gc<ClassObjectData> super_object, std::optional<ScopeChain> scope,
                        VTable super_vt, bool shareable) {
    Mutation& mc = cx.mc();
    // Fast path: reuse the class's shape and rebuild only the method table.
    if (VTable have = cls->vtable) {
        const ShapeData& s = *have->shape;
        const Shape want_super = super_vt ? super_vt->shape : Shape();
        // A shape made with interface aliases differs from one made without, unless the interface
        // list is known to be empty; then the alias step had nothing to add and either shape will
        // do.
        const bool same_iface = s.with_interface_properties == shareable;
        const bool has_ifaces = cls->all_interfaces && !cls->all_interfaces->empty();
        // The superclass shape must be the very same one, since the disp ids in this shape
        // continue from its method count.
        if (s.super_shape == want_super && s.reusable && s.cls == cls &&
            (same_iface || (cls->all_interfaces && !has_ifaces))) {
            MethodTableBuilder methods(super_vt.get());
            bool ok = true;
            for (const Trait& t : *cls->traits) {
                if (!t.is_method_like()) continue;
                const auto d = shape_disp_id(s.trait_map, t);
                if (!d) {
                    ok = false;
                    break;
                }
                BoundMethod bm{t.method, super_object, scope};
                // Replays the trait walk: an id equal to the current total is a new method, a
                // lower one is an override. A higher one would leave a hole, so the fast path
                // gives up.
                if (*d == methods.total()) {
                    methods.append(std::move(bm));
                } else if (*d < methods.total()) {
                    methods.set(*d, std::move(bm));
                } else {
                    ok = false;
                    break;
                }
            }
            // The count must also agree with the shape. If not, control falls through to the full
            // build, which can still use scope because it is moved only in the return.
            if (ok && methods.total() == s.method_count) {
                auto f = methods.finish(mc, shareable);
                return VTable::make(mc,
                                    VTableData{have->shape, f.shared, std::move(f.own), f.base_len, std::move(scope)});
            }
        }
    }
    auto built = build_vtable(cx, cls, super_object, scope, super_vt, shareable);
    if (!built) return VTable();
    return VTable::make(mc, VTableData{built->shape, built->methods.shared, std::move(built->methods.own),
                                       built->methods.base_len, std::move(scope)});
}

}  // namespace

// If the full build runs, cls->all_interfaces must already be set, or it panics.
VTable vtable_new_with_interface_properties(Context& cx, Class cls, Gc<ClassObjectData> super_object,
                                            std::optional<ScopeChain> scope, VTable super_vtable) {
    return init_vtable_impl(cx, cls, super_object, std::move(scope), super_vtable, true);
}

VTable vtable_new(Context& cx, Class cls, Gc<ClassObjectData> super_object, std::optional<ScopeChain> scope,
                  VTable super_vtable) {
    return init_vtable_impl(cx, cls, super_object, std::move(scope), super_vtable, false);
}

// The shared vector is empty but present, so the table has no methods, no own entries and no
// scope.
VTable vtable_empty(Mutation& mc) {
    return VTable::make(mc, VTableData{Shape::make(mc), Gc<std::vector<BoundMethod>>::make(mc), {}, 0, std::nullopt});
}

// Looks a multiname up in the class's traits, trying the cheap rejections first. pooled may be
// null; it only enables the miss record.
std::optional<Property> get_trait_static(Mutation& mc, VTable vt, const Multiname& name, Gc<Multiname> pooled) {
    const ShapeData& s = *vt->shape;
    const TraitMap& map = s.trait_map;
    if (name.name) {
        const uint64_t bit = trait_filter_bit(trait_name_mix(name.name));
        // A clear bit in both filters proves that no trait has this name. A set bit proves
        // nothing, since different names can share one, so the lookup goes on. A multiname without
        // a name skips this test.
        if (!(bit & (map.filter | map.shared_filter))) return std::nullopt;
    }
    // Misses are remembered by pointer, so this is valid only when the name passed in is the
    // pooled object itself and not a copy of it.
    const bool cacheable = pooled && pooled.get() == &name;
    if (cacheable)
        for (const auto& m : s.misses)
            if (m == pooled) return std::nullopt;
    // An attribute name never matches a trait, so it goes straight to being a miss.
    if (!name.is_attribute())
        if (auto p = map.get_for_multiname(name)) return p;
    // The record is a ring of four held on the shape, so vtables with the same shape share it. The
    // fifth miss overwrites the first.
    if (cacheable) {
        ShapeData& w = vt->shape.write(mc);
        const uint8_t at = w.miss_cursor % 4;
        w.misses[at] = pooled;
        w.miss_cursor = static_cast<uint8_t>(at + 1);
    }
    return std::nullopt;
}

}  // namespace pennon_core::avm2
