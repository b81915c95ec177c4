// SimpleButtons made by a haxe program in a movie built around it: one of
// four state Sprites and one of a class that SymbolClass binds to a
// DefineButton2, each driven by the pointer through the player's input path;
// a click that disables a button puts it back in its up state; two buttons
// made one after the other take consecutive instance names; a state that a
// script has put into a container stays that container's child when the
// button lets its states go, and so does whatever a script takes while the
// states are built.
#include <gtest/gtest.h>

#include <regex>

#include "built_movie.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/avm2_button.hpp"
#include "testlib/files/temp_folder.hpp"
#include "wstr/ops.hpp"

namespace simple_buttons_test {

namespace {

using pennon_display::Avm2ButtonRecord;
using pennon_display::DisplayObject;

swfbuild::ShapeBuilder square_shape(std::uint16_t id, std::int32_t side) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, side, 0, side});
    auto f = s.fill(swfbuild::Fill::solid({0, 128, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(side, 0).line_to(0, side).line_to(-side, 0).line_to(0, -side);
    return s;
}

struct ButtonRig {
    testlib::TempFolder folder{"simple-buttons"};
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<pennon_loading::testing::Headless> h;

    explicit ButtonRig(swfbuild::MovieBuilder& mb) {
        const auto path = folder.path / "simple_buttons.swf";
        flash_test::write_movie(mb, path);
        pennon_loading::testing::HeadlessOptions options;
        options.movie = path;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [l = lines](std::string_view line) { l->emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(options);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h = std::move(*opened);
    }
    // The shown state of the root's child of that name (0 up, 1 over, 2 down).
    int state(const char* name) {
        int s = -1;
        h->player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            auto root = *pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
            const auto* c = pennon_display::container_of(root);
            for (const auto& child : *c->render_list())
                if (child.base().name && child.base().name->as_wstr() == pennon_wstr::WStr::from_latin1(name) &&
                    child.kind() == pennon_display::Kind::Avm2Button)
                    s = child.as<Avm2ButtonRecord>()->current_state;
        });
        return s;
    }
};

swfbuild::MovieBuilder simple_buttons_movie() {
    auto mb = flash_test::movie_around("SimpleButtons");
    mb.define_shape(square_shape(1, 200)).define_shape(square_shape(2, 300)).define_shape(square_shape(3, 100));
    // Up and hit test: square 1; over: square 2; down: square 3.
    mb.define_button_2(10, {{0x01 | 0x08, 1, 1}, {0x02, 2, 1}, {0x04, 3, 1}});
    mb.symbol_class({{10, "LinkedButton"}});
    mb.show_frame();
    return mb;
}

TEST(FlashSimpleButtons, ScriptMadeButtonsFollowThePointer) {
    auto mb = simple_buttons_movie();
    ButtonRig rig(mb);
    ASSERT_TRUE(rig.h);
    rig.h->step();
    rig.h->step();
    ASSERT_EQ(rig.state("four"), 0);
    ASSERT_EQ(rig.state("linked"), 0);
    using namespace pennon_core::player_event;
    struct Step {
        pennon_core::PlayerEvent event;
        int four, linked;
    };
    // "four" covers 0..20 pixels, "linked" 50..60 (its up and hit square).
    const Step steps[] = {
        {MouseMove{10, 10}, 1, 0},
        {MouseDown{10, 10, pennon_core::MouseButton::Left, std::nullopt}, 2, 0},
        // The click disables it: up at once, the pointer still over it.
        {MouseUp{10, 10, pennon_core::MouseButton::Left}, 0, 0},
        {MouseMove{55, 5}, 0, 1},
        {MouseDown{55, 5, pennon_core::MouseButton::Left, std::nullopt}, 0, 2},
        {MouseUp{55, 5, pennon_core::MouseButton::Left}, 0, 1},
        {MouseMove{90, 70}, 0, 0},
        // Disabled, "four" stays up under the pointer.
        {MouseMove{10, 10}, 0, 0},
    };
    int i = 0;
    for (const auto& s : steps) {
        rig.h->player().handle_event(s.event);
        rig.h->step();
        EXPECT_EQ(rig.state("four"), s.four) << "step " << i;
        EXPECT_EQ(rig.state("linked"), s.linked) << "step " << i;
        ++i;
    }
    ASSERT_GE(rig.lines->size(), 5u);
    EXPECT_EQ((*rig.lines)[0], "empty null null null null");
    // Two buttons made one after the other: consecutive automatic names.
    std::smatch m;
    const std::regex names("names instance(\\d+) instance(\\d+)");
    ASSERT_TRUE(std::regex_match((*rig.lines)[1], m, names)) << (*rig.lines)[1];
    EXPECT_EQ(std::stoi(m[2]), std::stoi(m[1]) + 1);
    const std::vector<std::string> rest(rig.lines->begin() + 2, rig.lines->end());
    const std::vector<std::string> want = {
        "only up true null null null",
        // The library button's records, one character per state.
        "linked true Shape Shape Shape Shape",
        "four heard mouseOver",
        "four heard mouseDown",
        "four heard mouseUp",
        // The disabling listener came first.
        "disabled false",
        "four heard click",
        "four heard mouseOut",
        "linked heard mouseOver",
        "linked heard mouseDown",
        "linked heard mouseUp",
        "linked heard click",
        "linked heard mouseOut",
        // Disabled, it still hears the pointer but keeps its up state.
        "four heard mouseOver",
    };
    EXPECT_EQ(rest, want);
}

// Each case moves a state into c2, lets the button drop it, then adds it to
// c3: it must leave c2 on the way (one list at a time) and hear "removed"
// only when something takes it out of one.
TEST(FlashSimpleButtons, AStateInAContainerStaysItsChildWhenTheButtonLetsGo) {
    const auto run = flash_test::run_harness(flash_test::program("ButtonStateMoves"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        // Still the button's: let go with "removed", as the button always did.
        "kept moved: parent null c2 0 false c3 0 false up true over false first false",
        "kept heard removed",
        "kept let go: parent null c2 0 false c3 0 false up false over false first false",
        "kept in c3: parent c3 c2 0 false c3 1 true up false over false first false",
        "kept not in c2: error 2025",
        "upState new moved: parent c2 c2 1 true c3 0 false up true over false first true",
        "upState new let go: parent c2 c2 1 true c3 0 false up false over false first true",
        "upState new heard removed",
        "upState new in c3: parent c3 c2 0 false c3 1 true up false over false first false",
        "upState new not in c2: error 2025",
        "upState null moved: parent c2 c2 1 true c3 0 false up true over false first true",
        "upState null let go: parent c2 c2 1 true c3 0 false up false over false first true",
        "upState null heard removed",
        "upState null in c3: parent c3 c2 0 false c3 1 true up false over false first false",
        "upState null not in c2: error 2025",
        "overState new moved: parent c2 c2 1 true c3 0 false up false over true first true",
        "overState new let go: parent c2 c2 1 true c3 0 false up false over false first true",
        "overState new heard removed",
        "overState new in c3: parent c3 c2 0 false c3 1 true up false over false first false",
        "overState new not in c2: error 2025",
        // Showing up again neither drops c2's link nor takes the up state from c2.
        "disabled moved: parent c2 c2 1 true c3 0 false up false over true first true",
        "disabled let go: parent c2 c2 1 true c3 0 false up false over true first true",
        "disabled heard removed",
        "disabled in c3: parent c3 c2 0 false c3 1 true up false over true first false",
        "disabled not in c2: error 2025",
        "disabled up moved: parent c2 c2 1 true c3 0 false up true over false first true",
        "disabled up let go: parent c2 c2 1 true c3 0 false up true over false first true",
        "disabled up heard removed",
        "disabled up in c3: parent c3 c2 0 false c3 1 true up true over false first false",
        "disabled up not in c2: error 2025",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

// Button states of two records, a Sprite of the program's class beside a
// square: the Taker joins a holder from its constructor, the AddedTaker
// moves its state sprite into one when it hears "added". Whatever a script
// took stays where it put it, in one list.
TEST(FlashSimpleButtons, WhatAScriptTakesWhileStatesAreBuiltStaysTaken) {
    auto mb = flash_test::movie_around("ButtonStateTakers");
    mb.define_shape(square_shape(2, 100));
    swfbuild::TagStream one;
    one.show_frame().end();
    mb.define_sprite(1, one).define_sprite(3, one);
    mb.define_button_2(10, {{0x01, 1, 1}, {0x01, 2, 2}});
    mb.define_button_2(11, {{0x01, 3, 1}, {0x01, 2, 2}});
    mb.symbol_class({{1, "Taker"}, {3, "AddedTaker"}, {10, "TakerButton"}, {11, "AddedTakerButton"}});
    mb.show_frame();
    testlib::TempFolder dir("button-takers");
    const auto path = dir.path / "takers.swf";
    flash_test::write_movie(mb, path);
    const auto run = flash_test::run_harness(path.string(), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "taker built: parent taker holder holder 1 true holder2 0 false state 1",
        "taker in holder2: parent taker holder2 holder 0 false holder2 1 true state 1",
        "added built: parent added holder holder 1 true holder2 0 false state 2",
        "added in holder2: parent added holder2 holder 0 false holder2 1 true state 2",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace simple_buttons_test
