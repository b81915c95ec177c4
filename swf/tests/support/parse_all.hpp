#pragma once
// Test support: walks a tag stream and reads the record of every known tag,
// sprites included (to a bounded depth), counting tags and failures.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace swf_test {

struct ParseReport {
    std::map<std::uint16_t, int> tags;  // code -> count, sprites' tags included
    std::vector<std::string> failures;  // "TagName: error"
    int truncated = 0;                  // streams that ended inside a tag
    std::vector<std::string> walk_errors;
    int max_depth = 0;
};

inline constexpr int kMaxSpriteDepth = 16;

void parse_all_tags(std::span<const std::uint8_t> tags, std::uint8_t version, ParseReport& report, int depth = 0);

// Decompresses a file and parses every tag; false when the container fails.
bool parse_file(std::span<const std::uint8_t> file, ParseReport& report, std::string* error = nullptr);

}  // namespace swf_test
