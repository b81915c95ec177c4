// The classes kept only so that movies using them run on: printing,
// microphone and camera capture, accessibility, test automation, the asset
// cache and remote shared-object usage. Each member logs its stub once and
// gives a fixed value.
#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"

namespace pennon_core::avm1::globals::stubs {

Result<Value> accessibility_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    constexpr const char* names[] = {"isActive", "sendEvent", "updateProperties"};
    if (index > 2) return Value();
    stub_method(a, "Accessibility", names[index]);
    return index == 0 ? Value::boolean(false) : Value();
}

Result<Value> camera_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    constexpr const char* names[] = {"setMode",        "setQuality",  "setKeyFrameInterval",
                                     "setMotionLevel", "setLoopback", "setCursor"};
    if (index <= 5) {
        stub_method(a, "Camera", names[index]);
        return Value();
    }
    if (index == 200) {
        stub_method(a, "Camera", "get");
        return Value::null();
    }
    if (index == 201) {
        stub_method(a, "Camera", "names");
        return Value::object(ArrayBuilder::make(a).empty(a));
    }
    return Value();
}

Result<Value> stage_capture_method(Activation& a, Object this_obj, std::span<const Value>, uint16_t index) {
    constexpr const char* names[] = {"capture",     "cancel",      "getFileNameBase",       "setFileNameBase",
                                     "getClipRect", "setClipRect", "listenForStageCapture", "valueOf",
                                     "toString"};
    if (index == 100) {
        stub_constructor(a, "flash.automation.StageCapture");
        return Value::object(this_obj);
    }
    if (index > 8) return Value();
    stub_method(a, "flash.automation.StageCapture", names[index]);
    return Value();
}

Result<Value> action_generator_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    constexpr const char* names[] = {"generateAction", "generateActions", nullptr, "valueOf", "toString"};
    if (index > 4 || !names[index]) return Value();
    stub_method(a, "flash.automation.ActionGenerator", names[index]);
    return Value();
}

Result<Value> configuration_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    constexpr const char* names[] = {"getTestAutomationConfiguration",
                                     "getDeviceConfiguration",
                                     "setDeviceConfiguration",
                                     nullptr,
                                     "valueOf",
                                     "toString"};
    if (index > 5 || !names[index]) return Value();
    stub_method(a, "flash.automation.Configuration", names[index]);
    return Value();
}

}  // namespace pennon_core::avm1::globals::stubs

namespace pennon_core::avm1::globals::stubs {

namespace {

// The members without a class number: (class, member, result).
enum class Gives : uint8_t { Undefined, Zero, Null, EmptyArray };
struct Named {
    const char* cls;
    const char* member;
    Gives gives;
};
constexpr Named kNamed[] = {
    {"PrintJob", "start", Gives::Undefined},
    {"PrintJob", "addPage", Gives::Undefined},
    {"PrintJob", "send", Gives::Undefined},
    {"PrintJob", "paperHeight", Gives::Zero},
    {"PrintJob", "paperWidth", Gives::Zero},
    {"PrintJob", "pageHeight", Gives::Zero},
    {"PrintJob", "pageWidth", Gives::Zero},
    {"PrintJob", "orientation", Gives::Zero},
    {"Microphone", "setSilenceLevel", Gives::Undefined},
    {"Microphone", "setRate", Gives::Undefined},
    {"Microphone", "setGain", Gives::Undefined},
    {"Microphone", "setUseEchoSuppression", Gives::Undefined},
    {"Microphone", "setCodec", Gives::Undefined},
    {"Microphone", "setFramesPerPacket", Gives::Undefined},
    {"Microphone", "setEncodeQuality", Gives::Undefined},
    {"Microphone", "get", Gives::Null},
    {"Microphone", "names", Gives::EmptyArray},
    {"AssetCache", "purge", Gives::Undefined},
    {"AssetCache", "getDiskUsage", Gives::Zero},
    {"RemoteLSOUsage", "getURLPageSupport", Gives::Undefined},
};

Result<Value> named(Activation& a, Object, std::span<const Value>, uint16_t index) {
    const Named& n = kNamed[index];
    stub_method(a, n.cls, n.member);
    switch (n.gives) {
        case Gives::Undefined: return Value();
        case Gives::Zero: return Value::number(0);
        case Gives::Null: return Value::null();
        case Gives::EmptyArray: return Value::object(ArrayBuilder::make(a).empty(a));
    }
    return Value();
}

}  // namespace

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](TableNativeFunction f, uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(f, i), fn_proto, std::nullopt);
    };
    auto find = [&](const char* cls, const char* member) {
        for (uint16_t i = 0; i < std::size(kNamed); ++i)
            if (std::string_view(kNamed[i].cls) == cls && std::string_view(kNamed[i].member) == member)
                return table(named, i);
        return table(named, 0);
    };
    auto method = [&](Object on, const char* cls, const char* member, uint16_t attributes) {
        on.define_value(mc, name(member), Value::object(find(cls, member)), attributes);
    };
    auto getter = [&](Object on, const char* cls, const char* member, uint16_t attributes) {
        on.add_property(mc, name(member), find(cls, member), std::nullopt, attributes);
    };

    const Object print = t.proto("PrintJob");
    for (const char* m : {"start", "addPage", "send"}) method(print, "PrintJob", m, 0x503);
    for (const char* m : {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"})
        getter(print, "PrintJob", m, attr::DONT_DELETE | attr::READ_ONLY);

    const Object mic = t.proto("Microphone");
    for (const char* m : {"setSilenceLevel", "setRate", "setGain", "setUseEchoSuppression", "setCodec",
                          "setFramesPerPacket", "setEncodeQuality"})
        method(mic, "Microphone", m, attr::DONT_ENUM | attr::DONT_DELETE);
    method(t.cls("Microphone"), "Microphone", "get", 0);
    getter(t.cls("Microphone"), "Microphone", "names", 0);

    const Object camera = t.proto("Camera");
    const char* camera_methods[] = {"setMode",        "setQuality",  "setKeyFrameInterval",
                                    "setMotionLevel", "setLoopback", "setCursor"};
    for (uint16_t i = 0; i < 6; ++i)
        camera.define_value(mc, name(camera_methods[i]), Value::object(table(camera_method, i)),
                            attr::DONT_ENUM | attr::DONT_DELETE);
    t.cls("Camera").define_value(mc, name("get"), Value::object(table(camera_method, 200)), 0);
    t.cls("Camera").add_property(mc, name("names"), table(camera_method, 201), std::nullopt, 0);

    const Object access = t.singleton("Accessibility");
    const char* access_methods[] = {"isActive", "sendEvent", "updateProperties"};
    for (uint16_t i = 0; i < 3; ++i)
        access.define_value(mc, name(access_methods[i]), Value::object(table(accessibility_method, i)), 0x86);

    const Object capture = t.proto("StageCapture");
    const char* capture_methods[] = {"capture",     "cancel",      "getFileNameBase",       "setFileNameBase",
                                     "getClipRect", "setClipRect", "listenForStageCapture", "valueOf",
                                     "toString"};
    for (uint16_t i = 0; i < 9; ++i)
        capture.define_value(mc, name(capture_methods[i]), Value::object(table(stage_capture_method, i)),
                             i < 7 ? attr::DONT_ENUM | attr::DONT_DELETE : attr::DONT_DELETE);

    const Object generator = t.proto("ActionGenerator");
    const std::pair<const char*, uint16_t> generator_methods[] = {
        {"generateAction", 0}, {"generateActions", 1}, {"valueOf", 3}, {"toString", 4}};
    for (const auto& [m, i] : generator_methods)
        generator.define_value(mc, name(m), Value::object(table(action_generator_method, i)), 0);

    const Object configuration = t.proto("Configuration");
    const std::pair<const char*, uint16_t> configuration_methods[] = {{"getTestAutomationConfiguration", 0},
                                                                      {"getDeviceConfiguration", 1},
                                                                      {"setDeviceConfiguration", 2},
                                                                      {"valueOf", 4},
                                                                      {"toString", 5}};
    for (const auto& [m, i] : configuration_methods)
        configuration.define_value(mc, name(m), Value::object(table(configuration_method, i)), 0);

    method(t.cls("AssetCache"), "AssetCache", "purge", attr::DONT_ENUM);
    method(t.cls("AssetCache"), "AssetCache", "getDiskUsage", attr::DONT_ENUM);
    method(t.cls("RemoteLSOUsage"), "RemoteLSOUsage", "getURLPageSupport", attr::DONT_ENUM);
}

}  // namespace pennon_core::avm1::globals::stubs
