#include "core/avm2/builtin_bootstrap.hpp"

#include <fmt/format.h>

#include <memory>

#include "base/panic.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "swf/avm2/read.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Mutation;

namespace {

template <class T>
T must(Result<T> r, std::string_view stage) {
    if (!r) pennon::panic(fmt::format("{}: {}", stage, r.error().text()));
    return std::move(*r);
}

void must(Result<void> r, std::string_view stage) {
    if (!r) pennon::panic(fmt::format("{}: {}", stage, r.error().text()));
}

constexpr std::string_view kEarly = "Early classes should load";

AvmAtom name(Context& cx, std::string_view s) { return cx.strings.intern_wstr(WStr::from_latin1(s)); }

// One side of Object or Class as load_class builds it, before Class exists.
Class load_side(Context& cx, TranslationUnit u, uint32_t index, bool class_side) {
    const Class c =
        must(class_side ? class_from_abc_index(cx, u, index) : instance_from_abc_index(cx, u, index), kEarly);
    const auto& traits = class_side ? u->abc->classes[index].traits : u->abc->instances[index].traits;
    must(load_abc_traits(cx, u, c, traits), kEarly);
    return c;
}

// A sealed final class without traits or vtable entries.
Class make_empty_class(Context& cx, std::string_view local) {
    Mutation& mc = cx.mc();
    ClassData d;
    d.name = QName{Namespace::make_public(mc, cx.strings.common().empty(), ApiVersion::AllVersions), name(cx, local)};
    d.attributes = ClassAttributes::SEALED | ClassAttributes::FINAL;
    d.traits = std::vector<Trait>{};
    d.all_interfaces = std::vector<Class>{};
    d.vtable = vtable_empty(mc);
    return Class::make(mc, std::move(d));
}

Class lookup(Context& cx, std::string_view package, std::string_view local) {
    Mutation& mc = cx.mc();
    const Namespace ns = Namespace::make_public(mc, name(cx, package), ApiVersion::VM_INTERNAL);
    const Class c = domain_get_class(cx, cx.builtin_domain, Multiname::plain(ns, name(cx, local)));
    if (!c)
        pennon::panic(fmt::format("Failed to lookup {}",
                                  package.empty() ? std::string(local) : fmt::format("{}::{}", package, local)));
    return c;
}

// One builtin specialisation of Vector: the library's class under its
// display name, recorded as Vector's application to the parameter.
Class setup_vector_class(Context& cx, std::string_view library_name, std::string_view display_name, Class param) {
    Mutation& mc = cx.mc();
    const Namespace ns = Namespace::make(mc, Namespace::Kind::PackageInternal, name(cx, "__AS3__.vec"));
    const Class c = domain_get_class(cx, cx.builtin_domain, Multiname::plain(ns, name(cx, library_name)));
    if (!c) pennon::panic("Vector class should be defined");
    ClassData& w = c.write(mc);
    w.name = QName{c->name.ns, name(cx, display_name)};
    w.is_specialization = true;
    w.param = param;
    cx.class_defs.vector.write(mc).specializations.emplace_back(param, c);
    return c;
}

}  // namespace

namespace {

std::shared_ptr<const AbcFile> parse_abc(std::span<const uint8_t> bytes) {
    swf::avm2::read::Reader reader(bytes);
    auto parsed = reader.read();
    if (!parsed) pennon::panic("Builtin ABC should be valid");
    return std::make_shared<const AbcFile>(std::move(*parsed));
}

bool is_compiled_in(std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> compiled_in = builtin::builtin_abc();
    return bytes.data() == compiled_in.data() && bytes.size() == compiled_in.size();
}

// The compiled-in library is read once per process: every machine made
// after the first shares the file, which nothing changes. It is never
// freed, so strings may point into it until the very end.
std::shared_ptr<const AbcFile> parsed_abc(std::span<const uint8_t> bytes) {
    if (!is_compiled_in(bytes)) return parse_abc(bytes);
    static const auto* file = new std::shared_ptr<const AbcFile>(parse_abc(bytes));
    return *file;
}

}  // namespace

BuiltinLoad load_builtin_abc(Context& cx, std::span<const uint8_t> bytes) {
    Mutation& mc = cx.mc();
    if (!cx.builtin_domain || !cx.natives) pennon::panic("builtin library loaded before its domain and tables");
    const Domain domain = cx.builtin_domain;

    // 1. The file, its unit, and the scope classes are made in.
    const TranslationUnit u = unit_from_abc(mc, parsed_abc(bytes), domain, std::nullopt, true);
    u.write(mc).lasting_text = is_compiled_in(bytes);
    const uint32_t object_index = builtin::class_index::Object, class_index = builtin::class_index::Class;

    // 2, 3. The instance sides of Object and Class, each exported at once:
    // Class names Object as its superclass.
    const Class object = load_side(cx, u, object_index, false);
    must(init_vtable(cx, object), kEarly);
    domain_export_class(mc, domain, object->name, object);
    cx.object_class = object;
    const Class klass = load_side(cx, u, class_index, false);
    must(init_vtable(cx, klass), kEarly);
    domain_export_class(mc, domain, klass->name, klass);
    cx.class_class = klass;

    // 4, 5. Their class sides, over Class; linked and cached as loaded.
    for (const auto& [i_class, index] : {std::pair{object, object_index}, std::pair{klass, class_index}}) {
        const Class c_class = load_side(cx, u, index, true);
        link_classes(mc, i_class, c_class);
        must(init_vtable(cx, c_class), kEarly);
        u.write(mc).classes[index] = i_class;
        u->class_states[index] = TranslationUnitData::ClassState::Loaded;
    }

    // 6, 7. null and void, and the definitions known so far.
    ClassDefinitions& defs = cx.class_defs;
    defs = ClassDefinitions{};
    defs.object = object;
    defs.class_ = klass;
    defs.null_ = make_empty_class(cx, "null");
    defs.void_ = make_empty_class(cx, "void");
    domain_export_class(mc, domain, defs.void_->name, defs.void_);
    for (Class* c : {&defs.function, &defs.array, &defs.boolean, &defs.int_, &defs.vector, &defs.namespace_,
                     &defs.number, &defs.string, &defs.uint_, &defs.xml, &defs.xml_list, &defs.vector_double,
                     &defs.vector_int, &defs.vector_uint, &defs.vector_object})
        *c = object;
    defs.registered.fill(object);

    // 8. A temporary global object to define the first class objects in.
    const Object global = custom_object(mc, object, std::nullopt, object->vtable);
    const ScopeChain outer = ScopeChain{
        domain, pennon_gc::Gc<std::vector<Scope>>::make(mc, std::vector<Scope>{Scope{Value::object(global), false}})};

    // 9, 10. The two class objects and their prototypes, tied in a knot:
    // Object's class object inherits from Class.prototype, which inherits from
    // Object.prototype, which inherits from nothing.
    const ClassObject object_co = class_object_minimal(cx, object, ClassObject(), outer);
    const Object object_proto = custom_object(mc, object, std::nullopt, object_co->instance_vtable);
    const ClassObject class_co = class_object_minimal(cx, klass, object_co, outer);
    const Object class_proto = custom_object(mc, object, object_proto, object_co->instance_vtable);
    object_co.write(mc).prototype = object_proto;
    set_prototype_constructor(cx, object_proto, as_object(object_co));
    object_co.write(mc).proto = class_proto;
    class_co.write(mc).prototype = class_proto;
    set_prototype_constructor(cx, class_proto, as_object(class_co));
    class_co.write(mc).proto = class_proto;

    // 11. Every system class is Object until the registry replaces it.
    SystemClasses& sys = cx.system_classes;
    sys.object = object_co;
    sys.class_ = class_co;
    sys.function = object_co;
    sys.entries.fill(object_co);
    cx.object_class_object = object_co;
    cx.class_class_object = class_co;
    cx.function_class_object = object_co;

    // 12. Class-side vtables over Class's instances, then the methods.
    into_finished_class(cx, class_co);
    into_finished_class(cx, object_co);
    must(class_object_bind_methods(cx, object_co), kEarly);
    must(class_object_bind_methods(cx, class_co), kEarly);

    // 13. Every class, in class order (superclasses come first).
    for (uint32_t i = 0; i < u->abc->instances.size(); ++i) {
        const Class c = must(load_class(cx, u, i), "Classes should load");
        domain_export_class(mc, domain, c->name, c);
    }

    // 14. The core definitions, seen at every version.
    defs.array = lookup(cx, "", "Array");
    defs.boolean = lookup(cx, "", "Boolean");
    defs.function = lookup(cx, "", "Function");
    defs.int_ = lookup(cx, "", "int");
    defs.namespace_ = lookup(cx, "", "Namespace");
    defs.number = lookup(cx, "", "Number");
    defs.string = lookup(cx, "", "String");
    defs.uint_ = lookup(cx, "", "uint");
    defs.xml = lookup(cx, "", "XML");
    defs.xml_list = lookup(cx, "", "XMLList");
    defs.vector = lookup(cx, "__AS3__.vec", "Vector");

    // 15. The builtin types coercion and verification test for.
    for (const auto& [c, t] :
         {std::pair{defs.int_, BuiltinType::Int}, std::pair{defs.uint_, BuiltinType::Uint},
          std::pair{defs.number, BuiltinType::Number}, std::pair{defs.boolean, BuiltinType::Boolean},
          std::pair{defs.object, BuiltinType::Object}, std::pair{defs.string, BuiltinType::String},
          std::pair{defs.void_, BuiltinType::Void}}) {
        if (c->builtin_type) pennon::panic(fmt::format("{} has a builtin type already", class_debug(c)));
        c.write(mc).builtin_type = t;
    }

    // 16. Vector is generic; its four library specialisations stand for
    // Vector.<Number>, .<int>, .<uint> and .<*>.
    defs.vector.write(mc).attributes |= ClassAttributes::FINAL | ClassAttributes::GENERIC;
    for (const VectorSpecialisation& v : vector_specialisations()) {
        const Class param = v.parameter == "Number" ? defs.number
                            : v.parameter == "int"  ? defs.int_
                            : v.parameter == "uint" ? defs.uint_
                                                    : Class();
        if (!param && !v.parameter.empty()) pennon::panic(fmt::format("Vector parameter {}", v.parameter));
        const Class c = setup_vector_class(cx, v.library_name, v.display_name, param);
        (param == defs.number  ? defs.vector_double
         : param == defs.int_  ? defs.vector_int
         : param == defs.uint_ ? defs.vector_uint
                               : defs.vector_object) = c;
    }
    return BuiltinLoad{u, outer};
}

BuiltinLoad load_builtin_library(Context& cx) {
    if (!cx.builtin_domain) cx.builtin_domain = movie_domain(cx.mc(), {});
    cx.natives = &builtin_native_tables();
    return load_builtin_abc(cx, builtin::builtin_abc());
}

}  // namespace pennon_core::avm2
