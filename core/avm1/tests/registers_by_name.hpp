#pragma once
// Assembler text of a body whose register reads are made reads by name, so
// that a test can run the same body on the path that looks names up.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace avm1_registers_by_name {

// `body` with each Push operand `names` maps (e.g. "r:1" to "this") taken out
// of its Push: the Push split there, a GetVariable of the name in its place.
inline std::string by_name(const std::string& body,
                           const std::vector<std::pair<std::string_view, std::string_view>>& names) {
    std::string out;
    size_t from = 0;
    while (from < body.size()) {
        size_t to = body.find('\n', from);
        if (to == std::string::npos) to = body.size();
        const std::string line = body.substr(from, to - from);
        from = to + 1;
        if (line.rfind("Push ", 0) != 0) {
            out += line + "\n";
            continue;
        }
        std::string pending;
        size_t at = 5;
        while (at <= line.size()) {
            size_t comma = line.find(", ", at);
            if (comma == std::string::npos) comma = line.size();
            const std::string operand = line.substr(at, comma - at);
            at = comma + 2;
            std::string_view name;
            for (const auto& [reg, n] : names)
                if (operand == reg) name = n;
            if (!name.empty()) {
                out += "Push " + pending + "\"" + std::string(name) + "\"\nGetVariable\n";
                pending.clear();
            } else {
                pending += operand + ", ";
            }
        }
        if (!pending.empty()) out += "Push " + pending.substr(0, pending.size() - 2) + "\n";
    }
    return out;
}

}  // namespace avm1_registers_by_name
