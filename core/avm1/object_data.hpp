#pragma once
// The record behind an AVM1 object: properties, watchers, interfaces and the
// native payload.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/avm1/object.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/value.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

struct Property {
    Value value;
    Object getter;  // null: a plain data property
    Object setter;
    uint32_t id = 0;
    uint16_t attributes = 0;

    Property() = default;
    Property(Value v, Object get, Object set, uint32_t i, uint16_t attrs) noexcept
        : value(v), getter(get), setter(set), id(i), attributes(attrs) {}
    // Copied field by field: g++ 12 copies a whole record past 32 bytes as
    // a string copy (rep movs), which every new member paid twice.
    Property(const Property& o) noexcept
        : value(o.value), getter(o.getter), setter(o.setter), id(o.id), attributes(o.attributes) {}
    Property& operator=(const Property& o) noexcept {
        value = o.value;
        getter = o.getter;
        setter = o.setter;
        id = o.id;
        attributes = o.attributes;
        return *this;
    }

    bool is_virtual() const noexcept { return static_cast<bool>(getter); }
    void trace(pennon_gc::Tracer& t) const {
        value.trace(t);
        getter.trace(t);
        setter.trace(t);
    }
};

struct Watcher {
    Object callback;
    Value user_data;
    void trace(pennon_gc::Tracer& t) const {
        callback.trace(t);
        user_data.trace(t);
    }
};

// The super value of a method: this throughout the method and the prototype
// depth of the running method.
struct SuperObject {
    Object this_obj;
    uint8_t depth = 0;
};

// The native payload; exactly one kind per object. The kinds are in the
// order of their discriminants.
struct NativeObject {
    enum class Kind : uint8_t {
        None,
        Super,
        Bool,
        Number,
        String,
        Array,
        Function,
        Stage,
        MovieClip,
        Button,
        EditText,
        Video,
        Date,
        BlurFilter,
        BevelFilter,
        GlowFilter,
        DropShadowFilter,
        ColorMatrixFilter,
        DisplacementMapFilter,
        ConvolutionFilter,
        GradientBevelFilter,
        GradientGlowFilter,
        ColorTransform,
        Transform,
        TextFormat,
        NetStream,
        BitmapData,
        Xml,
        XmlNode,
        SharedObject,
        XmlSocket,
        FileReference,
        NetConnection,
        LocalConnection,
        Sound,
        StyleSheet,
        TextSnapshot,
    };

    Kind kind = Kind::None;
    bool b = false;           // Bool
    uint8_t super_depth = 0;  // Super
    double n = 0;             // Number, Date
    // String: its text; Function: its data; Super: its this object; the
    // display-object kinds and native classes: their object.
    pennon_gc::GcErased handle;

    AvmString s() const noexcept {
        return AvmString(handle.downcast_unchecked<pennon_common::avm_string::AvmStringRepr>());
    }
    pennon_gc::Gc<FunctionData> function() const noexcept { return handle.downcast_unchecked<FunctionData>(); }
    Object super_this() const noexcept { return Object(handle.downcast_unchecked<ObjectData>()); }

    static NativeObject none() noexcept { return {}; }
    static NativeObject array() noexcept {
        NativeObject o;
        o.kind = Kind::Array;
        return o;
    }
    static NativeObject stage() noexcept {
        NativeObject o;
        o.kind = Kind::Stage;
        return o;
    }
    static NativeObject boolean(bool v) noexcept {
        NativeObject o;
        o.kind = Kind::Bool;
        o.b = v;
        return o;
    }
    static NativeObject number(double v) noexcept {
        NativeObject o;
        o.kind = Kind::Number;
        o.n = v;
        return o;
    }
    static NativeObject date(double v) noexcept {
        NativeObject o;
        o.kind = Kind::Date;
        o.n = v;
        return o;
    }
    static NativeObject string(AvmString v) noexcept {
        NativeObject o;
        o.kind = Kind::String;
        o.handle = v.repr().erase();
        return o;
    }
    static NativeObject super_object(Object this_obj, uint8_t depth) noexcept {
        NativeObject o;
        o.kind = Kind::Super;
        o.handle = this_obj.ptr().erase();
        o.super_depth = depth;
        return o;
    }
    static NativeObject function_of(pennon_gc::Gc<FunctionData> f) noexcept {
        NativeObject o;
        o.kind = Kind::Function;
        o.handle = f.erase();
        return o;
    }
    static NativeObject with_handle(Kind k, pennon_gc::GcErased h) noexcept {
        NativeObject o;
        o.kind = k;
        o.handle = h;
        return o;
    }

    bool is_display_object() const noexcept { return kind >= Kind::MovieClip && kind <= Kind::Video; }
    SuperObject super_data() const noexcept { return SuperObject{super_this(), super_depth}; }

    void trace(pennon_gc::Tracer& t) const { t.visit(handle); }
};

// Watchers and interface lists are rare: they live behind pointers, made on
// first use, so that the common object stays small.
struct ObjectData {
    // Provided, so that a new record is not zeroed whole first (the map's
    // room for its inline entries is written only as they are made).
    ObjectData() noexcept {}

    PropertyMap<Property> properties;
    std::unique_ptr<PropertyMap<Watcher>> watchers;
    // Unset until set_interfaces; an unset list counts as empty.
    std::unique_ptr<std::vector<Object>> interfaces;
    NativeObject native;

    [[gnu::always_inline]] bool has_watchers() const noexcept { return watchers && !watchers->is_empty(); }

    void trace(pennon_gc::Tracer& t) const {
        properties.trace(t);
        if (watchers) watchers->trace(t);
        if (interfaces)
            for (const Object& o : *interfaces) o.trace(t);
        native.trace(t);
    }
};

static_assert(sizeof(NativeObject) == 24);
// With the collector's 16-byte header a record takes the 464-byte class;
// a field more moves every plain object up a class.
static_assert(sizeof(ObjectData) == 448);

// The object's own "__proto__" value (undefined without one), as
// Object::proto_value gives it; inline while the map keeps its position.
[[gnu::always_inline]] inline Value first_proto(Object o) {
    const auto& props = o.ptr()->properties;
    const uint32_t pos = props.known_proto();
    if (pos == PropertyMap<Property>::NONE) return Value();
    if (pos != PropertyMap<Property>::kProtoUnknown) return props.value(pos).value;
    return o.proto_value();
}

// A read of an accessor property: its getter called on `this_obj` (the
// property's id for the recursion limit), a failure as a read gives it
// (`stored`, the property's own value, past the property recursion limit).
Result<Value> call_getter(Activation& activation, Object getter, Object this_obj, Value stored, uint32_t id);
// What a getter's call gives the read: its failure
// becomes `stored` past the property recursion limit, undefined for most
// other errors.
Result<Value> getter_outcome(Result<Value> r, const Value& stored);

// Stores a value over an existing data property (clearing its version bits)
// and tells cached lookups of the changes they must see.
void store_value(PropertyMap<Property>& props, uint32_t pos, Property& p, Value value);

}  // namespace pennon_core::avm1
