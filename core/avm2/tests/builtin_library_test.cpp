// The builtin library and the tables generated with it: every native method
// of the ABC is in the native table under the name its trait gives it, the
// layout names each class at its index, and the class registry's names that
// the library defines are found there.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "builtin_abc_reading.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/class_registry.hpp"
#include "swf/avm2/read.hpp"

namespace builtin_library_test {

using namespace pennon_core::avm2;
namespace T = swf::avm2::types;

namespace {

using builtin_abc_reading::kNative;
using builtin_abc_reading::read_library;
using builtin_abc_reading::str;
using builtin_abc_reading::unmarked;

// Builds names in the form the generated tables use, such as "flash.display::Sprite". Constant
// pool indices start at 1, with 0 kept for "none", hence the subtractions. The index must not be
// 0: one less than that is out of range and at() throws.
std::string qualified(const T::AbcFile& abc, T::Index<T::Multiname> index) {
    const T::Multiname& m = abc.constant_pool.multinames.at(index.value - 1);
    T::Index<T::Namespace> nsi = m.namespace_;
    // A name of this kind holds a set of namespaces instead of one; the first of the set stands
    // for the whole.
    if (m.kind == T::Multiname::Kind::Multiname)
        nsi = abc.constant_pool.namespace_sets.at(m.namespace_set.value - 1).namespaces.at(0);
    const T::Namespace& ns = abc.constant_pool.namespaces.at(nsi.value - 1);
    const std::string uri = unmarked(str(abc, ns.name));
    const std::string& name = str(abc, m.name);
    using K = T::Namespace::Kind;
    // Private and protected names show the kind of their namespace in place of its URI, so a
    // private x reads "private::x" whichever class owns it.
    switch (ns.kind) {
        case K::Namespace:
        case K::Package: return uri.empty() ? name : uri + "::" + name;
        case K::Private: return "private::" + name;
        case K::Protected: return "protected::" + name;
        case K::StaticProtected: return "static protected::" + name;
        case K::PackageInternal: return uri.empty() ? name : uri + "::" + name;
        case K::Explicit: return uri + "::" + name;
    }
    return name;
}

// Method index to the name of the trait that holds it.
std::map<uint32_t, std::string> trait_names(const T::AbcFile& abc) {
    // Since emplace keeps the first entry, a method held by two traits keeps the name met first.
    std::map<uint32_t, std::string> out;
    auto visit = [&](const std::string& owner, const std::vector<T::Trait>& traits) {
        for (const T::Trait& t : traits) {
            using K = T::TraitKind::Kind;
            // Accessors need the prefix because a getter and a setter share one trait name:
            // "Array/get length" is told from a setter by it.
            const char* prefix = t.kind.kind == K::Getter ? "get " : t.kind.kind == K::Setter ? "set " : "";
            if (t.kind.kind == K::Method || t.kind.kind == K::Getter || t.kind.kind == K::Setter)
                out.emplace(t.kind.method.value, owner + prefix + qualified(abc, t.name));
        }
    };
    // instances and classes are parallel arrays: one index gives the two sides of one class. The
    // "$" marks the class side, so a static method reads "Math$/abs". Script traits have no owner
    // and read as a plain "isNaN".
    for (size_t i = 0; i < abc.instances.size(); ++i) {
        const std::string cls = qualified(abc, abc.instances[i].name);
        visit(cls + "/", abc.instances[i].traits);
        visit(cls + "$/", abc.classes[i].traits);
    }
    for (const T::Script& s : abc.scripts) visit("", s.traits);
    return out;
}

// The table and the ABC are compared in both directions. The loop shows that each table entry is a
// native method with the right name, and the set comparison after it that no native method was
// left out.
TEST(BuiltinLibrary, NativeTableMatchesTheAbc) {
    const T::AbcFile abc = read_library();
    ASSERT_EQ(builtin::method_count(), abc.methods.size());
    const auto names = trait_names(abc);
    std::set<uint32_t> natives;
    for (uint32_t i = 0; i < abc.methods.size(); ++i)
        if (abc.methods[i].flags & kNative) natives.insert(i);
    ASSERT_FALSE(natives.empty());

    std::set<uint32_t> listed;
    uint32_t previous = 0;
    for (const builtin::NativeMethod& n : builtin::native_methods()) {
        SCOPED_TRACE(std::string(n.name));
        // The first entry is exempt, since previous starts at 0 and index 0 would be valid there.
        // Strictly rising order also rules out duplicates.
        EXPECT_TRUE(listed.empty() || n.method_index > previous) << "not by rising index";
        previous = n.method_index;
        ASSERT_LT(n.method_index, abc.methods.size());
        EXPECT_TRUE(abc.methods[n.method_index].flags & kNative);
        EXPECT_FALSE(abc.methods[n.method_index].body.has_value()) << "a native method with a body";
        // Here at() throws when no trait holds the method, so a native method without a trait name
        // fails the test too.
        EXPECT_EQ(names.at(n.method_index), n.name);
        EXPECT_EQ(builtin::native_method_index(n.name), n.method_index);
        listed.insert(n.method_index);
    }
    EXPECT_EQ(listed, natives);
    EXPECT_EQ(builtin::native_method_index("Math$/abs"), builtin::native_method_index("Math$/abs"));
    // One name of each form: a static method, an instance getter and a function of a script. The
    // last lookup shows that an unknown name gives an empty result and not some default index.
    EXPECT_TRUE(builtin::native_method_index("Math$/abs").has_value());
    EXPECT_TRUE(builtin::native_method_index("Array/get length").has_value());
    EXPECT_TRUE(builtin::native_method_index("isNaN").has_value());
    EXPECT_FALSE(builtin::native_method_index("Math$/nothing").has_value());
}

TEST(BuiltinLibrary, LayoutNamesEveryClassAndDefinition) {
    const T::AbcFile abc = read_library();
    ASSERT_EQ(builtin::kClassCount, abc.instances.size());
    ASSERT_EQ(builtin::kScriptCount, abc.scripts.size());
    // The loop reads kClasses with the ABC's class index, so the array's own length is checked
    // along with the constant.
    ASSERT_EQ(std::size(builtin::kClasses), abc.instances.size());
    std::map<std::string, uint32_t> class_of;
    for (uint32_t i = 0; i < abc.instances.size(); ++i) {
        const builtin::ClassLayout& c = builtin::kClasses[i];
        EXPECT_EQ(c.class_index, i);
        EXPECT_EQ(c.name, qualified(abc, abc.instances[i].name));
        ASSERT_LT(c.script_index, abc.scripts.size());
        // The script holds the class trait naming this very class.
        bool found = false;
        // Matched by class index and not by name, so a trait for another class cannot satisfy it.
        for (const T::Trait& t : abc.scripts[c.script_index].traits)
            found |= t.kind.kind == T::TraitKind::Kind::Class && t.kind.class_.value == i;
        EXPECT_TRUE(found) << c.name;
        class_of.emplace(std::string(c.name), i);
    }
    size_t definitions = 0;
    for (const T::Script& s : abc.scripts) definitions += s.traits.size();
    // The count is taken over the traits of all scripts, so a definition missing from the layout
    // shows here; the loop below then checks that each entry's name is in the script it gives.
    EXPECT_EQ(std::size(builtin::kDefinitions), definitions);
    for (const builtin::DefinitionLayout& d : builtin::kDefinitions) {
        ASSERT_LT(d.script_index, abc.scripts.size());
        bool found = false;
        for (const T::Trait& t : abc.scripts[d.script_index].traits) found |= qualified(abc, t.name) == d.name;
        EXPECT_TRUE(found) << d.name;
    }
    // Superclasses come before their subclasses, so that loading in class order
    // always finds them.
    for (uint32_t i = 0; i < abc.instances.size(); ++i) {
        // Super name 0 means no superclass. It has to be skipped before qualified(), which cannot
        // take 0.
        if (abc.instances[i].super_name.value == 0) continue;
        const auto it = class_of.find(qualified(abc, abc.instances[i].super_name));
        ASSERT_NE(it, class_of.end());
        // Strictly less: a class at index 5 may extend the one at 3, but neither itself nor a
        // later one.
        EXPECT_LT(it->second, i) << builtin::kClasses[i].name;
    }
    EXPECT_EQ(builtin::kClasses[builtin::class_index::Object].name, "Object");
    EXPECT_EQ(builtin::kClasses[builtin::class_index::Class].name, "Class");
    EXPECT_EQ(builtin::kClasses[builtin::class_index::flash_display_Sprite].name, "flash.display::Sprite");
}

TEST(BuiltinLibrary, RegisteredClassesTheLibraryDefinesAreThere) {
    std::set<std::string> defined;
    for (const builtin::ClassLayout& c : builtin::kClasses) defined.emplace(c.name);
    // Gives the same "package::name" form as the layout's names, with no separator for a top-level
    // class; otherwise the set lookups would miss.
    auto qualified_name = [](SystemClassName n) {
        return n.package.empty() ? std::string(n.name) : std::string(n.package) + "::" + std::string(n.name);
    };
    // Every class the top-level registration and the bootstrap name is there.
    for (SystemClass e : builtin_system_classes())
        EXPECT_TRUE(defined.contains(qualified_name(system_class_name(e)))) << qualified_name(system_class_name(e));
    for (const VectorSpecialisation& v : vector_specialisations())
        EXPECT_TRUE(defined.contains("__AS3__.vec::" + std::string(v.library_name))) << v.library_name;
    // The flash classes the library declares so far are entries under the same names.
    std::set<std::string> native;
    // Each name in the list below must be in both sets, the registry's and the library's, since a
    // spelling that differs between them would leave the entry without its class.
    for (SystemClass e : native_system_classes()) native.insert(qualified_name(system_class_name(e)));
    for (const char* name :
         {"flash.display::Sprite", "flash.display::MovieClip", "flash.display::Graphics", "flash.events::Event",
          "flash.events::MouseEvent", "flash.geom::Point", "flash.errors::IOError", "flash.utils::Dictionary"}) {
        EXPECT_TRUE(native.contains(name)) << name;
        EXPECT_TRUE(defined.contains(name)) << name;
    }
}

}  // namespace

}  // namespace builtin_library_test
