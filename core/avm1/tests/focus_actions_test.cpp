// Selection.setFocus on a clip of an AS2 movie, with the real machine: the
// roll events focus emulates for AVM1 content run at once, before the
// focus's own handlers and before the script goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_focus_actions_test {

namespace {

// Clips a and b with roll and focus handlers that trace; focus goes to a,
// then to b.
constexpr const char* kScript = R"(
Push 1, "a", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push 2, "b", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push "a"
GetVariable
Push "onRollOver"
DefineFunction () {
 Push "a rollOver"
 Trace
}
SetMember
Push "a"
GetVariable
Push "onRollOut"
DefineFunction () {
 Push "a rollOut"
 Trace
}
SetMember
Push "a"
GetVariable
Push "onSetFocus"
DefineFunction () {
 Push "a setFocus"
 Trace
}
SetMember
Push "a"
GetVariable
Push "onKillFocus"
DefineFunction () {
 Push "a killFocus"
 Trace
}
SetMember
Push "b"
GetVariable
Push "onRollOver"
DefineFunction () {
 Push "b rollOver"
 Trace
}
SetMember
Push "b"
GetVariable
Push "onSetFocus"
DefineFunction () {
 Push "b setFocus"
 Trace
}
SetMember
Push "a"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Trace
Push "b"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Trace
Push "script ends"
Trace
Stop
End
)";

std::vector<std::string> run() {
    testlib::TempFolder dir{"avm1-focus-actions"};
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
    auto opened = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (!opened) return {};
    (*opened)->step();
    (*opened)->step();
    return *lines;
}

}  // namespace

TEST(Avm1FocusActions, RollEventsOfAFocusChangeRunBeforeItsHandlers) {
    EXPECT_EQ(run(), (std::vector<std::string>{"a rollOver", "a setFocus", "true", "a rollOut", "b rollOver",
                                               "a killFocus", "b setFocus", "true", "script ends"}));
}

}  // namespace avm1_focus_actions_test
