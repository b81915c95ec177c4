/*
 * Turns a borrowed description of an unsupported API into log text, and warns about each distinct
 * one once. Lookups hash and compare the borrowed texts directly, and owned copies are made only
 * for a stub not seen before.
 */
#include "core/scripting/stub.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace pennon_core {

std::string Stub::display() const {
    // Specifics go last when given: class "A", method "b" and specifics "c" give "AVM2 A.b() c".
    switch (kind) {
        case StubKind::Avm1Method:
            return specifics ? fmt::format("AVM1 {}.{}() {}", class_name, member, *specifics)
                             : fmt::format("AVM1 {}.{}()", class_name, member);
        case StubKind::Avm1Constructor: return fmt::format("AVM1 {}() constructor", class_name);
        case StubKind::Avm2Method:
            return specifics ? fmt::format("AVM2 {}.{}() {}", class_name, member, *specifics)
                             : fmt::format("AVM2 {}.{}()", class_name, member);
        case StubKind::Avm2Getter: return fmt::format("AVM2 {}.{} getter", class_name, member);
        case StubKind::Avm2Setter: return fmt::format("AVM2 {}.{} setter", class_name, member);
        case StubKind::Avm2Constructor:
            return specifics ? fmt::format("AVM2 {} constructor {}", class_name, *specifics)
                             : fmt::format("AVM2 {} constructor", class_name);
        case StubKind::Other: return std::string(class_name);
    }
    return {};
}

std::size_t StubCollection::Hash::operator()(const Stub& s) const noexcept {
    // FNV-1a over the kind and the texts, with separators so fields can't run together.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::string_view text) {
        for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
        // Closes each text with 0xFF, a byte valid UTF-8 never holds: "ab" + "c" and "a" + "bc"
        // feed different bytes to the hash.
        h = (h ^ 0xFF) * 0x100000001b3ull;
    };
    h = (h ^ static_cast<std::uint8_t>(s.kind)) * 0x100000001b3ull;
    mix(s.class_name);
    mix(s.member);
    // Missing specifics mix nothing while empty ones still mix a separator, in line with equality,
    // which tells the two apart.
    if (s.specifics) mix(*s.specifics);
    return static_cast<std::size_t>(h);
}

void StubCollection::encounter(const Stub& stub) {
    if (seen_.find(stub) != seen_.end()) return;  // hashed and compared in place
    PENNON_WARN("pennon_core::stub", "Encountered stub: {}", stub.display());
    // The stub's views are only borrowed for the call, so the set must keep its own strings.
    seen_.insert(Owned{stub.kind, std::string(stub.class_name), std::string(stub.member),
                       stub.specifics ? std::optional<std::string>(*stub.specifics) : std::nullopt});
}

}  // namespace pennon_core
