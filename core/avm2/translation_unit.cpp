/*
 * Turns the numbered tables of a parsed ABC file into runtime strings, namespaces, multinames,
 * methods, classes and scripts, mostly on first use. A TranslationUnit holds the parsed file
 * beside cache slots for these entries, so a repeated request gets the shared result. Control runs
 * downward from load_script: a script's traits load methods and classes, and those pull names and
 * values from the constant pool. Pool indices count from 1, and each reader gives 0 its own
 * meaning, while method, class, script and metadata indices count from 0. Classes also carry a
 * load state, because their traits can lead back to them.
 */
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/error_makers.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vtable.hpp"
#include "wstr/format.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Gc;
using pennon_gc::Mutation;
namespace abc = swf::avm2::types;

namespace {

// Limits how many TypeName entries of one unit may be under construction inside each other.
// Sixteen can be open at once; the seventeenth fails as corrupt.
constexpr uint32_t MAX_TYPE_NAME_DEPTH = 16;

Error corrupt() { return make_error_no_args(1107, ErrorClass::VerifyError); }

// For pool tables the count leaves out the implied entry 0. With three strings, indices 1 to 3 are
// valid, and index 4 is reported as 4 against 3.
Error out_of_range(uint32_t index, size_t count) { return make_error_1032(index, count); }

Error not_static(uint32_t index) { return Error::host(fmt::format("Multiname {} is not static", index)); }

// A lazy multiname takes its namespace, its name or both from the running code, so it cannot name
// a type, superclass or interface while a unit loads.
bool is_lazy(const Multiname& m) {
    return (m.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME)) != 0;
}

// The version a mark or a builtin name takes under the runtime.
ApiVersion transfer(ApiVersion v, PlayerRuntime runtime) {
    const auto name = api_version_name(v);
    if (v == ApiVersion::AllVersions || v == ApiVersion::VM_INTERNAL) return v;
    // A version named for AIR survives only under the Air runtime; elsewhere it becomes
    // VM_INTERNAL.
    if (name.starts_with("AIR")) return runtime == PlayerRuntime::Air ? v : ApiVersion::VM_INTERNAL;
    if (v == ApiVersion::SWF_12) return v;
    if (runtime == PlayerRuntime::FlashPlayer) return v;
    // Under Air, the remaining versions move to the next enumerator. This leans on the numeric
    // order of ApiVersion, so adding or moving an enumerator changes the result.
    return static_cast<ApiVersion>(static_cast<int>(v) + 1);
}

// The last code point of a text, unless it is an unpaired surrogate.
std::optional<uint32_t> last_code_point(WStr s) {
    const uint32_t n = s.len();
    if (n == 0) return std::nullopt;
    const uint16_t last = s.at(n - 1);
    if (last >= 0xDC00 && last <= 0xDFFF) {
        // A low surrogate counts only with a high one before it. For D83D DE00 the sum is 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (n >= 2 && s.at(n - 2) >= 0xD800 && s.at(n - 2) <= 0xDBFF)
            return 0x10000 + ((s.at(n - 2) - 0xD800) << 10) + (last - 0xDC00);
        return std::nullopt;
    }
    if (last >= 0xD800 && last <= 0xDBFF) return std::nullopt;
    return last;
}

// Each entry counted at the fewest bytes its encoding takes (a u30 is at
// least one byte, a double eight, a string its length and its length's byte).
uint64_t least_abc_bytes(const AbcFile& f) {
    // The 1 is the byte of the trait count itself. Each trait then costs at least four bytes, plus
    // one for each metadata index: two traits with one tag between them come to 1 + 4 + 5 = 10.
    const auto traits = [](const std::vector<swf::avm2::types::Trait>& ts) {
        uint64_t n = 1;
        for (const auto& t : ts) n += 4 + t.metadata.size();
        return n;
    };
    const auto& p = f.constant_pool;
    // Four bytes of file version, then one count byte for each of the seven constant pool tables.
    uint64_t n = 4 + 7;
    n += p.ints.size() + p.uints.size() + 8 * p.doubles.size() + 2 * p.namespaces.size();
    for (const auto& s : p.strings) n += 1 + s.size();
    for (const auto& s : p.namespace_sets) n += 1 + s.namespaces.size();
    for (const auto& m : p.multinames) n += 1 + m.parameters.size();
    n += 4;
    for (const auto& m : f.methods) n += 4 + m.params.size();
    for (const auto& m : f.metadata) n += 2 + 2 * m.items.size();
    // Instances and classes are separate tables in the format, so the traits of both sides of a
    // class are added, each list with its own count byte.
    for (const auto& i : f.instances) n += 5 + i.interfaces.size() + traits(i.traits);
    for (const auto& c : f.classes) n += 1 + traits(c.traits);
    for (const auto& s : f.scripts) n += 1 + traits(s.traits);
    for (const auto& b : f.method_bodies) n += 6 + b.code.size() + 5 * b.exceptions.size() + traits(b.traits);
    return n;
}

}  // namespace

// Allocates the cache slots but converts no entries. The string, namespace and multiname caches
// get one slot more than their tables, so that a cache slot has the same number as its ABC index,
// with slot 0 for the implied entry.
TranslationUnit unit_from_abc(Mutation& mc, std::shared_ptr<const AbcFile> abc, Domain domain,
                              std::optional<AvmString> name, bool builtin) {
    TranslationUnitData d;
    d.domain = domain;
    d.name = name;
    d.builtin = builtin;
    const auto& pool = abc->constant_pool;
    d.classes.resize(abc->instances.size());
    d.class_states.resize(abc->instances.size());
    d.methods.resize(abc->methods.size());
    d.scripts.resize(abc->scripts.size());
    d.strings.resize(pool.strings.size() + 1);
    d.namespaces.resize(pool.namespaces.size() + 1);
    d.multinames.resize(pool.multinames.size() + 1);
    d.multiname_busy.resize(pool.multinames.size() + 1);
    d.least_bytes = least_abc_bytes(*abc);
    // Has to come after the sizes and least_bytes are taken, since the move leaves abc empty.
    d.abc = std::move(abc);
    return TranslationUnit::make(mc, std::move(d));
}

// Index 0 gives the empty string here, whereas a multiname reads a name index of 0 as no name at
// all. Other indices are decoded once, interned and cached; one past the table is an error.
Result<AvmAtom> pool_string(Context& cx, TranslationUnit u, uint32_t index) {
    if (index < u->strings.size() && u->strings[index]) return u->strings[index];
    if (index == 0) return cx.strings.common().empty();
    const auto& strings = u->abc->constant_pool.strings;
    if (index - 1 >= strings.size()) return fail(out_of_range(index, strings.size()));
    const std::string& bytes = strings[index - 1];
    // Pure ASCII bytes mean the same in Latin-1 and UTF-8, so they skip decoding. Other text must
    // be decoded: the bytes C3 A9 are one character in UTF-8 but would read as two in Latin-1.
    // Decoding builds a new string, so static interning is left to ASCII text in units with
    // lasting_text set.
    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    const AvmAtom atom = !ascii            ? cx.strings.intern_wstr(WString::from_utf8_bytes(std::string_view(bytes)))
                         : u->lasting_text ? cx.strings.intern_static(WStr::from_latin1(bytes))
                                           : cx.strings.intern_wstr(WStr::from_latin1(bytes));
    u.write(cx.mc()).strings[index] = atom;
    return atom;
}

// Index 0 is the any namespace. For the rest the kind picks the branch, and only Namespace and
// Package kinds become public and carry an API version. The result is cached, so later lookups of
// an index do not make another namespace.
Result<Namespace> pool_namespace(Context& cx, TranslationUnit u, uint32_t index) {
    if (index < u->namespaces.size() && u->namespaces[index]) return *u->namespaces[index];
    Mutation& mc = cx.mc();
    if (index == 0) {
        u.write(mc).namespaces[0] = Namespace::any();
        return Namespace::any();
    }
    const auto& pool = u->abc->constant_pool.namespaces;
    if (index - 1 >= pool.size()) return fail(out_of_range(index, pool.size()));
    const abc::Namespace& n = pool[index - 1];
    auto uri_r = PENNON_TRY(pool_string(cx, u, n.name.value));
    AvmAtom uri = uri_r;

    using K = abc::Namespace::Kind;
    Namespace out;
    if (n.kind == K::Private) {
        out = Namespace::make(mc, Namespace::Kind::Private, uri);
    } else if (n.kind == K::Namespace || n.kind == K::Package) {
        // Namespaces of an ordinary movie, and those whose name index is 0, keep the root version.
        // Only a builtin unit reads a version from the URI.
        ApiVersion version = cx.root_version;
        if (n.name.value != 0) {
            const auto mark = last_code_point(uri.as_wstr());
            // Version marks are single code points in the Unicode private use area, U+E000 to
            // U+F8FF, appended to the URI.
            const bool marked = mark && *mark >= 0xE000 && *mark <= 0xF8FF;
            if (u->builtin) {
                ApiVersion v;
                if (marked) {
                    // A mark is at least U+E000 and cannot be held in a Latin-1 string, so a
                    // marked URI has to be wide.
                    if (!uri.as_wstr().is_wide()) pennon::panic("version mark in a narrow URI");
                    const WStr s = uri.as_wstr();
                    // The mark is one 16-bit unit, so dropping the last unit restores the plain
                    // URI. It must go before the namespace is made, or names looked up by the
                    // plain URI would not match.
                    uri = cx.strings.intern_wstr(s.slice(0, s.len() - 1));
                    if (*mark > 0xE2DA) pennon::panic(fmt::format("Bad version mark {}", *mark));
                    // Marks below 0xE294 mean all versions; from there on the offset is the
                    // ApiVersion value. 0xE296 gives value 2, and the highest accepted mark,
                    // 0xE2DA, gives 70.
                    v = *mark < 0xE294 ? ApiVersion::AllVersions : static_cast<ApiVersion>(*mark - 0xE294);
                } else {
                    const WStr s = uri.as_wstr();
                    const bool special = s == WStr::from_latin1("http://adobe.com/AS3/2006/builtin") ||
                                         s == WStr::from_latin1("http://www.adobe.com/2006/actionscript/flash/proxy");
                    // An unmarked package in the library is internal to the VM, apart from the two
                    // URIs above. An unmarked Namespace kind is open to all versions.
                    v = (n.kind == K::Package && !special) ? ApiVersion::VM_INTERNAL : ApiVersion::AllVersions;
                }
                version = transfer(v, cx.runtime);
            } else if (marked) {
                // In a movie's own unit the character is treated as part of the URI: nothing is
                // stripped and the root version stays.
                PENNON_WARN("avm2", "Ignoring url {:?} with version mark in non-playerglobals domain", uri.as_wstr());
            }
        }
        out = Namespace::make_public(mc, uri, version);
    } else {
        // PackageInternal is also the result for any kind not matched by the three tests below.
        Namespace::Kind k = Namespace::Kind::PackageInternal;
        if (n.kind == K::Protected) k = Namespace::Kind::Protected;
        if (n.kind == K::Explicit) k = Namespace::Kind::Explicit;
        if (n.kind == K::StaticProtected) k = Namespace::Kind::StaticProtected;
        out = Namespace::make(mc, k, uri);
    }
    u.write(mc).namespaces[index] = out;
    return out;
}

// A namespace set only ever looks names up. The library's own code looks up
// in every version: its public namespaces are marked with the versions its
// definitions appear in, and read as lookups those marks would hide the names
// a movie of a later version defines (`this[name]` in Event.formatToString on
// a movie's event class).
namespace {
Result<Namespace> set_namespace(Context& cx, TranslationUnit u, uint32_t index) {
    auto ns = PENNON_TRY(pool_namespace(cx, u, index));
    // Only versioned public namespaces of the library need widening. The any namespace, the other
    // kinds and those already at VM_INTERNAL go back as they are, and so does everything from a
    // movie's own unit.
    if (!u->builtin || ns.is_any() || ns.kind() != Namespace::Kind::Public || ns.version() == ApiVersion::VM_INTERNAL)
        return ns;
    return Namespace::make_public(cx.mc(), ns.uri(), ApiVersion::VM_INTERNAL);
}
}  // namespace

// Index 0 is an error, unlike in pool_namespace. A set may not contain the any namespace, which
// fails with error 1080. Sets are not cached here; the multiname built from one is cached by its
// own index. A set without entries comes out as an empty multiple set, which
// qname_from_abc_multiname later refuses.
Result<NamespaceSet> abc_namespace_set(Context& cx, TranslationUnit u, uint32_t index) {
    const auto& sets = u->abc->constant_pool.namespace_sets;
    if (index == 0 || index - 1 >= sets.size()) return fail(out_of_range(index, sets.size()));
    const auto& entries = sets[index - 1].namespaces;
    const auto illegal = [] { return fail(make_error_no_args(1080, ErrorClass::TypeError)); };
    if (entries.size() == 1) {
        auto ns = PENNON_TRY(set_namespace(cx, u, entries[0].value));
        if (ns.is_any()) return illegal();
        return NamespaceSet::single(ns);
    }
    std::vector<Namespace> list;
    for (const auto& e : entries) {
        auto ns = PENNON_TRY(set_namespace(cx, u, e.value));
        if (ns.is_any()) return illegal();
        list.push_back(ns);
    }
    return NamespaceSet::multiple(Gc<std::vector<Namespace>>::make(cx.mc(), std::move(list)));
}

// Builds a new Multiname on each call and caches nothing itself;
// pool_maybe_uninitialized_multiname adds the cache. The first switch fills in names and flags,
// and the second adds the attribute flag for the kinds ending in A.
Result<Multiname> multiname_from_abc_index(Context& cx, TranslationUnit u, uint32_t index) {
    const auto& pool = u->abc->constant_pool.multinames;
    if (index == 0 || index - 1 >= pool.size()) return fail(out_of_range(index, pool.size()));
    const abc::Multiname& a = pool[index - 1];
    using K = abc::Multiname::Kind;
    Multiname m;
    const auto local = [&](uint32_t i) -> Result<AvmAtom> {
        // In ABC a name index of 0 stands for any name, so the atom stays unset instead of
        // becoming the empty string of pool_string.
        if (i == 0) return AvmAtom();
        return pool_string(cx, u, i);
    };
    const auto empty_list = [&] { return NamespaceSet::multiple(Gc<std::vector<Namespace>>::make(cx.mc())); };
    switch (a.kind) {
        case K::QName:
        case K::QNameA: {
            auto ns = PENNON_TRY(pool_namespace(cx, u, a.namespace_.value));
            auto name = PENNON_TRY(local(a.name.value));
            m.ns = NamespaceSet::single(ns);
            m.name = name;
            m.flags.bits = MultinameFlags::IS_QNAME;
            break;
        }
        case K::RTQName:
        case K::RTQNameA: {
            auto name = PENNON_TRY(local(a.name.value));
            // The namespace arrives at run time, so the set is empty until then. Code that reads
            // at(0) must first rule out lazy names, as qname_from_abc_multiname does.
            m.ns = empty_list();
            m.name = name;
            m.flags.bits = MultinameFlags::HAS_LAZY_NS | MultinameFlags::IS_QNAME;
            break;
        }
        case K::RTQNameL:
        case K::RTQNameLA:
            m.ns = empty_list();
            m.flags.bits = MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME | MultinameFlags::IS_QNAME;
            break;
        case K::Multiname:
        case K::MultinameA: {
            auto set = PENNON_TRY(abc_namespace_set(cx, u, a.namespace_set.value));
            auto name = PENNON_TRY(local(a.name.value));
            m.ns = set;
            m.name = name;
            m.flags.bits = MultinameFlags::HAS_MULTIPLE_NS;
            break;
        }
        case K::MultinameL:
        case K::MultinameLA: {
            auto set = PENNON_TRY(abc_namespace_set(cx, u, a.namespace_set.value));
            m.ns = set;
            m.flags.bits = MultinameFlags::HAS_MULTIPLE_NS | MultinameFlags::HAS_LAZY_NAME;
            break;
        }
        case K::TypeName: {
            // A base or parameter leading back here would recurse without end.
            if (u->multiname_busy[index] || u->type_name_depth >= MAX_TYPE_NAME_DEPTH) return fail(corrupt());
            u->multiname_busy[index] = 1;
            ++u->type_name_depth;
            // Undoes the mark and the count on every way out, including the early returns in
            // PENNON_TRY. Without it one failed entry would stay busy and use up depth for the
            // life of the unit.
            struct Release {
                const TranslationUnitData& d;
                uint32_t i;
                ~Release() {
                    d.multiname_busy[i] = 0;
                    --d.type_name_depth;
                }
            } release{*u, index};
            auto base = PENNON_TRY(pool_maybe_uninitialized_multiname(cx, u, a.base_type.value));
            if (is_lazy(*base)) return fail(not_static(a.base_type.value));
            if (a.parameters.size() != 1) return fail(corrupt());
            m.ns = base->ns;
            m.name = base->name;
            // The flags come from the base, including its attribute flag, since the return below
            // skips the second switch.
            m.flags = base->flags;
            m.has_param = true;
            // Parameter 0 is the any type, as in Vector.<*>. has_param is then true while param
            // stays empty, so the two must be read together.
            if (a.parameters[0].value != 0) {
                auto p = PENNON_TRY(pool_multiname_static(cx, u, a.parameters[0].value));
                m.param = p;
            }
            return m;
        }
    }
    switch (a.kind) {
        case K::QNameA:
        case K::RTQNameA:
        case K::RTQNameLA:
        case K::MultinameA:
        case K::MultinameLA: m.flags.bits |= MultinameFlags::ATTRIBUTE; break;
        default: break;
    }
    return m;
}

// Returns the shared multiname, which may still be lazy; callers that need a fixed name check
// is_lazy or use pool_multiname_static. The slot is written only after success, so a failed entry
// is built again on the next request. The range check in multiname_from_abc_index also protects
// the write to the slot.
Result<Gc<Multiname>> pool_maybe_uninitialized_multiname(Context& cx, TranslationUnit u, uint32_t index) {
    if (index < u->multinames.size() && u->multinames[index]) return u->multinames[index];
    auto m = PENNON_TRY(multiname_from_abc_index(cx, u, index));
    const auto shared = Gc<Multiname>::make(cx.mc(), std::move(m));
    u.write(cx.mc()).multinames[index] = shared;
    return shared;
}

Result<Gc<Multiname>> pool_multiname_static(Context& cx, TranslationUnit u, uint32_t index) {
    auto m = pool_maybe_uninitialized_multiname(cx, u, index);
    if (!m) return m;
    if (is_lazy(**m)) return fail(not_static(index));
    return m;
}

// Reduces a multiname to one namespace and one name, as definitions need. Lazy names, attributes,
// unset names and the any namespace are refused with error 1033. Movies must use a qualified name,
// while the library may use a namespace set, of which the first entry is taken.
Result<QName> qname_from_abc_multiname(Context& cx, TranslationUnit u, uint32_t index) {
    auto m = PENNON_TRY(multiname_from_abc_index(cx, u, index));
    const uint8_t bad = MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME | MultinameFlags::ATTRIBUTE;
    const bool ok = m.name && !(m.flags.bits & bad) && ((m.flags.bits & MultinameFlags::IS_QNAME) || u->builtin) &&
                    !(!m.ns.is_multiple() && m.ns.at(0).is_any());
    // The size test keeps the at(0) below from reading an empty set.
    if (!ok || m.ns.size() == 0) return fail(make_error_1033());
    return QName{m.ns.at(0), m.name};
}

// Metadata indices count from 0 and have no implied entry. A tag must have a name, so name index 0
// fails, but a key or value index of 0 passes and becomes the empty string.
Result<MetadataList> metadata_from_abc(Context& cx, TranslationUnit u,
                                       const std::vector<abc::Index<abc::Metadata>>& list) {
    if (list.empty()) return MetadataList();
    std::vector<Metadata> out;
    const auto& all = u->abc->metadata;
    for (const auto& i : list) {
        if (i.value >= all.size()) return fail(corrupt());
        const abc::Metadata& md = all[i.value];
        if (md.name.value == 0) return fail(out_of_range(0, u->abc->constant_pool.strings.size()));
        auto name = PENNON_TRY(pool_string(cx, u, md.name.value));
        Metadata m{name, {}};
        for (const auto& item : md.items) {
            auto k = PENNON_TRY(pool_string(cx, u, item.key.value));
            auto v = PENNON_TRY(pool_string(cx, u, item.value.value));
            m.items.emplace_back(k, v);
        }
        out.push_back(std::move(m));
    }
    return MetadataList::make(cx.mc(), std::move(out));
}

// Index 0 has no pool entry and stands for a default: 0 for int and uint, NaN for double, the
// empty string for a string.
Result<Value> abc_default_value(Context& cx, TranslationUnit u, const abc::DefaultValue& v) {
    using K = abc::DefaultValue::Kind;
    const auto& pool = u->abc->constant_pool;
    switch (v.kind) {
        case K::Int:
            if (v.index == 0) return Value::integer(0);
            if (v.index - 1 >= pool.ints.size()) return fail(out_of_range(v.index, pool.ints.size()));
            return Value::integer(pool.ints[v.index - 1]);
        case K::Uint: {
            if (v.index == 0) return Value::integer(0);
            if (v.index - 1 >= pool.uints.size()) return fail(out_of_range(v.index, pool.uints.size()));
            const uint32_t x = pool.uints[v.index - 1];
            // Values that fit a signed 32-bit integer stay integers. 2147483647 is an integer,
            // while 2147483648 and above become numbers, as a cast would turn them negative.
            return x < 0x8000'0000u ? Value::integer(static_cast<int32_t>(x)) : Value::number(x);
        }
        case K::Double:
            if (v.index == 0) return Value::number(std::bit_cast<double>(uint64_t{0x7FF8000000000000}));
            if (v.index - 1 >= pool.doubles.size()) return fail(out_of_range(v.index, pool.doubles.size()));
            return Value::number(pool.doubles[v.index - 1]);
        case K::String: {
            auto s = PENNON_TRY(pool_string(cx, u, v.index));
            return Value::string(s);
        }
        case K::True: return Value::boolean(true);
        case K::False: return Value::boolean(false);
        case K::Null: return Value::null();
        case K::Undefined: return Value::undefined();
        // The remaining kinds are namespaces, and the index then points into the namespace pool.
        default: {
            auto ns = PENNON_TRY(pool_namespace(cx, u, v.index));
            return Value::object(namespace_object_from_namespace(cx, ns));
        }
    }
}

// Stores parameter and return types as names without resolving them, so a signature may mention
// classes that are not loaded. The result is cached by index, which means is_function takes effect
// only on the call that first loads the method.
Result<Method> load_method(Context& cx, TranslationUnit u, uint32_t index, bool is_function) {
    if (index < u->methods.size() && u->methods[index]) return u->methods[index];
    const auto& methods = u->abc->methods;
    if (index >= methods.size()) {
        return fail(make_error_1027(index, methods.size()));
    }
    const abc::Method& am = methods[index];
    MethodData m;
    m.unit = u;
    m.index = index;
    m.abc_flags = am.flags;
    bool typed_or_default = false;
    m.params.reserve(am.params.size());
    for (const abc::MethodParam& p : am.params) {
        ParamConfig pc;
        if (p.type_name.value != 0) {
            auto t = PENNON_TRY(pool_maybe_uninitialized_multiname(cx, u, p.type_name.value));
            if (is_lazy(*t)) return fail(not_static(p.type_name.value));
            pc.type = t;
            typed_or_default = true;
        }
        if (p.default_value) {
            auto d = PENNON_TRY(abc_default_value(cx, u, *p.default_value));
            pc.default_value = d;
            typed_or_default = true;
        }
        m.params.push_back(std::move(pc));
    }
    if (am.return_type.value != 0) {
        auto r = PENNON_TRY(pool_multiname_static(cx, u, am.return_type.value));
        m.return_type = r;
    }
    if (am.body) m.body = am.body->value;
    // Flag 0x20 marks a native method. Movies may not declare one, and get error 1079. For the
    // library the method index also selects the entry in the native table, so the table must
    // follow the library's method numbering.
    if (am.flags & 0x20) {
        if (!u->builtin) return fail(make_error_no_args(1079, ErrorClass::VerifyError));
        if (!cx.natives) pennon::panic("builtin method loaded before the native tables");
        const NativeMethodEntry& e = cx.natives->method(index);
        m.is_native = true;
        m.native = e.host;
        m.fast_call = e.fast_call;
    }
    m.is_function = is_function;
    // A function is unchecked when no parameter has a type or a default value. The return type
    // does not count: function(a, b):int is still unchecked.
    m.unchecked = is_function && !typed_or_default;
    const Method out = Method::make(cx.mc(), std::move(m));
    u.write(cx.mc()).methods[index] = out;
    return out;
}

// Builds the instance side of a class without its traits, which load_class adds later. The
// superclass and the interfaces must be found through the unit's domain at this point, or the load
// fails with error 1014.
Result<Class> instance_from_abc_index(Context& cx, TranslationUnit u, uint32_t index) {
    const auto& instances = u->abc->instances;
    if (index >= instances.size()) {
        return fail(make_error_1060(index, instances.size()));
    }
    const abc::Instance& ai = instances[index];
    ClassData c;
    auto name = PENNON_TRY(qname_from_abc_multiname(cx, u, ai.name.value));
    c.name = name;
    const auto missing = [&](const Multiname& m) {
        const WString n = WString::from_wstr(m.to_qualified_name(cx.mc()).as_wstr());
        return fail(make_error_1014(true, n.as_wstr()));
    };
    if (ai.super_name.value != 0) {
        auto sm = PENNON_TRY(pool_maybe_uninitialized_multiname(cx, u, ai.super_name.value));
        if (is_lazy(*sm)) return fail(not_static(ai.super_name.value));
        c.super_class = domain_get_class(cx, u->domain, *sm);
        if (!c.super_class) return missing(*sm);
    }
    if (ai.protected_namespace) {
        auto ns = PENNON_TRY(pool_namespace(cx, u, ai.protected_namespace->value));
        c.protected_namespace = ns;
    }
    for (const auto& i : ai.interfaces) {
        auto im = PENNON_TRY(pool_multiname_static(cx, u, i.value));
        const Class ic = domain_get_class(cx, u->domain, *im);
        if (!ic) return missing(*im);
        c.direct_interfaces.push_back(ic);
    }
    auto init = PENNON_TRY(load_method(cx, u, ai.init_method.value, false));
    c.instance_init = init;
    c.file_bytes = u->least_bytes;
    if (ai.is_sealed) c.attributes |= ClassAttributes::SEALED;
    if (ai.is_final) c.attributes |= ClassAttributes::FINAL;
    if (ai.is_interface) c.attributes |= ClassAttributes::INTERFACE;
    // The allocator is inherited first, so a native entry below can replace it. An entry without
    // an allocator leaves the inherited one, while call_handler and custom_constructor are taken
    // only from the entry itself.
    if (c.super_class) c.allocator = c.super_class->allocator;
    // Only the library's own classes take native hooks, by class index.
    if (u->builtin && cx.natives) {
        if (const NativeClassEntry* e = cx.natives->class_entry(index)) {
            if (e->allocator) c.allocator = e->allocator;
            c.call_handler = e->call_handler;
            c.custom_constructor = e->custom_constructor;
        }
    }
    return Class::make(cx.mc(), std::move(c));
}

// Builds the static side, the class of the class object. It shares the namespace of the instance
// side and adds a dollar sign to the name, so Foo gets Foo$. Its initializer is the static one
// from the classes table, and its superclass is Class.
Result<Class> class_from_abc_index(Context& cx, TranslationUnit u, uint32_t index) {
    const auto& abc_file = *u->abc;
    if (index >= abc_file.instances.size() || index >= abc_file.classes.size()) {
        // Both tables are read at this index, so the error reports the size of the one that is too
        // short.
        const size_t count = index >= abc_file.instances.size() ? abc_file.instances.size() : abc_file.classes.size();
        return fail(make_error_1060(index, count));
    }
    auto name = PENNON_TRY(qname_from_abc_multiname(cx, u, abc_file.instances[index].name.value));
    ClassData c;
    WString local = WString::from_wstr(name.name.as_wstr());
    local.push('$');
    c.name = QName{name.ns, cx.strings.intern_wstr(std::move(local))};
    if (abc_file.instances[index].protected_namespace) {
        auto ns = PENNON_TRY(pool_namespace(cx, u, abc_file.instances[index].protected_namespace->value));
        c.protected_namespace = ns;
    }
    c.super_class = cx.class_class;
    auto init = PENNON_TRY(load_method(cx, u, abc_file.classes[index].init_method.value, false));
    c.instance_init = init;
    c.file_bytes = u->least_bytes;
    c.attributes = ClassAttributes::FINAL;
    return Class::make(cx.mc(), std::move(c));
}

// Converts one trait along with what it refers to: a method trait loads its method and a class
// trait loads the whole class. Loading a trait list can therefore recurse through load_class.
Result<Trait> trait_from_abc(Context& cx, TranslationUnit u, const abc::Trait& at) {
    Trait t;
    auto name = PENNON_TRY(qname_from_abc_multiname(cx, u, at.name.value));
    t.name = name;
    auto md = PENNON_TRY(metadata_from_abc(cx, u, at.metadata));
    t.metadata = md;
    t.attributes = static_cast<uint8_t>((at.is_final ? Trait::FINAL : 0) | (at.is_override ? Trait::OVERRIDE : 0));
    using K = abc::TraitKind::Kind;
    const abc::TraitKind& k = at.kind;
    switch (k.kind) {
        case K::Slot:
        case K::Const: {
            t.kind = k.kind == K::Slot ? Trait::Kind::Slot : Trait::Kind::Const;
            t.id = k.slot_id;
            const Multiname* type = nullptr;
            if (k.type_name.value != 0) {
                auto tm = PENNON_TRY(pool_multiname_static(cx, u, k.type_name.value));
                // Only the type's name and the domain are kept, so a slot may have the type of a
                // class that is still loading.
                t.type = PropertyClass::of_name(tm, u->domain);
                type = tm.get();
            }
            if (k.value) {
                auto v = PENNON_TRY(abc_default_value(cx, u, *k.value));
                t.default_value = v;
            } else {
                // Without an explicit value the slot starts at the default of its declared type;
                // type is null for an untyped slot.
                t.default_value = default_value_for_type(type);
            }
            return t;
        }
        case K::Method:
        case K::Getter:
        case K::Setter: {
            t.kind = k.kind == K::Method   ? Trait::Kind::Method
                     : k.kind == K::Getter ? Trait::Kind::Getter
                                           : Trait::Kind::Setter;
            t.id = k.disp_id;
            auto m = PENNON_TRY(load_method(cx, u, k.method.value, false));
            t.method = m;
            return t;
        }
        case K::Class: {
            t.kind = Trait::Kind::Class;
            t.id = k.slot_id;
            auto c = PENNON_TRY(load_class(cx, u, k.class_.value));
            t.cls = c;
            // Reflection reads a class's tags (a test runner's [RunWith], a
            // component's [Event]) from describeType.
            if (t.metadata && !c->metadata) c.write(cx.mc()).metadata = t.metadata;
            return t;
        }
        case K::Function: break;
    }
    // Function traits have no place among a class's traits.
    return fail(corrupt());
}

// The list is built aside and attached in one step, so an error in a later trait leaves the class
// without traits instead of with some of them. A class that already has traits is left alone.
Result<void> load_abc_traits(Context& cx, TranslationUnit u, Class cls, const std::vector<abc::Trait>& traits) {
    if (cls->traits) return {};
    std::vector<Trait> out;
    out.reserve(traits.size());
    for (const abc::Trait& at : traits) {
        auto t = PENNON_TRY(trait_from_abc(cx, u, at));
        out.push_back(std::move(t));
    }
    set_traits(cx.mc(), cls, std::move(out));
    return {};
}

// Builds both sides of a class, links them, then loads traits, validates and makes the vtables, in
// that order. An error before the state becomes Loading leaves it Empty, so a later call can try
// again, for instance once a missing superclass can be found. An error after that is final, and
// later calls get the corrupt error rather than the first one.
Result<Class> load_class(Context& cx, TranslationUnit u, uint32_t index) {
    using S = TranslationUnitData::ClassState;
    if (index < u->class_states.size()) {
        switch (u->class_states[index]) {
            case S::Loaded: return u->classes[index];
            // A half-built class is never handed out: not while its own
            // traits load, not after its load failed.
            case S::Loading:
            case S::Failed: return fail(corrupt());
            case S::Empty: break;
        }
    }
    auto i_class = instance_from_abc_index(cx, u, index);
    if (!i_class) return i_class;
    auto c_class = class_from_abc_index(cx, u, index);
    if (!c_class) return c_class;
    Mutation& mc = cx.mc();
    link_classes(mc, *i_class, *c_class);
    u.write(mc).classes[index] = *i_class;
    // Must be set before the traits load. A class trait that leads back to this index then stops
    // at the check above instead of recursing without end.
    u->class_states[index] = S::Loading;
    const auto failed = [&](Error e) -> Result<Class> {
        u->class_states[index] = S::Failed;
        return fail(std::move(e));
    };
    if (auto r = load_abc_traits(cx, u, *i_class, u->abc->instances[index].traits); !r)
        return failed(std::move(r.error()));
    if (auto r = load_abc_traits(cx, u, *c_class, u->abc->classes[index].traits); !r)
        return failed(std::move(r.error()));
    // Both sides have their traits by now, and validation comes before the vtables, so these are
    // built only from traits that passed.
    if (auto r = validate_class(cx, *i_class, false); !r) return failed(std::move(r.error()));
    if (auto r = validate_class(cx, *c_class, false); !r) return failed(std::move(r.error()));
    if (auto r = init_vtable(cx, *i_class); !r) return failed(std::move(r.error()));
    if (auto r = init_vtable(cx, *c_class); !r) return failed(std::move(r.error()));
    u->class_states[index] = S::Loaded;
    return i_class;
}

// Gives a script a global object with a class of its own, whose traits are the script's
// definitions. The script is exported and cached only at the end, so an error on the way leaves
// its names out of the domain. A bad index or a missing Object class panics, so callers must check
// the index first. The initializer is stored in the script and not called here.
Result<Script> load_script(Context& cx, TranslationUnit u, uint32_t index) {
    if (index < u->scripts.size() && u->scripts[index]) return u->scripts[index];
    if (index >= u->abc->scripts.size()) pennon::panic("script index past the script table");
    if (!cx.object_class) pennon::panic("script loaded before Object");
    Mutation& mc = cx.mc();
    const abc::Script& as = u->abc->scripts[index];
    auto init = PENNON_TRY(load_method(cx, u, as.init_method.value, false));
    std::vector<Trait> traits;
    for (const abc::Trait& at : as.traits) {
        auto t = PENNON_TRY(trait_from_abc(cx, u, at));
        traits.push_back(std::move(t));
    }
    // This class has no entry in the ABC file. It is made here under the name global, with its
    // traits already set, so load_abc_traits is not needed.
    ClassData g;
    g.name = QName{Namespace::make_public(mc, cx.strings.common().empty(), ApiVersion::AllVersions),
                   cx.strings.intern_wstr(WStr::from_latin1("global"))};
    g.super_class = cx.object_class;
    g.attributes = ClassAttributes::FINAL;
    g.traits = std::move(traits);
    g.file_bytes = u->least_bytes;
    const Class global_class = Class::make(mc, std::move(g));
    PENNON_TRY_VOID(validate_class(cx, global_class, true));
    PENNON_TRY_VOID(validate_signatures(cx, global_class));
    if (!init_vtable_with_interfaces(cx, global_class, {})) return fail(corrupt());
    global_class.write(mc).builtin_type = BuiltinType::ScriptGlobal;

    const ClassObject object = cx.object_class_object;
    // Package functions resolve names in their own movie's domain, whoever calls them.
    const VTable vt = vtable_new(cx, global_class, object, ScopeChain{u->domain, {}},
                                 object ? object->instance_vtable : cx.object_class->vtable);
    if (!vt) return fail(corrupt());
    const Method m = init;
    // An initializer belongs to one global class. If two scripts name the same method, the first
    // to load binds it and the second finds another bound_class and fails. An unbound method is
    // bound by hand below, since the initializer is not among the traits.
    if (m->association != MethodData::Association::None && m->bound_class != global_class) return fail(corrupt());
    if (m->association == MethodData::Association::None) {
        MethodData& w = m.write(mc);
        w.association = MethodData::Association::InstanceSide;
        w.bound_class = global_class;
        w.bound_super = object;
    }
    PENNON_TRY_VOID(bind_methods(cx, global_class, object));

    // Global objects inherit what the Object class object inherits.
    const Object global = custom_object(mc, global_class, object ? object->proto : std::nullopt, vt);
    const Script script = Script::make(mc, ScriptData{global, u->domain, m, u, false});
    // Each trait name leads to the script, not to a value, so whoever finds a definition in the
    // domain reaches it through this script's global object.
    for (const Trait& t : *global_class->traits) domain_export_definition(mc, u->domain, t.name, script);
    u.write(mc).scripts[index] = script;
    return script;
}

}  // namespace pennon_core::avm2
