// An ActionScript 1/2 movie's `menu` on its root clip: the menu's onSelect as
// it opens, its built-in switches, its items with the flags as written (only
// the boolean true enables), a repeated caption left out, and a chosen item's
// onSelect run once with the item.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/input/context_menu.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"

namespace movie_menu_avm1_test {

namespace {

namespace fs = std::filesystem;

// AVM1 actions pop their operands from the top of the stack, so the values of a call are pushed
// last argument first. The line `Push false, true, "Same", 3, "add"` calls add with caption
// "Same", enabled true and sep false, the 3 being the argument count. InitObject and InitArray pop
// a count in the same way. Items go into `m` through add, and `m` becomes the root's `menu` just
// before the last trace.
constexpr const char* kMenuScript = R"(
Push "m", 0
InitObject
SetVariable
Push "m"
GetVariable
Push "onSelect"
DefineFunction (o, menu) {
 Push "menu onSelect "
 Push "o"
 GetVariable
 Push "_root"
 GetVariable
 Equals2
 Add2
 Trace
}
SetMember
Push "m"
GetVariable
Push "builtInItems", "zoom", false, "quality", 0, 2
InitObject
SetMember
Push "m"
GetVariable
Push "customItems", 0
InitArray
SetMember
DefineFunction "add" (caption, enabled, sep) {
 Push "it", "caption", "caption"
 GetVariable
 Push "enabled", "enabled"
 GetVariable
 Push "separatorBefore", "sep"
 GetVariable
 Push "onSelect"
 DefineFunction (o, item) {
  Push "chose "
  Push "item"
  GetVariable
  Push "caption"
  GetMember
  Add2
  Trace
 }
 Push 4
 InitObject
 DefineLocal
 Push "it"
 GetVariable
 Push 1, "m"
 GetVariable
 Push "customItems"
 GetMember
 Push "push"
 CallMethod
 Pop
}
Push false, false, "Disabled one", 3, "add"
CallFunction
Pop
Push true, true, "Checked one", 3, "add"
CallFunction
Pop
Push false, true, "Same", 3, "add"
CallFunction
Pop
Push false, true, "Same", 3, "add"
CallFunction
Pop
Push false, 1, "One enabled", 3, "add"
CallFunction
Pop
Push "menu", "m"
GetVariable
SetVariable
Push "set "
Push "menu"
GetVariable
Push "customItems"
GetMember
Push "length"
GetMember
Add2
Trace
Stop
)";

// The script builds the menu in the movie's first frame, and the test then prepares it and chooses
// from it through the player. The recorded lines are cleared between stages, so each check sees
// what its own stage traced.
TEST(Avm1MovieMenu, ItemsSwitchesAndCallbacks) {
    auto bytes = avm1asm::assemble_movie(kMenuScript, 8);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    // The process id keeps test processes running at the same time from writing one another's
    // movie.
    const fs::path path = fs::temp_directory_path() / ("pennon_avm1_menu_" + std::to_string(::getpid()) + ".swf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The trace callback holds its own share of this vector, so the lines can be read here while
    // the player still owns the callback.
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions o;
    o.movie = path;
    o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(o);
    // The file is needed just until open returns, so it is removed before the assertion that could
    // leave the test early.
    fs::remove(path);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    // The script called add five times and its own array keeps all five, the repeated "Same"
    // included. Leaving the repeat out is done when the menu is prepared.
    EXPECT_EQ(*lines, std::vector<std::string>{"set 5"});
    lines->clear();
    auto& p = h.player();
    // Preparing runs the menu's onSelect. The "true" in its line is the result of comparing the
    // first argument with _root.
    const pennon_core::ContextMenuState menu = p.prepare_context_menu({});
    EXPECT_EQ(*lines, std::vector<std::string>{"menu onSelect true"});
    // zoom false and quality 0: the quality items stay; play and rewind are off.
    using A = pennon_core::ContextMenuAction;
    // Three built-in items and four custom ones: five were added and the second "Same" is dropped.
    ASSERT_EQ(menu.items.size(), 7u);
    // The first three callbacks carry the actions with the values 1, 2 and 3, in that order.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(menu.callbacks[i].action, static_cast<A>(i + 1)) << i;
    const std::vector<pennon_core::ContextMenuItem> custom(menu.items.begin() + 3, menu.items.end());
    // The second value is true just for a boolean true in `enabled`. The third follows
    // `separatorBefore`, except that the first custom item has it set although the script passed
    // false.
    const std::vector<pennon_core::ContextMenuItem> want = {
        {"Disabled one", false, true, false},
        {"Checked one", true, true, false},
        {"Same", true, false, false},
        {"One enabled", false, false, false},  // the number 1 does not enable
    };
    EXPECT_EQ(custom, want);
    lines->clear();
    // Indexes count through the whole menu, so the custom items begin at 3. Items 3 and 6 are not
    // enabled and trace nothing, while item 5 is chosen twice and runs its onSelect each time.
    for (std::size_t i : {3u, 4u, 5u, 6u, 5u}) p.run_context_menu_callback(i);
    const std::vector<std::string> chosen = {"chose Checked one", "chose Same", "chose Same"};
    EXPECT_EQ(*lines, chosen);
}

// A movie without a `menu`: the root clip's built-in items, acting on it.
TEST(Avm1MovieMenu, BuiltInItemsActOnTheRootClip) {
    auto bytes =
        avm1asm::assemble_movie("Push \"f1\"\nTrace\n.frame\nPush \"f2\"\nTrace\n.frame\nPush \"f3\"\nTrace\n", 8);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    const fs::path path = fs::temp_directory_path() / ("pennon_avm1_menu_root_" + std::to_string(::getpid()) + ".swf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions o;
    o.movie = path;
    o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(o);
    fs::remove(path);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    auto& p = h.player();
    // The menu is prepared afresh on each call, so `checked` tells the clip's state at that
    // moment. The item is returned by value because the menu it comes from is a temporary.
    auto play_item = [&] { return p.prepare_context_menu({}).items.at(0); };
    EXPECT_TRUE(play_item().checked) << "playing";
    EXPECT_TRUE(p.prepare_context_menu({}).items.at(1).enabled) << "rewind: three frames";
    p.run_context_menu_callback(0);  // Play: stops it
    EXPECT_FALSE(play_item().checked);
    // This drops the "f1" traced by the first step, so that an empty list proves the stopped clip
    // ran no further frame.
    lines->clear();
    h.step();
    EXPECT_EQ(*lines, std::vector<std::string>{}) << "stopped";
    p.run_context_menu_callback(2);  // Forward
    h.step();
    // Forward moves the clip one frame on, from 1 to 2. With no "f3" in the list, the clip did not
    // start playing again.
    EXPECT_EQ(*lines, std::vector<std::string>{"f2"});
}

}  // namespace

}  // namespace movie_menu_avm1_test
