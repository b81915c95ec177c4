/*
 * Turns an in-memory ABC record into bytes and fills such records for tests. write_abc walks the
 * record once in file order, from the version and constant pools to the method bodies; pool and
 * list write the counts, and write_traits serves instances, classes, scripts and bodies alike.
 * AbcBuilder only appends to file_, so an index it returned stays good as long as nobody removes
 * entries through file(). Indices into the constant pools start at 1, those of methods, classes
 * and scripts at 0. Writing checks no index against its table, so a deliberately broken one
 * reaches the output unchanged.
 */
#include "swfbuild/abc_builder.hpp"

#include "swfbuild/swf_builder.hpp"

namespace swfbuild {

namespace T = swf::avm2::types;

namespace {

std::uint8_t ns_kind_byte(T::Namespace::Kind k) {
    switch (k) {
        case T::Namespace::Kind::Namespace: return 0x08;
        case T::Namespace::Kind::Package: return 0x16;
        case T::Namespace::Kind::PackageInternal: return 0x17;
        case T::Namespace::Kind::Protected: return 0x18;
        case T::Namespace::Kind::Explicit: return 0x19;
        case T::Namespace::Kind::StaticProtected: return 0x1A;
        case T::Namespace::Kind::Private: return 0x05;
    }
    // Reached only by a value without a case above. The switch has no default, so a compiler can
    // warn about a kind that was left out.
    return 0;
}

// Tells the reader how to take the index written just before it. The namespace kinds repeat the
// bytes of ns_kind_byte, so the two tables have to agree.
std::uint8_t value_kind_byte(T::DefaultValue::Kind k) {
    using K = T::DefaultValue::Kind;
    switch (k) {
        case K::Int: return 0x03;
        case K::Uint: return 0x04;
        case K::Double: return 0x06;
        case K::String: return 0x01;
        case K::True: return 0x0B;
        case K::False: return 0x0A;
        case K::Null: return 0x0C;
        case K::Undefined: return 0x00;
        case K::Namespace: return 0x08;
        case K::Package: return 0x16;
        case K::PackageInternal: return 0x17;
        case K::Protected: return 0x18;
        case K::Explicit: return 0x19;
        case K::StaticProtected: return 0x1A;
        case K::Private: return 0x05;
    }
    return 0;
}

// Entry 0 of a constant pool is implied and not stored, so the count is one more than the entries
// written: three strings give the count 4 and are reached as 1 to 3. An empty pool writes 0, not
// 1.
template <class V, class F>
void pool(ByteWriter& w, const std::vector<V>& entries, F each) {
    w.encoded_u32(entries.empty() ? 0 : static_cast<std::uint32_t>(entries.size() + 1));
    for (const V& e : entries) each(e);
}

// Unlike pool, the count here is exact and the first entry has index 0.
template <class V, class F>
void list(ByteWriter& w, const std::vector<V>& entries, F each) {
    w.encoded_u32(static_cast<std::uint32_t>(entries.size()));
    for (const V& e : entries) each(e);
}

void write_traits(ByteWriter& w, const std::vector<T::Trait>& traits) {
    list(w, traits, [&](const T::Trait& t) {
        using K = T::TraitKind::Kind;
        w.encoded_u32(t.name.value);
        std::uint8_t kind = 0;
        switch (t.kind.kind) {
            case K::Slot: kind = 0; break;
            case K::Method: kind = 1; break;
            case K::Getter: kind = 2; break;
            case K::Setter: kind = 3; break;
            case K::Class: kind = 4; break;
            case K::Function: kind = 5; break;
            case K::Const: kind = 6; break;
        }
        // The kind fills the low four bits and the attributes the high four: a final, overriding
        // method without metadata gives 0x10 | 0x20 | 1 = 0x31. The 0x40 bit is derived from the
        // metadata list, so it agrees with the list written at the end of the trait.
        const std::uint8_t attrs =
            (t.is_final ? 0x10 : 0) | (t.is_override ? 0x20 : 0) | (t.metadata.empty() ? 0 : 0x40);
        w.u8(kind | attrs);
        switch (t.kind.kind) {
            case K::Slot:
            case K::Const:
                w.encoded_u32(t.kind.slot_id).encoded_u32(t.kind.type_name.value);
                if (t.kind.value) {
                    w.encoded_u32(t.kind.value->index).u8(value_kind_byte(t.kind.value->kind));
                } else {
                    // Index 0 stands for no initial value, and no kind byte follows it.
                    w.encoded_u32(0);
                }
                break;
            case K::Method:
            case K::Getter:
            case K::Setter: w.encoded_u32(t.kind.disp_id).encoded_u32(t.kind.method.value); break;
            case K::Class: w.encoded_u32(t.kind.slot_id).encoded_u32(t.kind.class_.value); break;
            case K::Function: w.encoded_u32(t.kind.slot_id).encoded_u32(t.kind.function.value); break;
        }
        if (!t.metadata.empty()) list(w, t.metadata, [&](T::Index<T::Metadata> m) { w.encoded_u32(m.value); });
    });
}

}  // namespace

std::vector<std::uint8_t> write_abc(const T::AbcFile& f) {
    ByteWriter w;
    w.u16(f.minor_version).u16(f.major_version);
    const T::ConstantPool& p = f.constant_pool;
    // The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF.
    pool(w, p.ints, [&](std::int32_t v) { w.encoded_u32(static_cast<std::uint32_t>(v)); });
    pool(w, p.uints, [&](std::uint32_t v) { w.encoded_u32(v); });
    pool(w, p.doubles, [&](double v) { w.f64(v); });
    pool(w, p.strings, [&](const std::string& s) {
        // The length counts bytes, not characters, and a zero byte inside the string is written
        // like any other.
        w.encoded_u32(static_cast<std::uint32_t>(s.size()));
        w.bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    });
    pool(w, p.namespaces, [&](const T::Namespace& n) { w.u8(ns_kind_byte(n.kind)).encoded_u32(n.name.value); });
    pool(w, p.namespace_sets, [&](const T::NamespaceSet& s) {
        list(w, s.namespaces, [&](T::Index<T::Namespace> n) { w.encoded_u32(n.value); });
    });
    pool(w, p.multinames, [&](const T::Multiname& m) {
        using K = T::Multiname::Kind;
        // The operand order depends on the kind: a QName puts the namespace before the name, a
        // Multiname the name before the set. The RTQNameL kinds have no operands, since both parts
        // come from the stack at run time.
        switch (m.kind) {
            case K::QName:
            case K::QNameA:
                w.u8(m.kind == K::QName ? 0x07 : 0x0D).encoded_u32(m.namespace_.value).encoded_u32(m.name.value);
                break;
            case K::RTQName:
            case K::RTQNameA: w.u8(m.kind == K::RTQName ? 0x0F : 0x10).encoded_u32(m.name.value); break;
            case K::RTQNameL: w.u8(0x11); break;
            case K::RTQNameLA: w.u8(0x12); break;
            case K::Multiname:
            case K::MultinameA:
                w.u8(m.kind == K::Multiname ? 0x09 : 0x0E).encoded_u32(m.name.value).encoded_u32(m.namespace_set.value);
                break;
            case K::MultinameL:
            case K::MultinameLA: w.u8(m.kind == K::MultinameL ? 0x1B : 0x1C).encoded_u32(m.namespace_set.value); break;
            case K::TypeName:
                w.u8(0x1D).encoded_u32(m.base_type.value);
                list(w, m.parameters, [&](T::Index<T::Multiname> i) { w.encoded_u32(i.value); });
                break;
        }
    });
    list(w, f.methods, [&](const T::Method& m) {
        // The parameter count comes before the return type, and the parameter types follow without
        // a count of their own.
        w.encoded_u32(static_cast<std::uint32_t>(m.params.size())).encoded_u32(m.return_type.value);
        for (const T::MethodParam& p : m.params) w.encoded_u32(p.type_name.value);
        w.encoded_u32(m.name.value).u8(m.flags);
        // Defaults are written only under the flag; without it those stored in the parameters are
        // dropped. Parameters lacking one are skipped, and the format ties the values to the last
        // parameters: with three parameters and defaults on the last two, the count is 2.
        if (m.flags & T::Method::HAS_OPTIONAL) {
            std::vector<const T::DefaultValue*> defaults;
            for (const T::MethodParam& p : m.params)
                if (p.default_value) defaults.push_back(&*p.default_value);
            w.encoded_u32(static_cast<std::uint32_t>(defaults.size()));
            for (const T::DefaultValue* d : defaults) w.encoded_u32(d->index).u8(value_kind_byte(d->kind));
        }
        // Names have no count, because the reader takes the parameter count from above. A
        // parameter without a name therefore still writes a 0 to hold its place.
        if ((m.flags & T::Method::HAS_PARAM_NAMES) && !m.params.empty())
            for (const T::MethodParam& p : m.params) w.encoded_u32(p.name ? p.name->value : 0);
    });
    list(w, f.metadata, [&](const T::Metadata& m) {
        w.encoded_u32(m.name.value).encoded_u32(static_cast<std::uint32_t>(m.items.size()));
        // All keys come first and then all values, so two items are written as key, key, value,
        // value.
        for (const T::MetadataItem& i : m.items) w.encoded_u32(i.key.value);
        for (const T::MetadataItem& i : m.items) w.encoded_u32(i.value.value);
    });
    list(w, f.instances, [&](const T::Instance& i) {
        w.encoded_u32(i.name.value).encoded_u32(i.super_name.value);
        // Bit 8 follows from whether a protected namespace is present, which keeps the flag in
        // step with the optional index after it.
        w.u8((i.is_sealed ? 1 : 0) | (i.is_final ? 2 : 0) | (i.is_interface ? 4 : 0) | (i.protected_namespace ? 8 : 0));
        if (i.protected_namespace) w.encoded_u32(i.protected_namespace->value);
        list(w, i.interfaces, [&](T::Index<T::Multiname> n) { w.encoded_u32(n.value); });
        w.encoded_u32(i.init_method.value);
        write_traits(w, i.traits);
    });
    // Classes have no count: the reader reuses the one written for the instances. Both vectors
    // must have the same length and order, which add_class keeps by pushing to both.
    for (const T::Class& c : f.classes) {
        w.encoded_u32(c.init_method.value);
        write_traits(w, c.traits);
    }
    list(w, f.scripts, [&](const T::Script& s) {
        w.encoded_u32(s.init_method.value);
        write_traits(w, s.traits);
    });
    list(w, f.method_bodies, [&](const T::MethodBody& b) {
        w.encoded_u32(b.method.value)
            .encoded_u32(b.max_stack)
            .encoded_u32(b.num_locals)
            .encoded_u32(b.init_scope_depth)
            .encoded_u32(b.max_scope_depth);
        // The code length is in bytes and must come right before the code, as the reader finds the
        // exception list by it.
        w.encoded_u32(static_cast<std::uint32_t>(b.code.size())).bytes(b.code);
        list(w, b.exceptions, [&](const T::Exception& e) {
            w.encoded_u32(e.from_offset)
                .encoded_u32(e.to_offset)
                .encoded_u32(e.target_offset)
                .encoded_u32(e.type_name.value)
                .encoded_u32(e.variable_name.value);
        });
        write_traits(w, b.traits);
    });
    return w.take();
}

AbcBuilder::AbcBuilder() {
    file_.minor_version = 16;
    file_.major_version = 46;
}

// Searches linearly and returns the position plus one, to match the implied entry 0 that pool
// leaves out. The first string added gets index 1.
std::uint32_t AbcBuilder::string(std::string_view s) {
    auto& strings = file_.constant_pool.strings;
    for (std::uint32_t i = 0; i < strings.size(); ++i)
        if (strings[i] == s) return i + 1;
    strings.emplace_back(s);
    return static_cast<std::uint32_t>(strings.size());
}

std::uint32_t AbcBuilder::ns(NsKind kind, std::string_view uri) {
    // The name is interned first, so namespaces can be compared by string index instead of by
    // text.
    const T::Namespace n{kind, T::Index<T::String>(string(uri))};
    auto& nss = file_.constant_pool.namespaces;
    for (std::uint32_t i = 0; i < nss.size(); ++i)
        if (nss[i] == n) return i + 1;
    nss.push_back(n);
    return static_cast<std::uint32_t>(nss.size());
}

// Skips the search of ns, so two classes can each have a private namespace of the same name that
// stays distinct. The reference nss survives the call to string, which grows only the string pool.
std::uint32_t AbcBuilder::private_ns(std::string_view uri) {
    auto& nss = file_.constant_pool.namespaces;
    nss.push_back(T::Namespace{NsKind::Private, T::Index<T::String>(string(uri))});
    return static_cast<std::uint32_t>(nss.size());
}

// Members are namespace indices; their order and any duplicates are kept.
std::uint32_t AbcBuilder::ns_set(std::vector<std::uint32_t> members) {
    T::NamespaceSet s;
    for (std::uint32_t n : members) s.namespaces.emplace_back(n);
    file_.constant_pool.namespace_sets.push_back(std::move(s));
    return static_cast<std::uint32_t>(file_.constant_pool.namespace_sets.size());
}

std::uint32_t AbcBuilder::qname(std::uint32_t ns, std::string_view name) {
    T::Multiname m;
    m.kind = T::Multiname::Kind::QName;
    m.namespace_ = T::Index<T::Namespace>(ns);
    m.name = T::Index<T::String>(string(name));
    auto& mns = file_.constant_pool.multinames;
    // Fields that a QName does not use keep their defaults on both sides, so the comparison finds
    // an earlier entry made here with the same namespace and name.
    for (std::uint32_t i = 0; i < mns.size(); ++i)
        if (mns[i] == m) return i + 1;
    mns.push_back(std::move(m));
    return static_cast<std::uint32_t>(mns.size());
}

// Appends without a search, so asking twice for the same set and name gives two indices.
std::uint32_t AbcBuilder::multiname(std::uint32_t set, std::string_view name) {
    T::Multiname m;
    m.kind = T::Multiname::Kind::Multiname;
    m.namespace_set = T::Index<T::NamespaceSet>(set);
    m.name = T::Index<T::String>(string(name));
    file_.constant_pool.multinames.push_back(std::move(m));
    return static_cast<std::uint32_t>(file_.constant_pool.multinames.size());
}

// Both base and params are multiname indices, so the names have to be added first: for a vector of
// int, base is the index of the vector's name and params holds the index of int.
std::uint32_t AbcBuilder::type_name(std::uint32_t base, std::vector<std::uint32_t> params) {
    T::Multiname m;
    m.kind = T::Multiname::Kind::TypeName;
    m.base_type = T::Index<T::Multiname>(base);
    for (std::uint32_t p : params) m.parameters.emplace_back(p);
    file_.constant_pool.multinames.push_back(std::move(m));
    return static_cast<std::uint32_t>(file_.constant_pool.multinames.size());
}

std::uint32_t AbcBuilder::method(std::uint8_t flags) {
    T::Method m;
    m.flags = flags;
    file_.methods.push_back(std::move(m));
    const auto index = static_cast<std::uint32_t>(file_.methods.size() - 1);
    // A body's position can differ from its method's index, because native methods get none: if
    // method 0 is native, method 1 has body 0. Look a body up by its method field.
    if (!(flags & 0x20)) {
        T::MethodBody b;
        b.method = T::Index<T::Method>(index);
        // These limits are the least the three instructions need: getlocal0 pushes one value from
        // the single local, and pushscope moves it to the scope stack.
        b.max_stack = 1;
        b.num_locals = 1;
        b.init_scope_depth = 0;
        b.max_scope_depth = 1;
        b.code = {0xD0, 0x30, 0x47};  // getlocal0, pushscope, returnvoid
        file_.method_bodies.push_back(std::move(b));
    }
    return index;
}

T::Trait AbcBuilder::trait(std::uint32_t name, TraitKind kind, std::uint32_t id, bool is_final, bool is_override) {
    T::Trait t;
    t.name = T::Index<T::Multiname>(name);
    t.kind.kind = kind;
    t.is_final = is_final;
    t.is_override = is_override;
    // For the accessor, method and function kinds this adds a method to file_ as a side effect,
    // and id is ignored. A slot's initial value is left unset, for the caller to fill in.
    switch (kind) {
        case TraitKind::Method:
        case TraitKind::Getter:
        case TraitKind::Setter: t.kind.method = T::Index<T::Method>(method()); break;
        case TraitKind::Slot:
        case TraitKind::Const: t.kind.slot_id = id; break;
        case TraitKind::Class: t.kind.class_ = T::Index<T::Class>(id); break;
        case TraitKind::Function: t.kind.function = T::Index<T::Method>(method()); break;
    }
    return t;
}

// The traits are built by the caller before this runs, so their methods get lower indices than the
// two initializers. On an empty builder a class without traits gets method 0 for its instances,
// method 1 for the class itself, and returns 0. That result indexes instances and classes alike.
std::uint32_t AbcBuilder::add_class(std::uint32_t name, std::uint32_t super_name, std::vector<T::Trait> instance_traits,
                                    std::vector<T::Trait> class_traits) {
    T::Instance inst;
    inst.name = T::Index<T::Multiname>(name);
    inst.super_name = T::Index<T::Multiname>(super_name);
    inst.is_sealed = true;
    inst.init_method = T::Index<T::Method>(method());
    inst.traits = std::move(instance_traits);
    T::Class cls;
    cls.init_method = T::Index<T::Method>(method());
    cls.traits = std::move(class_traits);
    file_.instances.push_back(std::move(inst));
    file_.classes.push_back(std::move(cls));
    return static_cast<std::uint32_t>(file_.instances.size() - 1);
}

std::uint32_t AbcBuilder::add_script(std::vector<std::uint32_t> classes) {
    T::Script s;
    // This initializer only returns, so running it does not create the classes. A test that needs
    // them made has to replace its body.
    s.init_method = T::Index<T::Method>(method());
    // The trait reuses the class's own multiname index. An unknown class index makes at() throw
    // std::out_of_range, after the initializer has already been added.
    for (std::uint32_t c : classes) s.traits.push_back(trait(file_.instances.at(c).name.value, TraitKind::Class, c));
    file_.scripts.push_back(std::move(s));
    return static_cast<std::uint32_t>(file_.scripts.size() - 1);
}

}  // namespace swfbuild
