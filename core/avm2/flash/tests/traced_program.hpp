#pragma once
// A test program opened in the headless player with the flash side, what
// its scripts trace gathered line by line.
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "harness_run.hpp"

namespace flash_test {

inline std::expected<std::unique_ptr<pennon_loading::testing::Headless>, std::string> open_traced(
    const std::string& name, const std::shared_ptr<std::vector<std::string>>& lines) {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = program(name);
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    return pennon_loading::testing::Headless::open(options);
}

}  // namespace flash_test
