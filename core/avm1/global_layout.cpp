// The lists GlobalEnv::create follows.
#include "core/avm1/global_layout.hpp"

#include "core/avm1/object.hpp"

namespace pennon_core::avm1::layout {

namespace {

// Constant tables that fix which built-in objects exist, how they link and in what order their
// members appear. GlobalEnv::create walks the classes, making each singleton right after the class
// it names, and only then puts the member slots on the finished objects. Tables refer to each
// other by name alone, through map lookups that throw when a name was never made. So a super class
// must stand above the rows that use it, as XMLNode does above XML and BitmapFilter above the
// filters, and each class, singleton or package slot needs its own row.
constexpr ClassRow kClasses[] = {
    {"Button", nullptr, false},
    {"MovieClip", nullptr, true},
    {"Sound", nullptr, false},
    {"StyleSheet", nullptr, false},
    {"TextField", nullptr, false},
    {"TextFormat", nullptr, false},
    {"Array", nullptr, false, true},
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

// The first name is compared with each class row as that class is made; were it to match none, the
// singleton would never exist and a slot naming it would throw. Singletons after the same class
// are made in row order: once System.Product exists, Math comes first and Accessibility last. The
// true on Stage gives that object the native stage data, where the others get none.
constexpr SingletonRow kSingletons[] = {
    {"SharedObject", "Selection"},
    {"TextSnapshot", "System"},
    {"TextSnapshot", "security"},
    {"TextSnapshot", "capabilities"},
    {"TextSnapshot", "IME"},
    {"System.Product", "Math"},
    {"System.Product", "SoundCodec"},
    {"System.Product", "Mouse"},
    {"System.Product", "Key"},
    {"System.Product", "Stage", true},
    {"System.Product", "Accessibility"},
};

// Hidden from enumeration but, unlike the `constructor` links made in GlobalEnv::create, without
// DONT_DELETE.
constexpr uint16_t kHid = attr::DONT_ENUM;
// The order here is independent of the order of creation, since every object already exists when
// these slots are put on. A native's entry stays undefined until fill_classes fills it, so moving
// its row moves the member. The fourth field is needed where the names differ: "textRenderer"
// finds the class "TextRenderer", which a lookup by the member's own name would miss.
constexpr Slot kGlobal[] = {
    {"ASnative", Holds::Native, kHid},
    {"Object", Holds::Class, kHid},
    {"Function", Holds::Class, kHid | attr::VERSION_6},
    {"NaN", Holds::Native, kHid},
    {"Infinity", Holds::Native, kHid},
    {"MovieClip", Holds::Class, kHid},
    {"XMLSocket", Holds::Class, kHid},
    {"AsBroadcaster", Holds::Null, kHid},
    {"Color", Holds::Class, kHid},
    {"NetConnection", Holds::Class, kHid},
    {"NetStream", Holds::Class, kHid},
    {"Camera", Holds::Class, kHid},
    {"Microphone", Holds::Class, kHid},
    {"SharedObject", Holds::Class, kHid},
    {"ContextMenuItem", Holds::Null, kHid},
    {"ContextMenu", Holds::Null, kHid},
    {"Error", Holds::Null, kHid},
    {"AsSetupError", Holds::Null, kHid},
    {"AssetCache", Holds::Class, kHid},
    {"RemoteLSOUsage", Holds::Class, kHid},
    {"ASSetPropFlags", Holds::Native, kHid},
    {"ASSetNative", Holds::Native, kHid},
    {"ASSetNativeAccessor", Holds::Native, kHid},
    {"escape", Holds::Native, kHid},
    {"unescape", Holds::Native, kHid},
    {"parseInt", Holds::Native, kHid},
    {"parseFloat", Holds::Native, kHid},
    // The library movie makes trace ASnative(100, 4).
    {"trace", Holds::Null, kHid},
    {"updateAfterEvent", Holds::Native, kHid},
    {"isNaN", Holds::Native, kHid},
    {"isFinite", Holds::Native, kHid},
    {"setInterval", Holds::Native, kHid},
    {"clearTimeout", Holds::Native, kHid},
    {"clearInterval", Holds::Native, kHid},
    {"setTimeout", Holds::Native, kHid},
    {"o", Holds::Null, kHid},
    {"Number", Holds::Class, kHid},
    {"Boolean", Holds::Class, kHid},
    {"Date", Holds::Class, kHid},
    {"String", Holds::Class, kHid},
    {"Array", Holds::Class, kHid},
    {"Math", Holds::Singleton, kHid},
    {"Sound", Holds::Class, kHid},
    {"XMLNode", Holds::Class, kHid},
    {"XML", Holds::Class, kHid},
    {"LoadVars", Holds::Class, kHid},
    {"Selection", Holds::Singleton, kHid},
    {"Mouse", Holds::Singleton, kHid},
    {"Key", Holds::Singleton, kHid},
    {"Button", Holds::Class, kHid},
    {"TextField", Holds::Class, kHid},
    {"TextFormat", Holds::Class, kHid},
    {"Stage", Holds::Singleton, kHid},
    {"Video", Holds::Class, kHid},
    {"Accessibility", Holds::Singleton, kHid},
    {"SoundCodec", Holds::Singleton, kHid},
    {"System", Holds::Singleton, kHid},
    {"flash", Holds::Package, kHid},
    {"textRenderer", Holds::Class, kHid, "TextRenderer"},
    {"LocalConnection", Holds::Class, kHid},
    {"MovieClipLoader", Holds::Class, kHid},
    {"PrintJob", Holds::Class, kHid},
    {"TextSnapshot", Holds::Class, kHid},
};

// Attributes of 0 leave these members enumerable. Each slot finds the package object of the same
// name, the one whose own members kMembersOf lists, and this is what nests them under flash.
constexpr Slot kFlash[] = {
    {"text", Holds::Package, 0},       {"display", Holds::Package, 0}, {"filters", Holds::Package, 0},
    {"geom", Holds::Package, 0},       {"net", Holds::Package, 0},     {"external", Holds::Package, 0},
    {"automation", Holds::Package, 0},
};
// These three classes have no slot on the global object; the layout reaches them through
// flash.automation.
constexpr Slot kAutomation[] = {
    {"StageCapture", Holds::Class, 0}, {"ActionGenerator", Holds::Class, 0}, {"Configuration", Holds::Class, 0}};
constexpr Slot kDisplay[] = {{"BitmapData", Holds::Class, 0}};
constexpr Slot kExternal[] = {{"ExternalInterface", Holds::Class, 0}};
// BitmapFilter must come first in kClasses as the super class, but here the order only sets how
// the members enumerate.
constexpr Slot kFilters[] = {
    {"BitmapFilter", Holds::Class, 0},        {"DropShadowFilter", Holds::Class, 0},
    {"BlurFilter", Holds::Class, 0},          {"GlowFilter", Holds::Class, 0},
    {"BevelFilter", Holds::Class, 0},         {"GradientGlowFilter", Holds::Class, 0},
    {"GradientBevelFilter", Holds::Class, 0}, {"ConvolutionFilter", Holds::Class, 0},
    {"ColorMatrixFilter", Holds::Class, 0},   {"DisplacementMapFilter", Holds::Class, 0},
};
// The three nulls have no row in kClasses, so Holds::Class would make their lookup throw.
constexpr Slot kGeom[] = {
    {"Rectangle", Holds::Null, 0},       {"Point", Holds::Null, 0},      {"Matrix", Holds::Null, 0},
    {"ColorTransform", Holds::Class, 0}, {"Transform", Holds::Class, 0},
};
constexpr Slot kNet[] = {{"FileReference", Holds::Class, 0}, {"FileReferenceList", Holds::Class, 0}};
// The same class object that the global member "textRenderer" holds, not a second one.
constexpr Slot kText[] = {{"TextRenderer", Holds::Class, 0}};
// "System.Product" is one whole key in the class map, not a path; without it the lookup would be
// for "Product", which no class row has.
constexpr Slot kSystem[] = {
    {"capabilities", Holds::Singleton, 0},
    {"Product", Holds::Class, 0, "System.Product"},
    {"security", Holds::Singleton, 0},
    {"IME", Holds::Singleton, 0},
};
// Goes on the TextField class object, not on its prototype, as Holds::Class finds its holder among
// the class objects.
constexpr Slot kTextField[] = {{"StyleSheet", Holds::Class, attr::DONT_ENUM | attr::IGNORE_IN_6 | attr::VERSION_7}};

// The kind chooses the map in which the holder's name is looked up, so it must agree with the
// table that makes the holder: System is a singleton and TextField a class. Row order does not
// affect the links, because every holder and every member exists before the first row is applied.
constexpr MembersOf kMembersOf[] = {
    {Holds::Package, "flash", kFlash},     {Holds::Package, "automation", kAutomation},
    {Holds::Package, "display", kDisplay}, {Holds::Package, "external", kExternal},
    {Holds::Package, "filters", kFilters}, {Holds::Package, "geom", kGeom},
    {Holds::Package, "net", kNet},         {Holds::Package, "text", kText},
    {Holds::Singleton, "System", kSystem}, {Holds::Class, "TextField", kTextField},
};

// A flat list: each becomes a plain object linked to Object.prototype, and its parent comes from
// the slots alone. A new package needs its name here, a slot in its parent and a row in kMembersOf
// for its members.
constexpr const char* kPackages[] = {"flash", "external", "geom", "filters", "display", "net", "text", "automation"};

}  // namespace

// The spans view static arrays, so they stay valid for the whole program and copy nothing; their
// lengths follow the tables. GlobalEnv::create relies on this when it walks singletons() again for
// every class.
std::span<const ClassRow> classes() { return kClasses; }
std::span<const SingletonRow> singletons() { return kSingletons; }
std::span<const char* const> packages() { return kPackages; }
std::span<const Slot> global_members() { return kGlobal; }
std::span<const MembersOf> other_members() { return kMembersOf; }

}  // namespace pennon_core::avm1::layout
