// The classes kept only so that movies using them run on: printing,
// microphone and camera capture, accessibility, test automation, the asset
// cache and remote shared-object usage. Each member logs its stub once and
// gives a fixed value.
#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/text_argument.hpp"

namespace pennon_core::avm1::globals::stubs {

namespace {

// Native members that log their own name and hand back a constant, gathered into tables and then
// into one binding for each class. The template `stub` turns a class name, a member name and one
// of these values into a function with the native signature, so a table row needs no body of its
// own. What a script passes is neither read nor stored, so a getter answers the same before and
// after any setter. A new kind of answer needs a value here and its case in `stub`'s switch.
enum class Gives : uint8_t { Undefined, False, Zero, Null, EmptyArray };

// The names are template arguments, so each pair makes a plain function that fits a table row with
// no captured state. `this` and the arguments are ignored: a wrong receiver or too few arguments
// change nothing. For example, stub<"Camera", "get", Gives::Null> logs Camera and get, then gives
// null.
template <Text Class, Text Name, Gives G = Gives::Undefined>
Result<Value> stub(Activation& a, Object, std::span<const Value>) {
    stub_method(a, Class.s, Name.s);
    // G is fixed at compile time, so each instance has one outcome. The array is built anew in
    // each call, so a script that fills one result doesn't change the next.
    switch (G) {
        case Gives::Undefined: return Value();
        case Gives::False: return Value::boolean(false);
        case Gives::Zero: return Value::number(0);
        case Gives::Null: return Value::null();
        case Gives::EmptyArray: return Value::object(ArrayBuilder::make(a).empty(a));
    }
    // No enumerator gets here; it closes the path that C++ allows for an enum value outside the
    // list.
    return Value();
}

// Serves the plain call, `new` and the native row of the table below alike. It gives back the
// object it was handed, without adding any state to it.
Result<Value> stage_capture_construct(Activation& a, Object this_obj, std::span<const Value>) {
    stub_constructor(a, "flash.automation.StageCapture");
    return Value::object(this_obj);
}

// The logged names carry the full package, while the bindings below use the short class name. The
// constructor stub above spells its name out, so a change to kCapture must be made there too.
constexpr Text kCapture{"flash.automation.StageCapture"};
constexpr Text kGenerator{"flash.automation.ActionGenerator"};
constexpr Text kConfig{"flash.automation.Configuration"};

// Skipped by for..in and kept from delete, but still writable, so a script may put its own
// function in place.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
// Kept from delete and from writing, but not hidden from enumeration.
constexpr uint16_t kFixed = attr::DONT_DELETE | attr::READ_ONLY;

// start gives undefined, which is false in a condition, so a script that prints only if start
// succeeded skips its pages. The sizes and the orientation read as the number 0.
constexpr Member kPrintJob[] = {
    method("start", stub<"PrintJob", "start">, 0x503),
    method("addPage", stub<"PrintJob", "addPage">, 0x503),
    method("send", stub<"PrintJob", "send">, 0x503),
    getter("paperHeight", stub<"PrintJob", "paperHeight", Gives::Zero>, kFixed),
    getter("paperWidth", stub<"PrintJob", "paperWidth", Gives::Zero>, kFixed),
    getter("pageHeight", stub<"PrintJob", "pageHeight", Gives::Zero>, kFixed),
    getter("pageWidth", stub<"PrintJob", "pageWidth", Gives::Zero>, kFixed),
    getter("orientation", stub<"PrintJob", "orientation", Gives::Zero>, kFixed),
};

constexpr Member kMicrophone[] = {
    method("setSilenceLevel", stub<"Microphone", "setSilenceLevel">, kHidden),
    method("setRate", stub<"Microphone", "setRate">, kHidden),
    method("setGain", stub<"Microphone", "setGain">, kHidden),
    method("setUseEchoSuppression", stub<"Microphone", "setUseEchoSuppression">, kHidden),
    method("setCodec", stub<"Microphone", "setCodec">, kHidden),
    method("setFramesPerPacket", stub<"Microphone", "setFramesPerPacket">, kHidden),
    method("setEncodeQuality", stub<"Microphone", "setEncodeQuality">, kHidden),
};
// A null from get tells a script that there is no device, and a loop over names runs zero times.
constexpr Member kMicrophoneStatics[] = {
    method("get", stub<"Microphone", "get", Gives::Null>, 0),
    getter("names", stub<"Microphone", "names", Gives::EmptyArray>, 0),
};

constexpr Member kCamera[] = {
    method("setMode", stub<"Camera", "setMode">, kHidden, 0),
    method("setQuality", stub<"Camera", "setQuality">, kHidden, 1),
    method("setKeyFrameInterval", stub<"Camera", "setKeyFrameInterval">, kHidden, 2),
    method("setMotionLevel", stub<"Camera", "setMotionLevel">, kHidden, 3),
    method("setLoopback", stub<"Camera", "setLoopback">, kHidden, 4),
    method("setCursor", stub<"Camera", "setCursor">, kHidden, 5),
};
// 200 and 201 stay clear of the prototype table's 0 to 5; both tables go into one binding with a
// single native_class.
constexpr Member kCameraStatics[] = {
    method("get", stub<"Camera", "get", Gives::Null>, 0, 200),
    getter("names", stub<"Camera", "names", Gives::EmptyArray>, 0, 201),
};

constexpr Member kAccessibility[] = {
    method("isActive", stub<"Accessibility", "isActive", Gives::False>, 0x86, 0),
    method("sendEvent", stub<"Accessibility", "sendEvent">, 0x86, 1),
    method("updateProperties", stub<"Accessibility", "updateProperties">, 0x86, 2),
};

// Nothing is kept between calls: getFileNameBase gives undefined even after setFileNameBase.
// valueOf and toString leave out DONT_ENUM, unlike the rows above them.
constexpr Member kStageCapture[] = {
    method("capture", stub<kCapture, "capture">, kHidden, 0),
    method("cancel", stub<kCapture, "cancel">, kHidden, 1),
    method("getFileNameBase", stub<kCapture, "getFileNameBase">, kHidden, 2),
    method("setFileNameBase", stub<kCapture, "setFileNameBase">, kHidden, 3),
    method("getClipRect", stub<kCapture, "getClipRect">, kHidden, 4),
    method("setClipRect", stub<kCapture, "setClipRect">, kHidden, 5),
    method("listenForStageCapture", stub<kCapture, "listenForStageCapture">, kHidden, 6),
    method("valueOf", stub<kCapture, "valueOf">, attr::DONT_DELETE, 7),
    method("toString", stub<kCapture, "toString">, attr::DONT_DELETE, 8),
    native_only("StageCapture", stage_capture_construct, 100),
};

// The numbers are written out and not taken from the row's position: they run 0, 1, 3, 4. Moving a
// row is harmless, renumbering to close the gap is not the same thing. kConfiguration likewise has
// no 3.
constexpr Member kActionGenerator[] = {
    method("generateAction", stub<kGenerator, "generateAction">, 0, 0),
    method("generateActions", stub<kGenerator, "generateActions">, 0, 1),
    method("valueOf", stub<kGenerator, "valueOf">, 0, 3),
    method("toString", stub<kGenerator, "toString">, 0, 4),
};

constexpr Member kConfiguration[] = {
    method("getTestAutomationConfiguration", stub<kConfig, "getTestAutomationConfiguration">, 0, 0),
    method("getDeviceConfiguration", stub<kConfig, "getDeviceConfiguration">, 0, 1),
    method("setDeviceConfiguration", stub<kConfig, "setDeviceConfiguration">, 0, 2),
    method("valueOf", stub<kConfig, "valueOf">, 0, 4),
    method("toString", stub<kConfig, "toString">, 0, 5),
};

constexpr Member kAssetCache[] = {
    method("purge", stub<"AssetCache", "purge">, attr::DONT_ENUM),
    method("getDiskUsage", stub<"AssetCache", "getDiskUsage", Gives::Zero>, attr::DONT_ENUM),
};

constexpr Member kRemoteLsoUsage[] = {
    method("getURLPageSupport", stub<"RemoteLSOUsage", "getURLPageSupport">, attr::DONT_ENUM),
};

}  // namespace

constexpr ClassBinding print_job{.name = "PrintJob", .prototype = kPrintJob};
constexpr ClassBinding microphone{.name = "Microphone", .prototype = kMicrophone, .statics = kMicrophoneStatics};
constexpr ClassBinding camera{.name = "Camera", .native_class = 2102, .prototype = kCamera, .statics = kCameraStatics};
// The members sit on a singleton holder, so this binding has neither a prototype table nor a
// constructor function.
constexpr ClassBinding accessibility{
    .name = "Accessibility", .native_class = 1999, .statics = kAccessibility, .statics_on = Holder::Singleton};
constexpr ClassBinding stage_capture{.name = "StageCapture",
                                     .native_class = 2700,
                                     .call = stage_capture_construct,
                                     .construct = stage_capture_construct,
                                     .prototype = kStageCapture};
constexpr ClassBinding action_generator{.name = "ActionGenerator", .native_class = 2800, .prototype = kActionGenerator};
constexpr ClassBinding configuration{.name = "Configuration", .native_class = 2900, .prototype = kConfiguration};
constexpr ClassBinding asset_cache{.name = "AssetCache", .statics = kAssetCache};
constexpr ClassBinding remote_lso_usage{.name = "RemoteLSOUsage", .statics = kRemoteLsoUsage};

}  // namespace pennon_core::avm1::globals::stubs
