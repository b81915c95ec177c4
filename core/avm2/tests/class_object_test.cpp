// Class objects and function objects: prototypes and their chains, instance
// vtables bound to the class object's scope, method binding, Vector
// applications made once.
#include <gtest/gtest.h>

#include "core/avm2/class_object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "machine_fixture.hpp"

namespace class_object_test {

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

using ClassObjectTest = MachineTest;

// The knot of Object and Class, tied by hand as the builtin set-up does.
ScopeChain make_core_class_objects(Machine& m) {
    // Each of the two class objects needs something of the other, so they are made minimal first,
    // then the prototypes from Object's instance vtable, and the links are filled in last.
    auto& mc = m.mc();
    const ScopeChain outer{m.cx.builtin_domain, {}};
    const ClassObject obj = class_object_minimal(m.cx, m.cx.object_class, {}, outer);
    const ClassObject cls = class_object_minimal(m.cx, m.cx.class_class, obj, outer);
    // Object.prototype has no prototype of its own and so ends every chain built on it;
    // Class.prototype hangs directly below it.
    const Object obj_proto = custom_object(mc, m.cx.object_class, std::nullopt, obj->instance_vtable);
    const Object cls_proto = custom_object(mc, m.cx.object_class, obj_proto, obj->instance_vtable);
    obj.write(mc).prototype = obj_proto;
    cls.write(mc).prototype = cls_proto;
    // Class objects are themselves instances of Class, so both take Class.prototype as their
    // proto, Class included.
    obj.write(mc).proto = cls_proto;
    cls.write(mc).proto = cls_proto;
    m.cx.object_class_object = obj;
    m.cx.class_class_object = cls;
    // Finishing waits until both prototypes are linked and both objects are in the context.
    into_finished_class(m.cx, obj);
    into_finished_class(m.cx, cls);
    return outer;
}

AvmAtom atom(Machine& m, const char* s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)); }

TEST_F(ClassObjectTest, PrototypesAndInstances) {
    run([](Machine& m) {
        const ScopeChain outer = make_core_class_objects(m);
        AbcBuilder b;
        // Classes are numbered in the order they are added, so load_class finds Base at 0 and Sub
        // at 1.
        b.add_class({.name = b.qname("Base"),
                     .super_name = b.qname("Object"),
                     .instance_traits = {AbcBuilder::slot(b.qname("a")), b.method_trait(b.qname("f"))},
                     .class_traits = {AbcBuilder::slot(b.qname("count"), 0, b.qname("int"))}});
        b.add_class({.name = b.qname("Sub"),
                     .super_name = b.qname("Base"),
                     .instance_traits = {AbcBuilder::slot(b.qname("b"))}});
        const auto u = m.unit(b);
        const Class base = *load_class(m.cx, u, 0);
        // Sub refers to its superclass by name, so Base must be in the domain before Sub is
        // loaded.
        domain_export_class(m.mc(), m.stage, base->name, base);
        const Class sub = *load_class(m.cx, u, 1);

        const ClassObject bo = class_object_partial(m.cx, base, m.cx.object_class_object, outer);
        ASSERT_TRUE(class_object_bind_methods(m.cx, bo));
        // Base's class object has to exist first, because Sub's takes it as its superclass object.
        const ClassObject so = class_object_partial(m.cx, sub, bo, outer);
        ASSERT_TRUE(class_object_bind_methods(m.cx, so));

        // Prototype chain: Sub.prototype -> Base.prototype -> Object.prototype.
        EXPECT_EQ(so->prototype->ptr->proto, bo->prototype);
        EXPECT_EQ(bo->prototype->ptr->proto, m.cx.object_class_object->prototype);
        EXPECT_EQ(so->proto, m.cx.class_class_object->prototype);
        // The prototype points back to its class through an own property. It is hidden from
        // enumeration, so asking for the first enumerant gives 0, the value for none.
        const auto ctor = get_own_dynamic_property(*so->prototype, atom(m, "constructor"));
        ASSERT_TRUE(ctor);
        EXPECT_TRUE(strict_eq(*ctor, Value::object(as_object(so))));
        EXPECT_FALSE(property_is_enumerable(*so->prototype, atom(m, "constructor")));
        EXPECT_EQ(get_next_enumerant(*so->prototype, 0), 0u);

        // The class side: its static slot, its vtable over Class's.
        ASSERT_EQ(bo->slots.size(), 1u);
        // count is declared int, so its slot starts as the integer 0 and not as undefined.
        EXPECT_EQ(bo->slots[0].debug(), "Integer(0)");
        EXPECT_EQ(bo->vtable->shape, base->c_class()->vtable->shape);

        // Instances: slots from the instance vtable, which shares the class's shape.
        const Object o = new_object(m.cx, so);
        // One slot is a, inherited from Base, and the other is b, added by Sub.
        EXPECT_EQ(o.ptr->slots.size(), 2u);
        EXPECT_EQ(o.ptr->proto, so->prototype);
        EXPECT_EQ(so->instance_vtable->shape, sub->vtable->shape);
        // f is inherited: bound as Base's, in Base's instance scope.
        const BoundMethod& f = so->instance_vtable->method(0);
        // A super call inside f has to start above the class that defines f. Although f is reached
        // through Sub, its super object is therefore Object's class object and not Base's.
        EXPECT_EQ(f.super_object, m.cx.object_class_object);
        ASSERT_TRUE(f.scope && f.scope->scopes);
        // The innermost scope is Base's class object, so f sees Base's statics when it runs on a
        // Sub instance.
        EXPECT_EQ(f.scope->scopes->back().object(), as_object(bo));
        // Making Sub's class object does not add to the list kept by Base.
        EXPECT_EQ(base->class_objects.size(), 1u);

        // Bound methods: the instance initialiser and f belong to Base.
        EXPECT_EQ(base->instance_init->bound_class, base);
        // Trait 0 is the slot a, so index 1 is the method f.
        EXPECT_EQ((*base->traits)[1].method->bound_class, base);
        EXPECT_EQ((*base->traits)[1].method->bound_super, m.cx.object_class_object);
        EXPECT_EQ(base->c_class()->instance_init->association, MethodData::Association::ClassSide);
    });
}

TEST_F(ClassObjectTest, MethodOfTwoClassesIsRefused) {
    run([](Machine& m) {
        const ScopeChain outer = make_core_class_objects(m);
        AbcBuilder b;
        // The trait names one method, and both classes get a copy of it, so loading A and B leads
        // to the same Method.
        const abc::Trait shared = b.method_trait(b.qname("f"));
        b.add_class({.name = b.qname("A"), .super_name = b.qname("Object"), .instance_traits = {shared}});
        b.add_class({.name = b.qname("B"), .super_name = b.qname("Object"), .instance_traits = {shared}});
        const auto u = m.unit(b);
        const ClassObject a = class_object_partial(m.cx, *load_class(m.cx, u, 0), m.cx.object_class_object, outer);
        const ClassObject c = class_object_partial(m.cx, *load_class(m.cx, u, 1), m.cx.object_class_object, outer);
        // The first class to bind the method keeps it: A succeeds, A again changes nothing, and B
        // is then refused with a VerifyError.
        EXPECT_EQ(error_text(class_object_bind_methods(m.cx, a)), "ok");
        EXPECT_EQ(error_text(class_object_bind_methods(m.cx, a)), "ok");  // the same class again keeps its binding
        EXPECT_EQ(error_text(class_object_bind_methods(m.cx, c)),
                  "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds.");
    });
}

TEST_F(ClassObjectTest, VectorApplicationsAreMadeOnce) {
    run([](Machine& m) {
        const ScopeChain outer = make_core_class_objects(m);
        AbcBuilder b;
        const uint32_t vec_ns = b.ns(NsKind::Package, "__AS3__.vec");
        b.add_class({.name = b.qname(vec_ns, "Vector"), .super_name = b.qname("Object"), .final_ = true});
        b.add_class({.name = b.qname(vec_ns, "Vector$object"), .super_name = b.qname("Object")});
        b.add_class({.name = b.qname("Foo"), .super_name = b.qname("Object")});
        const auto u = m.unit(b);
        const Class generic = *load_class(m.cx, u, 0);
        const Class any = *load_class(m.cx, u, 1);
        const Class foo = *load_class(m.cx, u, 2);
        // The generic class is prepared by hand. The empty Class() is the key for the untyped
        // parameter, and the entry below maps it to Vector$object.
        generic.write(m.mc()).attributes |= ClassAttributes::GENERIC;
        generic.write(m.mc()).specializations.emplace_back(Class(), any);
        const ClassObject go = class_object_partial(m.cx, generic, m.cx.object_class_object, outer);
        const ClassObject ao = class_object_partial(m.cx, any, m.cx.object_class_object, outer);
        // The class object keeps its own list beside the one of the class, with the same empty
        // key, so both levels know the untyped form before parametrize runs.
        go.write(m.mc()).applications.emplace_back(Class(), ao);
        // The first call makes the application for Foo and the second must return the same object;
        // otherwise one vector type would have two class objects that compare unequal.
        const ClassObject v1 = *parametrize(m.cx, go, foo, outer);
        const ClassObject v2 = *parametrize(m.cx, go, foo, outer);
        EXPECT_EQ(v1, v2);
        EXPECT_NE(v1, *parametrize(m.cx, go, Class(), outer));
        // A typed vector derives from the untyped one, and this has to hold for the class object,
        // the class and the prototype chain alike.
        EXPECT_EQ(v1->superclass_object, ao);
        EXPECT_EQ(v1->i_class->super_class, any);
        EXPECT_EQ(fmt::format("{}", v1->i_class->name.name.as_wstr()), "Vector.<Foo>");
        EXPECT_EQ(v1->prototype->ptr->proto, ao->prototype);
    });
}

TEST_F(ClassObjectTest, FunctionObjects) {
    run([](Machine& m) {
        const ScopeChain outer = make_core_class_objects(m);
        AbcBuilder b;
        b.add_class({.name = b.qname("Function"), .super_name = b.qname("Object"), .sealed = false});
        const uint32_t fm = b.method();
        const auto u = m.unit(b);
        // Must be set before a function is made, since the function takes its proto and its
        // instance class from here.
        m.cx.function_class_object =
            class_object_partial(m.cx, *load_class(m.cx, u, 0), m.cx.object_class_object, outer);
        // The method belongs to no class, and loading it with true as the last argument gives one
        // marked unchecked.
        const Method method = *load_method(m.cx, u, fm, true);
        EXPECT_TRUE(method->unchecked);
        const FunctionObject f = function_from_method(m.cx, method, outer, std::nullopt, {});
        EXPECT_EQ(f->proto, m.cx.function_class_object->prototype);
        EXPECT_EQ(f->instance_class, m.cx.function_class_object->i_class);
        // Like a class, a function gets a prototype whose constructor points back to it and is not
        // enumerable.
        const auto ctor = get_own_dynamic_property(*f->prototype, atom(m, "constructor"));
        ASSERT_TRUE(ctor);
        EXPECT_TRUE(strict_eq(*ctor, Value::object(as_object(f))));
        EXPECT_FALSE(property_is_enumerable(*f->prototype, atom(m, "constructor")));
        // The compared text is exactly 39 characters long, so the check covers how the nested
        // types are printed and leaves out the fields after the brace.
        EXPECT_EQ(Value::object(as_object(f)).debug().substr(0, 39), "Object(FunctionObject(FunctionObject { ");
    });
}

}  // namespace

}  // namespace class_object_test
