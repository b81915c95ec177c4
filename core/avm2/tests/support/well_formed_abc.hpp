#pragma once
// ABC blocks at the edges of the trait rules that must load: each class's
// instance and class sides with the slot and dispatch-id counts the rules
// give (worked out by hand, and what tests/oracle/trait_model.py gives).
#include <cstdint>
#include <string_view>
#include <vector>

namespace avm2_test {

struct ClassLayoutCounts {
    std::string_view name;
    std::uint32_t instance_slots, instance_disp_ids, class_slots, class_disp_ids;
};

struct WellFormedAbcCase {
    std::string_view name;
    std::string_view what;
    std::vector<std::uint8_t> abc;
    std::vector<ClassLayoutCounts> classes;  // every class of the block, in class order
};

std::vector<WellFormedAbcCase> well_formed_abc_cases();

}  // namespace avm2_test
