#pragma once
// An assembled script as the one frame of an AS2 movie, played by the
// headless player with the real machine: the lines it traces.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_headless {

// `options` brings what the test sets besides the movie, the machine and the
// trace; the player steps `steps` frames.
inline std::vector<std::string> traced_lines(std::string_view script,
                                             pennon_loading::testing::HeadlessOptions options = {},
                                             std::uint8_t version = 8, int steps = 1) {
    testlib::TempFolder dir{"avm1-headless-script"};
    auto block = avm1asm::assemble_block(script);
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string());
    if (!block) return {};
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100);
    m.do_action(*block).show_frame().end();
    const auto bytes = m.build();
    const auto file = dir.path / "movie.swf";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto lines = std::make_shared<std::vector<std::string>>();
    options.movie = file;
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (!opened) return {};
    for (int i = 0; i < steps; ++i) (*opened)->step();
    return *lines;
}

}  // namespace avm1_headless
