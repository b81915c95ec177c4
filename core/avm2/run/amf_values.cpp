/*
 * Converts values between the running program and AMF, in both directions, by way of a tree of
 * codec nodes. A write first walks the value with Writer, which charges memory, limits nesting and
 * numbers the containers, and then encodes the finished tree. A read scans the depth of the bytes,
 * parses them into a tree and lets Reader build the objects. Both sides register a container
 * before they convert its members, since references and cycles depend on that order. The entry
 * points at the end decide how a refusal reaches the caller.
 */
#include "core/avm2/run/amf_values.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/utils_natives.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "lso/amf0/read.hpp"
#include "lso/amf0/write.hpp"
#include "lso/amf3/read.hpp"
#include "lso/amf3/write.hpp"
#include "lso/amf_guard.hpp"
#include "memory/alloc_admission.hpp"
#include "platform/stack_left.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace amf = lso_codec;

namespace {

// Each level of a write or read takes several frames, and sanitizer builds
// make them several KiB each: nesting stops while this much stack is left,
// whatever the depth budget says (a cycle meets the budget only at its end).
constexpr size_t kMinFreeStack = 256 * 1024;

// Two separate tests: the free native stack, and the machine's own soft line when it has a stack
// check. Without a stack check the first alone decides. Writer and Reader both ask this beside
// their depth counters.
bool stack_short(Avm2& m) {
    return pennon_platform::stack_left() < kMinFreeStack || (m.stack_check && m.stack_check->below_soft_line());
}

// The nesting budget of a read or write: the player's stack guard when it
// gave one, else the free stack.
size_t depth_budget(Avm2& m) {
    return m.stack_check ? m.stack_check->amf_depth_limit() : lso_codec::amf_guard::default_budget();
}

// Every value is charged this estimate; memory admission weighs the charge
// from 512 KiB on, again after every further 8 MiB, and once at the end.
constexpr uint64_t kValueCharge = 96;
constexpr uint64_t kFirstWeighing = 512 * 1024;
constexpr uint64_t kWeighingStep = 8 * 1024 * 1024;

// Asks admission for twice the charge, so 1 MiB charged asks for 2 MiB. From 2^63 on the doubling
// would wrap to a small number and be let through, so it asks for the largest value instead.
bool admits_charge(uint64_t charged) {
    if (charged < kFirstWeighing) return true;
    const uint64_t ask = charged >= (uint64_t{1} << 63) ? UINT64_MAX : 2 * charged;
    return pennon_memory::alloc_admission::admits_weighed(ask, pennon_memory::alloc_admission::Kind::Working,
                                                          "an AMF write");
}

// Why a write stopped. It is kept beside the error because the entry points choose the script
// error and the log text by it, not by the message of the host error.
enum class Refusal : uint8_t { None, TooDeep, TooBig };

// One flag serves the whole process, across labels and across reads and writes, so a single early
// refusal moves the later ones to debug level.
void log_refused(std::string_view what, std::string_view why) {
    static bool logged = false;
    if (!logged) {
        logged = true;
        PENNON_ERROR("pennon_core::amf_guard", "AMF: {} refused: {} (further refusals logged at debug level)", what,
                     why);
    } else {
        PENNON_DEBUG("pennon_core::amf_guard", "AMF: {} refused: {}", what, why);
    }
}

Error stack_overflow() { return Error::make(ErrorClass::StackOverflowError, 1023, {}); }

// Lossy: an unpaired surrogate has no UTF-8 form, so a string or name that holds one does not come
// back as it was.
std::string utf8_of(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

Namespace public_ns(Avm2& m) {
    return Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), m.cx.root_version);
}

// The name a dynamic member is set under. Members that match a trait use the trait's namespace
// instead (see Reader).
Multiname public_name(Avm2& m, WStr name) { return Multiname::plain(public_ns(m), m.cx.strings.intern_wstr(name)); }

// --- AS3 to AMF ---

struct Writer {
    // The entry points fill the first two members by position, and the default of depth_limit
    // reads m, so m has to stay declared ahead of it. One Writer stands for one reference table
    // and one memory charge; a fresh one starts both from zero.
    Avm2& m;
    bool amf3;
    size_t depth_limit = depth_budget(m);
    // Containers being converted at this moment, not the number met so far; value() raises and
    // lowers it around container().
    size_t open_depth = 0;
    uint64_t charged = 0;
    uint64_t next_weighing = 0;
    Refusal refusal = Refusal::None;
    // Containers met so far (finished or still open), by their number: the
    // AMF3 object id, or the AMF0 reference number (objects and arrays in
    // the order they begin). A container met again is written as a
    // reference, so shared objects and cycles read back as themselves.
    std::unordered_map<const void*, int64_t> seen{};
    // The number the next new container takes. It is shared by both encodings and advances just
    // once for a container, however often that container is met.
    int64_t next_number = 0;

    // Adds to the running total, with both sums held at the maximum instead of wrapping.
    // next_weighing starts at 0, so the first charge comes through here: a plain value of 96 is
    // below the first threshold, passes unasked and puts the next weighing at 8388704. A write
    // that ends before that mark relies on its entry point to weigh the total.
    Result<void> charge(uint64_t n) {
        charged = charged + n < charged ? UINT64_MAX : charged + n;
        if (charged < next_weighing) return {};
        if (!admits_charge(charged)) return refuse(Refusal::TooBig);
        next_weighing = charged + kWeighingStep < charged ? UINT64_MAX : charged + kWeighingStep;
        return {};
    }
    // Records the reason before failing. The entry points look at the refusal first, so an error
    // from script, which leaves it at None, is passed on as it is.
    Result<void> refuse(Refusal r) {
        refusal = r;
        return fail(Error::host(r == Refusal::TooDeep ? "AMF nesting too deep" : "AMF write too large"));
    }

    // True when the number is exactly an int, compared by bits so that nothing is lost. 3.0 gives
    // 3; 3.5 truncates to 3 and fails; 3000000000 is clamped to 2147483647 and fails. Negative
    // zero compares unlike 0.0 and stays a Number, and so does NaN, which is turned to 0 just to
    // keep the conversion defined.
    static bool integer_valued(double n, int32_t& out) {
        const int32_t i = f64_to_i32(std::isnan(n) ? 0.0 : std::trunc(std::clamp(n, -2147483648.0, 2147483647.0)));
        if (std::bit_cast<uint64_t>(static_cast<double>(i)) != std::bit_cast<uint64_t>(n)) return false;
        out = i;
        return true;
    }

    // An AMF3 integer has 29 bits, sign included: 268435455 still fits, while 268435456 is written
    // as a Number. AMF0 has no integer form, so there the result is a Number whatever the size.
    amf::Shared integer(int32_t i) {
        if (amf3 && i >= -(1 << 28) && i < (1 << 28)) return amf::make(amf::val::Integer{i});
        return amf::make(amf::val::Number{static_cast<double>(i)});
    }

    // Converts one value without looking for an earlier copy of it; member() does that for nested
    // values. The charge comes before the node is made, and a string adds its length in code units
    // to the flat estimate.
    Result<amf::Shared> value(Value v) {
        uint64_t extra = v.kind() == Value::Kind::String ? v.as_string().len() : 0;
        PENNON_TRY_VOID(charge(kValueCharge + extra));
        switch (v.kind()) {
            case Value::Kind::Undefined: return amf::make(amf::val::Undefined{});
            case Value::Kind::Null: return amf::make(amf::val::Null{});
            case Value::Kind::Bool: return amf::make(amf::val::Bool{v.as_bool()});
            case Value::Kind::Integer: return integer(v.as_integer());
            case Value::Kind::Number: {
                int32_t i;
                if (integer_valued(v.as_number(), i)) return integer(i);
                return amf::make(amf::val::Number{v.as_number()});
            }
            case Value::Kind::String: return amf::make(amf::val::String{utf8_of(v.as_string().as_wstr())});
            case Value::Kind::Object: break;
        }
        const Object o = v.as_object();
        switch (o.kind) {
            // A function gets here as the top value, a trait's value or a member of a vector or
            // dictionary, and turns into undefined. Among enumerated members of objects and arrays
            // it is left out earlier, by dynamic_entries. The kinds handled in this switch return
            // before a number is taken, so a date or byte array met twice becomes two nodes.
            case ObjectKind::FunctionObject:
            case ObjectKind::StageObject: return amf::make(amf::val::Undefined{});
            // An invalid date has no date_time and is written with NaN as its time, so it is still
            // a date when read back.
            case ObjectKind::DateObject: {
                const auto& dt = date_data(o).date_time;
                return amf::make(amf::val::Date{dt ? time_value(*dt) : std::nan(""), std::nullopt});
            }
            case ObjectKind::ByteArrayObject: {
                const auto st = byte_array_data(o).storage.borrow();
                const auto b = st->bytes();
                // Charged before the bytes are copied, so a refusal comes before the second copy
                // exists.
                PENNON_TRY_VOID(charge(b.size()));
                return amf::make(amf::val::ByteArray{std::vector<uint8_t>(b.begin(), b.end())});
            }
            case ObjectKind::XmlObject: {
                auto s = PENNON_TRY(xml_to_xml_string(m, o));
                std::string text = utf8_of(s.as_wstr());
                PENNON_TRY_VOID(charge(text.size()));
                return amf::make(amf::val::XML{std::move(text), true});
            }
            default: break;
        }
        // Vectors of int, uint and Number have compact forms and take no container number. A
        // vector without an element type, or with another one, goes on to container(). This test
        // stands ahead of the AMF0 one below, so numeric vectors get their typed node in both
        // encodings.
        if (o.kind == ObjectKind::VectorObject) {
            const Class t = vector_data(o).vector.borrow()->value_type;
            const auto& d = m.cx.class_defs;
            if (t && (t == d.int_ || t == d.uint_ || t == d.number)) return typed_vector(o, t);
        }
        // AMF0 has no form for these: their contents are not converted, so
        // they take no reference numbers the bytes do not carry.
        if (!amf3 && (o.kind == ObjectKind::VectorObject || o.kind == ObjectKind::DictionaryObject))
            return amf::make(amf::val::Unsupported{});
        // Counts open containers: with a limit of 2, an object in an object passes and a third
        // level is refused. The stack test is needed as well, because getters called on the way
        // down use stack that open_depth does not see.
        if (open_depth >= depth_limit || stack_short(m)) {
            auto r = refuse(Refusal::TooDeep);
            return fail(std::move(r.error()));
        }
        // The number is taken before the contents are converted, so a member that points back at
        // this object finds it and becomes a reference; otherwise a cycle would run on to the
        // depth limit. An object converted again keeps its first number. The iterator is read
        // before container() runs, as inserts made in there can rehash the map and invalidate it.
        const auto [at, fresh] = seen.try_emplace(o.ptr.get(), next_number);
        if (fresh) ++next_number;
        ++open_depth;
        auto r = container(o, amf::ObjectId{at->second});
        // Lowered before the result is looked at, so a failed container leaves the count right
        // too.
        --open_depth;
        return r;
    }

    // The reference to a container met before, when the encoding can carry
    // it (AMF0 numbers have 16 bits).
    std::optional<amf::Shared> reference_to(Object o) {
        const auto it = seen.find(o.ptr.get());
        if (it == seen.end()) return std::nullopt;
        if (amf3) return amf::make(amf::val::Amf3ObjectReference{amf::ObjectId{it->second}});
        // Number 65535 still fits. A container numbered 65536 gets no reference, and member()
        // converts it again in full; a cycle through such a container then ends at the depth
        // limit.
        if (it->second > 0xFFFF) return std::nullopt;
        return amf::make(amf::val::Reference{amf::Reference{static_cast<uint16_t>(it->second)}});
    }

    // Elements go through their numeric value because a uint may be held as an Integer or, from
    // 2147483648 on, as a Number; 4294967295 held as a Number comes out as the same uint. The
    // charge is 8 bytes an element whichever of the three types it is.
    Result<amf::Shared> typed_vector(Object o, Class t) {
        const std::vector<Value> items = vector_data(o).vector.borrow()->storage;
        const bool fixed = vector_data(o).vector.borrow()->is_fixed;
        PENNON_TRY_VOID(charge(8 * uint64_t{items.size()}));
        const auto& d = m.cx.class_defs;
        if (t == d.int_) {
            amf::val::VectorInt out{{}, fixed};
            for (const Value& e : items) out.values.push_back(f64_to_i32(e.numeric()));
            return amf::make(std::move(out));
        }
        if (t == d.uint_) {
            amf::val::VectorUInt out{{}, fixed};
            for (const Value& e : items) out.values.push_back(f64_to_u32(e.numeric()));
            return amf::make(std::move(out));
        }
        amf::val::VectorDouble out{{}, fixed};
        for (const Value& e : items) out.values.push_back(e.numeric());
        return amf::make(std::move(out));
    }

    // A value inside a container: a container met before becomes a reference.
    Result<amf::Shared> member(Value v) {
        if (v.is_object())
            if (auto ref = reference_to(v.as_object())) {
                // A reference costs the same flat charge as a value, so a long list of references
                // to one object still counts towards the memory limit.
                PENNON_TRY_VOID(charge(kValueCharge));
                return *ref;
            }
        return value(v);
    }

    // The name is charged on top of the value, by its UTF-8 size. When the value fails, nothing is
    // added to the list.
    Result<void> element(std::vector<amf::Element>& out, WStr name, Value v) {
        std::string n = utf8_of(name);
        PENNON_TRY_VOID(charge(n.size()));
        auto node = PENNON_TRY(member(v));
        out.push_back(amf::Element{std::move(n), node});
        return {};
    }

    // Whether the trait is tagged [Transient]: such members stay out of what
    // is written (they are still read back when the data holds them).
    static bool transient(const Shape& shape, const Property& prop) {
        const auto tagged = [](const std::optional<std::map<uint32_t, MetadataList>>& table, uint32_t id) {
            if (!table) return false;
            const auto it = table->find(id);
            if (it == table->end() || !it->second) return false;
            for (const Metadata& md : *it->second)
                if (md.name.as_string().as_wstr() == WStr::from_latin1("Transient")) return true;
            return false;
        };
        // Slots are looked up by their slot id, accessors by the ids of their getter and setter in
        // a separate table. A tag on either half of an accessor is enough to leave it out.
        if (prop.kind != Property::Kind::Virtual) return tagged(shape->slot_metadata, prop.id);
        return (prop.get && tagged(shape->disp_metadata, *prop.get)) ||
               (prop.set && tagged(shape->disp_metadata, *prop.set));
    }

    // Trait properties (slots, and accessors with both halves) sorted by
    // name when `statics` is given, then the object's own enumeration. A
    // class object is written as a plain object: its statics stay out.
    Result<void> properties(Object o, std::vector<amf::Element>& out, std::vector<amf::SharedStr>* statics) {
        // A null `statics` asks for the enumerated members alone, as amf_write_elements does; it
        // also keeps empty names, which an AMF3 object has to drop.
        if (statics && o.ptr->vtable && o.kind != ObjectKind::ClassObject) {
            auto props = public_properties(m.cx.mc(), o.ptr->vtable);
            // Compares code unit by code unit, and a name that is the start of another comes
            // first: Z, a, ab, b. The stable sort leaves equal names from different namespaces in
            // the order they were found.
            std::stable_sort(props.begin(), props.end(), [](const PublicProperty& a, const PublicProperty& b) {
                const WStr x = a.name.as_wstr(), y = b.name.as_wstr();
                for (uint32_t i = 0; i < std::min(x.len(), y.len()); ++i)
                    if (x.at(i) != y.at(i)) return x.at(i) < y.at(i);
                return x.len() < y.len();
            });
            // Methods and accessors with one half are skipped. Reading an accessor runs its
            // getter, so script can run in the middle of a write, and an error it raises ends the
            // write.
            for (const PublicProperty& p : props) {
                const bool wanted = p.prop.kind == Property::Kind::Slot || p.prop.kind == Property::Kind::ConstSlot ||
                                    (p.prop.kind == Property::Kind::Virtual && p.prop.get && p.prop.set);
                if (!wanted || transient(o.ptr->vtable->shape, p.prop)) continue;
                // The trait's own namespace: a movie's classes carry the API
                // version of their movie, which the all-versions name misses.
                auto v = PENNON_TRY(get_property_value(
                    m, Value::object(o), Multiname::plain(p.ns, m.cx.strings.intern_wstr(p.name.as_wstr()))));
                PENNON_TRY_VOID(element(out, p.name.as_wstr(), v));
                // Names are added in step with the elements. As container() passes an empty list,
                // the static names of the class definition line up with the leading elements, and
                // the dynamic members follow them.
                statics->push_back(out.back().name);
            }
        }
        // The members are gathered before the first is converted. Conversion can run getters that
        // add or remove members, and that must not disturb an enumeration under way.
        std::vector<std::pair<AvmString, Value>> entries;
        PENNON_TRY_VOID(dynamic_entries(o, entries));
        for (const auto& [name, v] : entries) {
            // An AMF3 object has no form for an empty name: dropped unconverted.
            if (amf3 && statics && name.len() == 0) continue;
            PENNON_TRY_VOID(element(out, name.as_wstr(), v));
        }
        return {};
    }

    // The object's own enumeration, names as strings, functions left out.
    Result<void> dynamic_entries(Object o, std::vector<std::pair<AvmString, Value>>& out) {
        // Index 0 both starts the enumeration and marks its end.
        for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i)) {
            const Value name = get_enumerant_name(o, i);
            auto v = PENNON_TRY(get_enumerant_value(m.cx, o, i));
            if (v.is_object() && v.as_object().kind == ObjectKind::FunctionObject) continue;
            // Array indices arrive as numbers and become text here, 3 turning into "3"; the dense
            // test in container() compares that text with the position.
            auto s = PENNON_TRY(to_string_full(m, name));
            out.emplace_back(s, v);
        }
        return {};
    }

    // Builds the node of a container that value() has already numbered. Members have to be
    // converted in the order the encoder writes them, or a reference could come ahead of the
    // object it names.
    Result<amf::Shared> container(Object o, amf::ObjectId id) {
        if (o.kind == ObjectKind::VectorObject) {
            // Copied so that no borrow is open during the loop: converting an element can run a
            // getter that changes this same vector.
            const VectorStorage copy = *vector_data(o).vector.borrow();
            // A vector with no element type is treated as one of Object. A class without an alias
            // gives an empty type name, which Reader also takes as Object.
            const Class element = copy.value_type ? copy.value_type : m.cx.class_defs.object;
            const auto alias = alias_by_class(m, element);
            amf::val::VectorObject out{id, {}, alias ? utf8_of(alias->as_wstr()) : std::string(), copy.is_fixed};
            for (const Value& e : copy.storage) {
                auto node = PENNON_TRY(member(e));
                out.values.push_back(node);
            }
            return amf::make(std::move(out));
        }
        if (o.kind == ObjectKind::ArrayObject) {
            std::vector<std::pair<AvmString, Value>> entries;
            PENNON_TRY_VOID(dynamic_entries(o, entries));
            amf::val::ECMAArray out{id, {}, {}, static_cast<uint32_t>(array_data(o).array.borrow()->length())};
            // AMF3 splits the elements by position: a name equal to its
            // position is dense. The named part is written first, so it is
            // converted first: a reference then always points backwards.
            std::vector<bool> dense(entries.size(), false);
            // For the names 0, 2 and foo, the first equals its position and is dense; 2 stands at
            // position 1 and goes to the named part, as foo does. Reader puts 2 back at index 2 by
            // way of array_index. In AMF0 nothing is marked dense and the whole array is named.
            if (amf3)
                for (size_t p = 0; p < entries.size(); ++p)
                    dense[p] = utf8_of(entries[p].first.as_wstr()) == std::to_string(p);
            for (size_t p = 0; p < entries.size(); ++p)
                if (!dense[p]) PENNON_TRY_VOID(element(out.associative, entries[p].first.as_wstr(), entries[p].second));
            std::vector<amf::Element> dense_part;
            for (size_t p = 0; p < entries.size(); ++p)
                if (dense[p]) PENNON_TRY_VOID(element(dense_part, entries[p].first.as_wstr(), entries[p].second));
            for (auto& e : dense_part) out.dense.push_back(std::move(e.value));
            return amf::make(std::move(out));
        }
        if (o.kind == ObjectKind::DictionaryObject) {
            amf::val::Dictionary out{id, {}, dictionary_data(o).weak_keys};
            for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i)) {
                // Key before value, matching the order Reader converts them in. Keys go through
                // member() too, so an object used as a key and also found elsewhere stays one
                // object.
                auto key = PENNON_TRY(member(dictionary_get_enumerant_name(m.cx.mc(), o, i)));
                auto v = PENNON_TRY(member(dictionary_get_enumerant_value(o, i)));
                out.entries.emplace_back(key, v);
            }
            return amf::make(std::move(out));
        }
        std::vector<amf::Element> elements;
        std::vector<amf::SharedStr> statics;
        PENNON_TRY_VOID(properties(o, elements, &statics));
        // No class definition is attached in AMF0, so the alias of the class is not carried there.
        if (!amf3) return amf::make(amf::val::Object{id, std::move(elements), nullptr});
        auto def = std::make_shared<amf::ClassDefinition>();
        const Class cls = o.ptr->instance_class;
        const auto alias = cls ? alias_by_class(m, cls) : std::nullopt;
        def->name = alias ? utf8_of(alias->as_wstr()) : std::string();
        // The address of the class, or 0 for none. Two classes without an alias share the empty
        // name but differ here.
        def->origin = reinterpret_cast<std::uintptr_t>(cls.get());
        if (!cls || !cls->is_sealed()) def->attributes.set(amf::Attribute::Dynamic);
        def->static_properties = std::move(statics);
        return amf::make(amf::val::Object{id, std::move(elements), std::move(def)});
    }
};

// --- AMF to AS3 ---

struct Reader {
    // One Reader holds the reference tables of one body of data; amf_read_nodes keeps the same one
    // for its whole list, so later nodes can refer to objects of earlier ones.
    Avm2& m;
    bool amf0 = false;
    std::map<amf::ObjectId, Object> table{};
    // AMF0 references number the objects and arrays of the AMF0 data in the
    // order they begin (values inside an AMF3 wrapper take no number).
    std::vector<Object> amf0_table{};
    // A count, not a flag, so that leaving an inner wrapper does not end the outer one.
    uint32_t in_amf3 = 0;
    size_t depth = 0;
    // Every value read as an object, by its node: the AMF3 reader hands a
    // reference to a strict array, date, XML, byte array or numeric vector
    // out as the node already read, which then yields the object already
    // made (a copy would lose identity, and nested references multiply).
    std::unordered_map<const amf::Value*, Value> made{};

    // Must run as soon as the object exists and before its members are read: a member may refer to
    // the container still being filled, and AMF0 numbers follow the order of these calls. When an
    // id comes twice, the later object replaces the earlier.
    void enter(amf::ObjectId id, Object o) {
        table[id] = o;
        if (amf0 && in_amf3 == 0) amf0_table.push_back(o);
    }

    Result<Value> typed_vector(Class t, std::vector<Value> items, bool fixed) {
        auto cls = PENNON_TRY(vector_application(m, m.cx.system_classes.get(SystemClass::Vector), t));
        return Value::object(vector_from_storage(m.cx, cls, VectorStorage{std::move(items), t, fixed}));
    }

    // Accepts the plain decimal form of an array index: "0" and "4294967294" pass, while "", "01",
    // "-1" and "4294967295" do not. Ten digits at most keep the sum far from overflowing 64 bits.
    static bool array_index(std::string_view name, uint32_t& out) {
        if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return false;
        uint64_t n = 0;
        for (char c : name) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        if (n >= 0xFFFF'FFFFu) return false;
        out = static_cast<uint32_t>(n);
        return true;
    }

    Value string(std::string_view s) { return Value::string(AvmString::new_utf8(m.cx.mc(), s)); }

    // A node seen before yields its finished object at once. Objects alone are remembered, since
    // other values have no identity to keep, and they are stored after they are complete; a
    // reference to one still open is answered by the tables enter() fills. The map is keyed by
    // node address, so the nodes must outlive the Reader.
    Result<Value> value(const amf::Value& node) {
        if (depth >= lso_codec::MAX_NESTING + 8 || stack_short(m)) return fail(stack_overflow());
        if (auto it = made.find(&node); it != made.end()) return it->second;
        ++depth;
        auto r = value_inner(node);
        --depth;
        if (r && r->is_object()) made.emplace(&node, *r);
        return r;
    }

    // Stops at the first failure. The undefined it returns just means success; callers check for
    // an error and use `out`.
    Result<Value> list(const std::vector<amf::Shared>& nodes, std::vector<Value>& out) {
        for (const auto& n : nodes) {
            auto v = PENNON_TRY(value(*n));
            out.push_back(v);
        }
        return Value::undefined();
    }

    Result<Value> value_inner(const amf::Value& node) {
        const auto& d = m.cx.class_defs;
        if (auto* n = node.get<amf::val::Number>()) return Value::number(n->value);
        if (auto* n = node.get<amf::val::Integer>()) return Value::integer(n->value);
        if (auto* n = node.get<amf::val::Bool>()) return Value::boolean(n->value);
        if (auto* n = node.get<amf::val::String>()) return string(n->value.view());
        if (node.is<amf::val::Null>()) return Value::null();
        if (node.is<amf::val::Undefined>() || node.is<amf::val::Unsupported>()) return Value::undefined();
        if (auto* n = node.get<amf::val::AMF3>()) {
            if (!n->value) return Value::undefined();
            // Raised while the wrapped value is read, so that enter() gives its objects no AMF0
            // number. It is lowered on failure too, because the result is returned unopened.
            ++in_amf3;
            auto r = value(*n->value);
            --in_amf3;
            return r;
        }
        if (auto* n = node.get<amf::val::Date>()) {
            const Value arg = Value::number(n->time);
            return construct_class(m, m.cx.system_classes.get(SystemClass::Date), {&arg, 1});
        }
        if (auto* n = node.get<amf::val::XML>()) {
            const Value arg = string(n->content.view());
            return construct_class(m, m.cx.system_classes.get(SystemClass::XML), {&arg, 1});
        }
        if (auto* n = node.get<amf::val::ByteArray>()) {
            auto st = ByteArrayStorage::from_bytes(n->bytes, static_cast<ObjectEncoding>(m.cx.default_object_encoding));
            if (!st) return fail(Error::make(ErrorClass::Error, 1000, {}));
            const ClassObject cls = m.cx.system_classes.get(SystemClass::flash_utils_ByteArray);
            return Value::object(byte_array_from_storage(m.cx, cls, std::move(*st)));
        }
        if (auto* n = node.get<amf::val::VectorInt>()) {
            std::vector<Value> items;
            for (int32_t x : n->values) items.push_back(Value::integer(x));
            return typed_vector(d.int_, std::move(items), n->fixed_length);
        }
        if (auto* n = node.get<amf::val::VectorUInt>()) {
            std::vector<Value> items;
            // An Integer holds values up to 2147483647; a larger one such as 3000000000 is kept as
            // a Number, the form Writer's typed_vector reads back.
            for (uint32_t x : n->values)
                items.push_back(x < 0x8000'0000u ? Value::integer(static_cast<int32_t>(x))
                                                 : Value::number(static_cast<double>(x)));
            return typed_vector(d.uint_, std::move(items), n->fixed_length);
        }
        if (auto* n = node.get<amf::val::VectorDouble>()) {
            std::vector<Value> items;
            for (double x : n->values) items.push_back(Value::number(x));
            return typed_vector(d.number, std::move(items), n->fixed_length);
        }
        // The alias picks the class, and an unknown or empty one falls back to Object. The
        // constructor runs without arguments before the members are set, so they overwrite what it
        // assigned, and an error it raises ends the read.
        if (auto* n = node.get<amf::val::Object>()) {
            ClassObject cls = m.cx.system_classes.object;
            if (n->class_def && !n->class_def->name.view().empty())
                if (auto c = class_by_alias(m, WString::from_utf8(n->class_def->name.view()).as_wstr())) cls = *c;
            auto o = construct_class(m, cls, {});
            PENNON_TRY_VOID(o);
            // An alias may name a primitive class (int, Number, Boolean,
            // String): what it makes holds no members, and the data is bad.
            if (!o->is_object()) return fail(type_error(1034, {}));
            enter(n->id, o->as_object());
            // Sealed members are set in their trait's namespace (see the writer).
            const Object made = o->as_object();
            const auto traits =
                made.ptr->vtable ? public_properties(m.cx.mc(), made.ptr->vtable) : std::vector<PublicProperty>{};
            for (const auto& e : n->elements) {
                auto v = PENNON_TRY(value(*e.value));
                const WString name = WString::from_utf8(e.name.view());
                Multiname target = public_name(m, name.as_wstr());
                for (const PublicProperty& t : traits)
                    if (t.name.as_wstr() == name.as_wstr()) {
                        target = Multiname::plain(t.ns, m.cx.strings.intern_wstr(name.as_wstr()));
                        break;
                    }
                // A member that cannot be set is logged and dropped, and the others are still
                // read. A member whose value cannot be read is different: that ends the whole read
                // above.
                if (auto r = set_property_value(m, *o, target, v); !r)
                    PENNON_WARN("avm2", "Ignoring error deserializing AMF property for field {:?}: {}", e.name.str(),
                                describe_error(m, r.error()));
            }
            return *o;
        }
        if (auto* n = node.get<amf::val::ECMAArray>()) {
            const Object a = new_array(m, {});
            enter(n->id, a);
            // Converted in the order of the bytes (AMF3 puts the named part
            // first), so references point at objects already made.
            std::vector<Value> named;
            // Converted now but stored after the dense part. A named entry whose index is also
            // dense therefore replaces the dense element.
            for (const auto& e : n->associative) {
                auto v = PENNON_TRY(value(*e.value));
                named.push_back(v);
            }
            std::vector<Value> dense;
            PENNON_TRY_VOID(list(n->dense, dense));
            for (uint32_t i = 0; i < dense.size(); ++i)
                PENNON_TRY_VOID(array_set_index_property(m.cx.mc(), a, i, dense[i]));
            for (size_t k = 0; k < named.size(); ++k) {
                const auto& e = n->associative[k];
                uint32_t index;
                // An index such as "2" goes back into the array proper; "02" or "foo" becomes a
                // dynamic property.
                if (array_index(e.name.view(), index)) {
                    PENNON_TRY_VOID(array_set_index_property(m.cx.mc(), a, index, named[k]));
                } else {
                    const WString name = WString::from_utf8(e.name.view());
                    set_dynamic_property(m.cx.mc(), a, AvmString::make(m.cx.mc(), name.as_wstr()), named[k]);
                }
            }
            // AMF0 carries the array's length, trailing holes included, and
            // the writer puts it there: `new Array(100)` comes back 100 long.
            // The AMF3 reader's figure counts the named members instead.
            if (amf0 && in_amf3 == 0) {
                auto st = array_data_mut(m.cx.mc(), a).array.borrow_mut();
                // Raises the length and does not lower it, so a figure smaller than the last index
                // set cuts nothing off.
                if (n->length > st->length()) PENNON_TRY_VOID(st->set_length(n->length));
            }
            return Value::object(a);
        }
        if (auto* n = node.get<amf::val::StrictArray>()) {
            const Object a = new_array(m, {});
            enter(n->id, a);
            std::vector<Value> items;
            PENNON_TRY_VOID(list(n->values, items));
            for (uint32_t i = 0; i < items.size(); ++i)
                PENNON_TRY_VOID(array_set_index_property(m.cx.mc(), a, i, items[i]));
            return Value::object(a);
        }
        if (auto* n = node.get<amf::val::VectorObject>()) {
            Class element = d.object;
            if (n->type_name.size() != 0)
                if (auto c = class_by_alias(m, WString::from_utf8(n->type_name.view()).as_wstr()))
                    element = (*c)->i_class;
            // Made empty and registered first, since an element may refer to the vector itself.
            // Until the storage is replaced below, such a reference sees a vector without
            // elements.
            auto v = typed_vector(element, {}, n->fixed_length);
            PENNON_TRY_VOID(v);
            const Object o = v->as_object();
            enter(n->id, o);
            std::vector<Value> items;
            PENNON_TRY_VOID(list(n->values, items));
            // Each element is made one of the element class, as code typed
            // by that class expects; one that is not ends the read (#1034).
            for (Value& x : items) {
                // Writer turns a function element into undefined, so it comes back as null.
                if (x.is_undefined()) x = Value::null();
                auto c = PENNON_TRY(coerce_value_to_type(m, x, element));
                x = c;
            }
            // Replaces the storage as a whole, which fills a fixed-length vector without changing
            // its length step by step.
            vector_data_mut(m.cx.mc(), o).vector.borrow_mut()->storage = std::move(items);
            return *v;
        }
        if (auto* n = node.get<amf::val::Dictionary>()) {
            const Value weak = Value::boolean(n->weak_keys);
            auto dict = construct_class(m, m.cx.system_classes.get(SystemClass::flash_utils_Dictionary), {&weak, 1});
            PENNON_TRY_VOID(dict);
            if (!dict->is_object() || dict->as_object().kind != ObjectKind::DictionaryObject)
                return fail(type_error(1034, {}));
            const Object o = dict->as_object();
            enter(n->id, o);
            for (const auto& [k, val] : n->entries) {
                auto key = PENNON_TRY(value(*k));
                auto v = PENNON_TRY(value(*val));
                // Object keys keep their identity. Other keys become names, so the number 1 is
                // stored under "1".
                if (key.is_object()) {
                    dictionary_set_property_by_object(m.cx.mc(), o, key.as_object(), v);
                } else {
                    auto s = PENNON_TRY(to_string_full(m, key));
                    set_dynamic_property(m.cx.mc(), o, s, v);
                }
            }
            return *dict;
        }
        if (auto* n = node.get<amf::val::Amf3ObjectReference>()) {
            // A reference to an id not registered yet is logged and read as undefined; the rest of
            // the data is still used.
            if (auto it = table.find(n->id); it != table.end()) return Value::object(it->second);
            PENNON_ERROR("avm2", "AMF3 deserializer got an object reference {} to an object we've not seen yet",
                         n->id.value);
            return Value::undefined();
        }
        if (auto* n = node.get<amf::val::Reference>()) {
            // Reference 0 is the first object or array begun outside an AMF3 wrapper.
            if (n->value.value < amf0_table.size()) return Value::object(amf0_table[n->value.value]);
            PENNON_ERROR("avm2", "AMF0 deserializer got a reference {} to an object we've not seen yet",
                         n->value.value);
            return Value::undefined();
        }
        PENNON_ERROR("avm2", "Deserialization not yet implemented for {}", amf::to_string(node));
        return Value::undefined();
    }
};

}  // namespace

// Builds the whole tree before the first byte is written, so a refusal or a script error leaves no
// partial output. The label is used for the log.
Result<std::vector<uint8_t>> amf_write_value_bytes(Avm2& m, Value v, ObjectEncoding encoding, std::string_view label) {
    Writer w{m, encoding != ObjectEncoding::Amf0};
    auto node = w.value(v);
    if (!node) {
        if (w.refusal == Refusal::TooDeep) {
            log_refused(label, "the value nests too deep");
            return fail(stack_overflow());
        }
        if (w.refusal == Refusal::TooBig) {
            log_refused(label, "the write needs more memory than is left");
            return fail(Error::make(ErrorClass::Error, 1000, {}));
        }
        return fail(std::move(node.error()));
    }
    // A write can end between two weighings, so the total is weighed again before encoding. Below
    // 512 KiB nothing is asked.
    if (w.charged >= kFirstWeighing && !admits_charge(w.charged)) {
        log_refused(label, "the write needs more memory than is left");
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    }
    // The nodes carry their numbers themselves, so the table can be emptied before the output
    // grows.
    w.seen.clear();
    std::vector<uint8_t> out;
    const auto written =
        w.amf3 ? amf::amf3::AMF3Encoder().write_value(out, **node) : amf::amf0::write_value(out, **node);
    if (!written) return fail(Error::host("Failed to serialize object"));
    return out;
}

Result<AmfRead> amf_read_value(Avm2& m, std::span<const uint8_t> bytes, ObjectEncoding encoding,
                               std::string_view label) {
    const bool amf3 = encoding != ObjectEncoding::Amf0;
    amf::Bytes in(bytes.data(), bytes.size());
    {
        // The scan also stops at truncated data: only a walk that a budget
        // without limit finishes is a refusal for depth.
        amf::Bytes probe = in;
        // The scan works on copies, so `in` still stands at the first byte for the parser. If it
        // fails, the second scan tells the cause: passing means the depth alone was at fault,
        // failing again means broken data, which is left for the parser to report.
        if (!amf::amf_guard::Scan(depth_budget(m)).value(probe, amf3)) {
            amf::Bytes again = in;
            if (amf::amf_guard::Scan(SIZE_MAX / 2).value(again, amf3)) {
                log_refused(label, "the value nests too deep");
                return fail(stack_overflow());
            }
        }
    }
    amf::Parsed<amf::Shared> parsed =
        amf3 ? amf::amf3::AMF3Decoder().parse_single_element(in) : amf::amf0::AMF0Decoder().parse_single_element(in);
    if (!parsed) return fail(Error::host("Error: Invalid object"));
    // The parser hands back what it did not use: of 100 bytes with 40 left, 60 were taken. The
    // caller can go on from there with the next value.
    const size_t taken = bytes.size() - parsed->first.size();
    Reader r{m, !amf3};
    auto v = PENNON_TRY(r.value(*parsed->second));
    return AmfRead{v, taken};
}

Result<std::vector<amf::Shared>> amf_write_value_nodes(Avm2& m, std::span<const Value> values, ObjectEncoding encoding,
                                                       bool one_table, std::string_view label) {
    std::vector<amf::Shared> out;
    out.reserve(values.size());
    std::optional<Writer> shared;
    for (const Value& v : values) {
        // With one table the Writer lives on, so a member of a later value can refer to a
        // container of an earlier one, and the memory charge adds up over the list. Otherwise both
        // begin anew for each value.
        if (!shared || !one_table) shared.emplace(Writer{m, encoding != ObjectEncoding::Amf0});
        Writer& w = *shared;
        auto node = w.value(v);
        if (!node) {
            if (w.refusal == Refusal::TooDeep) {
                log_refused(label, "the value nests too deep");
                return fail(stack_overflow());
            }
            if (w.refusal == Refusal::TooBig) {
                log_refused(label, "the write needs more memory than is left");
                return fail(Error::make(ErrorClass::Error, 1000, {}));
            }
            return fail(std::move(node.error()));
        }
        out.push_back(std::move(*node));
    }
    return out;
}

Result<AmfElements> amf_write_elements(Avm2& m, Object o, ObjectEncoding encoding) {
    Writer w{m, encoding != ObjectEncoding::Amf0};
    AmfElements out;
    // The object itself takes no number, as its members are converted directly. If it holds
    // itself, that member is written once as a container of its own, and the pointer inside that
    // one becomes the reference.
    auto r = w.properties(o, out.elements, nullptr);
    const bool admitted = w.charged < kFirstWeighing || admits_charge(w.charged);
    // A refusal is handed back as text in the result, not as a failure; other errors, such as one
    // from a getter, do fail. The elements gathered so far are dropped on a refusal, so the caller
    // does not get half an object.
    if (w.refusal == Refusal::TooDeep) out.refusal = "the value nests too deep";
    else if (w.refusal == Refusal::TooBig || (r && !admitted)) out.refusal = "the write needs more memory than is left";
    else PENNON_TRY_VOID(r);
    if (out.refusal) out.elements.clear();
    return out;
}

Result<std::vector<Value>> amf_read_nodes(Avm2& m, std::span<const amf::Shared> nodes, bool amf0) {
    Reader r{m, amf0};
    std::vector<Value> out;
    out.reserve(nodes.size());
    for (const amf::Shared& n : nodes) {
        if (!n) {
            // A missing node still takes a place, so results keep the positions of their nodes.
            out.push_back(Value::undefined());
            continue;
        }
        auto v = PENNON_TRY(r.value(*n));
        out.push_back(v);
    }
    return out;
}

}  // namespace pennon_core::avm2
