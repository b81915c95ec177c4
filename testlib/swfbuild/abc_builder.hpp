#pragma once
// Builds ABC files for tests: write_abc serialises an ABC record as the reader
// reads it (method bodies are written from method_bodies; a method's `body`
// field is ignored), and AbcBuilder fills one with interned names, methods,
// classes and scripts. The file stays open to direct edits, so a test can
// break one field (an index past a pool, a flag) before writing it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "swf/avm2/types.hpp"

namespace swfbuild {

std::vector<std::uint8_t> write_abc(const swf::avm2::types::AbcFile& file);

class AbcBuilder {
public:
    using NsKind = swf::avm2::types::Namespace::Kind;
    using TraitKind = swf::avm2::types::TraitKind::Kind;

    AbcBuilder();  // version 46.16, empty pools

    std::uint32_t string(std::string_view s);              // pool index, interned
    std::uint32_t ns(NsKind kind, std::string_view uri);   // interned, a private one too
    std::uint32_t private_ns(std::string_view uri);        // always a new entry
    std::uint32_t ns_set(std::vector<std::uint32_t> nss);  // always a new entry
    std::uint32_t qname(std::uint32_t ns, std::string_view name);
    std::uint32_t public_name(std::string_view name) { return qname(ns(NsKind::Package, ""), name); }
    std::uint32_t multiname(std::uint32_t ns_set, std::string_view name);
    std::uint32_t type_name(std::uint32_t base, std::vector<std::uint32_t> params);

    // A method with `flags`; unless it is native (0x20) it gets a body that
    // only returns.
    std::uint32_t method(std::uint8_t flags = 0);

    // A trait of one kind: Method, Getter, Setter take a new method; Slot and
    // Const take `id` as slot id; Class takes `id` as class index.
    swf::avm2::types::Trait trait(std::uint32_t name, TraitKind kind, std::uint32_t id = 0, bool is_final = false,
                                  bool is_override = false);

    // A class named `name` (a multiname index) extending `super_name` (0: none).
    std::uint32_t add_class(std::uint32_t name, std::uint32_t super_name,
                            std::vector<swf::avm2::types::Trait> instance_traits = {},
                            std::vector<swf::avm2::types::Trait> class_traits = {});
    // A script whose traits define the given classes (by class index) under their names.
    std::uint32_t add_script(std::vector<std::uint32_t> classes);

    swf::avm2::types::AbcFile& file() { return file_; }
    const swf::avm2::types::AbcFile& file() const { return file_; }
    std::vector<std::uint8_t> bytes() const { return write_abc(file_); }

private:
    swf::avm2::types::AbcFile file_;
};

}  // namespace swfbuild
