// Edits through the debug windows on an AVM1 movie of our SWF writer
// (avm1_edits_movie.hpp) against a copy whose first-frame actions make the
// same change: display, focus and text edits, and the movie clip tab's
// play, stop, step and goto from the frame table. After each edit the next
// frame of the edited player is the copy's.
#include <gtest/gtest.h>

#include <fstream>

#include "avm1_edits_movie.hpp"
#include "core/avm1/player_side.hpp"
#include "edit_comparison_fixture.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::avm1_edits_test {
namespace {

using pennon_core::Panel;

// Runs one edit through the debug windows on an AVM1 movie, then compares the player's next frame
// with that of a copy whose first-frame actions make the same change. Every row of the case table
// pairs a window edit with the actions for the copy. The fixture writes both movies into one
// temporary folder and opens a second player on the unscripted movie beside the copy. The
// comparison itself comes from the base fixture, which the single parameterized test calls after
// the edit.
class DebugAvm1Edits;

// The inner braces of a table row fill `edit`: its name, the edit, and optionally whether the
// picture changes and an input to give before comparing. The scripts follow outside those braces.
struct Avm1EditCase {
    testing::EditCase<DebugAvm1Edits> edit;
    // The copy's actions: the root's first frame, and the wheel's after its stop.
    const char* root_script;
    // Left empty, the copy's wheel runs only its Stop and rests on its first frame, as in the
    // edited movie.
    const char* wheel_script = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Avm1EditCase& c, std::ostream* out) { *out << c.edit.name; }

class DebugAvm1Edits : public testing::EditComparisonTest, public ::testing::WithParamInterface<Avm1EditCase> {
public:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before a player is given the path.
    std::filesystem::path write(const char* file, const std::vector<std::uint8_t>& bytes) {
        const auto path = folder.path / file;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path movie_path() override { return write("edits.swf", testing::avm1_edits_movie()); }
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override {
        options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    }
    // Goes through adjust_options so that the two further players also get an AVM1 side; without
    // one their scripts would not run like the edited player's.
    pennon_loading::testing::HeadlessOptions options_for(const std::filesystem::path& movie) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = movie;
        adjust_options(options);
        return options;
    }
    // A fatal assertion leaves only the function it stands in, so the checks stop the set-up by
    // hand. The last call reopens edits.swf by its path without writing it, which relies on
    // movie_path() having run first.
    void SetUp() override {
        EditComparisonTest::SetUp();
        if (HasFatalFailure()) return;
        const auto& c = GetParam();
        open_copy(options_for(write("scripted.swf", testing::avm1_edits_movie(c.root_script, c.wheel_script))));
        if (HasFatalFailure()) return;
        open_plain(options_for(folder.path / "edits.swf"));
    }

    testlib::TempFolder folder{"debug-ui-edits"};
};

// The edits assert inside lambdas, where a failure would return only from the lambda; the wrapper
// ends the test before a half-made edit is compared.
TEST_P(DebugAvm1Edits, TheNextFrameIsTheScriptedCopys) {
    const auto& c = GetParam().edit;
    ASSERT_NO_FATAL_FAILURE(c.edit(*this));
    expect_next_frame_as_scripted(c.then, c.changes_picture, c.name);
}

// GoogleTest accepts only letters, digits and underscores here, and the names must differ, so a
// new case needs a name of that form.
std::string avm1_case_name(const ::testing::TestParamInfo<Avm1EditCase>& info) { return info.param.edit.name; }

using Case = testing::EditCase<DebugAvm1Edits>;

// The goto rows both lead to frame 4, where "middle" and the scene "Ending" begin. GotoFrame
// counts from 0, so its 3 is frame 4. A goto action leaves the clip stopped, which matches the
// "Stop" choice; the "Play" choice needs the extra Play.
const Avm1EditCase kAvm1EditCases[] = {
    {{"visible",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("outer", Panel::Display);
          t.click(name, {"##display", "Visible"});
      }},
     R"(Push "outer"
GetVariable
Push "_visible", false
SetMember)"},
    {{"blend",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("outer", Panel::Display);
          ASSERT_TRUE(t.choose(name, t.item_id(name, {"##display", "##blend"}), "Difference"));
      }},
     R"(Push "outer"
GetVariable
Push "blendMode", "difference"
SetMember)"},
    {{"cache",
      [](DebugAvm1Edits& t) {
          // Caching as a bitmap must not alter what is drawn, hence the `false` after this edit.
          const auto name = t.open("outer", Panel::Display);
          t.click(name, {"##display", "Enabled##cache"});
      },
      false},
     R"(Push "outer"
GetVariable
Push "cacheAsBitmap", true
SetMember)"},
    {{"focus",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("entry", Panel::Interactive);
          t.click(name, {"##interactive", "Focus"});
      }},
     R"(Push "entry"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Pop)"},
    {{"tab_index",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("entry", Panel::Interactive);
          // A tab index draws nothing by itself, so the case presses Tab afterwards to make the
          // new order visible. The drag has to end on 1, the copy's value.
          t.click(name, {"##interactive", "##has_tab_index"});
          ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##interactive", "##tab_index"}), 4.0f));
      },
      true, testing::press_tab},
     R"(Push "entry"
GetVariable
Push "tabIndex", 1
SetMember)"},
    {{"text", [](DebugAvm1Edits& t) { t.set_html("field", "changed"); }},
     R"(Push "field"
GetVariable
Push "text", "changed"
SetMember)"},
    {{"html", [](DebugAvm1Edits& t) { t.set_html("notes", "<p><i>new</i> notes</p>"); }},
     R"(Push "notes"
GetVariable
Push "htmlText", "<p><i>new</i> notes</p>"
SetMember)"},
    {{"autosize",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("field", Panel::KindSpecific);
          ASSERT_TRUE(t.choose(name, t.item_id(name, {"##edit_text", "##autosize"}), "Left"));
      }},
     R"(Push "field"
GetVariable
Push "autoSize", "left"
SetMember)"},
    {{"scroll",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("notes", Panel::KindSpecific);
          // The field is 40 pixels high and holds five paragraphs, so it has lines to scroll to.
          // The drag must end on 3, as in the copy.
          ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##edit_text", "##vscroll"}), 8.0f));
      }},
     R"(Push "notes"
GetVariable
Push "scroll", 3
SetMember)"},
    {{"hscroll",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("entry", Panel::KindSpecific);
          ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##edit_text", "##hscroll"}), 10.0f));
      }},
     R"(Push "entry"
GetVariable
Push "hscroll", 10
SetMember)"},
    {{"stop",
      [](DebugAvm1Edits& t) {
          const auto name = t.open(nullptr, Panel::KindSpecific);
          t.click(name, {"##movieclip", "Stop"});
      }},
     "Stop"},
    {{"step",
      [](DebugAvm1Edits& t) {
          const auto name = t.open(nullptr, Panel::KindSpecific);
          // Two frames on: the next frame shows one the movie would not have reached.
          t.click(name, {"##movieclip", "Next"});
          // From frame 1 two steps reach frame 3, with the marker at x = 10 + 40 * 2 = 90; plain
          // playing would show frame 2 and x = 50.
          t.click(name, {"##movieclip", "Next"});
      }},
     "NextFrame\nNextFrame"},
    {{"play",
      [](DebugAvm1Edits& t) {
          const auto name = t.open("wheel", Panel::KindSpecific);
          t.click(name, {"##movieclip", "Play"});
      }},
     "",
     "Play"},
    {{"goto_label", [](DebugAvm1Edits& t) { t.goto_from_frame_table("Label", 1 /* middle */, 4, "Stop"); }},
     R"(GotoLabel "middle")"},
    {{"goto_scene", [](DebugAvm1Edits& t) { t.goto_from_frame_table("Scene", 1 /* Ending */, 4, "Play"); }},
     "GotoFrame 3\nPlay"},
};

INSTANTIATE_TEST_SUITE_P(SwfWriter, DebugAvm1Edits, ::testing::ValuesIn(kAvm1EditCases), avm1_case_name);

}  // namespace
}  // namespace pennon_debug_ui::avm1_edits_test
