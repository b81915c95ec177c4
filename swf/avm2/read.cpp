/*
 * Decodes an ABC file front to back through one cursor, each read function consuming its own
 * record and leaving the cursor at the next. The order of the calls is the file's layout, so
 * moving one misreads everything after it. The first failure ends the parse and is returned as the
 * error. Table indices are stored as read, without a range check; the exception is the link from
 * body to method, made at the end once both lists exist.
 */
#include "swf/avm2/read.hpp"

#include <bit>

namespace swf::avm2::read {
namespace {

using namespace types;

AbcParseError eof() { return AbcParseError(error::UnexpectedEof{}); }

// The kind byte of a default value, or none for a kind not in the format.
std::optional<DefaultValue::Kind> default_value_kind(std::uint8_t kind) {
    using K = DefaultValue::Kind;
    // The namespace kinds use the same bytes here as in read_namespace, so a change to one switch
    // likely concerns the other.
    switch (kind) {
        case 0x03: return K::Int;
        case 0x04: return K::Uint;
        case 0x06: return K::Double;
        case 0x01: return K::String;
        case 0x0B: return K::True;
        case 0x0A: return K::False;
        case 0x0C: return K::Null;
        case 0x00: return K::Undefined;
        case 0x08: return K::Namespace;
        case 0x16: return K::Package;
        case 0x17: return K::PackageInternal;
        case 0x18: return K::Protected;
        case 0x19: return K::Explicit;
        case 0x1A: return K::StaticProtected;
        case 0x05: return K::Private;
        default: return std::nullopt;
    }
}

// The index is kept unresolved because the kind decides which pool it refers to. The unknown byte
// goes into the error.
Result<DefaultValue> make_default_value(std::uint32_t index, std::uint8_t kind_byte) {
    auto kind = default_value_kind(kind_byte);
    if (!kind) return std::unexpected(AbcParseError(AbcParseError::InvalidDefaultValue{kind_byte}));
    return DefaultValue{*kind, index};
}

}  // namespace

Result<std::uint16_t> Reader::read_u16() {
    auto v = in_.read_u16();
    if (!v) [[unlikely]]
        return std::unexpected(eof());
    return *v;
}

Result<double> Reader::read_d64() {
    auto v = in_.read_u64();
    if (!v) [[unlikely]]
        return std::unexpected(eof());
    // Reinterprets the 64 bits as a double; a numeric conversion would turn the bit pattern into a
    // huge unrelated number.
    return std::bit_cast<double>(*v);
}

Result<String> Reader::read_string() {
    const std::uint32_t len = PENNON_TRY(read_u30());
    // The length counts bytes, not characters. A length past the end of the input fails here,
    // before a string is built.
    auto bytes = in_.read_slice(len);
    if (!bytes) return std::unexpected(eof());
    return String(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

Result<Namespace> Reader::read_namespace() {
    const std::uint8_t kind = PENNON_TRY(read_u8());
    // Read before the kind is checked, so a bad kind followed by a truncated name is reported as
    // an unexpected end, not as an invalid namespace.
    const auto name = PENNON_TRY(read_index<String>());
    using K = Namespace::Kind;
    K k;
    switch (kind) {
        case 0x08: k = K::Namespace; break;
        case 0x16: k = K::Package; break;
        case 0x17: k = K::PackageInternal; break;
        case 0x18: k = K::Protected; break;
        case 0x19: k = K::Explicit; break;
        case 0x1A: k = K::StaticProtected; break;
        case 0x05: k = K::Private; break;
        default: return std::unexpected(AbcParseError(AbcParseError::InvalidNamespace{kind}));
    }
    return Namespace{k, name};
}

Result<NamespaceSet> Reader::read_namespace_set() {
    // A set is a count followed by that many namespace indices.
    const std::uint32_t count = PENNON_TRY(read_u30());
    return NamespaceSet{PENNON_TRY(read_index_vec<Namespace>(count))};
}

Result<Multiname> Reader::read_multiname() {
    const std::uint8_t kind = PENNON_TRY(read_u8());
    using K = Multiname::Kind;
    // Fields that the kind does not use keep their defaults, so readers must look at the kind
    // first.
    Multiname m;
    // Kinds ending in A have the same layout as their plain partner and differ only in the kind
    // recorded.
    switch (kind) {
        case 0x07:
        case 0x0D:
            m.kind = kind == 0x07 ? K::QName : K::QNameA;
            m.namespace_ = PENNON_TRY(read_index<Namespace>());
            m.name = PENNON_TRY(read_index<String>());
            break;
        case 0x0F:
        case 0x10:
            m.kind = kind == 0x0F ? K::RTQName : K::RTQNameA;
            m.name = PENNON_TRY(read_index<String>());
            break;
        // Nothing follows the kind byte: both namespace and name are supplied on the stack at run
        // time.
        case 0x11: m.kind = K::RTQNameL; break;
        case 0x12: m.kind = K::RTQNameLA; break;
        case 0x09:
        case 0x0E:
            m.kind = kind == 0x09 ? K::Multiname : K::MultinameA;
            // The name comes first here, whereas QName above stores its namespace first.
            m.name = PENNON_TRY(read_index<String>());
            m.namespace_set = PENNON_TRY(read_index<NamespaceSet>());
            break;
        case 0x1B:
        case 0x1C:
            m.kind = kind == 0x1B ? K::MultinameL : K::MultinameLA;
            m.namespace_set = PENNON_TRY(read_index<NamespaceSet>());
            break;
        case 0x1D:
            m.kind = K::TypeName;
            // A parameterised type such as Vector.<int>: the base type, then a counted list of
            // type arguments.
            m.base_type = PENNON_TRY(read_index<Multiname>());
            m.parameters = PENNON_TRY(read_vec_with_len(&Reader::read_index<Multiname>));
            break;
        default: return std::unexpected(AbcParseError(AbcParseError::InvalidMultiname{kind}));
    }
    return m;
}

Result<Method> Reader::read_method() {
    Method m;
    const std::uint32_t num_params = PENNON_TRY(read_u30());
    m.return_type = PENNON_TRY(read_index<Multiname>());
    // The list grows one entry at a time and each entry uses up input, so a huge count in a short
    // file ends with an error rather than a large allocation.
    for (std::uint32_t i = 0; i < num_params; ++i) {
        MethodParam p;
        p.type_name = PENNON_TRY(read_index<Multiname>());
        m.params.push_back(p);
    }
    m.name = PENNON_TRY(read_index<String>());
    m.flags = PENNON_TRY(read_u8());
    if (m.flags & Method::HAS_OPTIONAL) {
        const std::uint32_t num_optional = PENNON_TRY(read_u30());
        // Must come before the subtraction below, which is unsigned and would wrap if there were
        // more optional values than parameters.
        if (num_params < num_optional)
            return std::unexpected(AbcParseError(AbcParseError::TooManyOptionalParams{num_params, num_optional}));
        // Defaults belong to the last parameters: with 5 parameters and 2 optional, i runs over 3
        // and 4.
        for (std::uint32_t i = num_params - num_optional; i < num_params; ++i) {
            // A kind byte follows even when this index is 0, unlike in read_optional_value.
            const std::uint32_t index = PENNON_TRY(read_u30());
            const std::uint8_t kind = PENNON_TRY(read_u8());
            m.params[i].default_value = PENNON_TRY(make_default_value(index, kind));
        }
    }
    // No count is stored for the names; there is exactly one per parameter, in order.
    if ((m.flags & Method::HAS_PARAM_NAMES) && num_params > 0) {
        for (auto& p : m.params) p.name = PENNON_TRY(read_index<String>());
    }
    return m;
}

Result<Metadata> Reader::read_metadata_entry() {
    Metadata md;
    md.name = PENNON_TRY(read_index<String>());
    // Widened to 64 bits so that 2 * n and n + j cannot wrap.
    const std::uint64_t n = PENNON_TRY(read_u30());
    // Keys, then values.
    auto indices = PENNON_TRY(read_index_vec<String>(2 * n));
    md.items.reserve(n);  // the indices are already read
    // With n = 2 the indices are key 0, key 1, value 0, value 1: item 0 takes positions 0 and 2,
    // item 1 takes 1 and 3.
    for (std::uint64_t j = 0; j < n; ++j) md.items.push_back(MetadataItem{indices[j], indices[n + j]});
    return md;
}

Result<Instance> Reader::read_instance() {
    Instance inst;
    inst.name = PENNON_TRY(read_index<Multiname>());
    inst.super_name = PENNON_TRY(read_index<Multiname>());
    const std::uint8_t flags = PENNON_TRY(read_u8());
    inst.is_sealed = (flags & 0x01) != 0;
    inst.is_final = (flags & 0x02) != 0;
    inst.is_interface = (flags & 0x04) != 0;
    // The namespace is in the file only if this bit is set; reading it regardless would shift
    // every later field. Flags 0x0B mean sealed, final and with a protected namespace.
    if (flags & 0x08) inst.protected_namespace = PENNON_TRY(read_index<Namespace>());
    inst.interfaces = PENNON_TRY(read_vec_with_len(&Reader::read_index<Multiname>));
    inst.init_method = PENNON_TRY(read_index<Method>());
    inst.traits = PENNON_TRY(read_vec_with_len(&Reader::read_trait));
    return inst;
}

Result<Class> Reader::read_class() {
    Class c;
    c.init_method = PENNON_TRY(read_index<Method>());
    c.traits = PENNON_TRY(read_vec_with_len(&Reader::read_trait));
    return c;
}

Result<Script> Reader::read_script() {
    // A script has the same layout as a class, an initialiser and then traits, so that reader is
    // reused and its traits are moved out.
    Class c = PENNON_TRY(read_class());
    return Script{c.init_method, std::move(c.traits)};
}

Result<Exception> Reader::read_exception() {
    Exception e;
    // The three offsets are positions in the body's code and are not compared with its length
    // here.
    e.from_offset = PENNON_TRY(read_u30());
    e.to_offset = PENNON_TRY(read_u30());
    e.target_offset = PENNON_TRY(read_u30());
    e.type_name = PENNON_TRY(read_index<Multiname>());
    e.variable_name = PENNON_TRY(read_index<Multiname>());
    return e;
}

Result<MethodBody> Reader::read_method_body() {
    MethodBody body;
    body.method = PENNON_TRY(read_index<Method>());
    body.max_stack = PENNON_TRY(read_u30());
    body.num_locals = PENNON_TRY(read_u30());
    body.init_scope_depth = PENNON_TRY(read_u30());
    body.max_scope_depth = PENNON_TRY(read_u30());
    const std::uint32_t code_len = PENNON_TRY(read_u30());
    auto code = in_.read_slice(code_len);
    if (!code) return std::unexpected(eof());
    // Copies the code, so the body does not depend on the input buffer staying alive.
    body.code.assign(code->begin(), code->end());
    const std::uint32_t num_exceptions = PENNON_TRY(read_u30());
    body.exceptions = PENNON_TRY(read_vec(num_exceptions, &Reader::read_exception));
    body.traits = PENNON_TRY(read_vec_with_len(&Reader::read_trait));
    return body;
}

Result<std::optional<DefaultValue>> Reader::read_optional_value() {
    const std::uint32_t index = PENNON_TRY(read_u30());
    // Zero means no value, and then no kind byte follows; reading one would consume the start of
    // the next field.
    if (index == 0) return std::nullopt;
    const std::uint8_t kind = PENNON_TRY(read_u8());
    return PENNON_TRY(make_default_value(index, kind));
}

Result<Trait> Reader::read_trait() {
    Trait t;
    t.name = PENNON_TRY(read_index<Multiname>());
    const std::uint8_t byte = PENNON_TRY(read_u8());
    // The low four bits are the kind, the high bits are attributes. Byte 0x61 is a method (1) that
    // overrides (0x20) and has metadata (0x40).
    const std::uint8_t kind = byte & 0x0F;
    using K = TraitKind::Kind;
    switch (kind) {
        case 0:
        case 6:
            t.kind.kind = kind == 0 ? K::Slot : K::Const;
            t.kind.slot_id = PENNON_TRY(read_u30());
            t.kind.type_name = PENNON_TRY(read_index<Multiname>());
            t.kind.value = PENNON_TRY(read_optional_value());
            break;
        case 1:
        case 2:
        case 3:
            t.kind.kind = kind == 1 ? K::Method : kind == 2 ? K::Getter : K::Setter;
            t.kind.disp_id = PENNON_TRY(read_u30());
            t.kind.method = PENNON_TRY(read_index<Method>());
            break;
        case 4:
            t.kind.kind = K::Class;
            t.kind.slot_id = PENNON_TRY(read_u30());
            t.kind.class_ = PENNON_TRY(read_index<Class>());
            break;
        case 5:
            t.kind.kind = K::Function;
            t.kind.slot_id = PENNON_TRY(read_u30());
            t.kind.function = PENNON_TRY(read_index<Method>());
            break;
        default: return std::unexpected(AbcParseError(AbcParseError::InvalidTraitKind{kind}));
    }
    t.is_final = (byte & 0x10) != 0;
    t.is_override = (byte & 0x20) != 0;
    // Metadata comes after the kind's own fields, so it can only be read once the switch is done.
    if (byte & 0x40) t.metadata = PENNON_TRY(read_vec_with_len(&Reader::read_index<Metadata>));
    return t;
}

Result<ConstantPool> Reader::read_constant_pool(bool has_float_pool) {
    ConstantPool pool;
    pool.ints = PENNON_TRY(read_pool(&Reader::read_i32));
    pool.uints = PENNON_TRY(read_pool(&Reader::read_u30));
    pool.doubles = PENNON_TRY(read_pool(&Reader::read_d64));
    if (has_float_pool) {
        // Compilers write it empty; no code of ours reads a float constant.
        const std::uint32_t count = PENNON_TRY(read_u30());
        // Lengths 0 and 1 both mean an empty pool, since entry 0 is implicit. Any real entry is
        // refused, as the entries are not read and the cursor would be left in the middle of them.
        if (count > 1) return std::unexpected(AbcParseError(AbcParseError::FloatPoolNotEmpty{count - 1}));
    }
    pool.strings = PENNON_TRY(read_pool(&Reader::read_string));
    pool.namespaces = PENNON_TRY(read_pool(&Reader::read_namespace));
    pool.namespace_sets = PENNON_TRY(read_pool(&Reader::read_namespace_set));
    pool.multinames = PENNON_TRY(read_pool(&Reader::read_multiname));
    return pool;
}

Result<AbcFile> Reader::read() {
    AbcFile file;
    file.minor_version = PENNON_TRY(read_u16());
    file.major_version = PENNON_TRY(read_u16());
    // Major goes in the high half so one comparison orders versions: 47.15 has no float pool,
    // 47.16 and 48.0 do. The file stores minor first.
    const std::uint32_t version = std::uint32_t{file.major_version} << 16 | file.minor_version;
    file.constant_pool = PENNON_TRY(read_constant_pool(version >= (47u << 16 | 16u)));
    const std::uint32_t num_methods = PENNON_TRY(read_u30());
    file.methods = PENNON_TRY(read_vec(num_methods, &Reader::read_method));
    const std::uint32_t num_metadata = PENNON_TRY(read_u30());
    file.metadata = PENNON_TRY(read_vec(num_metadata, &Reader::read_metadata_entry));
    // One count serves two lists, all instances and then all classes, so equal positions describe
    // the same class.
    const std::uint32_t num_classes = PENNON_TRY(read_u30());
    file.instances = PENNON_TRY(read_vec(num_classes, &Reader::read_instance));
    file.classes = PENNON_TRY(read_vec(num_classes, &Reader::read_class));
    const std::uint32_t num_scripts = PENNON_TRY(read_u30());
    file.scripts = PENNON_TRY(read_vec(num_scripts, &Reader::read_script));
    file.method_bodies = PENNON_TRY(read_vec_with_len(&Reader::read_method_body));

    const auto method_count = static_cast<std::uint32_t>(file.methods.size());
    // Gives each method the position of its body. Bodies for methods 2 and 0, in that order, set
    // methods[2].body to 0 and methods[0].body to 1; a method without a body keeps none.
    for (std::size_t i = 0; i < file.method_bodies.size(); ++i) {
        const Index<Method> m = file.method_bodies[i].method;
        // Checked before the index is used on the method list below.
        if (m.value >= method_count)
            return std::unexpected(AbcParseError(AbcParseError::MethodInfoOutOfBounds{method_count, m}));
        auto& method = file.methods[m.value];
        if (method.body) return std::unexpected(AbcParseError(AbcParseError::DuplicateMethodBody{m}));
        method.body = Index<MethodBody>(static_cast<std::uint32_t>(i));
    }
    return file;
}

}  // namespace swf::avm2::read
