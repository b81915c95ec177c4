// The builtin library loaded through the bootstrap: the Object/Class knot,
// the core definitions with their builtin types, the Vector specialisations,
// `void` and `null`, and the natives and class hooks bound by index from the
// generated tables (the library's only: a movie's classes and methods get none).
#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include <set>

#include "abc_builder.hpp"
#include "base/panic.hpp"
#include "builtin_fixture.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/proxy_object.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/avm2/vtable.hpp"

namespace builtin_bootstrap_test {

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

std::string text(pennon_wstr::WStr s) { return fmt::format("{}", s); }

// One byte is one character here, so a name handed in has to fit Latin-1.
AvmAtom atom(Context& cx, const char* s) { return cx.strings.intern_wstr(pennon_wstr::WStr::from_latin1(s)); }

// An empty package string gives the namespace of top-level names, so ("", "void") asks for void
// itself. The version becomes part of the namespace, and callers that leave it out ask with
// AllVersions.
Multiname public_name(Context& cx, const char* package, const char* local, ApiVersion v = ApiVersion::AllVersions) {
    return Multiname::plain(Namespace::make_public(cx.mc(), atom(cx, package), v), atom(cx, local));
}

// The dynamic names a for-in loop over the object would list.
std::vector<std::string> enumerated(Object o) {
    std::vector<std::string> out;
    // Index 0 both starts the walk and ends it, so a real entry has a nonzero index.
    // Non-enumerable properties are passed over, which is why the knot test can expect an empty
    // list from prototypes that do hold a constructor.
    for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i))
        out.push_back(text(get_enumerant_name(o, i).as_string().as_wstr()));
    return out;
}

using BuiltinBootstrap = BuiltinTest;

// Object's class object is an instance of Class, while Class itself extends Object, so neither can
// be finished before the other exists. The test keeps apart three relations that are easy to mix
// up: proto, which an object inherits from; prototype, which a class hands to its instances; and
// superclass_object.
TEST_F(BuiltinBootstrap, ObjectAndClassAreTiedInAKnot) {
    run([](Context& cx, const BuiltinLoad&) {
        const ClassObject object = cx.object_class_object, klass = cx.class_class_object;
        ASSERT_TRUE(object && klass);
        EXPECT_EQ(object->i_class, cx.object_class);
        EXPECT_EQ(klass->i_class, cx.class_class);
        const Object object_proto = *object->prototype, class_proto = *klass->prototype;
        const AvmString ctor = atom(cx, "constructor");
        // The constructors name their classes and are hidden from for-in.
        EXPECT_EQ(get_own_dynamic_property(object_proto, ctor)->as_object(), as_object(object));
        EXPECT_EQ(get_own_dynamic_property(class_proto, ctor)->as_object(), as_object(klass));
        // Hidden is not absent: the lines above have already read the property, so a failure here
        // means its enumerable mark is wrong.
        EXPECT_FALSE(property_is_enumerable(object_proto, ctor));
        EXPECT_FALSE(property_is_enumerable(class_proto, ctor));
        // Wider than the two checks above: any other enumerable property left on a prototype by
        // the bootstrap would show up in this list as well.
        EXPECT_TRUE(enumerated(object_proto).empty());
        EXPECT_TRUE(enumerated(class_proto).empty());
        // Object.prototype ends every chain; the two class objects inherit from Class.prototype.
        EXPECT_FALSE(object_proto.ptr->proto.has_value());
        // The left side is an optional, so equality holds only when a proto is present and is that
        // very object.
        EXPECT_EQ(class_proto.ptr->proto, object_proto);
        // Both class objects are instances of Class and so share this proto. Their superclass
        // links differ: Class's leads to Object, and Object's is empty.
        EXPECT_EQ(object->proto, class_proto);
        EXPECT_EQ(klass->proto, class_proto);
        EXPECT_EQ(klass->superclass_object, object);
        EXPECT_FALSE(object->superclass_object);
        // Finished: class-side vtables over Class's instances, methods bound.
        EXPECT_EQ(object->vtable->shape->cls, cx.object_class->c_class());
        // Binding splits by side: the instance initialiser belongs to the class itself, the
        // class-side initialiser to its c_class().
        EXPECT_EQ(cx.object_class->instance_init->bound_class, cx.object_class);
        EXPECT_EQ(cx.class_class->c_class()->instance_init->bound_class, cx.class_class->c_class());
        // A class built afterwards gets a prototype over Object.prototype.
        const ClassObject array = class_object_partial(cx, cx.class_defs.array, object, object->class_scope);
        EXPECT_EQ(array->prototype->ptr->proto, object_proto);
        EXPECT_EQ(array->proto, class_proto);
    });
}

TEST_F(BuiltinBootstrap, CoreDefinitionsCarryTheirBuiltinTypes) {
    run([](Context& cx, const BuiltinLoad&) {
        const ClassDefinitions& d = cx.class_defs;
        // nullopt means the class must carry no builtin type at all, so a type set on Array fails
        // just as a missing one on Number does.
        const struct {
            Class cls;
            const char* name;
            std::optional<BuiltinType> type;
        } rows[] = {
            {d.object, "Object", BuiltinType::Object},    {d.class_, "Class", std::nullopt},
            {d.function, "Function", std::nullopt},       {d.null_, "null", std::nullopt},
            {d.void_, "void", BuiltinType::Void},         {d.array, "Array", std::nullopt},
            {d.boolean, "Boolean", BuiltinType::Boolean}, {d.int_, "int", BuiltinType::Int},
            {d.vector, "Vector", std::nullopt},           {d.namespace_, "Namespace", std::nullopt},
            {d.number, "Number", BuiltinType::Number},    {d.string, "String", BuiltinType::String},
            {d.uint_, "uint", BuiltinType::Uint},         {d.xml, "XML", std::nullopt},
            {d.xml_list, "XMLList", std::nullopt},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            ASSERT_TRUE(r.cls);
            // Only the local name is compared, which is why Vector's package gets a check of its
            // own after the loop.
            EXPECT_EQ(text(r.cls->name.name.as_wstr()), r.name);
            EXPECT_EQ(r.cls->builtin_type, r.type);
        }
        EXPECT_EQ(text(d.vector->name.ns.uri().as_wstr()), "__AS3__.vec");
        // null and void: sealed, final, no traits.
        for (const Class c : {d.null_, d.void_}) {
            // Even a class without members needs a vtable: the next two lines reach their counts
            // through it.
            EXPECT_TRUE(c->is_sealed() && c->is_final());
            EXPECT_EQ(c->vtable->slot_count(), 0u);
            EXPECT_EQ(c->vtable->method_count(), 0u);
        }
        // Until the registry runs, every system class but Object and Class is Object.
        EXPECT_EQ(cx.system_classes.object, cx.object_class_object);
        EXPECT_EQ(cx.system_classes.class_, cx.class_class_object);
        EXPECT_EQ(cx.system_classes.function, cx.object_class_object);
        // Class's entry was just seen to be its own class object, so it cannot be among the
        // elements of entries, which must all equal Object's.
        for (const ClassObject c : cx.system_classes.entries) EXPECT_EQ(c, cx.object_class_object);
        for (const Class c : d.registered) EXPECT_EQ(c, d.object);
    });
}

// Each specialisation is checked from two sides: the stored class has the right name, namespace
// and parameter, and applying Vector to that parameter leads back to the same class. If applying
// made a fresh class, one Vector.<int> would not equal another.
TEST_F(BuiltinBootstrap, VectorSpecialisationsAreTheLibraryClasses) {
    run([](Context& cx, const BuiltinLoad&) {
        const ClassDefinitions& d = cx.class_defs;
        EXPECT_TRUE(d.vector->is_final());
        EXPECT_TRUE(d.vector->is_generic());
        // A null Class as the parameter means the any type, so the last row is Vector.<*>.
        const struct {
            Class param, expected;
            const char* name;
        } rows[] = {{d.number, d.vector_double, "Vector.<Number>"},
                    {d.int_, d.vector_int, "Vector.<int>"},
                    {d.uint_, d.vector_uint, "Vector.<uint>"},
                    {Class(), d.vector_object, "Vector.<*>"}};
        std::set<ClassData*> distinct;
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(text(r.expected->name.name.as_wstr()), r.name);
            EXPECT_EQ(text(r.expected->name.ns.uri().as_wstr()), "__AS3__.vec");
            // Being package-internal, these four are not looked up by public name in
            // EveryClassIsLoadedAndExported.
            EXPECT_EQ(r.expected->name.ns.kind(), Namespace::Kind::PackageInternal);
            EXPECT_TRUE(r.expected->is_specialization);
            EXPECT_EQ(r.expected->param, r.param);
            // Applying Vector gives that very class, every time.
            EXPECT_EQ(*with_type_param(cx, d.vector, r.param), r.expected);
            EXPECT_EQ(*with_type_param(cx, d.vector, r.param), r.expected);
            // Keyed by address, so the size counts separate classes: two rows sharing one would
            // leave three. The cast only drops const to suit the element type; nothing is written
            // through it.
            distinct.insert(const_cast<ClassData*>(r.expected.get()));
        }
        EXPECT_EQ(distinct.size(), 4u);
        // Any other parameter makes one new class over Vector.<*>.
        const Class strings = *with_type_param(cx, d.vector, d.string);
        // String is not among the four rows, so this class has to be built, and its name is put
        // together from the parameter's.
        EXPECT_EQ(text(strings->name.name.as_wstr()), "Vector.<String>");
        EXPECT_EQ(strings->super_class, d.vector_object);
        // The new class is kept too: asking again must not make a second Vector.<String>.
        EXPECT_EQ(*with_type_param(cx, d.vector, d.string), strings);
        EXPECT_EQ(text(d.vector_double->name.to_qualified_name(cx.mc()).as_wstr()), "__AS3__.vec::Vector.<Number>");
    });
}

// null has a class definition, as the core definitions test shows, but no name in the domain leads
// to it; void has both.
TEST_F(BuiltinBootstrap, VoidResolvesAndNullDoesNot) {
    run([](Context& cx, const BuiltinLoad&) {
        // Two versions are tried, so that the miss for null cannot be put down to the version
        // asked for.
        for (const ApiVersion v : {ApiVersion::AllVersions, ApiVersion::VM_INTERNAL}) {
            EXPECT_EQ(domain_get_class(cx, cx.builtin_domain, public_name(cx, "", "void", v)), cx.class_defs.void_);
            EXPECT_FALSE(domain_get_class(cx, cx.builtin_domain, public_name(cx, "", "null", v)));
        }
        // A movie's domain sees void through its parent.
        const Domain stage = movie_domain(cx.mc(), cx.builtin_domain);
        // Nothing was loaded into the new domain, so the hit has to come from builtin_domain.
        EXPECT_EQ(domain_get_class(cx, stage, public_name(cx, "", "void")), cx.class_defs.void_);
    });
}

TEST_F(BuiltinBootstrap, EveryClassIsLoadedAndExported) {
    run([](Context& cx, const BuiltinLoad& load) {
        // The layout and the loaded unit are walked with one index below, so their lengths must
        // agree before either is read.
        ASSERT_EQ(load.unit->classes.size(), builtin::kClassCount);
        for (uint32_t i = 0; i < builtin::kClassCount; ++i) {
            const builtin::ClassLayout& l = builtin::kClasses[i];
            SCOPED_TRACE(std::string(l.name));
            const Class c = load.unit->classes[i];
            // A class has two halves, the instance side and c_class(), and each needs a vtable of
            // its own.
            ASSERT_TRUE(c && c->vtable && c->c_class() && c->c_class()->vtable);
            EXPECT_EQ(load.unit->class_states[i], TranslationUnitData::ClassState::Loaded);
            // A second request is the cache.
            EXPECT_EQ(*load_class(cx, load.unit, i), c);
            const std::string name(l.name);
            // For "flash.events::MouseEvent" the separator is at 12, giving package "flash.events"
            // and, from 14 on, local name "MouseEvent". Without a separator the package is empty
            // and the whole name is local.
            const auto sep = name.rfind("::");
            const std::string package = sep == std::string::npos ? "" : name.substr(0, sep);
            const std::string local = sep == std::string::npos ? name : name.substr(sep + 2);
            if (package == "__AS3__.vec" && local != "Vector") continue;  // internal, and renamed
            // Compares identity: the exported name must lead to the class at index i itself.
            EXPECT_EQ(domain_get_class(cx, cx.builtin_domain,
                                       public_name(cx, package.c_str(), local.c_str(), ApiVersion::VM_INTERNAL)),
                      c);
        }
    });
}

// Methods and classes are both matched by index. Each method's native and fast-call marks are held
// against the ABC's flag and the fast-call list, and each class's allocator against an expected
// table or its superclass. A shifted index in a generated table would put an entry on the wrong
// neighbour.
TEST_F(BuiltinBootstrap, NativesAndClassHooksAreBoundByIndex) {
    run([](Context& cx, const BuiltinLoad& load) {
        const auto& abc = *load.unit->abc;
        std::set<uint32_t> fast;
        for (const builtin::NativeMethod& n : builtin::fast_call_methods()) {
            EXPECT_EQ(builtin::native_method_index(n.name), n.method_index) << n.name;
            fast.insert(n.method_index);
        }
        // A set drops repeats, so equal sizes mean that no method is listed twice.
        EXPECT_EQ(fast.size(), builtin::fast_call_methods().size());
        uint32_t natives = 0;
        for (uint32_t i = 0; i < abc.methods.size(); ++i) {
            SCOPED_TRACE(i);
            const auto m = load_method(cx, load.unit, i, false);
            ASSERT_TRUE(m);
            // Bit 0x20 of the ABC method flags marks a method declared native.
            const bool declared = (abc.methods[i].flags & 0x20) != 0;
            EXPECT_EQ((*m)->is_native, declared);
            EXPECT_EQ((*m)->fast_call, fast.contains(i));
            // An implication: a fast call must be declared native, but a native method need not be
            // a fast call.
            EXPECT_TRUE(!fast.contains(i) || declared);
            // The bool adds 0 or 1, and the total is held against the size of the native table
            // after the loop.
            natives += declared;
        }
        EXPECT_EQ(natives, builtin::native_methods().size());
        EXPECT_EQ(fast.size(), cx.natives->fast_calls.size());

        // Classes with an entry in the allocator table take it; the others
        // take their superclass's (so RangeError makes error objects).
        const std::map<uint32_t, InstanceAllocator> table = {
            {builtin::class_index::Array, &array_allocator},
            {builtin::class_index::Error, &error_allocator},
            {builtin::class_index::AS3_vec_Vector_int, &vector_allocator},
            {builtin::class_index::AS3_vec_Vector_uint, &vector_allocator},
            {builtin::class_index::AS3_vec_Vector_double, &vector_allocator},
            {builtin::class_index::AS3_vec_Vector_object, &vector_allocator},
            {builtin::class_index::flash_utils_Dictionary, &dictionary_allocator},
            {builtin::class_index::flash_utils_Proxy, &proxy_allocator},
            {builtin::class_index::flash_events_Event, &event_allocator},
            {builtin::class_index::Class, &class_allocator},
            {builtin::class_index::Math, &math_allocator},
            {builtin::class_index::AS3_vec_Vector, &generic_vector_allocator},
            {builtin::class_index::flash_display_Graphics, &abstract_class_allocator},
            {builtin::class_index::JSON, &abstract_class_allocator},
            {builtin::class_index::flash_display_Stage, &abstract_class_allocator},
            {builtin::class_index::flash_display_LoaderInfo, &abstract_class_allocator},
        };
        const Class array = load.unit->classes[builtin::class_index::Array];
        for (uint32_t i = 0; i < builtin::kClassCount; ++i) {
            const Class c = load.unit->classes[i];
            // A listed class must have exactly its entry, an unlisted one the same pointer as its
            // superclass. A class with neither an entry nor a superclass is not compared.
            if (auto e = table.find(i); e != table.end()) {
                EXPECT_EQ(c->allocator, e->second) << builtin::kClasses[i].name;
            } else if (c->super_class) {
                EXPECT_EQ(c->allocator, c->super_class->allocator) << builtin::kClasses[i].name;
            }
        }
        EXPECT_EQ(load.unit->classes[builtin::class_index::RangeError]->allocator, &error_allocator);
        EXPECT_EQ(load.unit->classes[builtin::class_index::flash_events_MouseEvent]->allocator, &event_allocator);
        // Null is a valid outcome: it means that neither the class nor its ancestors were given an
        // allocator.
        EXPECT_EQ(load.unit->classes[builtin::class_index::flash_events_EventDispatcher]->allocator, nullptr);
        // An allocator made by the table makes arrays.
        const ClassObject array_object =
            class_object_partial(cx, array, cx.object_class_object, cx.object_class_object->class_scope);
        const auto a = array->allocator(cx, array_object);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->kind, ObjectKind::ArrayObject);
    });
}

TEST_F(BuiltinBootstrap, MovieClassesGetNoTableEntries) {
    run([](Context& cx, const BuiltinLoad&) {
        // A movie whose class sits at Array's index, extending Object.
        AbcBuilder b;
        // The bound is inclusive, so the last class added sits exactly at Array's index. It would
        // receive array_allocator if the table were consulted by index alone, without regard to
        // whose unit is loading.
        for (uint32_t i = 0; i <= builtin::class_index::Array; ++i)
            b.add_class({.name = b.qname(fmt::format("C{}", i)), .super_name = b.qname("Object")});
        const Domain stage = movie_domain(cx.mc(), cx.builtin_domain);
        const auto u = unit_from_abc(cx.mc(), b.file(), stage, std::nullopt, false);
        const auto c = load_class(cx, u, builtin::class_index::Array);
        ASSERT_TRUE(c) << c.error().text();
        EXPECT_EQ((*c)->allocator, nullptr);
        EXPECT_EQ((*c)->call_handler, nullptr);
        // And a movie's native method is refused.
        b.f.methods[0].flags |= 0x20;
        // The flag was set after the first unit was made, so a second unit is built from the
        // changed file.
        const auto native = unit_from_abc(cx.mc(), b.file(), stage, std::nullopt, false);
        const auto m = load_method(cx, native, 0, false);
        ASSERT_FALSE(m);
        // The full wording depends on the message table that the fixture's constructor installs.
        EXPECT_EQ(m.error().text(), "VerifyError: Error #1079: Native methods are not allowed in loaded code.");
    });
}

TEST_F(BuiltinBootstrap, NamespaceConstantsBecomeNamespaceObjects) {
    run([](Context& cx, const BuiltinLoad& load) {
        // Every script of the library loads, the AS3 namespace constant among them.
        for (uint32_t i = 0; i < builtin::kScriptCount; ++i) {
            const auto s = load_script(cx, load.unit, i);
            ASSERT_TRUE(s) << i << ": " << s.error().text();
        }
        // The result is a pair whose second part is the script; the constant is then read as a
        // property of that script's global object.
        const auto def = domain_get_defining_script(cx.builtin_domain, public_name(cx, "", "AS3"));
        ASSERT_TRUE(def);
        const auto v = get_property(cx, def->second->global, public_name(cx, "", "AS3"));
        ASSERT_TRUE(v) << v.error().text();
        ASSERT_TRUE(v->is_object());
        // namespace_data reads the object as a namespace object, so its kind is asserted first.
        ASSERT_EQ(v->as_object().kind, ObjectKind::NamespaceObject);
        const NamespaceObjectData& ns = namespace_data(v->as_object());
        EXPECT_EQ(text(ns.ns.uri().as_wstr()), "http://adobe.com/AS3/2006/builtin");
        // No prefix and an empty prefix are different states; the empty URI below has the second.
        EXPECT_FALSE(ns.prefix.has_value());
        // Made while Namespace is still Object's entry: an Object instance.
        EXPECT_EQ(ns.instance_class, cx.object_class);
        // The empty URI gets the empty prefix.
        const Object empty = namespace_object_from_namespace(
            cx, Namespace::make_public(cx.mc(), cx.strings.common().empty(), ApiVersion::AllVersions));
        ASSERT_TRUE(namespace_data(empty).prefix.has_value());
        EXPECT_EQ(namespace_data(empty).prefix->len(), 0u);
    });
}

// A panic message, or "" when there was none.
template <class F>
std::string panic_text(F&& f) {
    // Only pennon::Panic is caught; an exception of another type leaves the helper and fails the
    // test.
    try {
        f();
    } catch (const pennon::Panic& p) {
        return p.what();
    }
    return "";
}

TEST(NativeTables, FastCallsOutsideTheLibrarysNativesAreFaultsOfTheBuild) {
    // A method that is not native, and an index past the library.
    const builtin::NativeMethod not_native[][1] = {{{0, "Object$/nothing"}}, {{builtin::method_count(), "past"}}};
    // Index 0 exists but is not native, and method_count() is the first index past the end. Both
    // get the same message, built from the entry's name.
    EXPECT_EQ(panic_text([&] { make_native_tables(not_native[0]); }),
              "Object$/nothing is not a native method of the builtin library");
    EXPECT_EQ(panic_text([&] { make_native_tables(not_native[1]); }),
              "past is not a native method of the builtin library");
    const NativeTables t = make_native_tables(builtin::fast_call_methods());
    // The table has a place for every method, native or not, so a method index is used directly.
    // The places of non-native methods stay without an entry, and reading one panics, as index 0
    // shows below.
    EXPECT_EQ(t.methods.size(), builtin::method_count());
    EXPECT_EQ(t.classes.size(), builtin::kClassCount);
    EXPECT_EQ(panic_text([&] { (void)t.method(0); }), "no native entry for builtin method 0");
    EXPECT_EQ(panic_text([&] { (void)t.method(builtin::native_methods()[0].method_index); }), "");
}

}  // namespace

}  // namespace builtin_bootstrap_test
