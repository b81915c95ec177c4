/*
 * Plain data for one ABC file, with AbcFile at the top owning all lists. Records refer to each
 * other by typed index instead of by pointer, so a file can be copied or moved without breaking
 * links. The variant-like records hold the fields of all their kinds, and the kind tells which
 * ones count. Pool indices start at 1 for the first stored element, while method and body indices
 * start at 0.
 */
#pragma once
// The records of an ABC file, as read: indices stay numbers and strings stay
// bytes. Every record owns its lists; nothing points into the input.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "swf/avm2/index.hpp"

namespace swf::avm2::types {

using String = std::string;  // raw bytes, not decoded
// Declared ahead because the index types name records that come later or refer to each other, such
// as Method and MethodBody.
struct Namespace;
struct NamespaceSet;
struct Multiname;
struct Method;
struct Metadata;
struct Class;
struct MethodBody;
struct Exception;

struct Namespace {
    // These numbers are not the kind bytes of the file. The reader maps them, for example 0x16 to
    // Package, so a file byte must not be cast to this type.
    enum class Kind : std::uint8_t {
        Namespace,
        Package,
        PackageInternal,
        Protected,
        Explicit,
        StaticProtected,
        Private,
    };
    Kind kind = Kind::Namespace;
    Index<String> name;
    // Compares the kind and the index number, not the text. Equal names stored at two string
    // indices make unequal namespaces.
    friend bool operator==(const Namespace&, const Namespace&) = default;
};

struct NamespaceSet {
    std::vector<Index<Namespace>> namespaces;
    friend bool operator==(const NamespaceSet&, const NamespaceSet&) = default;
};

// Fields that the kind does not use keep their defaults, so check kind before reading one. The
// trailing remarks list the kinds for each field, and (A) covers the attribute form as well.
struct Multiname {
    enum class Kind : std::uint8_t {
        QName,
        QNameA,
        RTQName,
        RTQNameA,
        RTQNameL,
        RTQNameLA,
        Multiname,
        MultinameA,
        MultinameL,
        MultinameLA,
        TypeName,
    };
    Kind kind = Kind::QName;
    Index<Namespace> namespace_;               // QName, QNameA
    Index<String> name;                        // QName(A), RTQName(A), Multiname(A)
    Index<NamespaceSet> namespace_set;         // Multiname(A), MultinameL(A)
    Index<Multiname> base_type;                // TypeName
    std::vector<Index<Multiname>> parameters;  // TypeName
    friend bool operator==(const Multiname&, const Multiname&) = default;
};

// A default value of an optional parameter, or a slot's or const's value.
struct DefaultValue {
    // Again not the file's bytes: Int is 0 here but 0x03 in the file, where 0x00 means Undefined.
    enum class Kind : std::uint8_t {
        Int,
        Uint,
        Double,
        String,
        True,
        False,
        Null,
        Undefined,
        Namespace,
        Package,
        PackageInternal,
        Protected,
        Explicit,
        StaticProtected,
        Private,
    };
    Kind kind = Kind::Undefined;
    // Into the pool of the kind: ints, uints, doubles, strings or namespaces;
    // kept as read (and meaningless) for True, False, Null and Undefined.
    std::uint32_t index = 0;

    // These accessors only put a type on the same number. They don't look at kind, so the caller
    // has to pick the one that matches it.
    Index<std::int32_t> int_index() const { return Index<std::int32_t>(index); }
    Index<std::uint32_t> uint_index() const { return Index<std::uint32_t>(index); }
    Index<double> double_index() const { return Index<double>(index); }
    Index<String> string_index() const { return Index<String>(index); }
    Index<Namespace> namespace_index() const { return Index<Namespace>(index); }
    friend bool operator==(const DefaultValue&, const DefaultValue&) = default;
};

// Index 0 is the implicit entry and has no element here; index n is element n - 1. Check for 0
// before subtracting, because the index is unsigned and would wrap.
struct ConstantPool {
    std::vector<std::int32_t> ints;
    std::vector<std::uint32_t> uints;
    std::vector<double> doubles;
    std::vector<String> strings;
    std::vector<Namespace> namespaces;
    std::vector<NamespaceSet> namespace_sets;
    std::vector<Multiname> multinames;
};

// An absent name or default is an empty optional, which differs from a present one with index 0.
struct MethodParam {
    std::optional<Index<String>> name;
    Index<Multiname> type_name;
    std::optional<DefaultValue> default_value;
};

struct Method {
    // Single bits of flags. 0x88, for instance, is HAS_OPTIONAL and HAS_PARAM_NAMES together,
    // which decides what follows the flags in the file.
    static constexpr std::uint8_t NEED_ARGUMENTS = 0x01;
    static constexpr std::uint8_t NEED_ACTIVATION = 0x02;
    static constexpr std::uint8_t NEED_REST = 0x04;
    static constexpr std::uint8_t HAS_OPTIONAL = 0x08;
    static constexpr std::uint8_t SET_DXNS = 0x40;
    static constexpr std::uint8_t HAS_PARAM_NAMES = 0x80;

    std::vector<MethodParam> params;
    Index<Multiname> return_type;
    Index<String> name;
    std::uint8_t flags = 0;  // as read, all eight bits
    // Filled when a method body names this method, at most once. It stays empty for a method
    // without a body.
    std::optional<Index<MethodBody>> body;
};

struct MetadataItem {
    Index<String> key;
    Index<String> value;
    friend bool operator==(const MetadataItem&, const MetadataItem&) = default;
};

struct Metadata {
    Index<String> name;
    std::vector<MetadataItem> items;
};

// As with Multiname, kind decides which fields are filled. The rest stay 0 or empty, which looks
// the same as a real 0 from the file.
struct TraitKind {
    enum class Kind : std::uint8_t { Slot, Method, Getter, Setter, Class, Function, Const };
    Kind kind = Kind::Slot;
    std::uint32_t slot_id = 0;          // Slot, Const, Class, Function
    std::uint32_t disp_id = 0;          // Method, Getter, Setter
    Index<Multiname> type_name;         // Slot, Const
    std::optional<DefaultValue> value;  // Slot, Const
    Index<Method> method;               // Method, Getter, Setter
    Index<Class> class_;                // Class
    Index<Method> function;             // Function
};

struct Trait {
    Index<Multiname> name;
    TraitKind kind;
    std::vector<Index<Metadata>> metadata;
    bool is_final = false;
    bool is_override = false;
};

struct Instance {
    Index<Multiname> name;
    Index<Multiname> super_name;
    bool is_sealed = false;
    bool is_final = false;
    bool is_interface = false;
    // Empty when the instance flags have no 0x08 bit, since the file then holds no namespace for
    // it.
    std::optional<Index<Namespace>> protected_namespace;
    std::vector<Index<Multiname>> interfaces;
    Index<Method> init_method;
    std::vector<Trait> traits;
};

struct Class {
    Index<Method> init_method;
    std::vector<Trait> traits;
};

struct Script {
    Index<Method> init_method;
    std::vector<Trait> traits;
};

// The offsets are byte positions in the code of the body that owns this record, not instruction
// numbers.
struct Exception {
    std::uint32_t from_offset = 0;
    std::uint32_t to_offset = 0;
    std::uint32_t target_offset = 0;
    Index<Multiname> type_name;
    Index<Multiname> variable_name;
};

struct MethodBody {
    // The other direction of Method::body: if this is body 1 and method is 0, then methods[0].body
    // is 1. Reordering either list breaks both links.
    Index<Method> method;
    std::uint32_t max_stack = 0;
    std::uint32_t num_locals = 0;
    std::uint32_t init_scope_depth = 0;
    std::uint32_t max_scope_depth = 0;
    std::vector<std::uint8_t> code;  // undecoded
    std::vector<Exception> exceptions;
    std::vector<Trait> traits;
};

struct AbcFile {
    std::uint16_t major_version = 0;
    std::uint16_t minor_version = 0;
    ConstantPool constant_pool;
    std::vector<Method> methods;
    std::vector<Metadata> metadata;
    std::vector<Instance> instances;
    // Element i belongs to instances[i]. The file gives one count for both lists, so adding or
    // removing has to happen in both.
    std::vector<Class> classes;  // as long as instances
    std::vector<Script> scripts;
    std::vector<MethodBody> method_bodies;
};

}  // namespace swf::avm2::types
