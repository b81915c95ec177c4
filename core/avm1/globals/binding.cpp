// Lookups in the class tables and the check of their soundness.
#include "core/avm1/globals/binding.hpp"

#include <map>
#include <set>

#include "core/avm1/error.hpp"

namespace pennon_core::avm1::globals {

// Finds natives by ASnative class and index with linear scans over the class tables, and checks
// those tables for contradictions. A lookup takes two steps: this function picks the binding, then
// native_at searches its members, and in both the first match wins. That is why binding_faults
// reports repeated class numbers and indexes bound to different functions. Asking for kNoIndex
// must find nothing, since it is the value unnumbered classes carry.
const ClassBinding* binding_of_native_class(int32_t native_class) noexcept {
    if (native_class == kNoIndex) return nullptr;
    for (const ClassBinding* b : class_bindings())
        if (b->native_class == native_class) return b;
    return nullptr;
}

// An unsigned 16-bit index cannot equal kNoIndex (-1), so members without an index are never
// matched.
NativeFunction native_at(const ClassBinding& binding, uint16_t index) noexcept {
    for (const auto members : binding.tables())
        for (const Member& m : members)
            if (m.index == index) return m.native;
    return binding.unknown_index;
}

namespace {

bool has_function(MemberKind k) { return k != MemberKind::Constant && k != MemberKind::Alias; }

// The names bound on each object: a class's own table and its parts share them.
using Names = std::map<std::string, std::set<std::string_view>>;

void check_members(const ClassBinding& b, std::span<const Member> members, std::string_view where,
                   std::vector<std::string>& faults, Names& bound) {
    // Keyed by holder, not by name, so a table with part_of set shares its name set with the class
    // it adds to. Messages still use the table's own name.
    std::set<std::string_view>& names = bound[std::string(b.holder()) + std::string(where)];
    const std::string owner = std::string(b.name) + std::string(where);
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        if (has_function(m.kind) && !m.native) faults.push_back(owner + "." + std::string(m.name) + " has no function");
        // Natives are put on no object, so their names skip the duplicate check at the end of the
        // loop.
        if (m.kind == MemberKind::Native) {
            if (m.index == kNoIndex) faults.push_back(owner + "." + std::string(m.name) + " has no ASnative index");
            continue;
        }
        // A setter repeats its getter's name by design; it leaves before the name set would count
        // it as bound twice.
        if (m.kind == MemberKind::Setter) {
            const bool after_getter =
                i > 0 && members[i - 1].kind == MemberKind::Getter && members[i - 1].name == m.name;
            if (!after_getter) faults.push_back(owner + "." + std::string(m.name) + " is a setter without its getter");
            continue;
        }
        // Only methods earlier in this same table count. A null text matches nothing and is
        // reported; either way the alias's own name is still checked for duplicates.
        if (m.kind == MemberKind::Alias) {
            bool found = false;
            for (size_t j = 0; j < i; ++j)
                found = found || (members[j].kind == MemberKind::Method && m.text && members[j].name == m.text);
            if (!found) faults.push_back(owner + "." + std::string(m.name) + " is an alias of no earlier method");
        }
        if (!names.insert(m.name).second) faults.push_back(owner + "." + std::string(m.name) + " is bound twice");
    }
}

}  // namespace

std::vector<std::string> binding_faults(std::span<const ClassBinding* const> bindings) {
    std::vector<std::string> faults;
    std::set<std::string_view> classes;
    std::set<int32_t> numbers;
    // Lives across all bindings, so a clash between a class and a later part of it is found.
    Names bound;
    for (const ClassBinding* b : bindings) {
        if (!classes.insert(b->name).second) faults.push_back(std::string(b->name) + " has two tables");
        if (b->native_class != kNoIndex && !numbers.insert(b->native_class).second)
            faults.push_back(std::string(b->name) + ": ASnative class " + std::to_string(b->native_class) +
                             " has two tables");
        if (!b->unknown_index) faults.push_back(std::string(b->name) + " has no function for unknown indexes");
        if (!b->call && b->construct) faults.push_back(std::string(b->name) + " constructs without a call body");
        // The lazy table goes on the same prototype, so it shares its names.
        check_members(*b, b->prototype, ".prototype", faults, bound);
        check_members(*b, b->lazy_prototype, ".prototype", faults, bound);
        check_members(*b, b->statics, "", faults, bound);
        check_members(*b, b->instance, ".instance", faults, bound);
        // One index, one function (two names may share one, as getTime and valueOf do).
        std::map<int32_t, NativeFunction> indexed;
        for (const auto members : b->tables())
            for (const Member& m : members) {
                if (m.index == kNoIndex) continue;
                if (b->native_class == kNoIndex)
                    faults.push_back(std::string(b->name) + "." + std::string(m.name) +
                                     " has an ASnative index but the class has no number");
                // With index 5 on two members, the second emplace is not fresh; it is a fault only
                // if the stored function differs.
                if (const auto [at, fresh] = indexed.emplace(m.index, m.native); !fresh && at->second != m.native)
                    faults.push_back(std::string(b->name) + ": ASnative index " + std::to_string(m.index) +
                                     " has two functions");
            }
    }
    return faults;
}

}  // namespace pennon_core::avm1::globals
