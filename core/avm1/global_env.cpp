// The global environments: Object and Function, every class of the table in
// its order with its super prototype, the singleton objects, the global
// table, the packages, and the global scope. The classes' native methods and
// tables come with the library's natives; until then their bodies do nothing.
#include "core/avm1/global_env.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/asnative.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

using pennon_wstr::WStr;

// The classes in the order they are made: name, super class (none: Object),
// and whether the class object gets its prototype after its constructor.
struct ClassRow {
    const char* name;
    const char* super;
    bool order;
};
constexpr ClassRow kClasses[] = {
    {"Button", nullptr, false},
    {"MovieClip", nullptr, true},
    {"Sound", nullptr, false},
    {"StyleSheet", nullptr, false},
    {"TextField", nullptr, false},
    {"TextFormat", nullptr, false},
    {"Array", nullptr, false},
    {"Color", nullptr, true},
    {"XMLNode", nullptr, false},
    {"String", nullptr, false},
    {"Number", nullptr, false},
    {"Boolean", nullptr, false},
    {"LoadVars", nullptr, false},
    {"LocalConnection", nullptr, false},
    {"ColorTransform", nullptr, false},
    {"ExternalInterface", nullptr, true},
    {"MovieClipLoader", nullptr, false},
    {"Video", nullptr, false},
    {"NetStream", nullptr, false},
    {"NetConnection", nullptr, false},
    {"XMLSocket", nullptr, true},
    {"XML", "XMLNode", false},
    {"Date", nullptr, false},
    {"Transform", nullptr, false},
    {"BitmapFilter", nullptr, false},
    {"BlurFilter", "BitmapFilter", false},
    {"BevelFilter", "BitmapFilter", false},
    {"GlowFilter", "BitmapFilter", false},
    {"DropShadowFilter", "BitmapFilter", false},
    {"ColorMatrixFilter", "BitmapFilter", false},
    {"DisplacementMapFilter", "BitmapFilter", false},
    {"ConvolutionFilter", "BitmapFilter", false},
    {"GradientBevelFilter", "BitmapFilter", false},
    {"GradientGlowFilter", "BitmapFilter", false},
    {"BitmapData", nullptr, false},
    {"FileReference", nullptr, true},
    {"FileReferenceList", nullptr, true},
    {"SharedObject", nullptr, true},
    {"Camera", nullptr, true},
    {"Microphone", nullptr, true},
    {"PrintJob", nullptr, false},
    {"TextSnapshot", nullptr, false},
    {"System.Product", nullptr, false},
    {"TextRenderer", nullptr, false},
    {"StageCapture", nullptr, false},
    {"ActionGenerator", nullptr, true},
    {"Configuration", nullptr, true},
    {"AssetCache", nullptr, true},
    {"RemoteLSOUsage", nullptr, true},
};

class Builder {
public:
    explicit Builder(pennon_gc::Mutation& mc) : mc_(mc) {}

    AvmString name(std::string_view s) const { return AvmString::new_ascii_static(mc_, s); }
    Object plain(Object proto) const { return Object::new_plain(mc_, Value::object(proto)); }
    Object function(NativeFunction f, std::optional<Value> fn_proto) const {
        return FunctionObject::build(mc_, FunctionData::of_native(f), fn_proto, std::nullopt);
    }
    void define(Object o, std::string_view key, Value v, uint16_t attributes) const {
        o.define_value(mc_, name(key), v, attributes);
    }

private:
    pennon_gc::Mutation& mc_;
};

}  // namespace

GlobalEnv GlobalEnv::create(pennon_gc::Mutation& mc, pennon_common::avm_string::StringContext&) {
    GlobalEnv env;
    const Builder b(mc);
    constexpr uint16_t hidden = attr::DONT_ENUM | attr::DONT_DELETE;

    // Object and Function, linked to each other.
    env.object_proto = Object::new_without_proto(mc);
    env.function_proto = Object::new_without_proto(mc);
    env.object_ctor = FunctionObject::build_class_object(
        mc, FunctionData::of_native(globals::object::function, globals::object::constructor), env.function_proto,
        env.object_proto, Value::object(env.object_proto), false);
    const Value fn_proto = Value::object(env.function_proto);
    {
        const char* members[] = {"watch",    "unwatch",        "addProperty",   "valueOf",
                                 "toString", "hasOwnProperty", "isPrototypeOf", "isPropertyEnumerable"};
        const uint16_t attrs[] = {0x83, 0x83, 0x83, 3, 3, 0x83, 0x83, 0x83};
        for (uint16_t i = 0; i < 8; ++i)
            b.define(env.object_proto, members[i],
                     Value::object(b.function(globals::native_at(globals::object::binding, i), fn_proto)), attrs[i]);
        const Object locale = FunctionObject::build(mc, FunctionData::of_native(globals::object::to_locale_string),
                                                    fn_proto, b.plain(env.object_proto));
        b.define(env.object_proto, "toLocaleString", Value::object(locale), hidden);
        b.define(env.object_ctor, "registerClass",
                 Value::object(b.function(globals::native_at(globals::object::binding, 8), fn_proto)),
                 hidden | attr::READ_ONLY);
    }
    const Object function_ctor = FunctionObject::build_class_object(
        mc, FunctionData::of_native(globals::function::function, globals::function::constructor), env.function_proto,
        env.function_proto, Value::object(env.object_proto), false);
    b.define(env.function_proto, "call", Value::object(b.function(globals::function::call, fn_proto)), hidden);
    b.define(env.function_proto, "apply", Value::object(b.function(globals::function::apply, fn_proto)), hidden);
    env.object_ctor.define_value(mc, b.name("constructor"), Value::object(function_ctor), hidden);
    function_ctor.define_value(mc, b.name("constructor"), Value::object(function_ctor), hidden);
    env.function_proto.define_value(mc, b.name("__proto__"), Value::object(env.object_proto), hidden);

    // The packages, linked last.
    const Object flash = b.plain(env.object_proto);
    std::map<std::string, Object> packages;
    for (const char* p : {"external", "geom", "filters", "display", "net", "text", "automation"})
        packages[p] = b.plain(env.object_proto);

    // The classes, with the singletons made between them.
    std::map<std::string, Object> classes, prototypes, singletons;
    auto singleton = [&](const char* name, const NativeObject& native = NativeObject::none()) {
        singletons[name] = Object::new_impl(mc, Value::object(env.object_proto), native);
    };
    for (const ClassRow& row : kClasses) {
        const Object super_proto = row.super ? prototypes.at(row.super) : env.object_proto;
        Object proto;
        if (std::string_view(row.name) == "Array")
            proto = Object::new_impl(mc, Value::object(super_proto), NativeObject::array());
        else proto = b.plain(super_proto);
        prototypes[row.name] = proto;
        const std::string_view n = row.name;
        const FunctionData body = n == "Array"
                                      ? FunctionData::of_native(globals::array::array, globals::array::constructor)
                                      : globals::class_body(n);
        classes[row.name] = FunctionObject::build_class_object(mc, body, env.function_proto, proto,
                                                               Value::object(function_ctor), row.order);
        if (n == "Array") {
            const char* members[] = {"push", "pop",    "concat",   "shift", "unshift", "slice",
                                     "join", "splice", "toString", "sort",  "reverse", "sortOn"};
            const uint16_t index[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            for (size_t i = 0; i < 12; ++i)
                b.define(proto, members[i],
                         Value::object(b.function(globals::native_at(globals::array::binding, index[i]), fn_proto)),
                         hidden);
            const std::pair<const char*, double> constants[] = {
                {"CASEINSENSITIVE", globals::array::CASEINSENSITIVE},
                {"DESCENDING", globals::array::DESCENDING},
                {"UNIQUESORT", globals::array::UNIQUESORT},
                {"RETURNINDEXEDARRAY", globals::array::RETURNINDEXEDARRAY},
                {"NUMERIC", globals::array::NUMERIC}};
            for (const auto& [name, value] : constants) b.define(classes[row.name], name, Value::number(value), 0);
        }
        if (n == "SharedObject") singleton("Selection");
        if (n == "TextSnapshot") {
            for (const char* s : {"System", "security", "capabilities", "IME"}) singleton(s);
        }
        if (n == "System.Product") {
            for (const char* s : {"Math", "SoundCodec", "Mouse", "Key"}) singleton(s);
            singleton("Stage", NativeObject::stage());
            singleton("Accessibility");
            b.define(singletons.at("SoundCodec"), "SPEEX", Value::string(b.name("Speex")), 0);
            b.define(singletons.at("SoundCodec"), "NELLYMOSER", Value::string(b.name("Nellymoser")), 0);
        }
    }
    env.array_proto = prototypes.at("Array");
    env.string_ctor = classes.at("String");
    env.string_proto = prototypes.at("String");
    env.movie_clip_proto = prototypes.at("MovieClip");
    env.button_proto = prototypes.at("Button");
    env.video_proto = prototypes.at("Video");
    env.text_field_proto = prototypes.at("TextField");

    // The global object and its table.
    env.global = Object::new_without_proto(mc);
    const Object g = env.global;
    const uint16_t e = attr::DONT_ENUM;
    auto cls = [&](const char* n) { return Value::object(classes.at(n)); };
    auto method = [&](NativeFunction f = empty_native) { return Value::object(b.function(f, fn_proto)); };
    b.define(g, "ASnative", Value::object(b.function(globals::asnative::asnative, std::nullopt)), e);
    b.define(g, "Object", Value::object(env.object_ctor), e);
    b.define(g, "Function", Value::object(function_ctor), e | attr::VERSION_6);
    g.add_property(mc, b.name("NaN"), b.function(globals::get_nan, fn_proto), std::nullopt, e);
    g.add_property(mc, b.name("Infinity"), b.function(globals::get_infinity, fn_proto), std::nullopt, e);
    b.define(g, "MovieClip", cls("MovieClip"), e);
    b.define(g, "XMLSocket", cls("XMLSocket"), e);
    b.define(g, "AsBroadcaster", Value::null(), e);
    b.define(g, "Color", cls("Color"), e);
    b.define(g, "NetConnection", cls("NetConnection"), e);
    b.define(g, "NetStream", cls("NetStream"), e);
    b.define(g, "Camera", cls("Camera"), e);
    b.define(g, "Microphone", cls("Microphone"), e);
    b.define(g, "SharedObject", cls("SharedObject"), e);
    for (const char* placeholder : {"ContextMenuItem", "ContextMenu", "Error", "AsSetupError"})
        b.define(g, placeholder, Value::null(), e);
    b.define(g, "AssetCache", cls("AssetCache"), e);
    b.define(g, "RemoteLSOUsage", cls("RemoteLSOUsage"), e);
    b.define(g, "ASSetPropFlags", method(globals::object::as_set_prop_flags), e);
    b.define(g, "ASSetNative", Value::object(b.function(globals::asnative::as_set_native, fn_proto)), e);
    b.define(g, "ASSetNativeAccessor", Value::object(b.function(globals::asnative::as_set_native_accessor, fn_proto)),
             e);
    const char* global_table[] = {"escape", "unescape", "parseInt", "parseFloat"};
    for (uint16_t i = 0; i < 4; ++i)
        b.define(g, global_table[i],
                 Value::object(b.function(globals::native_at(globals::global_functions, i), fn_proto)), e);
    // The library movie makes trace ASnative(100, 4).
    b.define(g, "trace", Value::null(), e);
    b.define(g, "updateAfterEvent", method(globals::update_after_event), e);
    b.define(g, "isNaN", method(globals::is_nan), e);
    b.define(g, "isFinite", method(globals::is_finite), e);
    b.define(g, "setInterval", method(), e);
    const Value clear_interval = method();
    b.define(g, "clearTimeout", clear_interval, e);
    b.define(g, "clearInterval", clear_interval, e);
    b.define(g, "setTimeout", method(), e);
    b.define(g, "o", Value::null(), e);
    for (const char* c : {"Number", "Boolean", "Date", "String", "Array"}) b.define(g, c, cls(c), e);
    b.define(g, "Math", Value::object(singletons.at("Math")), e);
    for (const char* c : {"Sound", "XMLNode", "XML", "LoadVars"}) b.define(g, c, cls(c), e);
    for (const char* s : {"Selection", "Mouse", "Key"}) b.define(g, s, Value::object(singletons.at(s)), e);
    for (const char* c : {"Button", "TextField", "TextFormat"}) b.define(g, c, cls(c), e);
    b.define(g, "Stage", Value::object(singletons.at("Stage")), e);
    b.define(g, "Video", cls("Video"), e);
    for (const char* s : {"Accessibility", "SoundCodec", "System"}) b.define(g, s, Value::object(singletons.at(s)), e);
    b.define(g, "flash", Value::object(flash), e);
    b.define(g, "textRenderer", cls("TextRenderer"), e);
    for (const char* c : {"LocalConnection", "MovieClipLoader", "PrintJob", "TextSnapshot"}) b.define(g, c, cls(c), e);

    // The packages and sub-objects.
    for (const char* p : {"text", "display", "filters", "geom", "net", "external", "automation"})
        b.define(flash, p, Value::object(packages.at(p)), 0);
    for (const char* c : {"StageCapture", "ActionGenerator", "Configuration"})
        b.define(packages.at("automation"), c, cls(c), 0);
    b.define(packages.at("display"), "BitmapData", cls("BitmapData"), 0);
    b.define(packages.at("external"), "ExternalInterface", cls("ExternalInterface"), 0);
    for (const char* c :
         {"BitmapFilter", "DropShadowFilter", "BlurFilter", "GlowFilter", "BevelFilter", "GradientGlowFilter",
          "GradientBevelFilter", "ConvolutionFilter", "ColorMatrixFilter", "DisplacementMapFilter"})
        b.define(packages.at("filters"), c, cls(c), 0);
    for (const char* placeholder : {"Rectangle", "Point", "Matrix"})
        b.define(packages.at("geom"), placeholder, Value::null(), 0);
    b.define(packages.at("geom"), "ColorTransform", cls("ColorTransform"), 0);
    b.define(packages.at("geom"), "Transform", cls("Transform"), 0);
    b.define(packages.at("net"), "FileReference", cls("FileReference"), 0);
    b.define(packages.at("net"), "FileReferenceList", cls("FileReferenceList"), 0);
    b.define(packages.at("text"), "TextRenderer", cls("TextRenderer"), 0);
    const Object system = singletons.at("System");
    b.define(system, "capabilities", Value::object(singletons.at("capabilities")), 0);
    b.define(system, "Product", cls("System.Product"), 0);
    b.define(system, "security", Value::object(singletons.at("security")), 0);
    b.define(system, "IME", Value::object(singletons.at("IME")), 0);
    b.define(classes.at("TextField"), "StyleSheet", cls("StyleSheet"),
             attr::DONT_ENUM | attr::IGNORE_IN_6 | attr::VERSION_7);

    env.string_methods = globals::fill_classes(globals::ClassTables{
        mc, g, env.object_proto, env.function_proto, [&](const char* n) { return classes.at(n); },
        [&](const char* n) { return prototypes.at(n); }, [&](const char* n) { return singletons.at(n); }});

    env.global_scope = Scope::make(mc, nullptr, ScopeKind::Global, env.global);
    return env;
}

std::optional<Object> GlobalEnv::constructor_for(WStr name, bool case_sensitive) const {
    for (const auto& [key, ctor] : constructors) {
        if (case_sensitive ? WStr(key) == name : pennon_wstr::ops::str_eq_ignore_case(WStr(key), name)) return ctor;
    }
    return std::nullopt;
}

Object make_array(Activation& activation, std::span<const Value> values) {
    std::optional<Value> proto;
    if (activation.avm1) {
        proto = Value::object(activation.avm1->env_for(activation.swf_version()).array_proto);
    } else if (auto global = activation.host().global_object(activation.swf_version())) {
        if (auto ctor = global->get_data(WStr::from_latin1("Array"), activation.swf_version());
            ctor && ctor->is_object())
            proto = ctor->get_object().get_data(WStr::from_latin1("prototype"), activation.swf_version());
    }
    const Object array = Object::new_impl(activation.gc(), proto, NativeObject::array());
    // "length" is hidden and permanent, as the Array constructor makes it.
    array.define_value(activation.gc(), activation.common().str_length, Value::number(0),
                       attr::DONT_ENUM | attr::DONT_DELETE);
    for (size_t i = 0; i < values.size(); ++i) (void)array.set_element(activation, static_cast<int32_t>(i), values[i]);
    array.set_length(activation.gc(), activation.swf_version(), static_cast<int32_t>(values.size()));
    return array;
}

}  // namespace pennon_core::avm1
