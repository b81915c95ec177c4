/*
 * Turns AVM1 values into the AMF0 value tree and builds AVM1 values back from such a tree. A write
 * starts in serialize_with_context, which makes one AmfWrite and passes it by reference through
 * the mutual recursion of element, array_element, plain_object and recursive_serialize. The first
 * refusal or script error recorded there stops the loops, and the partly built tree is then
 * dropped. A read recurses between deserialize_shared and deserialize_node, entering each new
 * object in ReadReferences before its members, so shared nodes and cycles come back as one object.
 */
#include "core/avm1/amf.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "core/avm1/activation.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/xml_node.hpp"
#include "core/scripting/amf_guard.hpp"
#include "core/scripting/stack_guard.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::amf {

namespace {

using pennon_wstr::WStr;
namespace av = lso_codec::val;
namespace amf0 = lso_codec::amf0;

// The fixed charge for one value; add_weight adds the bytes of its name and the length of its
// string on top.
constexpr uint64_t kAmfValueWeight = 96;
// Added to the current weight after a check to set the next one. At 96 a value, 65535 values weigh
// 6291360, less than one step of 8388608, so a second check is reached only with the help of names
// and strings.
constexpr uint64_t kAmfCheckStep = 0x800000;
// Below 524288 the admission is not asked at all. A strict array asked for at weight 0 reaches
// this from 5462 elements (5462 * 96 = 524352).
constexpr uint64_t kAmfWeighFrom = 0x80000;
constexpr uint32_t kAmfMaxValues = 0xFFFF;

std::string amf_utf8(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// An unsigned sum that wraps is smaller than either operand, which is what the comparison detects.
// Holding at the maximum keeps a huge weight from wrapping to a small one that would be admitted.
uint64_t sat_add(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

bool amf_memory_admits(uint64_t weight) {
    if (weight < kAmfWeighFrom) return true;
    // Twice the weight is asked for, so a weight of 600000 asks for 1200000. Above half the range
    // the doubling would wrap, hence the cap.
    return pennon_memory::alloc_admission::admits_weighed(weight > UINT64_MAX / 2 ? UINT64_MAX : weight * 2,
                                                          pennon_memory::alloc_admission::Kind::Working,
                                                          "an AMF write");
}

// Identity, not content: the key is the address of the object's collector header, so two equal but
// separate objects get different keys, and a key means something only while its object is alive.
amf0::CacheKey key_of(Object o) { return reinterpret_cast<uint64_t>(o.ptr().erase().header()); }

// A key that reads as an array index: "0", or digits 1-9 first, within 32 bits positive.
std::optional<uint32_t> amf_index_key(WStr k) {
    // The largest accepted index, 2147483647, has ten digits; the length limit also keeps the sum
    // below far from overflowing.
    if (k.len() == 0 || k.len() > 10) return std::nullopt;
    if (k.len() == 1 && k.at(0) == u'0') return 0;
    // A leading zero makes the key a plain name: "7" is index 7, but "07" is not an index. Each
    // index therefore has just one spelling, which the key count in array_info relies on.
    if (k.at(0) < u'1' || k.at(0) > u'9') return std::nullopt;
    uint64_t v = 0;
    for (uint32_t i = 0; i < k.len(); ++i) {
        const uint16_t c = k.at(i);
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    // Callers cast the index to int32_t for set_element, so anything larger must stay a name.
    if (v > 0x7FFFFFFF) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// Digits only (leading zeros allowed), within 32 bits.
std::optional<uint64_t> amf_digit_key(WStr k) {
    if (k.len() == 0) return std::nullopt;
    uint64_t v = 0;
    for (uint32_t i = 0; i < k.len(); ++i) {
        const uint16_t c = k.at(i);
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
        // Tested after each digit, since the key's length is not limited here: v is at most 32
        // bits before each multiplication, so the 64-bit sum cannot wrap. "007" gives 7 and
        // "4294967296" gives nothing.
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return v;
}

bool is_function_object(const Value& v) { return v.is_object() && v.get_object().is_function(); }
bool is_display(const Value& v) { return v.is_object() && v.get_object().native().is_display_object(); }

// How an array is to be written: as a strict array of `count` unnamed elements, or as an array of
// named elements that states `count` as its length.
struct ArrayInfo {
    uint32_t count = 0;
    bool strict = false;
};

// Holds only references and the purpose, so a nested recursive_serialize can make its own while
// the limits in `st` still add up over the whole write.
struct Writing {
    Activation& a;
    Purpose purpose;
    AmfWrite& st;

    // Elements are looked up by their decimal name; an empty result is a hole, which array_info
    // takes as a reason against the strict form.
    std::optional<Value> stored(Object o, uint32_t i) {
        const AvmString name = AvmString::new_utf8(a.gc(), std::to_string(i));
        return o.get_local_stored(name.as_wstr(), a);
    }

    // For NetConnection, digit-only keys are enough for the strict form, and holes are allowed.
    // For other purposes the keys must fill 0 to count - 1 exactly, with a value in each slot that
    // the strict form accepts. With length 3 and keys "0" and "2", NetConnection gets a strict
    // array of 3, while the others get the named form with count 3.
    ArrayInfo array_info(Object o, const std::vector<AvmString>& keys) {
        int32_t length = 0;
        // A length that cannot be read counts as 0, as does a negative one; the error is not
        // passed on.
        if (auto l = o.length(a)) length = *l;
        const uint32_t len = length < 1 ? 0u : static_cast<uint32_t>(length);
        ArrayInfo info{len, false};
        if (purpose == Purpose::NetConnection) {
            uint64_t largest = 0;
            bool any = false;
            for (const AvmString& k : keys) {
                const auto v = amf_digit_key(k.as_wstr());
                if (!v) return info;
                // 4294967295 still counts as a digit key but cannot raise the count, because one
                // more than it does not fit 32 bits. Keys "0" and "5" with length 3 raise the
                // count to 6.
                if (*v != 0xFFFFFFFFull && (!any || *v > largest)) {
                    largest = *v;
                    any = true;
                }
            }
            info.strict = true;
            if (any && largest + 1 > info.count)
                info.count = static_cast<uint32_t>(std::min<uint64_t>(largest + 1, UINT32_MAX));
            return info;
        }
        if (keys.empty()) {
            // With no keys, a length of 0 gives an empty strict array, while a length of 5
            // consists of holes only and takes the named form with count 5.
            info.strict = len == 0;
            return info;
        }
        uint64_t count = len;
        std::vector<uint32_t> indices;
        indices.reserve(keys.size());
        bool all_indices = true;
        for (const AvmString& k : keys) {
            if (auto i = amf_index_key(k.as_wstr())) {
                indices.push_back(*i);
                count = std::max<uint64_t>(count, uint64_t{*i} + 1);
            } else {
                all_indices = false;
            }
        }
        info.count = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
        // The count is at least the largest index plus one and each index has one spelling, so as
        // many keys as the count means that no slot is missing.
        if (!all_indices || keys.size() != count) return info;
        // One undefined, clip, function or display object among the elements sends the entire
        // array to the named form.
        for (uint32_t i = 0; i < info.count; ++i) {
            const auto v = stored(o, i);
            if (!v || v->is_undefined() || v->is_movie_clip() || is_function_object(*v) || is_display(*v)) return info;
        }
        info.strict = true;
        return info;
    }

    // The writer `opened` holds for an object's elements, or none where the
    // object was written before (its reference is written) or the nesting is
    // too deep (undefined is written); with a writer, the caller leaves.
    template <class Child, class Opened>
    Child* enter(amf0::ObjWriter& w, std::string_view name, Opened& opened) {
        if (auto* r = std::get_if<lso_codec::Reference>(&opened)) {
            w.reference(name, *r);
            return nullptr;
        }
        // A refused entry has already set TooDeep, so the undefined is only a filler in a tree
        // that will be dropped. The depth is not raised in that case, so the caller must call
        // leave() only when it gets a writer.
        if (!st.enter()) {
            w.undefined(name);
            return nullptr;
        }
        return &std::get<Child>(opened);
    }

    // The array rule inside a writer (or at top level, through the root writer).
    void array_element(amf0::ObjWriter& w, std::string_view name, Object o, bool allow_strict) {
        const std::vector<AvmString> keys = o.get_keys(a, false);
        // Nested shared-object arrays come here whatever their keys are; only
        // serialize_with_context allows a shared object's top-level array the strict form.
        if (purpose == Purpose::SharedObject && !allow_strict) {
            auto opened = w.array(key_of(o));
            auto* child = enter<amf0::ArrayWriter>(w, name, opened);
            if (!child) return;
            recursive_serialize(a, o, *child, purpose, st);
            st.leave();
            int32_t length = 0;
            if (auto l = o.length(a)) length = *l;
            std::move(*child).commit(name, length < 0 ? 0u : static_cast<uint32_t>(length));
            return;
        }
        const ArrayInfo info = array_info(o, keys);
        if (info.strict) {
            auto opened = w.strict_array(key_of(o));
            auto* child = enter<amf0::StrictArrayWriter>(w, name, opened);
            if (!child) return;
            // Asked for the whole array before the loop, because the count can be far larger than
            // the number of keys: for NetConnection, a lone key "4000000000" gives 4000000001
            // elements.
            if (st.admits_more(info.count)) {
                for (uint32_t i = 0; i < info.count && !st.stopped(); ++i) {
                    // A hole is written as undefined, so that the elements after it keep their
                    // index.
                    const Value v = stored(o, i).value_or(Value());
                    if (is_function_object(v)) {
                        // A function also needs a placeholder here, as leaving it out would move
                        // later elements down by one. It is counted like any other value.
                        if (st.add_weight(0)) child->undefined("");
                    } else {
                        element(*child, "", v, true);
                    }
                }
            }
            st.leave();
            std::move(*child).commit(name);
            return;
        }
        auto opened = w.array(key_of(o));
        auto* child = enter<amf0::ArrayWriter>(w, name, opened);
        if (!child) return;
        // Keys are taken last to first, the same order as in recursive_serialize.
        for (size_t i = keys.size(); i-- > 0 && !st.stopped();) {
            const Value v = o.get_local_stored(keys[i].as_wstr(), a).value_or(Value());
            // Named elements carry their own key, so a function can be left out without disturbing
            // the rest; it is not counted either.
            if (is_function_object(v)) continue;
            const std::string n = amf_utf8(keys[i].as_wstr());
            element(*child, n, v, false);
        }
        st.leave();
        std::move(*child).commit(name, info.count);
    }

    // Finds the name under which the object's constructor is registered for this SWF version. With
    // no name, plain_object writes an untyped object.
    std::optional<std::string> class_name(Object o) {
        std::optional<Value> ctor;
        const WStr kCtor = WStr::from_latin1("constructor");
        // An own virtual `constructor` ends the search at once, without falling back to
        // `__constructor__`.
        if (o.has_own_virtual(a.swf_version(), kCtor)) return std::nullopt;
        if (auto c = o.get_local_stored(kCtor, a)) ctor = c;
        else ctor = o.get_local_stored(WStr::from_latin1("__constructor__"), a);
        if (!ctor || !ctor->is_object() || !a.avm1) return std::nullopt;
        const auto& list = a.avm1->env_for(a.swf_version()).constructors;
        // Searched from the end, so a constructor listed under two names gets the later one.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].second == ctor->get_object()) return amf_utf8(list[i].first.as_wstr());
        return std::nullopt;
    }

    // Serves a top-level function as well, which element would leave out. Each enter that succeeds
    // is paired with a leave once the members are done.
    void plain_object(amf0::ObjWriter& w, std::string_view name, Object o) {
        const auto cls = class_name(o);
        if (cls) {
            auto opened = w.typed_object(*cls, key_of(o));
            auto* child = enter<amf0::TypedObjectWriter>(w, name, opened);
            if (!child) return;
            recursive_serialize(a, o, *child, purpose, st);
            st.leave();
            std::move(*child).commit(name);
            return;
        }
        auto opened = w.object(key_of(o));
        auto* child = enter<amf0::ObjectWriter>(w, name, opened);
        if (!child) return;
        recursive_serialize(a, o, *child, purpose, st);
        st.leave();
        std::move(*child).commit(name);
    }

    // The result says whether the object is an XML node, not whether it was written. A failed
    // serialisation also returns true, so element does not go on to write the node as a plain
    // object, and pending_error stops the write.
    bool xml(amf0::ObjWriter& w, std::string_view name, Object o) {
        const auto node = xml_node::of_object(o);
        if (!node) return false;
        pennon_wstr::WString text;
        if (auto r = xml_node::write_node_to_string(a, *node, text); !r) {
            st.pending_error = r.error();
            return true;
        }
        w.xml(name, amf_utf8(text.as_wstr()), false);
        return true;
    }

    // One element; `in_strict` marks a strict array's element.
    void element(amf0::ObjWriter& w, std::string_view name, const Value& v, bool in_strict) {
        if (st.stopped()) return;
        // An estimate: the name counts in UTF-8 bytes, the string in its own length before
        // conversion. A string of 10 under a name of 4 weighs 96 + 14 = 110.
        const uint64_t extra = name.size() + (v.is_string() ? v.get_string().len() : 0);
        if (v.is_object()) {
            const Object o = v.get_object();
            // A container written before becomes a reference, not counted.
            if (w.cache_get(key_of(o)) && (o.is_array() || !o.is_function())) {
                if (!st.add_weight(extra)) return;
                // add_weight has just counted this value; only the count is taken back, and the
                // weight of the reference stays charged.
                --st.value_count;
                w.reference(name, *w.cache_get(key_of(o)));
                return;
            }
        }
        if (!st.add_weight(extra)) return;
        switch (v.kind()) {
            case Value::Kind::Undefined: w.undefined(name); return;
            case Value::Kind::Null: w.null(name); return;
            case Value::Kind::Bool: w.boolean(name, v.get_bool()); return;
            case Value::Kind::Number: w.number(name, v.get_number()); return;
            case Value::Kind::String: w.string(name, amf_utf8(v.get_string().as_wstr())); return;
            case Value::Kind::MovieClip: w.undefined(name); return;
            default: break;
        }
        const Object o = v.get_object();
        if (o.is_function()) {
            // Outside a strict array a function writes nothing, so its property is absent from the
            // result.
            if (in_strict) w.undefined(name);
            return;
        }
        // Tested before the object kinds below, so that a display object's properties are never
        // walked.
        if (o.native().is_display_object()) {
            w.undefined(name);
            return;
        }
        if (xml(w, name, o)) return;
        if (o.native().kind == NativeObject::Kind::Date) {
            w.date(name, o.native().n, std::nullopt);
            return;
        }
        if (o.is_array()) {
            array_element(w, name, o, purpose != Purpose::SharedObject);
            return;
        }
        plain_object(w, name, o);
    }
};

}  // namespace

std::string_view refusal_reason(Refusal r) {
    // None ends in the empty text. With no default case, compilers that check switches over enums
    // can point out a new Refusal that has no text.
    switch (r) {
        case Refusal::TooDeep: return "the value nests too deep";
        case Refusal::NoMemory: return "the write needs more memory than is left";
        case Refusal::TooManyValues: return "the write holds more than 65535 values (AMF0)";
        case Refusal::None: break;
    }
    return "";
}

// The budget is taken from the stack position at this call, so the state should be made on the
// thread that writes and where the write begins.
AmfWrite AmfWrite::with_stack_budget() {
    AmfWrite w;
    w.max_depth = pennon_core::stack_guard::amf_depth_limit(pennon_core::stack_guard::position());
    return w;
}

bool AmfWrite::enter() {
    // max_depth is fixed when the write starts; the live stack position also catches nesting that
    // uses up the stack before that number of levels is reached.
    if (depth >= max_depth || pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position())) {
        refuse(Refusal::TooDeep);
        return false;
    }
    ++depth;
    return true;
}

// Only asks and charges nothing: each element is still charged by add_weight when it is written.
// For 10000 elements at weight 0 the sum is 960000, which is over the threshold, so the admission
// is asked for 1920000.
bool AmfWrite::admits_more(uint64_t n) {
    if (stopped()) return false;
    // The division tests whether the product would overflow before it is formed.
    const uint64_t w = sat_add(weight, n > UINT64_MAX / kAmfValueWeight ? UINT64_MAX : n * kAmfValueWeight);
    if (!amf_memory_admits(w)) {
        refuse(Refusal::NoMemory);
        return false;
    }
    return true;
}

bool AmfWrite::add_weight(uint64_t extra) {
    if (stopped()) return false;
    weight = sat_add(weight, sat_add(kAmfValueWeight, extra));
    bool memory_refused = false;
    // next_check starts at 0, so the very first value is checked; one long string is thereby
    // weighed before it is converted.
    if (weight >= next_check) {
        next_check = sat_add(weight, kAmfCheckStep);
        if (!amf_memory_admits(weight)) {
            refuse(Refusal::NoMemory);
            memory_refused = true;
        }
    }
    // The 65535th value passes and the 65536th is refused. When both limits are hit by the same
    // value, the memory refusal is the one reported.
    if (value_count >= kAmfMaxValues) {
        if (!memory_refused) refuse(Refusal::TooManyValues);
        return false;
    }
    ++value_count;
    return !memory_refused;
}

void recursive_serialize(Activation& a, Object object, amf0::ObjWriter& writer, Purpose purpose, AmfWrite& st) {
    // A new Writing over the caller's `st`, so depth, weight and count carry on from the enclosing
    // object.
    Writing w{a, purpose, st};
    const std::vector<AvmString> keys = object.get_keys(a, false);
    for (size_t i = keys.size(); i-- > 0 && !st.stopped();) {
        const AvmString key = keys[i];
        Value v;
        // A listed key without a stored property is still written, as undefined.
        if (object.get_stored_property(a, key.as_wstr())) {
            auto r = object.get(key, a);
            // A property whose read fails is left out and the loop goes on; unlike an XML error,
            // this does not end the write.
            if (!r) continue;
            v = *r;
        }
        w.element(writer, amf_utf8(key.as_wstr()), v, false);
    }
}

// Strings, plain objects and arrays are handled here, and the rest goes through element. The
// result is the last element the root writer received, since the root serves only as a holder for
// one value.
Result<std::optional<lso_codec::Shared>> serialize_with_context(Activation& a, Value value, Purpose purpose) {
    AmfWrite st = AmfWrite::with_stack_budget();
    Writing w{a, purpose, st};
    amf0::Amf0Writer root;
    lso_codec::Shared out;
    if (value.is_string()) {
        if (st.add_weight(value.get_string().len()))
            out = lso_codec::make(av::String{lso_codec::SharedStr(amf_utf8(value.get_string().as_wstr()))});
    } else if (value.is_object() && !value.get_object().is_array() &&
               !value.get_object().native().is_display_object() && !xml_node::of_object(value.get_object()) &&
               value.get_object().native().kind != NativeObject::Kind::Date) {
        // A plain object (a function too): its own count of values.
        const Object o = value.get_object();
        if (st.add_weight(0)) {
            const uint32_t outer = st.value_count;
            // The members are counted from 0, so the object itself does not use up one of its
            // 65535 values. Weight and depth are not reset.
            st.value_count = 0;
            w.plain_object(root, "", o);
            st.value_count = outer;
            if (!root.elements.empty()) out = root.elements.back().value;
        }
    } else if (value.is_object() && value.get_object().is_array()) {
        if (st.add_weight(0)) {
            // Calling array_element directly, not through element, lets a top-level array be
            // strict for a shared object too.
            w.array_element(root, "", value.get_object(), true);
            if (!root.elements.empty()) out = root.elements.back().value;
        }
    } else {
        w.element(root, "", value, false);
        if (!root.elements.empty()) out = root.elements.back().value;
    }
    // A script error takes precedence over a refusal and reaches the caller as an error; a refusal
    // is logged and returned as an empty optional.
    if (st.pending_error) return std::unexpected(*st.pending_error);
    if (st.refusal != Refusal::None) {
        pennon_core::amf_guard::log_refused("an AS2 AMF message", refusal_reason(st.refusal));
        return std::optional<lso_codec::Shared>();
    }
    // Nothing was refused but nothing was written either, so the caller gets an explicit
    // undefined, distinct from the empty result of a refusal.
    if (!out) out = lso_codec::make(av::Undefined{});
    return std::optional<lso_codec::Shared>(out);
}

namespace {

// The class is whatever the global object holds under that name at the time of the read, so a
// script that has replaced it changes what is built.
std::optional<Object> amf_global_class(Activation& a, const char* name) {
    auto global = a.host().global_object(a.swf_version());
    if (!global) return std::nullopt;
    auto v = global->get_data(WStr::from_latin1(name), a.swf_version());
    if (!v || !v->is_object() || !v->get_object().is_function()) return std::nullopt;
    return v->get_object();
}

// A missing class and a constructor that fails both give undefined; the constructor's error is
// dropped here.
Value amf_construct(Activation& a, const char* cls, std::span<const Value> args) {
    auto c = amf_global_class(a, cls);
    if (!c) return Value();
    auto r = c->construct(a, args);
    return r ? *r : Value();
}

// Takes the prototype from the run-time's environment instead of looking up a global class, so a
// script's change to a global name does not matter here. Without a run-time the object gets no
// prototype.
Object amf_plain(Activation& a) {
    std::optional<Value> proto;
    if (a.avm1) proto = Value::object(a.avm1->env_for(a.swf_version()).object_proto);
    return Object::new_plain(a.gc(), proto);
}

// Notes the object made for a node before its members are read (a member may
// name it).
void amf_register(ReadReferences& refs, const lso_codec::Value& node, lso_codec::ObjectId id, Object o) {
    // Keyed by the node's address, so the tree must stay alive and in place for as long as `refs`
    // is used. emplace keeps the first object if a node is entered twice.
    refs.by_node.emplace(&node, o);
    if (id != lso_codec::ObjectId::INVALID) refs.by_id.emplace(id.value, o);
}

Value amf_array(Activation& a, const lso_codec::Value& node, lso_codec::ObjectId id, ReadReferences& refs,
                double length) {
    const Value len = Value::number(length);
    // A single number passed to Array sets the length and adds no element. The array is entered in
    // `refs` before the caller fills it, so an element can refer back to it.
    const Value made = amf_construct(a, "Array", std::span<const Value>(&len, 1));
    if (made.is_object()) amf_register(refs, node, id, made.get_object());
    return made;
}

Value deserialize_node(Activation& a, const lso_codec::Value& node, ReadReferences& refs);

Value deserialize_shared(Activation& a, const lso_codec::Shared& value, ReadReferences& refs) {
    if (!value) return Value();
    // A node met again gives the object made the first time. Numbers, strings and other simple
    // values are never entered, so they are simply built anew.
    if (auto it = refs.by_node.find(value.get()); it != refs.by_node.end()) return Value::object(it->second);
    return deserialize_node(a, *value, refs);
}

Value deserialize_node(Activation& a, const lso_codec::Value& node, ReadReferences& refs) {
    auto& mc = a.gc();
    auto str = [&](std::string_view s) { return AvmString::new_utf8(mc, s); };
    const auto& k = node.kind;
    // Negative zero also equals 0, so this turns it into plain zero; dates get the same treatment
    // below.
    if (const auto* n = std::get_if<av::Number>(&k)) return Value::number(n->value == 0 ? 0.0 : n->value);
    if (const auto* n = std::get_if<av::Integer>(&k)) return Value::number(n->value);
    if (const auto* b = std::get_if<av::Bool>(&k)) return Value::boolean(b->value);
    if (const auto* s = std::get_if<av::String>(&k)) return Value::string(str(s->value.view()));
    if (std::holds_alternative<av::Null>(k)) return Value::null();
    if (const auto* w = std::get_if<av::AMF3>(&k)) return deserialize_shared(a, w->value, refs);
    if (const auto* o = std::get_if<av::Object>(&k)) {
        const Object obj = amf_plain(a);
        amf_register(refs, node, o->id, obj);
        for (const auto& e : o->elements)
            obj.define_value(mc, str(e.name.view()), deserialize_shared(a, e.value, refs), 0);
        return Value::object(obj);
    }
    if (const auto* arr = std::get_if<av::ECMAArray>(&k)) {
        // An AMF3 array counts its dense part; index keys past it extend it.
        const double length = arr->dense.empty() ? arr->length : static_cast<double>(arr->dense.size());
        const Value made = amf_array(a, node, arr->id, refs, length);
        if (!made.is_object()) return Value();
        const Object obj = made.get_object();
        for (const auto& e : arr->associative) {
            const AvmString name = str(e.name.view());
            const Value v = deserialize_shared(a, e.value, refs);
            // "5" sets an element, while "05" or "name" is defined as an ordinary property. The
            // cast cannot go negative, because amf_index_key stops at 2147483647.
            if (auto i = amf_index_key(name.as_wstr())) (void)obj.set_element(a, static_cast<int32_t>(*i), v);
            else obj.define_value(mc, name, v, 0);
        }
        // Dense values are set after the associative ones, so they win where both name the same
        // index. The bound keeps the cast to int32_t in range.
        for (size_t i = 0; i < arr->dense.size() && i < 0x7FFFFFFF; ++i)
            (void)obj.set_element(a, static_cast<int32_t>(i), deserialize_shared(a, arr->dense[i], refs));
        return made;
    }
    if (const auto* arr = std::get_if<av::StrictArray>(&k)) {
        const Value made = amf_array(a, node, arr->id, refs, static_cast<double>(arr->values.size()));
        if (!made.is_object()) return Value();
        const Object obj = made.get_object();
        for (size_t i = 0; i < arr->values.size() && i < 0x7FFFFFFF; ++i)
            (void)obj.set_element(a, static_cast<int32_t>(i), deserialize_shared(a, arr->values[i], refs));
        return made;
    }
    if (const auto* d = std::get_if<av::Date>(&k)) {
        const Value t = Value::number(d->time == 0 ? 0.0 : d->time);
        const Value made = amf_construct(a, "Date", std::span<const Value>(&t, 1));
        // These nodes have no members that could refer back, so entering the object after
        // construction is early enough. It can be found by its node only, as no id is given.
        if (made.is_object()) amf_register(refs, node, lso_codec::ObjectId::INVALID, made.get_object());
        return made;
    }
    if (const auto* x = std::get_if<av::XML>(&k)) {
        const Value t = Value::string(str(x->content.view()));
        const Value made = amf_construct(a, "XML", std::span<const Value>(&t, 1));
        if (made.is_object()) amf_register(refs, node, lso_codec::ObjectId::INVALID, made.get_object());
        return made;
    }
    if (const auto* r = std::get_if<av::Reference>(&k)) {
        // The index leads to a node in the decoder's table, and that node's address to the object
        // made from it. An index past the end, a missing table or a node not yet turned into an
        // object gives undefined.
        if (refs.table && r->value.value < refs.table->size())
            if (auto it = refs.by_node.find((*refs.table)[r->value.value].get()); it != refs.by_node.end())
                return Value::object(it->second);
        return Value();
    }
    if (const auto* r = std::get_if<av::Amf3ObjectReference>(&k)) {
        if (auto it = refs.by_id.find(r->id.value); it != refs.by_id.end()) return Value::object(it->second);
        return Value();
    }
    return Value();
}

}  // namespace

// The caller owns `refs`; passing the same one for several values keeps objects shared between
// them.
Value deserialize_value(Activation& a, const lso_codec::Shared& value, ReadReferences& refs) {
    return deserialize_shared(a, value, refs);
}

}  // namespace pennon_core::avm1::amf
