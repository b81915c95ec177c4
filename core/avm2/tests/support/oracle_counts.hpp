#pragma once
// The trait model's counts (tests/oracle/trait_model.py, made at build time by
// tests/oracle/make_oracles.sh): for each class of the builtin library and of
// the two haxe programs, the slot and dispatch-id counts of both sides.
#include <cstdint>
#include <string>
#include <vector>

namespace avm2_test {

struct ClassCounts {
    std::string unit;  // "builtin", "small.swf#0", ...
    std::uint32_t class_index = 0;
    std::string name;  // qualified: "flash.display::Sprite"
    std::uint32_t instance_slots = 0, instance_disp_ids = 0;
    std::uint32_t class_slots = 0, class_disp_ids = 0;
};

// The folder the oracle files are made in: builtin.counts, small.swf,
// small.counts, large.swf, large.counts.
std::string oracle_dir();

// The lines of one counts file; an unreadable or malformed file is a test
// failure reported through the empty result and `error`.
std::vector<ClassCounts> read_class_counts(const std::string& path, std::string* error = nullptr);

}  // namespace avm2_test
