// A locale file as a user might drop it in: parsed, and what comes back is
// either an error on a line of the input or messages that hold together.
#include "desktop/gui/locale/ftl_parser.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// An ASCII letter, then letters, digits, "-" or "_": "a-1" passes, "1a" doesn't. The empty check
// comes first because id[0] is read right after it.
bool fuzz_ftl_identifier(std::string_view id) {
    if (id.empty() || !((id[0] >= 'a' && id[0] <= 'z') || (id[0] >= 'A' && id[0] <= 'Z'))) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Text runs must be non-empty and free of braces, since a brace left in one would be syntax the
// parser took for text. Of the placeables, only variables have their name checked; the other kinds
// pass.
bool fuzz_ftl_pattern_sound(const pennon_gui::locale::FtlPattern& p) {
    for (const auto& e : p.elements) {
        if (const auto* run = std::get_if<std::string>(&e)) {
            if (run->empty() || run->find_first_of("{}") != std::string::npos) return false;
        } else if (const auto* v = std::get_if<pennon_gui::locale::FtlVariable>(&std::get<1>(e))) {
            if (!fuzz_ftl_identifier(v->name)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = pennon_gui::locale::parse_ftl(text);
    if (!parsed) {
        auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (parsed.error().line < 1 || parsed.error().line > lines || parsed.error().reason.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& m : parsed->messages) {
        if (!fuzz_ftl_identifier(m.id)) __builtin_trap();
        // A message may lack a value only if it has an attribute.
        if (!m.value && m.attributes.empty()) __builtin_trap();
        if (m.value && !fuzz_ftl_pattern_sound(*m.value)) __builtin_trap();
        for (const auto& a : m.attributes)
            if (!fuzz_ftl_identifier(a.id) || !fuzz_ftl_pattern_sound(a.value)) __builtin_trap();
    }
    return 0;
}
