// Stage, Key, Mouse and Selection in a headless player: synthetic keys
// through the player's input entry reach Key listeners through the system
// broadcast, and the objects read and change the stage, pointer and focus.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_system_objects_test {

namespace pe = pennon_core::player_event;
using pennon_core::CharacterKey;
using pennon_core::KeyDescriptor;
using pennon_core::KeyLocation;
using pennon_core::PhysicalKey;

// Builds one-frame SWF movies from script source, runs them in a headless player and compares what
// they trace with an exact text. open_movie compiles and assembles the script, writes the movie
// into the run's temporary folder and opens it with a callback that appends each traced line to
// `lines`. Nothing is traced for a test to compare until it calls step(), after which joined()
// gives the whole output. When assembling or opening fails, `headless` stays null, so a test has
// to assert it before using it.
struct Run {
    std::unique_ptr<pennon_loading::testing::Headless> headless;
    // Shared with the trace callback, which holds its own pointer. Members are destroyed in
    // reverse order, so this one is released before `headless`, and the callback's copy keeps the
    // vector alive until the player has gone.
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    testlib::TempFolder dir{"avm1-system"};
    std::string joined() const {
        std::string out;
        for (const auto& l : *lines) out += l + "\n";
        return out;
    }
};

// `before` adds tags ahead of the script's frame.
std::unique_ptr<Run> open_movie(const std::string& js, std::uint8_t version,
                                const std::function<void(swfbuild::MovieBuilder&)>& before = {}) {
    auto run = std::make_unique<Run>();
    auto block = avm1asm::assemble_block(avm1_twin::compile(js));
    EXPECT_TRUE(block);
    // The ASSERT macros need a function returning void, so a failure is recorded by EXPECT and the
    // half-filled run goes back to the caller.
    if (!block) return run;
    swfbuild::MovieBuilder m(version);
    m.stage(200, 100);
    // Comes before the script's tag in the same frame, so that whatever is placed here exists by
    // the time the script looks it up by name.
    if (before) before(m);
    m.do_action(*block).show_frame().end();
    const auto bytes = m.build();
    const auto file = run->dir.path / "movie.swf";
    // The stream is a temporary: it closes at the end of this statement, which flushes the file
    // before the player opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    pennon_loading::testing::HeadlessOptions options;
    options.movie = file;
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    auto lines = run->lines;
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (opened) run->headless = std::move(*opened);
    return run;
}

TEST(Avm1SystemObjects, KeyListenersAndIsDownAnswerSyntheticKeys) {
    auto run = open_movie(R"(
var l = {};
l.onKeyDown = function () {
  trace("down " + Key.getCode() + " " + Key.getAscii() + " " + Key.isDown(65) + " " + Key.isDown(65.9) + " " +
        Key.isDown(66) + " " + Key.isDown());
};
l.onKeyUp = function () { trace("up " + Key.getCode() + " " + Key.isDown(65)); };
Key.addListener(l);
trace(Key.SPACE + " " + Key.ENTER + " " + Key.isDown(65));
)",
                          8);
    ASSERT_TRUE(run->headless);
    auto& h = *run->headless;
    // Runs the frame script, which adds the listener; a key sent earlier would find nobody
    // listening.
    h.step();
    const KeyDescriptor a{CharacterKey{U'a'}, KeyLocation::Standard, PhysicalKey::KeyA};
    h.player().handle_event(pe::KeyDown{a});
    h.step();
    h.player().handle_event(pe::KeyUp{a});
    h.step();
    // For one key getCode gives 65 and getAscii gives 97, the code of the lower-case letter. 65.9
    // counts as 65, a missing argument as no key, and by the time onKeyUp runs the key no longer
    // reads as down.
    EXPECT_EQ(run->joined(), "32 13 false\ndown 65 97 true true false false\nup 65 false\n");
}

TEST(Avm1SystemObjects, MouseStageAndSelectionTables) {
    auto run = open_movie(R"(
trace(Mouse.hide() + " " + Mouse.hide() + " " + Mouse.show() + " " + Mouse.show());
Stage.align = "br"; trace(Stage.align);
Stage.align = "xyz"; trace("[" + Stage.align + "]");
Stage.align = "tl"; trace(Stage.align);
Stage.scaleMode = "NOSCALE"; trace(Stage.scaleMode);
Stage.scaleMode = "zoom"; trace(Stage.scaleMode);
Stage.showMenu = "false"; trace(Stage.showMenu);
Stage.showMenu = 0; trace(Stage.showMenu);
trace(Stage.width + " " + Stage.height + " " + Stage.displayState);
trace(Selection.setFocus(null) + " " + Selection.getFocus() + " " + Selection.getBeginIndex() + " " +
      Selection.getCaretIndex() + " " + Selection.setFocus("nothingHere") + " " + Selection.setFocus());
)",
                          8);
    ASSERT_TRUE(run->headless);
    run->headless->step();
    // hide and show return whether the pointer was hidden before the call, hence 0 1 1 0. Align
    // letters come back in a fixed order and upper case ("br" as RB), and an unknown scale mode
    // falls back to showAll instead of keeping noScale. With no field focused the indices are -1.
    EXPECT_EQ(run->joined(),
              "0 1 1 0\nRB\n[]\nLT\nnoScale\nshowAll\ntrue\nfalse\n200 100 normal\ntrue null -1 -1 false false\n");
}

TEST(Avm1SystemObjects, DisplayStateChangesOnceAndTellsTheStageListeners) {
    auto run = open_movie(R"(
var l = {};
l.onFullScreen = function (full) { trace("onFullScreen " + full); };
Stage.addListener(l);
Stage.displayState = "FULLSCREEN"; trace(Stage.displayState);
Stage.displayState = "fullScreen"; trace(Stage.displayState);
Stage.displayState = "maximised"; trace(Stage.displayState);
Stage.displayState = "normal"; trace(Stage.displayState);
)",
                          8);
    ASSERT_TRUE(run->headless);
    run->headless->step();
    // The listener runs inside the assignment, so its line precedes the trace that follows.
    // Setting the current state again tells nobody, and an unknown state leaves the old one in
    // place.
    EXPECT_EQ(run->joined(), "onFullScreen true\nfullScreen\nfullScreen\nfullScreen\nonFullScreen false\nnormal\n");
}

TEST(Avm1SystemObjects, ShowMenuReadsStringsByTheVersionsRule) {
    // Below SWF 7 a string is true only when it reads as a non-zero number.
    auto run =
        open_movie("Stage.showMenu = 'false'; trace(Stage.showMenu); Stage.showMenu = '2'; trace(Stage.showMenu);", 6);
    ASSERT_TRUE(run->headless);
    run->headless->step();
    // In the version 8 movie above, the same text "false" turns the menu on, because there a
    // non-empty string is true.
    EXPECT_EQ(run->joined(), "false\ntrue\n");
}

TEST(Avm1SystemObjects, SelectionOfAFocusedTextField) {
    auto run = open_movie(R"(
trace(Selection.setFocus("tf") + " " + Selection.getFocus() + " " + Selection.getBeginIndex() + " " +
      Selection.getEndIndex() + " " + Selection.getCaretIndex());
Selection.setSelection(3);
trace(Selection.getBeginIndex() + " " + Selection.getEndIndex() + " " + Selection.getCaretIndex());
Selection.setSelection(-5, 2);
trace(Selection.getBeginIndex() + " " + Selection.getEndIndex() + " " + Selection.getCaretIndex());
Selection.setSelection(9, 4);
trace(Selection.getBeginIndex() + " " + Selection.getEndIndex() + " " + Selection.getCaretIndex());
trace(Selection.setFocus(null) + " " + Selection.getFocus() + " " + Selection.getBeginIndex());
)",
                          8, [](swfbuild::MovieBuilder& m) {
                              swfbuild::EditTextSpec spec;
                              spec.id = 1;
                              spec.bounds = {0, 2000, 0, 400};
                              spec.initial_text = "hello world";
                              m.raw(37, swfbuild::define_edit_text(spec));
                              swfbuild::Place p;
                              p.depth = 1;
                              // Must match spec.id, since the placement finds the field's
                              // definition by this number.
                              p.id = 1;
                              p.name = "tf";
                              m.place(p);
                          });
    ASSERT_TRUE(run->headless);
    run->headless->step();
    // Focusing selects all 11 characters. A missing end means the end of the text (3 gives 3 to
    // 11) and -5 is raised to 0. For (9, 4) begin and end are put in order as 4 and 9, while the
    // caret stays at the second argument, 4.
    EXPECT_EQ(run->joined(), "true _level0.tf 0 11 11\n3 11 11\n0 2 2\n4 9 4\ntrue null -1\n");
}

TEST(Avm1SystemObjects, FrameRateIsAnOrdinaryNameForMoviesOffTheGameHosts) {
    auto run = open_movie("trace(Stage.frameRate); Stage.frameRate = 5000; trace(Stage.frameRate);", 8);
    ASSERT_TRUE(run->headless);
    // Read before the script runs, so that a change made by its assignment would show in the last
    // check.
    const double before = run->headless->frame_rate();
    run->headless->step();
    // The name starts out undefined and then holds whatever is stored, with 5000 coming back
    // unclamped.
    EXPECT_EQ(run->joined(), "undefined\n5000\n");
    EXPECT_EQ(run->headless->frame_rate(), before);
}

}  // namespace avm1_system_objects_test
