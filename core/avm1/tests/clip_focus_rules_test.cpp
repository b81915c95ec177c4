// Which clips of an AS2 movie take the focus and whose children join the tab
// order, with the real machine through the headless player: a clip's
// "focusEnabled" lets Selection.setFocus give it the focus, and a clip's
// "tabChildren" set false keeps its children out of what Tab walks.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/headless_script.hpp"
#include "core/input/key_codes.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_clip_focus_rules_test {
namespace {

// Clip c without button handlers: Selection.setFocus refuses it until its
// focusEnabled is true.
constexpr const char* kFocusEnabled = R"(
Push 1, "c", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push "c"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Trace
Push "c"
GetVariable
Push "focusEnabled", true
SetMember
Push "c"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Trace
Stop
End
)";

TEST(Avm1ClipFocus, FocusEnabledLetsSetFocusGiveAClipTheFocus) {
    EXPECT_EQ(avm1_headless::traced_lines(kFocusEnabled), (std::vector<std::string>{"false", "true"}));
}

// Clip box holds inner, a button-mode clip that traces when it gets the
// focus; `hide` sets box.tabChildren false.
std::string tab_script(bool hide) {
    std::string s = R"(
Push 1, "box", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push 1, "inner", 2, "box"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push "box"
GetVariable
Push "inner"
GetMember
Push "onRelease"
DefineFunction () {
}
SetMember
Push "box"
GetVariable
Push "inner"
GetMember
Push "onSetFocus"
DefineFunction () {
 Push "inner focused"
 Trace
}
SetMember
)";
    if (hide) s += "Push \"box\"\nGetVariable\nPush \"tabChildren\", false\nSetMember\n";
    return s + "Stop\nEnd\n";
}

std::vector<std::string> traced_after_tab(bool hide) {
    testlib::TempFolder dir{"avm1-tab-children"};
    auto block = avm1asm::assemble_block(tab_script(hide));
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
    auto& h = **opened;
    h.step();
    const pennon_core::KeyDescriptor tab{pennon_core::NamedKey::Tab, pennon_core::KeyLocation::Standard,
                                         pennon_core::PhysicalKey::Tab};
    h.player().handle_event(pennon_core::player_event::KeyDown{tab});
    h.player().handle_event(pennon_core::player_event::KeyUp{tab});
    h.step();
    return *lines;
}

TEST(Avm1ClipFocus, TabChildrenFalseKeepsAClipsChildrenOutOfTheTabOrder) {
    EXPECT_EQ(traced_after_tab(false), std::vector<std::string>{"inner focused"});
    EXPECT_TRUE(traced_after_tab(true).empty());
}

}  // namespace
}  // namespace avm1_clip_focus_rules_test
