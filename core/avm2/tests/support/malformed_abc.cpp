/*
 * Builds a table of small ABC files, each with one thing wrong, paired with the error class,
 * number and exact text expected for it. Most cases start from a valid file made by classes() or
 * plain(), then edit its pools, instances, traits or scripts through the builder, and turn it into
 * bytes last, so an edit has to come before bytes(). A few change or cut the finished bytes
 * instead, for faults in the encoding itself. Many expected texts quote a pool or table size, so
 * the moment at which a case reads that size matters.
 */
#include "malformed_abc.hpp"

#include <string>
#include <utility>

#include "swfbuild/abc_builder.hpp"

namespace avm2_test {

namespace {

namespace T = swf::avm2::types;
using swfbuild::AbcBuilder;
using TK = AbcBuilder::TraitKind;
using NK = AbcBuilder::NsKind;
using Traits = std::vector<T::Trait>;

// Shared by the cases with number 1107, both those the reader refuses and those that parse and
// fail while loading.
constexpr std::string_view kCorrupt = "Error #1107: The ABC data is corrupt, attempt to read out of bounds.";

std::string n(std::uint64_t v) { return std::to_string(v); }

// Classes defined by one script: each (name, super name, traits) in order.
struct ClassSpec {
    std::string_view name;
    std::string_view super_name;  // "" for none
    Traits traits;
    bool is_final = false;
    bool is_interface = false;
};

// `make` is handed the builder because traits need names and methods in that same builder's pools.
// It returns the specs, which are then added in order, so spec number i becomes instance i; later
// edits such as instances[1] rely on that.
template <class F>
AbcBuilder classes(F make) {
    AbcBuilder b;
    std::vector<ClassSpec> specs = make(b);
    std::vector<std::uint32_t> indices;
    for (ClassSpec& s : specs) {
        // Multiname index 0 stands for no superclass, as an interface needs. Any other name is
        // added to the pool, whether or not such a class exists.
        const std::uint32_t super_name = s.super_name.empty() ? 0 : b.public_name(s.super_name);
        const std::uint32_t c = b.add_class(b.public_name(s.name), super_name, std::move(s.traits));
        // The flags are set on the stored instance afterwards, since the add_class call used here
        // is given only names and traits.
        b.file().instances[c].is_final = s.is_final;
        b.file().instances[c].is_interface = s.is_interface;
        indices.push_back(c);
    }
    // A single script defines every class, so the file has an entry point and a base listed first
    // is defined before the classes that extend it.
    b.add_script(indices);
    return b;
}

AbcBuilder plain(std::string_view name = "C") {
    return classes([&](AbcBuilder&) { return std::vector<ClassSpec>{{name, "Object", {}}}; });
}

// Takes its own copy, so one valid file can be cut several ways. `keep` must not exceed the size,
// because resize would then pad with zeros instead of cutting.
std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// The offset of the first multiname's kind byte (a multiname count below 128).
std::size_t first_multiname_offset(const AbcBuilder& b) {
    // Writes a file with the same header and pools but no multinames and nothing after them. It
    // ends in six one-byte zero counts, the first being the multiname count. If it is 60 bytes
    // long, that count is at 54 and the first kind byte at 55. The real file matches up to there,
    // and its count takes one byte only while it is below 128.
    T::AbcFile pools;
    pools.minor_version = b.file().minor_version;
    pools.major_version = b.file().major_version;
    pools.constant_pool = b.file().constant_pool;
    pools.constant_pool.multinames.clear();
    // Header and pools, then six zero counts: multinames, methods, metadata,
    // classes, scripts, bodies.
    return swfbuild::write_abc(pools).size() - 6 + 1;
}

// Pool indices start at 1, since 0 is reserved, so the size after the push is the new entry's
// index. The entry is added as given, with no check and no search for an equal one.
std::uint32_t push_multiname(AbcBuilder& b, T::Multiname m) {
    b.file().constant_pool.multinames.push_back(std::move(m));
    return static_cast<std::uint32_t>(b.file().constant_pool.multinames.size());
}

// Class C with one slot `x` typed by the multiname that `make_type` adds.
template <class F>
AbcBuilder typed_slot(F make_type) {
    // The slot's trait is made before make_type runs, so the name x is already in the pool. A
    // make_type that works out the index of its next entry then gets the right number.
    return classes([&](AbcBuilder& b) {
        T::Trait slot = b.trait(b.public_name("x"), TK::Slot);
        slot.kind.type_name = T::Index<T::Multiname>(make_type(b));
        return std::vector<ClassSpec>{{"C", "Object", {slot}}};
    });
}

// The indices are stored unchecked, which lets a type name refer to itself or to an entry that
// does not exist yet.
T::Multiname type_name(std::uint32_t base, std::vector<std::uint32_t> params) {
    T::Multiname m;
    m.kind = T::Multiname::Kind::TypeName;
    m.base_type = T::Index<T::Multiname>(base);
    for (std::uint32_t p : params) m.parameters.emplace_back(p);
    return m;
}

}  // namespace

std::vector<MalformedAbcCase> malformed_abc_cases() {
    std::vector<MalformedAbcCase> out;
    // Cases are kept in the order they are added. Names must differ, as must the bytes, because
    // the table's own test rejects a repeat of either.
    auto add = [&](std::string_view name, std::string_view what, std::vector<std::uint8_t> abc, std::string_view cls,
                   std::uint32_t code, std::string message) {
        out.push_back(MalformedAbcCase{name, what, std::move(abc), cls, code, std::move(message)});
    };
    // A real string is needed because a string_view does not convert implicitly to the std::string
    // that add takes.
    const std::string corrupt(kCorrupt);

    // The reader refuses the bytes.
    {
        // One valid file serves all three cuts, since truncated() works on a copy.
        const auto whole = plain().bytes();
        add("truncated_header", "three bytes", truncated(whole, 3), "VerifyError", 1107, corrupt);
        add("truncated_in_pools", "ends inside the string pool", truncated(whole, 10), "VerifyError", 1107, corrupt);
        // Method bodies are the last part of an ABC file, so dropping two bytes from the end
        // always lands in the last one.
        add("truncated_in_bodies", "ends inside the last method body", truncated(whole, whole.size() - 2),
            "VerifyError", 1107, corrupt);
    }
    {
        AbcBuilder b = plain();
        auto bytes = b.bytes();
        // The offset is worked out from the same, unchanged builder that gave the bytes. Adding a
        // name between the two calls could shift the pools and change the wrong byte.
        bytes.at(first_multiname_offset(b)) = 0x42;
        add("invalid_multiname_kind", "a multiname of kind 0x42", std::move(bytes), "VerifyError", 1107, corrupt);
    }
    {
        AbcBuilder b = plain();
        b.file().instances[0].traits.push_back(b.trait(b.public_name("f"), TK::Method));
        auto bytes = b.bytes();
        // The instance trait's kind byte: find the trait name's index followed by kind 1.
        T::AbcFile f = b.file();
        // The copy differs from the real file in this one kind, so the first byte where the two
        // outputs disagree is the kind byte.
        f.instances[0].traits.back().kind.kind = TK::Function;  // kind 5 marks the byte to change
        const auto marked = swfbuild::write_abc(f);
        // Stops at the first mismatch, because anything after it might differ as well and has to
        // stay valid.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != marked[i]) {
                bytes[i] = 0x07;  // no trait kind 7
                break;
            }
        }
        add("invalid_trait_kind", "a trait of kind 7", std::move(bytes), "VerifyError", 1107, corrupt);
    }
    {
        AbcBuilder b = plain();  // methods: iinit, cinit, script init
        // Two more methods bring the table from three to five, so the valid indices are 0 to 4 and
        // a body for method 7 has no owner.
        b.method();
        b.method(0x20);
        // Copied from a valid body, so the method index is the only thing wrong with it.
        T::MethodBody body = b.file().method_bodies.front();
        body.method = T::Index<T::Method>(7);
        b.file().method_bodies.push_back(body);
        add("body_of_missing_method", "a method body for method 7 of 5", b.bytes(), "VerifyError", 1027,
            "Error #1027: Method_info 7 exceeds method_count=5.");
    }
    {
        AbcBuilder b = plain();
        // Both bodies are valid alone; the fault is that they name the same method.
        b.file().method_bodies.push_back(b.file().method_bodies.front());
        add("duplicate_method_body", "two bodies for one method", b.bytes(), "VerifyError", 1107, corrupt);
    }
    {
        // Uses a bare builder because classes() always adds a script.
        AbcBuilder b;
        b.add_class(b.public_name("C"), b.public_name("Object"));
        add("no_scripts", "a class and no script", b.bytes(), "VerifyError", 1047,
            "Error #1047: No entry point was found.");
    }

    // Pool indices.
    {
        AbcBuilder b = plain();
        // The pool's entries are numbered 1 to count, so count + 1 is the first index past it. The
        // message gives count + 1 as the limit too, because the reserved entry 0 is counted: with
        // 4 names, index 5 is out of range 5.
        const auto count = static_cast<std::uint32_t>(b.file().constant_pool.multinames.size());
        b.file().instances[0].name = T::Index<T::Multiname>(count + 1);
        add("class_name_past_pool", "a class name one past the multiname pool", b.bytes(), "VerifyError", 1032,
            "Error #1032: Cpool index " + n(count + 1) + " is out of range " + n(count + 1) + ".");
    }
    {
        AbcBuilder b = plain();
        const auto count = b.file().constant_pool.multinames.size();
        // Index 0 is below the limit in the message, yet it is refused with the same error: a
        // class must have a name.
        b.file().instances[0].name = T::Index<T::Multiname>(0);
        add("class_name_zero", "a class name of index 0", b.bytes(), "VerifyError", 1032,
            "Error #1032: Cpool index 0 is out of range " + n(count + 1) + ".");
    }
    {
        AbcBuilder b = plain();
        // The limit in the message is that of the namespace pool, not of the multiname pool that
        // holds the faulty entry.
        const auto count = b.file().constant_pool.namespaces.size();
        const std::uint32_t name = push_multiname(b, [&] {
            T::Multiname m;
            m.namespace_ = T::Index<T::Namespace>(99);
            m.name = T::Index<T::String>(b.string("C"));
            return m;
        }());
        b.file().instances[0].name = T::Index<T::Multiname>(name);
        add("namespace_past_pool", "a class name in namespace 99", b.bytes(), "VerifyError", 1032,
            "Error #1032: Cpool index 99 is out of range " + n(count + 1) + ".");
    }
    {
        AbcBuilder b = plain();
        // Read before the qname call below. The expected limit, strings + 1, holds because "C" is
        // already in the pool as the class's name and must not be added again. With 3 strings the
        // bad index is 8 and the limit 4.
        const std::uint32_t strings = static_cast<std::uint32_t>(b.file().constant_pool.strings.size());
        b.file().constant_pool.namespaces.push_back(T::Namespace{NK::Package, T::Index<T::String>(strings + 5)});
        const auto ns = static_cast<std::uint32_t>(b.file().constant_pool.namespaces.size());
        b.file().instances[0].name = T::Index<T::Multiname>(b.qname(ns, "C"));
        add("string_past_pool", "a namespace URI past the string pool", b.bytes(), "VerifyError", 1032,
            "Error #1032: Cpool index " + n(strings + 5) + " is out of range " + n(strings + 1) + ".");
    }
    {
        AbcBuilder b = plain();
        const std::uint32_t name = push_multiname(b, [&] {
            T::Multiname m;  // QName in namespace 0, the any-namespace
            m.name = T::Index<T::String>(b.string("C"));
            return m;
        }());
        b.file().instances[0].name = T::Index<T::Multiname>(name);
        // The two spaces in a row belong to the expected text. Closing them up would break the
        // comparison.
        add("class_name_any_namespace", "a class name in the any-namespace", b.bytes(), "VerifyError", 1033,
            "Error #1033: Cpool entry  is wrong type.");
    }
    {
        AbcBuilder b = plain();
        // The set and its namespace are both valid. The fault is the kind of name: a class name
        // needs one definite namespace, and a set does not give that.
        const std::uint32_t set = b.ns_set({b.ns(NK::Package, "")});
        b.file().instances[0].name = T::Index<T::Multiname>(b.multiname(set, "C"));
        add("class_name_not_qname", "a class named by a namespace-set multiname", b.bytes(), "VerifyError", 1033,
            "Error #1033: Cpool entry  is wrong type.");
    }
    {
        AbcBuilder b = plain();
        // The faulty set is used by the superclass name while the class's own name stays good, so
        // the failure comes from looking at the set. This is the one case expected to give a
        // TypeError.
        const std::uint32_t set = b.ns_set({0});
        b.file().instances[0].super_name = T::Index<T::Multiname>(b.multiname(set, "Object"));
        add("any_namespace_in_set", "a superclass name whose namespace set holds namespace 0", b.bytes(), "TypeError",
            1080, "Error #1080: Illegal value for namespace.");
    }
    {
        AbcBuilder b = plain();
        T::Trait t = b.trait(b.public_name("f"), TK::Method);
        // Counted after b.trait, which adds a method of its own for the trait. Methods are
        // numbered from 0, so the count is the first index past the end: with 4 methods the last
        // is 3, and 4 is refused.
        const auto count = static_cast<std::uint32_t>(b.file().methods.size());
        t.kind.method = T::Index<T::Method>(count);
        b.file().instances[0].traits.push_back(t);
        add("method_past_table", "a method trait naming the method after the last", b.bytes(), "VerifyError", 1027,
            "Error #1027: Method_info " + n(count) + " exceeds method_count=" + n(count) + ".");
    }
    {
        AbcBuilder b = plain();
        T::Trait t = b.trait(b.public_name("x"), TK::Slot);
        // The file has no metadata at all, so any index would do.
        t.metadata.emplace_back(3);
        b.file().instances[0].traits.push_back(t);
        add("metadata_past_table", "a trait naming metadata 3 of none", b.bytes(), "VerifyError", 1107, corrupt);
    }
    {
        AbcBuilder b = plain();
        // The trait sits on the script, beside the valid one for C. The file has a single class,
        // number 0.
        b.file().scripts[0].traits.push_back(b.trait(b.public_name("D"), TK::Class, 5));
        add("class_past_table", "a script's class trait naming class 5 of 1", b.bytes(), "VerifyError", 1060,
            "Error #1060: ClassInfo 5 exceeds class_count=1.");
    }

    // Methods and names.
    {
        AbcBuilder b = plain();
        T::Trait t = b.trait(b.public_name("f"), TK::Method);
        // The flag goes on the method that b.trait has just made. The pop_back below removes that
        // method's body, which works only while it is the last one added; with another body after
        // it, the wrong method would lose its code.
        b.file().methods[t.kind.method.value].flags |= 0x20;
        b.file().method_bodies.pop_back();  // a native method has no body
        b.file().instances[0].traits.push_back(t);
        add("native_method", "a method flagged NATIVE in a movie", b.bytes(), "VerifyError", 1079,
            "Error #1079: Native methods are not allowed in loaded code.");
    }
    // The file is valid in itself and parses; the name fails only when the loader looks the
    // superclass up.
    add("superclass_not_found", "a class extending a name no domain defines",
        classes([](AbcBuilder&) {
            return std::vector<ClassSpec>{{"C", "NoSuchBase", {}}};
        }).bytes(),
        "VerifyError", 1014, "Error #1014: Class NoSuchBase could not be found.");
    {
        AbcBuilder b = plain();
        b.file().instances[0].interfaces.emplace_back(b.public_name("NoSuchInterface"));
        add("interface_not_found", "a class implementing a name no domain defines", b.bytes(), "VerifyError", 1014,
            "Error #1014: Class NoSuchInterface could not be found.");
    }
    {
        // The parameter is added first and the own index worked out after it, as the pool size
        // plus one. With 6 names in the pool, self is 7 and the push returns 7. Adding a name
        // between those two steps would make the type point at something else.
        AbcBuilder b = typed_slot([](AbcBuilder& b) {
            const std::uint32_t param = b.public_name("int");
            const auto self = static_cast<std::uint32_t>(b.file().constant_pool.multinames.size() + 1);
            return push_multiname(b, type_name(self, {param}));
        });
        add("typename_own_base", "a TypeName whose base is itself", b.bytes(), "VerifyError", 1107, corrupt);
    }
    {
        // The same loop as above, but through the parameter: the base is the real Vector name, so
        // checking the base alone would not find it.
        AbcBuilder b = typed_slot([](AbcBuilder& b) {
            const std::uint32_t vec = b.qname(b.ns(NK::Package, "__AS3__.vec"), "Vector");
            const auto self = static_cast<std::uint32_t>(b.file().constant_pool.multinames.size() + 1);
            return push_multiname(b, type_name(vec, {self}));
        });
        add("typename_own_parameter", "a TypeName whose parameter is itself", b.bytes(), "VerifyError", 1107, corrupt);
    }
    {
        AbcBuilder b = typed_slot([](AbcBuilder& b) {
            const std::uint32_t vec = b.qname(b.ns(NK::Package, "__AS3__.vec"), "Vector");
            std::uint32_t inner = b.public_name("int");
            // Each round wraps the previous type in another Vector, starting from int, so the
            // index returned is the outermost of 17 levels. Unlike the two cases above this chain
            // ends, and depth is all that is wrong with it.
            for (int depth = 0; depth < 17; ++depth) inner = push_multiname(b, type_name(vec, {inner}));
            return inner;
        });
        add("typename_too_deep", "TypeNames nested 17 deep", b.bytes(), "VerifyError", 1107, corrupt);
    }
    {
        AbcBuilder b = typed_slot([](AbcBuilder& b) {
            const std::uint32_t vec = b.qname(b.ns(NK::Package, "__AS3__.vec"), "Vector");
            // Both parameters name ordinary types, so the number of them is the only fault.
            const std::uint32_t a = b.public_name("int"), c = b.public_name("uint");
            return push_multiname(b, type_name(vec, {a, c}));
        });
        add("typename_two_parameters", "a TypeName with two parameters", b.bytes(), "VerifyError", 1107, corrupt);
    }

    // Class hierarchies and overrides.
    add("final_base", "B extends the final class A",
        classes([](AbcBuilder&) {
            // The fourth value marks A as final. B is otherwise a valid subclass, and the message
            // names B, not A.
            return std::vector<ClassSpec>{{"A", "Object", {}, true}, {"B", "A", {}}};
        }).bytes(),
        "VerifyError", 1103, "Error #1103: Class B cannot extend final base class.");
    add("extends_interface", "B extends the interface I",
        classes([](AbcBuilder&) {
            return std::vector<ClassSpec>{{"I", "", {}, false, true}, {"B", "I", {}}};
        }).bytes(),
        "VerifyError", 1110, "Error #1110: B cannot extend I.");
    {
        AbcBuilder b = classes([](AbcBuilder&) {
            return std::vector<ClassSpec>{{"A", "Object", {}}, {"B", "Object", {}}};
        });
        // Specs have no field for interfaces, so the link is added afterwards. Instance 1 is B,
        // the second spec.
        b.file().instances[1].interfaces.emplace_back(b.public_name("A"));
        add("implements_class", "B implements the class A", b.bytes(), "VerifyError", 1111,
            "Error #1111: B cannot implement A.");
    }
    add("override_without_flag", "B redefines A's method f without the override flag",
        classes([](AbcBuilder& b) {
            // The public name f is the same entry in both classes, so B's method meets A's.
            // Neither trait carries the override flag.
            return std::vector<ClassSpec>{{"A", "Object", {b.trait(b.public_name("f"), TK::Method)}},
                                          {"B", "A", {b.trait(b.public_name("f"), TK::Method)}}};
        }).bytes(),
        "VerifyError", 1053, "Error #1053: Illegal override of f in B.");
    add("override_of_nothing", "B overrides f that no ancestor has",
        classes([](AbcBuilder& b) {
            // The values after the kind are the id, the final flag and the override flag. Here
            // only the override flag is set, and neither A nor Object has an f.
            return std::vector<ClassSpec>{{"A", "Object", {}},
                                          {"B", "A", {b.trait(b.public_name("f"), TK::Method, 0, false, true)}}};
        }).bytes(),
        "VerifyError", 1053, "Error #1053: Illegal override of f in B.");
    add("override_of_final", "B overrides A's final method f",
        classes([](AbcBuilder& b) {
            // A's f is final and B's is properly flagged as an override, so the final flag alone
            // must cause the refusal.
            return std::vector<ClassSpec>{{"A", "Object", {b.trait(b.public_name("f"), TK::Method, 0, true)}},
                                          {"B", "A", {b.trait(b.public_name("f"), TK::Method, 0, false, true)}}};
        }).bytes(),
        "VerifyError", 1053, "Error #1053: Illegal override of f in B.");
    add("override_getter_with_method", "B overrides A's getter g with a method",
        classes([](AbcBuilder& b) {
            // The name matches and the override flag is set; only the kinds differ, a getter in A
            // and a method in B.
            return std::vector<ClassSpec>{{"A", "Object", {b.trait(b.public_name("g"), TK::Getter)}},
                                          {"B", "A", {b.trait(b.public_name("g"), TK::Method, 0, false, true)}}};
        }).bytes(),
        "VerifyError", 1053, "Error #1053: Illegal override of g in B.");
    add("builtin_method_without_flag", "a subclass of Error redefines getStackTrace without the flag",
        classes([](AbcBuilder& b) {
            // Here the method being redefined comes from the builtin Error class and not from this
            // file, so the check has to reach across to classes loaded earlier.
            return std::vector<ClassSpec>{{"E", "Error", {b.trait(b.public_name("getStackTrace"), TK::Method)}}};
        }).bytes(),
        "VerifyError", 1053, "Error #1053: Illegal override of getStackTrace in E.");
    {
        AbcBuilder b = classes([](AbcBuilder&) { return std::vector<ClassSpec>{{"A", "Object", {}}, {"B", "A", {}}}; });
        // The classes are first made with public names and then moved into package p. Each place
        // that names them must change together: both instances, B's superclass and the script's
        // two class traits. If one were left out, the file would fail for a different reason.
        const std::uint32_t pkg = b.ns(NK::Package, "p");
        b.file().instances[0].name = T::Index<T::Multiname>(b.qname(pkg, "A"));
        // The fault itself: without this flag B could extend A. The expected text writes the
        // package in front, as p::B, where the earlier case has just B.
        b.file().instances[0].is_final = true;
        b.file().instances[1].name = T::Index<T::Multiname>(b.qname(pkg, "B"));
        b.file().instances[1].super_name = T::Index<T::Multiname>(b.qname(pkg, "A"));
        b.file().scripts[0].traits[0].name = b.file().instances[0].name;
        b.file().scripts[0].traits[1].name = b.file().instances[1].name;
        add("final_base_in_package", "p::B extends the final class p::A", b.bytes(), "VerifyError", 1103,
            "Error #1103: Class p::B cannot extend final base class.");
    }

    // Slot ids.
    add("slot_id_twice", "two slots with slot id 1",
        classes([](AbcBuilder& b) {
            // Both ids are given outright. Elsewhere in this table slots leave the id at its
            // default and so cannot clash.
            return std::vector<ClassSpec>{
                {"C", "Object", {b.trait(b.public_name("x"), TK::Slot, 1), b.trait(b.public_name("y"), TK::Slot, 1)}}};
        }).bytes(),
        "VerifyError", 1107, corrupt);
    add("slot_id_inherited", "B declares slot id 1 over A's two slots",
        classes([](AbcBuilder& b) {
            // A's slots take ids 1 and 2, and B's z asks for 1 again. Within B the id is used only
            // once, so the clash shows only when the inherited slots are counted.
            return std::vector<ClassSpec>{
                {"A", "Object", {b.trait(b.public_name("x"), TK::Slot, 1), b.trait(b.public_name("y"), TK::Slot, 2)}},
                {"B", "A", {b.trait(b.public_name("z"), TK::Slot, 1)}}};
        }).bytes(),
        "VerifyError", 1107, corrupt);
    return out;
}

}  // namespace avm2_test
