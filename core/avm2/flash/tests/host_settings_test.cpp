// The host's settings as a movie reads them through the harness: the
// debugger switch (Capabilities.isDebugger, and the stack trace an error of a
// SWF 10 movie gives only in a debugger player) and the screen switch
// (Stage.fullScreenWidth/Height and the screen resolution), the movie's
// parameters (--param) and a page that answers ExternalInterface
// (--dummy-external-interface).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_run.hpp"

namespace host_settings_test {

namespace {

struct Case {
    std::string flags;
    std::vector<std::string> traces;
};

}  // namespace

TEST(HostSettings, DebuggerAndScreenSwitchesReachTheMovie) {
    const std::vector<Case> cases = {
        {"",
         {"isDebugger false", "stack null", "fullScreen 1024x768", "screen 400x300", "parameters ", "external false"}},
        {"--debugger",
         {"isDebugger true", "stack names inner", "fullScreen 1024x768", "screen 400x300", "parameters ",
          "external false"}},
        {"--screen=1920x1080",
         {"isDebugger false", "stack null", "fullScreen 1920x1080", "screen 1920x1080", "parameters ",
          "external false"}},
        {"--debugger --screen=3840x2160",
         {"isDebugger true", "stack names inner", "fullScreen 3840x2160", "screen 3840x2160", "parameters ",
          "external false"}},
        // A value may hold "=" itself; a later name is another parameter.
        {"--param=src=x=y --param=autoplay=true --dummy-external-interface",
         {"isDebugger false", "stack null", "fullScreen 1024x768", "screen 400x300", "parameters autoplay=true src=x=y",
          "external true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const auto run = flash_test::run_harness(flash_test::program("HostSettings"), 1, false, c.flags);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.traces, c.traces) << run.errors;
        const bool page = c.flags.find("--dummy-external-interface") != std::string::npos;
        EXPECT_EQ(run.errors.find("ExternalInterface.call pageFunction (2 arguments)") != std::string::npos, page)
            << run.errors;
    }
}

TEST(HostSettings, AParameterWithoutAValueIsRefused) {
    const auto run = flash_test::run_harness(flash_test::program("HostSettings"), 1, false, "--param=autoplay");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--param needs NAME=VALUE"), std::string::npos) << run.errors;
}

TEST(HostSettings, AScreenSwitchWithoutASizeIsRefused) {
    const auto run = flash_test::run_harness(flash_test::program("HostSettings"), 1, false, "--screen=wide");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--screen needs a size"), std::string::npos) << run.errors;
}

}  // namespace host_settings_test
