/*
 * Builds small ABC blocks in memory and pairs each with the layout counts that loading it must
 * give. A case's first lambda returns Spec records, which build turns into the classes of one
 * script and then into bytes; a second lambda, where present, sets instance fields that Spec does
 * not carry. Expected rows follow class order and read: name, instance slots, instance dispatch
 * ids, class slots, class dispatch ids. O and K are the inherited method counts, so O + 1 means
 * one new id over Object's four.
 */
#include "well_formed_abc.hpp"

#include <utility>

#include "swfbuild/abc_builder.hpp"

namespace avm2_test {

namespace {

namespace T = swf::avm2::types;
using swfbuild::AbcBuilder;
using TK = AbcBuilder::TraitKind;
using NK = AbcBuilder::NsKind;

// Object has four instance methods; every class side extends Class, which has five.
constexpr std::uint32_t kObjectMethods = 4;
constexpr std::uint32_t kClassMethods = 5;

struct Spec {
    std::string_view name;
    std::string_view super_name;  // "" for none
    std::vector<T::Trait> traits;
    bool is_interface = false;
};

// make runs before any class exists, so it can only prepare names, namespaces and traits. edit
// runs after the classes and the script are in place but before serialization, so it can reach
// instances by their position in the Spec list.
template <class F>
std::vector<std::uint8_t> build(F make, void (*edit)(AbcBuilder&) = nullptr) {
    AbcBuilder b;
    std::vector<Spec> specs = make(b);
    std::vector<std::uint32_t> indices;
    for (Spec& s : specs) {
        // Name index 0 in the superclass field means that there is no superclass, as an interface
        // requires.
        const std::uint32_t super_name = s.super_name.empty() ? 0 : b.public_name(s.super_name);
        // The traits are moved out of the Spec, which is why the loop takes a non-const reference.
        // The returned index serves both the instance flag and the script's class list.
        const std::uint32_t c = b.add_class(b.public_name(s.name), super_name, std::move(s.traits));
        b.file().instances[c].is_interface = s.is_interface;
        indices.push_back(c);
    }
    b.add_script(indices);
    if (edit) edit(b);
    return b.bytes();
}

// An id of 0 leaves the slot's place to the loader; any other value is the id written in the
// trait.
T::Trait slot(AbcBuilder& b, std::string_view name, std::uint32_t id = 0) {
    return b.trait(b.public_name(name), TK::Slot, id);
}
T::Trait method(AbcBuilder& b, std::string_view name, bool is_override = false) {
    return b.trait(b.public_name(name), TK::Method, 0, false, is_override);
}

}  // namespace

std::vector<WellFormedAbcCase> well_formed_abc_cases() {
    std::vector<WellFormedAbcCase> out;
    constexpr std::uint32_t O = kObjectMethods, K = kClassMethods;

    out.push_back({"typename_nested_16",
                   "a slot typed by TypeNames nested 16 deep",
                   build([](AbcBuilder& b) {
                       const std::uint32_t vec = b.qname(b.ns(NK::Package, "__AS3__.vec"), "Vector");
                       std::uint32_t inner = b.public_name("int");
                       // Each pass wraps the previous name once more: Vector.<int> after the
                       // first, sixteen Vector levels around int after the last. Only the
                       // outermost name goes to the slot.
                       for (int depth = 0; depth < 16; ++depth) inner = b.type_name(vec, {inner});
                       T::Trait x = slot(b, "x");
                       x.kind.type_name = T::Index<T::Multiname>(inner);
                       return std::vector<Spec>{{"C", "Object", {x}}};
                   }),
                   {{"C", 1, O, 0, K}}});
    // A's getter and setter take an id each, 4 + 2 = 6. B's getter has the override flag and
    // reuses the getter's id, so B stays at 6.
    out.push_back(
        {"getter_setter_pair",
         "a getter and a setter of one name: one property, two ids",
         build([](AbcBuilder& b) {
             return std::vector<Spec>{
                 {"A", "Object", {b.trait(b.public_name("x"), TK::Getter), b.trait(b.public_name("x"), TK::Setter)}},
                 {"B", "A", {b.trait(b.public_name("x"), TK::Getter, 0, false, true)}}};
         }),
         {{"A", 0, O + 2, 0, K}, {"B", 0, O + 2, 0, K}}});
    // A has no setter to override, so B's takes a new id although the property name is inherited:
    // A has 5 ids and B has 6.
    out.push_back({"setter_beside_inherited_getter",
                   "B adds a setter to A's getter without the override flag",
                   build([](AbcBuilder& b) {
                       return std::vector<Spec>{{"A", "Object", {b.trait(b.public_name("g"), TK::Getter)}},
                                                {"B", "A", {b.trait(b.public_name("g"), TK::Setter)}}};
                   }),
                   {{"A", 0, O + 1, 0, K}, {"B", 0, O + 2, 0, K}}});
    // B lists g before f, the reverse of A, so overrides have to be matched by name and not by
    // position.
    out.push_back({"overrides_keep_ids",
                   "B overrides both of A's methods: no new ids",
                   build([](AbcBuilder& b) {
                       return std::vector<Spec>{{"A", "Object", {method(b, "f"), method(b, "g")}},
                                                {"B", "A", {method(b, "g", true), method(b, "f", true)}}};
                   }),
                   {{"A", 0, O + 2, 0, K}, {"B", 0, O + 2, 0, K}}});
    out.push_back({"slots_continue",
                   "two id-0 slots over three inherited ones take ids 3 and 4",
                   build([](AbcBuilder& b) {
                       return std::vector<Spec>{{"A", "Object", {slot(b, "a"), slot(b, "b"), slot(b, "c")}},
                                                {"B", "A", {slot(b, "d"), slot(b, "e")}}};
                   }),
                   {{"A", 3, O, 0, K}, {"B", 5, O, 0, K}}});
    // Declared ids count from 1 and the places named in the text from 0: id 6 is place 5, so the
    // count is 3 inherited + 2 empty + 1 declared = 6.
    out.push_back({"slot_id_gap",
                   "declaring only slot id 6 over three inherited slots leaves 3 and 4 empty",
                   build([](AbcBuilder& b) {
                       return std::vector<Spec>{{"A", "Object", {slot(b, "a"), slot(b, "b"), slot(b, "c")}},
                                                {"B", "A", {slot(b, "f", 6)}}};
                   }),
                   {{"A", 3, O, 0, K}, {"B", 6, O, 0, K}}});
    // The inherited method keeps its dispatch id even though a slot now has its name, so B still
    // counts 5 ids beside its one slot.
    out.push_back({"slot_over_method",
                   "B declares a slot where A declares a method",
                   build([](AbcBuilder& b) {
                       return std::vector<Spec>{{"A", "Object", {method(b, "x")}}, {"B", "A", {slot(b, "x")}}};
                   }),
                   {{"A", 0, O + 1, 0, K}, {"B", 1, O + 1, 0, K}}});
    // Id 1 would fall on a slot that Error already uses; ignoring it puts x after the three
    // inherited slots, for a count of 4.
    out.push_back({"slot_ids_over_another_file",
                   "declared ids are ignored over Error's slots from the library",
                   build([](AbcBuilder& b) {
                       return std::vector<Spec>{{"E", "Error", {slot(b, "x", 1)}}};
                   }),
                   // Error: message, name, _errorID; errorID and getStackTrace.
                   {{"E", 4, O + 2, 0, K}}});
    out.push_back({"protected_override",
                   "B overrides, in its own protected namespace, A's protected method",
                   build(
                       [](AbcBuilder& b) {
                           const std::uint32_t pa = b.ns(NK::Protected, "A");
                           const std::uint32_t pb = b.ns(NK::Protected, "B");
                           return std::vector<Spec>{
                               {"A", "Object", {b.trait(b.qname(pa, "f"), TK::Method)}},
                               {"B", "A", {b.trait(b.qname(pb, "f"), TK::Method, 0, false, true)}}};
                       },
                       [](AbcBuilder& b) {
                           // The two f names lie in different namespaces, so the loader needs each
                           // class's protected namespace to connect them. Positions 0 and 1 are A
                           // and B in the Spec list.
                           b.file().instances[0].protected_namespace = T::Index<T::Namespace>(b.ns(NK::Protected, "A"));
                           b.file().instances[1].protected_namespace = T::Index<T::Namespace>(b.ns(NK::Protected, "B"));
                       }),
                   {{"A", 0, O + 1, 0, K}, {"B", 0, O + 1, 0, K}}});
    out.push_back({"interface_method",
                   "C implements I's method f with a public f",
                   build(
                       [](AbcBuilder& b) {
                           const std::uint32_t ins = b.ns(NK::Namespace, "I");
                           return std::vector<Spec>{{"I", "", {b.trait(b.qname(ins, "f"), TK::Method)}, true},
                                                    {"C", "Object", {method(b, "f")}}};
                       },
                       [](AbcBuilder& b) { b.file().instances[1].interfaces.emplace_back(b.public_name("I")); }),
                   {{"I", 0, 1, 0, K}, {"C", 0, O + 1, 0, K}}});
    return out;
}

}  // namespace avm2_test
