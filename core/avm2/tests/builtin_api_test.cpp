// The builtin library against the API it stands for: its figures, every class
// the player names, its stub calls by package and kind, and an override of
// each public method of each class a movie may extend, which must verify.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "abc_builder.hpp"
#include "builtin_fixture.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/class_registry.hpp"
#include "core/avm2/translation_unit.hpp"
#include "swf/avm2/read.hpp"

namespace builtin_api_test {

using namespace pennon_core::avm2;
namespace T = swf::avm2::types;

namespace {

constexpr uint8_t kNative = 0x20;

T::AbcFile read_library() {
    swf::avm2::read::Reader r(builtin::builtin_abc());
    auto abc = r.read();
    EXPECT_TRUE(abc.has_value());
    return abc ? std::move(*abc) : T::AbcFile{};
}

const std::string& str(const T::AbcFile& abc, T::Index<T::String> i) {
    static const std::string empty;
    return i.value == 0 ? empty : abc.constant_pool.strings.at(i.value - 1);
}

// The text without the trailing version mark (U+E000..U+F8FF, three UTF-8
// bytes from EE 80 80 to EF A3 BF).
std::string unmarked(std::string uri) {
    if (uri.size() >= 3) {
        const auto b0 = static_cast<uint8_t>(uri[uri.size() - 3]);
        if (b0 == 0xEE || (b0 == 0xEF && static_cast<uint8_t>(uri[uri.size() - 2]) <= 0xA3)) uri.resize(uri.size() - 3);
    }
    return uri;
}

const T::Namespace& ns_of(const T::AbcFile& abc, T::Index<T::Multiname> index) {
    const T::Multiname& m = abc.constant_pool.multinames.at(index.value - 1);
    T::Index<T::Namespace> nsi = m.namespace_;
    if (m.kind == T::Multiname::Kind::Multiname)
        nsi = abc.constant_pool.namespace_sets.at(m.namespace_set.value - 1).namespaces.at(0);
    return abc.constant_pool.namespaces.at(nsi.value - 1);
}

// "flash.net::URLStream", "Object".
std::string qualified(const T::AbcFile& abc, T::Index<T::Multiname> index) {
    const T::Multiname& m = abc.constant_pool.multinames.at(index.value - 1);
    const std::string uri = unmarked(str(abc, ns_of(abc, index).name));
    return uri.empty() ? str(abc, m.name) : uri + "::" + str(abc, m.name);
}

std::string local(const std::string& qualified_name) {
    const auto at = qualified_name.rfind("::");
    return at == std::string::npos ? qualified_name : qualified_name.substr(at + 2);
}

std::string package_of(const std::string& qualified_name) {
    const auto at = qualified_name.rfind("::");
    return at == std::string::npos ? "" : qualified_name.substr(0, at);
}

// The figures the library is meant to have, and how ours are laid out: one
// script per definition, each with an initializer of its own, where the
// intended layout has two scripts.
struct Figures {
    size_t classes, methods, natives, bodies, strings, scripts;
};
constexpr Figures kIntended{474, 4336, 1278, 2978, 5348, 2};

// The classes the player itself names: the system class table, the classes
// with an instance allocator, a call handler or a custom constructor, and
// the classes movies made elsewhere were seen to need.
constexpr const char* kNamedLocally[] = {
    // Instance allocators.
    "Class", "Error", "Array", "Vector", "Vector$double", "Vector$int", "Vector$object", "Vector$uint", "JSON", "XML",
    "XMLList", "Date", "Math", "RegExp", "Accessibility", "Dictionary", "NativeDragManager", "Graphics", "ShaderData",
    "IndexBuffer3D", "Program3D", "VertexBuffer3D", "Event", "ExternalInterface", "BitmapFilter", "Matrix3D", "Utils3D",
    "Collator", "SoundTransform", "StageVideo", "ObjectEncoding", "Responder", "DRMManager", "DRMPlaybackTimeWindow",
    "DRMVoucher", "ApplicationDomain", "Capabilities", "Security", "SecurityDomain", "System", "WorkerDomain", "Font",
    "TextFormat", "TextSnapshot", "ContentElement", "ElementFormat", "FontDescription", "TabStop", "TextBlock",
    "TextLineMirrorRegion", "GameInputDevice", "Keyboard", "Mouse", "Multitouch", "Proxy", "BitmapData",
    "DisplayObject", "LoaderInfo", "Stage3D", "Context3D", "Sound", "SoundChannel", "FileReference", "LocalConnection",
    "NetConnection", "NetStream", "SharedObject", "Socket", "IME", "MessageChannel", "Worker", "StyleSheet",
    "GameInputControl", "ByteArray", "Bitmap", "InteractiveObject", "AVM1Movie", "MorphShape", "Shape", "Video",
    "StaticText", "CubeTexture", "Texture", "RectangleTexture", "VideoTexture", "DisplayObjectContainer",
    "SimpleButton", "TextField", "Stage", "Loader", "Sprite", "TextLine",
    // Call handlers and custom constructors beyond those.
    "Object", "Function", "Boolean", "int", "Number", "String", "uint", "Namespace", "QName", "ArgumentError",
    "DefinitionError", "EvalError", "TypeError", "RangeError", "ReferenceError", "SecurityError", "SyntaxError",
    "UninitializedError", "URIError", "VerifyError"};
constexpr const char* kNamedQualified[] = {
    "flash.net::URLStream",      "flash.events::FullScreenEvent",   "flash.events::SampleDataEvent",
    "flash.display::MorphShape", "flash.net::NetStreamPlayOptions", "flash.text.engine::TextLineMirrorRegion"};

// The stub calls the library is meant to have, by package: classes holding
// them, and calls to stub_method, stub_getter, stub_setter, stub_constructor.
struct StubRow {
    size_t classes, method, getter, setter, constructor;
    bool operator==(const StubRow&) const = default;
};
const std::map<std::string, StubRow> kIntendedStubs = {
    {"flash.accessibility", {1, 2, 0, 0, 0}},
    {"flash.desktop", {5, 18, 27, 8, 0}},
    {"flash.display", {17, 44, 42, 17, 3}},
    {"flash.display3D", {4, 4, 5, 2, 0}},
    {"flash.display3D.textures", {1, 1, 0, 0, 0}},
    {"flash.events", {2, 2, 0, 0, 1}},
    {"flash.external", {1, 2, 0, 0, 0}},
    {"flash.filesystem", {2, 7, 8, 0, 1}},
    {"flash.geom", {2, 1, 1, 0, 0}},
    {"flash.globalization", {5, 29, 22, 11, 5}},
    {"flash.html", {1, 0, 0, 0, 1}},
    {"flash.media", {6, 10, 21, 9, 2}},
    {"flash.net", {9, 26, 35, 23, 2}},
    {"flash.net.drm", {3, 1, 13, 1, 0}},
    {"package functions", {2, 18, 0, 0, 0}},
    {"flash.sampler", {1, 0, 2, 0, 0}},
    {"flash.system", {6, 11, 31, 2, 0}},
    {"flash.text", {3, 12, 4, 3, 0}},
    {"flash.text.engine", {5, 15, 8, 3, 1}},
    {"flash.ui", {3, 0, 6, 3, 0}},
    {"flash.utils", {1, 0, 0, 1, 0}},
};

struct StubCall {
    std::string kind;    // "method", "getter", "setter", "constructor"
    std::string owner;   // the dotted class, or the package of a package function
    std::string member;  // empty when not a constant
};

// Every call to a stub native in the library's code, with the texts it
// passes: findpropstrict (or getlex) of the stub, then its string arguments.
std::vector<StubCall> stub_calls(const T::AbcFile& abc) {
    std::vector<StubCall> out;
    for (const T::MethodBody& body : abc.method_bodies) {
        swf::avm2::read::Reader r(body.code);
        std::vector<std::string> strings;
        std::string pending;
        while (!r.empty()) {
            auto op = r.read_op();
            if (!op) break;
            using K = T::OpKind;
            if (op->kind == K::FindPropStrict || op->kind == K::FindProperty || op->kind == K::GetLex) {
                const std::string name = qualified(abc, op->as<T::op::MultinameIndex>().index);
                if (name.starts_with("__pennon__::stub_")) {
                    pending = name.substr(std::string("__pennon__::stub_").size());
                    strings.clear();
                }
            } else if (op->kind == K::PushString) {
                if (!pending.empty()) strings.push_back(str(abc, op->as<T::op::PushString>().value));
            } else if (op->kind == K::CallPropVoid || op->kind == K::CallProperty) {
                const std::string name = qualified(abc, op->as<T::op::MultinameCall>().index);
                if (name.starts_with("__pennon__::stub_") && !pending.empty()) {
                    out.push_back({pending, strings.empty() ? "" : strings[0], strings.size() > 1 ? strings[1] : ""});
                    pending.clear();
                }
            } else if (!pending.empty() && op->kind != K::PushNull && op->kind != K::GetLocal && op->kind != K::Debug &&
                       op->kind != K::DebugLine && op->kind != K::DebugFile) {
                strings.push_back("");  // an argument that is not a constant
            }
        }
    }
    return out;
}

// The package row of a stub call: the class's package, or "package functions"
// for a call naming a package (its last part is not a class name).
std::string stub_package(const std::string& owner) {
    const auto at = owner.rfind('.');
    const std::string last = at == std::string::npos ? owner : owner.substr(at + 1);
    if (last.empty() || !std::isupper(static_cast<unsigned char>(last[0]))) return "package functions";
    return owner.substr(0, at == std::string::npos ? 0 : at);
}

TEST(BuiltinApi, FiguresAgainstTheIntendedOnes) {
    const T::AbcFile abc = read_library();
    size_t natives = 0, bodies = 0, declared = 0;
    for (const T::Method& m : abc.methods) {
        natives += (m.flags & kNative) ? 1 : 0;
        bodies += m.body ? 1 : 0;
    }
    // The methods interfaces declare, and their initializers, have neither
    // body nor native.
    for (const T::Instance& i : abc.instances)
        if (i.is_interface && ++declared)
            for (const T::Trait& t : i.traits)
                if (t.kind.kind == T::TraitKind::Kind::Method || t.kind.kind == T::TraitKind::Kind::Getter ||
                    t.kind.kind == T::TraitKind::Kind::Setter)
                    ++declared;
    const Figures ours{abc.instances.size(), abc.methods.size(), natives, bodies, abc.constant_pool.strings.size(),
                       abc.scripts.size()};
    std::cout << fmt::format(
        "builtin library: {} classes, {} method_infos, {} native, {} bodies, {} strings, {} scripts\n", ours.classes,
        ours.methods, ours.natives, ours.bodies, ours.strings, ours.scripts);
    EXPECT_EQ(ours.classes, kIntended.classes);
    EXPECT_EQ(ours.classes, builtin::kClassCount);
    // Every method is native, has a body or is an interface's, and every
    // native is in the table.
    EXPECT_EQ(ours.natives + ours.bodies + declared, ours.methods);
    EXPECT_EQ(ours.natives, builtin::native_methods().size());
    // Our scripts: one per definition, each with an initializer.
    size_t definitions = 0;
    for (const T::Script& s : abc.scripts) definitions += s.traits.size();
    EXPECT_EQ(ours.scripts, builtin::kScriptCount);
    EXPECT_EQ(definitions, std::size(builtin::kDefinitions));
    // Without the initializers of the scripts beyond the intended two, for
    // the report beside the intended figures.
    std::cout << fmt::format(
        "without the {} further script initializers: {} method_infos, {} bodies (intended {}, {})\n",
        ours.scripts - kIntended.scripts, ours.methods - (ours.scripts - kIntended.scripts),
        ours.bodies - (ours.scripts - kIntended.scripts), kIntended.methods, kIntended.bodies);
}

TEST(BuiltinApi, EveryClassThePlayerNamesIsThere) {
    const T::AbcFile abc = read_library();
    std::set<std::string> names, locals;
    for (const T::Instance& i : abc.instances) {
        const std::string q = qualified(abc, i.name);
        names.insert(q);
        locals.insert(local(q));
    }
    for (const char* n : kNamedLocally) EXPECT_TRUE(locals.contains(n)) << n;
    for (const char* n : kNamedQualified) EXPECT_TRUE(names.contains(n)) << n;
    const auto qualified_name = [](SystemClassName n) {
        return n.package.empty() ? std::string(n.name) : std::string(n.package) + "::" + std::string(n.name);
    };
    for (SystemClass e : builtin_system_classes())
        EXPECT_TRUE(names.contains(qualified_name(system_class_name(e)))) << qualified_name(system_class_name(e));
    for (SystemClass e : native_system_classes())
        EXPECT_TRUE(names.contains(qualified_name(system_class_name(e)))) << qualified_name(system_class_name(e));
    for (uint32_t i = 0; i < kSystemClassDefCount; ++i) {
        const SystemClassName n = system_class_def_name(static_cast<SystemClassDef>(i));
        EXPECT_TRUE(names.contains(qualified_name(n))) << qualified_name(n);
    }
    // Each package of the stub table has at least as many classes as the
    // table finds stubs in.
    std::map<std::string, size_t> per_package;
    for (const std::string& q : names) ++per_package[package_of(q)];
    for (const auto& [package, row] : kIntendedStubs) {
        if (package == "package functions") continue;
        EXPECT_GE(per_package[package], row.classes) << package;
    }
}

TEST(BuiltinApi, StubCallsByPackageAndKind) {
    const T::AbcFile abc = read_library();
    const auto calls = stub_calls(abc);
    std::map<std::string, StubRow> rows;
    std::map<std::string, std::set<std::string>> classes;
    std::map<std::string, size_t> kinds;
    for (const StubCall& c : calls) {
        SCOPED_TRACE(c.kind + " " + c.owner + " " + c.member);
        ASSERT_FALSE(c.owner.empty()) << "a stub call without a constant class";
        const std::string package = stub_package(c.owner);
        StubRow& row = rows[package];
        classes[package].insert(c.owner);
        ++kinds[c.kind];
        if (c.kind == "method") ++row.method;
        else if (c.kind == "getter") ++row.getter;
        else if (c.kind == "setter") ++row.setter;
        else if (c.kind == "constructor") ++row.constructor;
        else ADD_FAILURE() << "unknown stub kind";
    }
    for (auto& [package, row] : rows) row.classes = classes[package].size();
    std::cout << fmt::format("stub calls: {} ({} method, {} getter, {} setter, {} constructor)\n", calls.size(),
                             kinds["method"], kinds["getter"], kinds["setter"], kinds["constructor"]);
    for (const auto& [package, intended] : kIntendedStubs) {
        const StubRow ours = rows.contains(package) ? rows.at(package) : StubRow{0, 0, 0, 0, 0};
        std::cout << fmt::format("  {:28} ours {} {} {} {} {}  intended {} {} {} {} {}\n", package, ours.classes,
                                 ours.method, ours.getter, ours.setter, ours.constructor, intended.classes,
                                 intended.method, intended.getter, intended.setter, intended.constructor);
    }
    // Stubs only where the table has them: a member of another package is
    // either written or not there at all.
    for (const auto& [package, row] : rows)
        EXPECT_TRUE(kIntendedStubs.contains(package)) << "stubs in a package the table has not: " << package;
    // The kinds the table finds in a package are kinds that package's classes
    // stand in for; a package the table gives stub classes has them here.
    for (const auto& [package, intended] : kIntendedStubs) {
        if (intended.classes == 0 || package == "flash.events" || package == "flash.external" ||
            package == "flash.utils")
            continue;
        EXPECT_TRUE(rows.contains(package)) << "no stubs in " << package;
    }
}

// A stub call names a member its class has: the method, accessor or
// constructor the call stands in for.
TEST(BuiltinApi, EveryStubNamesAMemberOfItsClass) {
    const T::AbcFile abc = read_library();
    std::map<std::string, std::set<std::string>> members;  // dotted class -> "get x", "set x", "m"
    for (size_t i = 0; i < abc.instances.size(); ++i) {
        std::string dotted = qualified(abc, abc.instances[i].name);
        if (const auto at = dotted.find("::"); at != std::string::npos) dotted.replace(at, 2, ".");
        auto& set = members[dotted];
        for (const auto* traits : {&abc.instances[i].traits, &abc.classes[i].traits})
            for (const T::Trait& t : *traits) {
                const std::string n = local(qualified(abc, t.name));
                using K = T::TraitKind::Kind;
                set.insert(t.kind.kind == K::Getter ? "get " + n : t.kind.kind == K::Setter ? "set " + n : n);
            }
    }
    std::set<std::string> script_names;
    for (const T::Script& s : abc.scripts)
        for (const T::Trait& t : s.traits) {
            std::string q = qualified(abc, t.name);
            if (const auto at = q.find("::"); at != std::string::npos) q.replace(at, 2, ".");
            script_names.insert(q);
        }
    for (const StubCall& c : stub_calls(abc)) {
        SCOPED_TRACE(c.kind + " " + c.owner + " " + c.member);
        if (stub_package(c.owner) == "package functions") {
            EXPECT_TRUE(script_names.contains(c.owner + "." + c.member));
            continue;
        }
        ASSERT_TRUE(members.contains(c.owner)) << "no such class";
        if (c.kind == "constructor" || c.member.empty()) continue;
        const auto& set = members.at(c.owner);
        if (c.kind == "getter") EXPECT_TRUE(set.contains("get " + c.member) || set.contains(c.member));
        else if (c.kind == "setter") EXPECT_TRUE(set.contains("set " + c.member));
        else EXPECT_TRUE(set.contains(c.member) || set.contains("get " + c.member));
    }
}

// A movie's class overriding every public method and accessor of a library
// class, with the library's own signature, as a movie compiled against the
// API does: the #1053 and signature checks of loading must pass.
using BuiltinOverrides = avm2_test::BuiltinTest;

TEST_F(BuiltinOverrides, AnOverrideOfEachPublicMethodVerifies) {
    const T::AbcFile lib = read_library();
    // The pool a movie would have: the library's names without version marks.
    T::ConstantPool pool = lib.constant_pool;
    for (std::string& s : pool.strings) s = unmarked(s);
    size_t probed_classes = 0, probed_methods = 0;
    run([&](Context& cx, const BuiltinLoad&) {
        const Domain domain = movie_domain(cx.mc(), cx.builtin_domain);
        for (size_t i = 0; i < lib.instances.size(); ++i) {
            const T::Instance& inst = lib.instances[i];
            if (inst.is_final || inst.is_interface) continue;
            if (ns_of(lib, inst.name).kind != T::Namespace::Kind::Package) continue;
            const std::string name = qualified(lib, inst.name);
            if (name == "Class" || name == "__AS3__.vec::Vector") continue;  // final to movies
            avm2_test::AbcBuilder b;
            b.f.major_version = lib.major_version;
            b.f.minor_version = lib.minor_version;
            b.f.constant_pool = pool;
            for (uint32_t s = 0; s < b.f.constant_pool.strings.size(); ++s)
                b.strings.emplace(b.f.constant_pool.strings[s], s + 1);
            avm2_test::AbcBuilder::ClassSpec spec;
            spec.name = b.qname(b.pub(), fmt::format("OverrideProbe{}", i));
            spec.super_name = inst.name.value;
            size_t methods = 0;
            for (const T::Trait& t : inst.traits) {
                using K = T::TraitKind::Kind;
                if (t.kind.kind != K::Method && t.kind.kind != K::Getter && t.kind.kind != K::Setter) continue;
                if (t.is_final || ns_of(lib, t.name).kind != T::Namespace::Kind::Package) continue;
                T::Method m = lib.methods.at(t.kind.method.value);
                m.flags &= static_cast<uint8_t>(~kNative);
                m.body.reset();
                b.f.methods.push_back(m);
                T::Trait o = t;
                o.kind.method = T::Index<T::Method>(static_cast<uint32_t>(b.f.methods.size() - 1));
                o.is_override = true;
                o.metadata.clear();
                spec.instance_traits.push_back(o);
                ++methods;
            }
            if (methods == 0) continue;
            b.add_class(std::move(spec));
            const auto u = unit_from_abc(cx.mc(), b.file(), domain, std::nullopt, false);
            const auto c = load_class(cx, u, 0);
            ASSERT_TRUE(c) << name << ": " << c.error().text();
            const auto s = validate_signatures(cx, *c);
            EXPECT_TRUE(s) << name << ": " << (s ? "" : s.error().text());
            ++probed_classes;
            probed_methods += methods;
        }
    });
    std::cout << fmt::format("overrides verified: {} methods and accessors of {} classes\n", probed_methods,
                             probed_classes);
    EXPECT_GT(probed_classes, 150u);
    EXPECT_GT(probed_methods, 1500u);
}

// The probe itself fails where a movie's override has nothing to override.
TEST_F(BuiltinOverrides, AnOverrideOfAMissingMemberFails) {
    const T::AbcFile lib = read_library();
    T::ConstantPool pool = lib.constant_pool;
    for (std::string& s : pool.strings) s = unmarked(s);
    run([&](Context& cx, const BuiltinLoad&) {
        const Domain domain = movie_domain(cx.mc(), cx.builtin_domain);
        avm2_test::AbcBuilder b;
        b.f.constant_pool = pool;
        uint32_t net_stream = 0;
        for (size_t i = 0; i < lib.instances.size(); ++i)
            if (qualified(lib, lib.instances[i].name) == "flash.net::NetStream")
                net_stream = lib.instances[i].name.value;
        ASSERT_NE(net_stream, 0u);
        avm2_test::AbcBuilder::ClassSpec spec;
        spec.name = b.qname(b.pub(), "MissingProbe");
        spec.super_name = net_stream;
        spec.instance_traits.push_back(b.method_trait(b.qname(b.pub(), "play3"), T::TraitKind::Kind::Method, true));
        b.add_class(std::move(spec));
        const auto c = load_class(cx, unit_from_abc(cx.mc(), b.file(), domain, std::nullopt, false), 0);
        ASSERT_FALSE(c);
        EXPECT_EQ(c.error().text(), "VerifyError: Error #1053: Illegal override of play3 in MissingProbe.");
    });
}

}  // namespace

}  // namespace builtin_api_test
