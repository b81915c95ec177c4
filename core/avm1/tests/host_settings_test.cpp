// The player's debugger setting and the host's screen sizes as an AS2 movie
// reads them: System.capabilities.isDebugger, the screen resolution and the
// server string's debugger pair.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player_builder.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_host_settings_test {

namespace {

// Traces isDebugger, screenResolutionX and screenResolutionY.
constexpr const char* kScript = R"(
Push "System"
GetVariable
Push "capabilities"
GetMember
Push "isDebugger"
GetMember
Trace
Push "System"
GetVariable
Push "capabilities"
GetMember
Push "screenResolutionX"
GetMember
Trace
Push "System"
GetVariable
Push "capabilities"
GetMember
Push "screenResolutionY"
GetMember
Trace
End
)";

std::vector<std::string> run(bool debugger, const pennon_core::ScreenSizes& screens) {
    testlib::TempFolder dir{"avm1-host-settings"};
    auto block = avm1asm::assemble_block(kScript);
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string());
    if (!block) return {};
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100);
    m.do_action(*block).show_frame().end();
    const auto bytes = m.build();
    const auto file = dir.path / "movie.swf";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = file;
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    options.configure = [debugger, screens](pennon_core::PlayerBuilder& b) {
        b.settings().debugger_player = debugger;
        b.with_screen_sizes(screens);
    };
    auto opened = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (!opened) return {};
    (*opened)->step();
    return *lines;
}

}  // namespace

TEST(Avm1HostSettings, CapabilitiesFollowTheDebuggerSettingAndTheScreen) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(run(false, {}), (Lines{"false", "100", "100"}));
    EXPECT_EQ(run(true, {}), (Lines{"true", "100", "100"}));
    EXPECT_EQ(run(true, {std::pair{1920u, 1080u}, std::nullopt, std::pair{1920u, 1080u}}),
              (Lines{"true", "1920", "1080"}));
}

}  // namespace avm1_host_settings_test
