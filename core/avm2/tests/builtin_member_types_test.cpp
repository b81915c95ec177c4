// The declared types of members movies reach through typed code, read from
// the built library: a compiler that sees a member's public type emits
// coercions, typed slots and overrides for that type, so ours must be the same.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builtin_abc_reading.hpp"

namespace builtin_member_types_test {

namespace T = swf::avm2::types;

namespace {

using builtin_abc_reading::read_library;
using builtin_abc_reading::str;
using builtin_abc_reading::unmarked;

// "flash.display::InteractiveObject", "Number", "*",
// "__AS3__.vec::Vector.<Number>".
std::string type_name(const T::AbcFile& abc, T::Index<T::Multiname> index) {
    // In a type position index 0 stands for the any type, so it is answered before the subtraction
    // below would leave the pool's range.
    if (index.value == 0) return "*";
    const T::Multiname& m = abc.constant_pool.multinames.at(index.value - 1);
    // A parameterised type holds its base and its parameters as further names, each resolved by a
    // recursive call. With base "__AS3__.vec::Vector" and one parameter "Number" the result is
    // "__AS3__.vec::Vector.<Number>"; a parameter that is itself a Vector nests in the same way.
    if (m.kind == T::Multiname::Kind::TypeName) {
        std::string out = type_name(abc, m.base_type) + ".<";
        for (size_t i = 0; i < m.parameters.size(); ++i) out += (i ? "," : "") + type_name(abc, m.parameters[i]);
        return out + ">";
    }
    T::Index<T::Namespace> nsi = m.namespace_;
    // A name with a set of namespaces is shown under the first of the set.
    if (m.kind == T::Multiname::Kind::Multiname)
        nsi = abc.constant_pool.namespace_sets.at(m.namespace_set.value - 1).namespaces.at(0);
    const std::string uri = unmarked(str(abc, abc.constant_pool.namespaces.at(nsi.value - 1).name));
    // The kind of namespace does not appear in the result, so a public and an internal name with
    // the same URI read alike. add_traits therefore filters by kind itself before it uses a name
    // as a key.
    return uri.empty() ? str(abc, m.name) : uri + "::" + str(abc, m.name);
}

// Writes the parameter types, then the return type: two ints giving a uint read "(int,int):uint".
// Only types are shown, so whether a parameter is optional, or what its default is, cannot be seen
// in the result.
std::string signature(const T::AbcFile& abc, T::Index<T::Method> index) {
    // Method indices start at 0, unlike those of the constant pool, so nothing is subtracted here.
    const T::Method& m = abc.methods.at(index.value);
    std::string out = "(";
    for (size_t i = 0; i < m.params.size(); ++i) out += (i ? "," : "") + type_name(abc, m.params[i].type_name);
    // The rest parameter is a flag and not an element of params, so it is added by hand. The comma
    // depends on what stands before it: "(...)" when it is alone,
    // "(String,flash.net::Responder,...)" after two declared parameters.
    if (m.flags & T::Method::NEED_REST) out += m.params.empty() ? "..." : ",...";
    // A return type of index 0 comes out as "*", which is different from a declared "void". The
    // expected constructor signatures end in ":*" for this reason.
    return out + "):" + type_name(abc, m.return_type);
}

// "get length" -> "():Number", "var x" -> "Number", "static fn polar" -> ...
void add_traits(const T::AbcFile& abc, const std::vector<T::Trait>& traits, const std::string& prefix,
                std::map<std::string, std::string>& out) {
    using K = T::TraitKind::Kind;
    // Each trait becomes one entry, keyed by prefix, kind word and local name. The kind word keeps
    // apart traits that share a name: relatedObject of MouseEvent has both a "get" and a "set"
    // entry, each with its own signature.
    for (const T::Trait& t : traits) {
        const T::Multiname& n = abc.constant_pool.multinames.at(t.name.value - 1);
        const T::Namespace& ns = abc.constant_pool.namespaces.at(n.namespace_.value - 1);
        // Only plain names in a package namespace go on. Private, protected and internal members
        // are dropped, and so are names in a namespace of kind Namespace. The key holds just the
        // local name, so without this filter a private member could overwrite a public one.
        if (n.kind != T::Multiname::Kind::QName || ns.kind != T::Namespace::Kind::Package) continue;
        const std::string name = str(abc, n.name);
        switch (t.kind.kind) {
            // A slot and a constant have a type of their own and are shown by it alone; methods
            // and accessors go through signature(), so a getter reads "():Number" where a variable
            // reads "Number".
            case K::Slot: out[prefix + "var " + name] = type_name(abc, t.kind.type_name); break;
            case K::Const: out[prefix + "const " + name] = type_name(abc, t.kind.type_name); break;
            case K::Method: out[prefix + "fn " + name] = signature(abc, t.kind.method); break;
            case K::Getter: out[prefix + "get " + name] = signature(abc, t.kind.method); break;
            case K::Setter: out[prefix + "set " + name] = signature(abc, t.kind.method); break;
            // The other kinds, class traits among them, declare no member type to compare and
            // leave no entry.
            default: break;
        }
    }
}

// Class -> member -> declared type; package functions under "".
std::map<std::string, std::map<std::string, std::string>> declared_members(const T::AbcFile& abc) {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (size_t i = 0; i < abc.instances.size(); ++i) {
        // Indexing creates the entry even when no trait gets through the filter, so a class
        // without public members is still found by name. The reference stays valid while further
        // classes are added, because a map does not move its elements.
        auto& members = out[type_name(abc, abc.instances[i].name)];
        add_traits(abc, abc.instances[i].traits, "", members);
        // Both sides of a class go into one map, and the prefix keeps a static member from
        // replacing an instance member of the same name.
        add_traits(abc, abc.classes[i].traits, "static ", members);
        // The constructor is not a trait, so it is added separately from the instance's init
        // method. Its key cannot clash with a member's, since each of those has a kind word and a
        // space in it.
        members["new"] = signature(abc, abc.instances[i].init_method);
    }
    // Functions outside a class are method traits of a script. They are keyed by the full name, as
    // in "flash.utils::getTimer", because functions of different packages share the one map under
    // "". No class has an empty name, so that map is theirs alone.
    for (const T::Script& s : abc.scripts)
        for (const T::Trait& t : s.traits)
            if (t.kind.kind == T::TraitKind::Kind::Method)
                out[""][type_name(abc, t.name)] = signature(abc, t.kind.method);
    return out;
}

// One expected declaration. The first two fields are the outer and inner keys of declared_members,
// and the third is the whole text stored there, so each has to be spelled exactly as the functions
// above build it: prefix and kind word in the member, no spaces after commas in the type.
struct Case {
    // Empty for a function outside a class.
    const char* cls;
    // For a function outside a class this is the full package name with no kind word, such as
    // "flash.utils::setTimeout".
    const char* member;
    // A bare type for a variable or constant, a signature for everything else.
    const char* type;
};

// The public API's types. A few keep the any type because the natives
// behind them answer undefined: SoundChannel's peaks on a channel not yet
// playing, Sound.extract, getQualifiedSuperclassName; contextMenu keeps
// Object.
constexpr Case kCases[] = {
    // flash.media
    {"flash.media::Sound", "get length", "():Number"},
    {"flash.media::Sound", "get bytesLoaded", "():uint"},
    {"flash.media::Sound", "get bytesTotal", "():int"},
    {"flash.media::Sound", "get url", "():String"},
    {"flash.media::Sound", "get id3", "():flash.media::ID3Info"},
    {"flash.media::Sound", "fn play", "(Number,int,flash.media::SoundTransform):flash.media::SoundChannel"},
    {"flash.media::Sound", "fn extract", "(flash.utils::ByteArray,Number,Number):*"},
    {"flash.media::Sound", "new", "(flash.net::URLRequest,flash.media::SoundLoaderContext):*"},
    {"flash.media::SoundChannel", "get position", "():Number"},
    {"flash.media::SoundChannel", "get leftPeak", "():*"},
    {"flash.media::SoundChannel", "get soundTransform", "():flash.media::SoundTransform"},
    {"flash.media::SoundTransform", "get volume", "():Number"},
    {"flash.media::SoundMixer", "static get bufferTime", "():int"},
    {"flash.media::Video", "get videoWidth", "():int"},
    {"flash.media::Video", "fn attachNetStream", "(flash.net::NetStream):void"},
    // flash.events
    {"flash.events::Event", "get target", "():Object"},
    {"flash.events::Event", "get currentTarget", "():Object"},
    {"flash.events::Event", "get eventPhase", "():uint"},
    {"flash.events::Event", "fn clone", "():flash.events::Event"},
    {"flash.events::EventDispatcher", "fn addEventListener", "(String,Function,Boolean,int,Boolean):void"},
    {"flash.events::MouseEvent", "get relatedObject", "():flash.display::InteractiveObject"},
    {"flash.events::MouseEvent", "set relatedObject", "(flash.display::InteractiveObject):void"},
    {"flash.events::MouseEvent", "get localX", "():Number"},
    {"flash.events::MouseEvent", "get stageY", "():Number"},
    {"flash.events::MouseEvent", "get delta", "():int"},
    {"flash.events::MouseEvent", "new",
     "(String,Boolean,Boolean,Number,Number,flash.display::InteractiveObject,Boolean,Boolean,Boolean,Boolean,int,"
     "Boolean,Boolean,int):*"},
    {"flash.events::TouchEvent", "get relatedObject", "():flash.display::InteractiveObject"},
    {"flash.events::NativeDragEvent", "new",
     "(String,Boolean,Boolean,Number,Number,flash.display::InteractiveObject,flash.desktop::Clipboard,"
     "flash.desktop::NativeDragOptions,String,Boolean,Boolean,Boolean,Boolean):*"},
    {"flash.events::FocusEvent", "var relatedObject", "flash.display::InteractiveObject"},
    {"flash.events::KeyboardEvent", "var keyCode", "uint"},
    {"flash.events::KeyboardEvent", "var charCode", "uint"},
    {"flash.events::ProgressEvent", "get bytesLoaded", "():Number"},
    {"flash.events::ErrorEvent", "get errorID", "():int"},
    {"flash.events::HTTPStatusEvent", "get status", "():int"},
    {"flash.events::TimerEvent", "fn updateAfterEvent", "():void"},
    {"flash.events::KeyboardEvent", "fn updateAfterEvent", "():void"},
    {"flash.events::SampleDataEvent", "get data", "():flash.utils::ByteArray"},
    {"flash.events::UncaughtErrorEvent", "get error", "():*"},
    // flash.display
    {"flash.display::DisplayObject", "get x", "():Number"},
    {"flash.display::DisplayObject", "get width", "():Number"},
    {"flash.display::DisplayObject", "get parent", "():flash.display::DisplayObjectContainer"},
    {"flash.display::DisplayObject", "get stage", "():flash.display::Stage"},
    {"flash.display::DisplayObject", "get loaderInfo", "():flash.display::LoaderInfo"},
    {"flash.display::DisplayObject", "get filters", "():Array"},
    {"flash.display::DisplayObject", "fn getBounds", "(flash.display::DisplayObject):flash.geom::Rectangle"},
    {"flash.display::DisplayObjectContainer", "get numChildren", "():int"},
    {"flash.display::DisplayObjectContainer", "fn addChild",
     "(flash.display::DisplayObject):flash.display::DisplayObject"},
    {"flash.display::DisplayObjectContainer", "fn getChildAt", "(int):flash.display::DisplayObject"},
    {"flash.display::DisplayObjectContainer", "get textSnapshot", "():flash.text::TextSnapshot"},
    {"flash.display::Stage", "get textSnapshot", "():flash.text::TextSnapshot"},
    {"flash.display::Stage", "set transform", "(flash.geom::Transform):void"},
    {"flash.display::InteractiveObject", "get tabIndex", "():int"},
    // The player stores any value it is given.
    {"flash.display::InteractiveObject", "set contextMenu", "(Object):void"},
    {"flash.display::Sprite", "get graphics", "():flash.display::Graphics"},
    {"flash.display::Sprite", "get hitArea", "():flash.display::Sprite"},
    {"flash.display::MovieClip", "get currentFrame", "():int"},
    {"flash.display::MovieClip", "get currentLabel", "():String"},
    {"flash.display::MovieClip", "fn gotoAndStop", "(Object,String):void"},
    {"flash.display::Stage", "get stageWidth", "():int"},
    {"flash.display::Stage", "get frameRate", "():Number"},
    {"flash.display::Stage", "get color", "():uint"},
    {"flash.display::Stage", "get fullScreenWidth", "():uint"},
    {"flash.display::Stage", "get focus", "():flash.display::InteractiveObject"},
    {"flash.display::LoaderInfo", "get bytesLoaded", "():uint"},
    {"flash.display::LoaderInfo", "get width", "():int"},
    {"flash.display::LoaderInfo", "get frameRate", "():Number"},
    {"flash.display::LoaderInfo", "get swfVersion", "():uint"},
    {"flash.display::Loader", "get content", "():flash.display::DisplayObject"},
    {"flash.display::Graphics", "fn beginFill", "(uint,Number):void"},
    {"flash.display::Graphics", "fn lineStyle", "(Number,uint,Number,Boolean,String,String,String,Number):void"},
    {"flash.display::BitmapData", "get width", "():int"},
    {"flash.display::BitmapData", "fn getPixel32", "(int,int):uint"},
    {"flash.display::BitmapData", "fn applyFilter",
     "(flash.display::BitmapData,flash.geom::Rectangle,flash.geom::Point,flash.filters::BitmapFilter):void"},
    {"flash.display::BitmapData", "fn generateFilterRect",
     "(flash.geom::Rectangle,flash.filters::BitmapFilter):flash.geom::Rectangle"},
    {"flash.display::BitmapData", "fn getVector", "(flash.geom::Rectangle):__AS3__.vec::Vector.<uint>"},
    {"flash.display::BitmapData", "fn threshold",
     "(flash.display::BitmapData,flash.geom::Rectangle,flash.geom::Point,String,uint,uint,uint,Boolean):uint"},
    {"flash.display::Bitmap", "get bitmapData", "():flash.display::BitmapData"},
    {"flash.display::GraphicsShaderFill", "var shader", "flash.display::Shader"},
    {"flash.display::GraphicsShaderFill", "new", "(flash.display::Shader,flash.geom::Matrix):*"},
    {"flash.filters::ShaderFilter", "get shader", "():flash.display::Shader"},
    {"flash.filters::ShaderFilter", "new", "(flash.display::Shader):*"},
    {"flash.filters::BlurFilter", "var quality", "int"},
    {"flash.filters::GlowFilter", "var color", "uint"},
    // flash.text
    {"flash.text::TextField", "get text", "():String"},
    {"flash.text::TextField", "get textWidth", "():Number"},
    {"flash.text::TextField", "get scrollV", "():int"},
    {"flash.text::TextField", "get textColor", "():uint"},
    {"flash.text::TextField", "get defaultTextFormat", "():flash.text::TextFormat"},
    {"flash.text::TextField", "fn getLineMetrics", "(int):flash.text::TextLineMetrics"},
    {"flash.text::TextFormat", "get size", "():Object"},
    {"flash.text::TextFormat", "get font", "():String"},
    {"flash.text::TextLineMetrics", "var ascent", "Number"},
    // Natives answering a Vector.
    {"flash.text.engine::TextBlock", "get tabStops", "():__AS3__.vec::Vector.<flash.text.engine::TabStop>"},
    {"flash.text.engine::TextBlock", "new",
     "(flash.text.engine::ContentElement,__AS3__.vec::Vector.<flash.text.engine::TabStop>,"
     "flash.text.engine::TextJustifier,String,String,int,Boolean,flash.text.engine::FontDescription,Number):*"},
    {"flash.text.engine::GroupElement", "fn replaceElements",
     "(int,int,__AS3__.vec::Vector.<flash.text.engine::ContentElement>):"
     "__AS3__.vec::Vector.<flash.text.engine::ContentElement>"},
    {"flash.text.engine::GroupElement", "fn setElements",
     "(__AS3__.vec::Vector.<flash.text.engine::ContentElement>):void"},
    // flash.geom
    {"flash.geom::Point", "var x", "Number"},
    {"flash.geom::Point", "get length", "():Number"},
    {"flash.geom::Point", "static fn distance", "(flash.geom::Point,flash.geom::Point):Number"},
    {"flash.geom::Rectangle", "get right", "():Number"},
    {"flash.geom::Rectangle", "fn intersection", "(flash.geom::Rectangle):flash.geom::Rectangle"},
    {"flash.geom::Matrix", "var tx", "Number"},
    {"flash.geom::Matrix", "fn transformPoint", "(flash.geom::Point):flash.geom::Point"},
    {"flash.geom::ColorTransform", "get color", "():uint"},
    {"flash.geom::Vector3D", "get length", "():Number"},
    {"flash.geom::Vector3D", "fn crossProduct", "(flash.geom::Vector3D):flash.geom::Vector3D"},
    {"flash.geom::Vector3D", "fn normalize", "():Number"},
    {"flash.geom::Vector3D", "static fn angleBetween", "(flash.geom::Vector3D,flash.geom::Vector3D):Number"},
    {"flash.geom::Matrix3D", "get rawData", "():__AS3__.vec::Vector.<Number>"},
    {"flash.geom::Transform", "get matrix", "():flash.geom::Matrix"},
    // flash.net
    {"flash.net::URLLoader", "var data", "*"},
    {"flash.net::URLLoader", "var bytesLoaded", "uint"},
    {"flash.net::URLRequest", "get data", "():Object"},
    {"flash.net::NetStream", "get time", "():Number"},
    {"flash.net::NetStream", "get bytesLoaded", "():uint"},
    {"flash.net::NetStream", "fn play", "(...):void"},
    {"flash.net::NetStream", "fn seek", "(Number):void"},
    {"flash.net::NetConnection", "fn call", "(String,flash.net::Responder,...):void"},
    {"flash.net::SharedObject", "fn flush", "(int):String"},
    {"flash.net::SharedObject", "get data", "():Object"},
    {"flash.net::Socket", "get bytesAvailable", "():uint"},
    {"flash.net::URLStream", "fn readInt", "():int"},
    // flash.utils
    {"flash.utils::ByteArray", "get length", "():uint"},
    {"flash.utils::ByteArray", "get position", "():uint"},
    {"flash.utils::ByteArray", "fn readInt", "():int"},
    {"flash.utils::ByteArray", "fn readUnsignedByte", "():uint"},
    {"flash.utils::ByteArray", "fn readBytes", "(flash.utils::ByteArray,uint,uint):void"},
    {"flash.utils::ByteArray", "fn readObject", "():*"},
    {"flash.utils::ByteArray", "static get defaultObjectEncoding", "():uint"},
    {"flash.utils::Timer", "get delay", "():Number"},
    {"flash.utils::Timer", "get repeatCount", "():int"},
    {"flash.utils::Timer", "get currentCount", "():int"},
    {"flash.utils::Dictionary", "new", "(Boolean):*"},
    {"", "flash.utils::getTimer", "():int"},
    {"", "flash.utils::getQualifiedClassName", "(*):String"},
    {"", "flash.utils::getQualifiedSuperclassName", "(*):*"},
    {"", "flash.utils::getDefinitionByName", "(String):Object"},
    {"", "flash.utils::setTimeout", "(Function,Number,...):uint"},
};

// The table is a sample and not a full list: a member without a row is not checked. To cover
// another member, add a row with its key and its type in the form shown by the rows around it.
TEST(BuiltinMemberTypes, DeclaredTypesAreThePublicOnes) {
    // The library is read once and the map serves every row.
    const auto members = declared_members(read_library());
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.member);
        const auto cls = members.find(c.cls);
        // A missing class or member ends the test at that row, because the iterator could not be
        // dereferenced; the rows after it are not looked at in that run. A wrong type is only
        // recorded, so one run can report several of them.
        ASSERT_NE(cls, members.end()) << "no such class";
        const auto m = cls->second.find(c.member);
        ASSERT_NE(m, cls->second.end()) << "no such member";
        // The whole text is compared, so a changed parameter fails as well as a changed return
        // type: "(int):void" does not match "(uint):void".
        EXPECT_EQ(m->second, c.type);
    }
}

// The reader itself: a member a table names that is not there, or a type
// that is not the declared one, is seen as such.
TEST(BuiltinMemberTypes, TheReaderTellsMembersApart) {
    const auto members = declared_members(read_library());
    // A reference into the map, which therefore has to be a named local that outlives it.
    const auto& sound = members.at("flash.media::Sound");
    EXPECT_FALSE(sound.contains("get length2"));
    // length has a getter and no setter, so this would fail if the reader recorded both accessor
    // kinds under either word.
    EXPECT_FALSE(sound.contains("set length"));
    // Had index 0 been read for each return type, the text would be "():*" throughout, and the
    // rows that expect the any type would pass for the wrong reason.
    EXPECT_NE(sound.at("get length"), "():*");
    // Follows the class side as well: the entry exists only if the "static " prefix and the
    // constant's kind word are both put on, and its type is the constant's declared one.
    EXPECT_EQ(members.at("flash.geom::Vector3D").at("static const X_AXIS"), "flash.geom::Vector3D");
}

}  // namespace

}  // namespace builtin_member_types_test
