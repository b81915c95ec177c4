/*
 * Reads a whitespace-separated text fixture into rows of string fields, which the two hex helpers
 * then turn into numbers or UTF-16 text.
 */
#pragma once
// Reading the node-made fixture files of this directory's tests.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace avm2_test {

inline std::vector<std::vector<std::string>> read_fixture(const std::string& name) {
    std::ifstream in(std::string(AVM2_FIXTURES) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        std::string f;
        while (fields >> f) row.push_back(f);
        rows.push_back(std::move(row));
    }
    return rows;
}

inline uint64_t hex64(const std::string& s) { return std::stoull(s, nullptr, 16); }

// Four hex digits make one unit, so 00410042 gives AB. A lone - stands for empty text, since an
// empty field would vanish in the split on whitespace.
inline std::u16string hex_units(const std::string& s) {
    std::u16string out;
    if (s == "-") return out;
    for (size_t i = 0; i + 4 <= s.size(); i += 4)
        out.push_back(static_cast<char16_t>(std::stoul(s.substr(i, 4), nullptr, 16)));
    return out;
}

}  // namespace avm2_test
