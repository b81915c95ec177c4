// The player's debugger setting and the host's screen sizes as an AS2 movie
// reads them: System.capabilities.isDebugger, the screen resolution and the
// server string's debugger pair.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/avm1/tests/headless_script.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player_builder.hpp"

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
    pennon_loading::testing::HeadlessOptions options;
    options.configure = [debugger, screens](pennon_core::PlayerBuilder& b) {
        b.settings().debugger_player = debugger;
        b.with_screen_sizes(screens);
    };
    return avm1_headless::traced_lines(kScript, std::move(options));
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
