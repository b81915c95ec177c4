// The arrays the natives make. make() keeps what it found of the global
// "Array" for the lookup epoch (split makes one per call); the elements go
// straight into the new map's run, in the room made at once.
#include "core/avm1/array_builder.hpp"

#include <algorithm>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"

namespace pennon_core::avm1 {

namespace {

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
constexpr uint64_t kProtoHash = folded_name_hash("__proto__");
constexpr uint64_t kConstructorHash = folded_name_hash("constructor");
constexpr uint64_t kLengthHash = folded_name_hash("length");

// The slot of `name` in `o`'s map as get_data finds it, the map observed so
// that the slot (or its absence) holds through the epoch; null when missing.
const Property* observed_slot(Object o, WStr name, uint8_t version) {
    const auto& props = o.ptr()->properties;
    props.observe();
    const uint32_t pos = props.find(name, case_sensitive_for(version));
    return pos == PropertyMap<Property>::NONE ? nullptr : &props.value(pos);
}

// The constructor and prototype get_data would read, from the memo while it
// holds: the global is the environment's and its entry still holds the
// constructor the memo found. False: read them generally.
bool memo_reads(Activation& a, Object global, std::optional<Value>& proto, std::optional<Object>& ctor) {
    if (!a.avm1) return false;
    const uint8_t version = a.swf_version();
    const GlobalEnv& env = a.avm1->env_for(version);
    if (!(global == env.global)) return false;
    ArrayBuilderMemo& m = env.array_builder;
    const auto& common = a.common();
    if (m.epoch != lookup_epoch() || m.version != version) {
        const uint64_t epoch = lookup_epoch();
        m = ArrayBuilderMemo{};
        const Property* ctor_slot = observed_slot(global, common.str_Array, version);
        if (!ctor_slot || !ctor_slot->value.is_object()) return false;
        m.ctor = ctor_slot->value.get_object();
        m.ctor_slot = ctor_slot;
        m.proto_slot = observed_slot(m.ctor, common.str_prototype, version);
        m.version = version;
        m.epoch = epoch;
    }
    const Value& held = m.ctor_slot->value;
    if (!held.is_object() || !(held.get_object() == m.ctor)) return false;
    ctor = m.ctor;
    if (m.proto_slot) proto = m.proto_slot->value;
    return true;
}

}  // namespace

ArrayBuilder ArrayBuilder::make(Activation& activation) {
    ArrayBuilder b;
    auto global = activation.host().global_object(activation.swf_version());
    if (!global) return b;
    std::optional<Object> ctor;
    if (!memo_reads(activation, *global, b.proto_, ctor)) {
        const auto& c = activation.common();
        auto array = global->get_data(c.str_Array, activation.swf_version());
        if (!array || !array->is_object()) return b;
        ctor = array->get_object();
        b.proto_ = ctor->get_data(c.str_prototype, activation.swf_version());
    }
    if (b.proto_ || activation.context().player_version >= 18) b.constructor_ = ctor;
    return b;
}

ArrayBuilder::Fill ArrayBuilder::start(Activation& activation, size_t room) const {
    // A new object holds none of these names yet: everything goes in without
    // lookups, the names' hashes known, in room made at once; its payload is
    // the array's from the start (nothing sees it before finish).
    auto& mc = activation.gc();
    const auto& c = activation.common();
    const auto data = mc.alloc<ObjectData>();
    ObjectData& d = data.write(mc);
    d.native = NativeObject::array();
    Fill f;
    f.array_ = Object(data);
    f.props_ = &d.properties;
    f.has_proto_ = proto_.has_value();
    f.props_->reserve_entries(room + 2 + (proto_ ? 1 : 0));
    const uint32_t id = next_property_ids((proto_ ? 1 : 0) + (constructor_ ? 1 : 0));
    const uint32_t ctor_id = proto_ ? id + 1 : id;
    // The prototype link and "constructor" written together where both are made.
    if (proto_ && constructor_ &&
        f.props_->start_with_proto_and(c.str___proto__, kProtoHash, Property{*proto_, {}, {}, id, kHidden},
                                       c.str_constructor, kConstructorHash,
                                       Property{Value::object(*constructor_), {}, {}, ctor_id, kHidden}))
        return f;
    if (proto_) f.props_->start_with_proto(c.str___proto__, kProtoHash, Property{*proto_, {}, {}, id, kHidden});
    if (constructor_)
        f.props_->append(c.str_constructor, kConstructorHash,
                         Property{Value::object(*constructor_), {}, {}, ctor_id, kHidden});
    return f;
}

void ArrayBuilder::Fill::push_value(const Value& value) {
    props_->push_new_element(Property{value, {}, {}, next_property_id(), 0});
    ++n_;
}

void ArrayBuilder::Fill::push(Activation&, const Value& value) { push_value(value); }

void ArrayBuilder::Fill::push_each_impl(Activation& activation, uint32_t n, Value (*next)(void*, uint32_t),
                                        void* state) {
    const uint32_t id = next_property_ids(n);
    const bool written = n_ == 0 && props_->append_new_run(n, [&](uint32_t i) {
        return Property{next(state, i), {}, {}, id + i, 0};
    });
    if (written) {
        n_ += n;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) push(activation, next(state, i));
}

void ArrayBuilder::Fill::push_parts(Activation& activation, AvmString text, const uint32_t* ends, uint32_t n) {
    auto& strings = activation.strings();
    const auto& common = activation.common();
    const WStr w = text.as_wstr();
    const auto owner = pennon_common::avm_string::StringContext::owner_of(text);
    const uint32_t id = next_property_ids(n);
    // What substring makes of each, the text's owner found once (inline:
    // a call each costs as much as the piece).
    const auto piece = [&](uint32_t i) __attribute__((always_inline)) {
        const uint32_t b = i == 0 ? 0 : ends[i - 1] + 1, e = ends[i];
        if (e == b) return Value::string(common.empty());
        if (e == b + 1 && w.at(b) < 128) return Value::string(common.ascii_char(w.at(b)));
        return Value::string(strings.dependent(owner, w.slice(b, e)));
    };
    // Made in place, without a call for each piece.
    if (n_ == 0 && props_->append_new_run(n, [&](uint32_t i) { return Property{piece(i), {}, {}, id + i, 0}; })) {
        n_ += n;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) push(activation, piece(i));
}

Object ArrayBuilder::Fill::finish(Activation& activation) {
    const uint32_t length =
        props_->append(activation.common().str_length, kLengthHash,
                       Property{Value::number(static_cast<double>(n_)), {}, {}, next_property_id(), kHidden});
    // Its first reads of both (the length, the chain's walk) then find them at once.
    props_->keep_array_places(has_proto_ ? 0 : PropertyMap<Property>::NONE, length);
    return array_;
}

Object ArrayBuilder::with(Activation& activation, std::span<const Value> values) const {
    Fill f = start(activation, values.size());
    f.push_each(activation, static_cast<uint32_t>(values.size()), [&](uint32_t i) { return values[i]; });
    return f.finish(activation);
}

void ArrayBuilder::init_with(Activation& activation, Object obj, std::span<const Value> values) {
    auto& mc = activation.gc();
    Context& ctx = activation.context();
    for (size_t i = 0; i < values.size(); ++i)
        obj.define_value(mc, ctx.index_name(static_cast<int64_t>(i)), values[i], 0);
    obj.define_value(mc, activation.common().str_length, Value::number(static_cast<double>(values.size())), kHidden);
    obj.set_native(mc, NativeObject::array());
}

}  // namespace pennon_core::avm1
