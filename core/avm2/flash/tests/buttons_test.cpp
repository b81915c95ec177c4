// An ActionScript 3 DefineButton2 in a movie around a haxe program: the
// states the player builds (one record: that object; several: a Sprite),
// the pointer moving over, pressing and releasing it with the transition
// sounds, its states replaced by script, a SimpleButton made by script; and
// a button whose state names the button itself, skipped past the nesting
// limit.
#include <gtest/gtest.h>

#include "built_movie.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/display/frame_work_walk.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/avm2_button.hpp"
#include "render/matrix.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace buttons_test {

namespace {

using pennon_display::Avm2ButtonRecord;
using pennon_display::DisplayObject;

swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t side) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, side, 0, side});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(side, 0).line_to(0, side).line_to(-side, 0).line_to(0, -side);
    return s;
}

// DefineSound: 16 silent 8-bit mono samples at 5.5 kHz.
swfbuild::Bytes sound_body(std::uint16_t id) {
    swfbuild::Bytes b{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0x00, 16, 0, 0, 0};
    b.insert(b.end(), 16, 0x80);
    return b;
}

// DefineButtonSound: over-up to idle, idle to over-up, over-up to over-down,
// over-down to over-up.
swfbuild::Bytes button_sound_body(std::uint16_t button, std::array<std::uint16_t, 4> sounds) {
    swfbuild::Bytes b{static_cast<std::uint8_t>(button), static_cast<std::uint8_t>(button >> 8)};
    for (auto s : sounds) {
        b.push_back(static_cast<std::uint8_t>(s));
        b.push_back(static_cast<std::uint8_t>(s >> 8));
        if (s) b.push_back(0);  // SOUNDINFO without options
    }
    return b;
}

struct Rig {
    testlib::TempFolder folder{"buttons"};
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<pennon_loading::testing::Headless> h;

    explicit Rig(swfbuild::MovieBuilder& mb) {
        const auto path = folder.path / "buttons.swf";
        flash_test::write_movie(mb, path);
        pennon_loading::testing::HeadlessOptions options;
        options.movie = path;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [l = lines](std::string_view line) { l->emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(options);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h = std::move(*opened);
    }
    template <class F>
    void run(F f) {
        h->player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { f(ctx); });
    }
    DisplayObject button(pennon_core::UpdateContext& ctx) {
        auto root = *pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
        return *pennon_display::container_of(root)->child_at_depth(1);
    }
    std::uint8_t state() {
        std::uint8_t s = 9;
        run([&](pennon_core::UpdateContext& ctx) { s = button(ctx).as<Avm2ButtonRecord>()->current_state; });
        return s;
    }
    std::size_t button_sounds() {
        std::size_t n = 0;
        run([&](pennon_core::UpdateContext& ctx) {
            const auto b = button(ctx).erase();
            for (const auto& s : ctx.root.audio_manager.sounds) n += s.display_object && *s.display_object == b;
        });
        return n;
    }
};

TEST(FlashButtons, StatesPointerEventsSoundsAndScriptReplacements) {
    auto mb = flash_test::movie_around("Buttons");
    mb.define_shape(square(1, 200)).define_shape(square(2, 300)).define_shape(square(3, 100));
    for (std::uint16_t id : {5, 6, 7, 8}) mb.raw(14, sound_body(id));
    mb.define_button_2(10, {{0x01 | 0x04 | 0x08, 1, 1}, {0x02, 2, 1}, {0x04, 3, 2}});
    mb.raw(17, button_sound_body(10, {8, 5, 6, 7}));
    swfbuild::Place p;
    p.depth = 1;
    p.id = 10;
    p.name = "btn";
    p.matrix = swfbuild::Matrix::translate(400, 400);
    mb.place(p).show_frame();
    Rig rig(mb);
    ASSERT_TRUE(rig.h);
    rig.h->step();
    rig.h->step();
    rig.h->step();
    EXPECT_EQ(rig.state(), 0) << "up";
    using namespace pennon_core::player_event;
    struct Step {
        pennon_core::PlayerEvent event;
        std::uint8_t state;
    };
    // Over the up square (20..30 pixels), pressed, released, then away.
    const Step steps[] = {
        {MouseMove{25, 25}, 1},
        {MouseDown{25, 25, pennon_core::MouseButton::Left, std::nullopt}, 2},
        {MouseUp{25, 25, pennon_core::MouseButton::Left}, 1},
        {MouseMove{90, 70}, 0},
    };
    int i = 0;
    for (const auto& s : steps) {
        const std::size_t before = rig.button_sounds();
        rig.h->player().handle_event(s.event);
        // The pointer's state follows at the tick.
        rig.h->step();
        EXPECT_EQ(rig.state(), s.state) << "step " << i;
        EXPECT_EQ(rig.button_sounds(), before + 1) << "a transition sound, step " << i;
        ++i;
    }
    const std::vector<std::string> want = {
        "button SimpleButton enabled true hand true menu false",
        "states Shape Shape Sprite Shape",
        "down holds 2",
        "made true true true enabled true",
        "replaced true left its container true",
        "same again true",
        "heard mouseOver",
        "heard mouseDown",
        "heard mouseUp",
        "heard click",
        "heard mouseOut",
    };
    EXPECT_EQ(*rig.lines, want);
}

// The shown state's bounds under the given matrix times the state's own;
// a scroll rectangle's size in its place; none without a shown state.
TEST(FlashButtons, BoundsFollowTheShownStateOrTheScrollRectangle) {
    auto mb = flash_test::movie_around("Buttons");
    mb.define_shape(square(1, 200)).define_shape(square(2, 300)).define_shape(square(3, 100));
    mb.define_button_2(10, {{0x01 | 0x04 | 0x08, 1, 1}, {0x02, 2, 1}, {0x04, 3, 2}});
    swfbuild::Place p;
    p.depth = 1;
    p.id = 10;
    p.name = "btn";
    p.matrix = swfbuild::Matrix::translate(400, 400);
    mb.place(p).show_frame();
    Rig rig(mb);
    ASSERT_TRUE(rig.h);
    rig.h->step();
    rig.h->step();
    rig.h->step();
    using pennon_display::BoundsMode;
    using pennon_display::Rect;
    using pennon_render::Matrix;
    auto rect = [](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
        return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
    };
    Matrix twice;
    twice.a = twice.d = 2.0f;
    twice.tx = swf::Twips{10};
    Matrix quarter_turn;
    quarter_turn.a = quarter_turn.d = 0.0f;
    quarter_turn.b = 1.0f;
    quarter_turn.c = -1.0f;
    rig.run([&](pennon_core::UpdateContext& ctx) {
        const auto b = rig.button(ctx);
        const auto up = *b.as<Avm2ButtonRecord>()->states[0];
        EXPECT_EQ(pennon_display::bounds_with_transform(b, b.base().matrix, BoundsMode::Content),
                  rect(400, 600, 400, 600));
        // The state's own matrix comes after the given one.
        pennon_display::set_matrix(up, [] {
            Matrix m;
            m.tx = swf::Twips{50};
            return m;
        }());
        EXPECT_EQ(pennon_display::bounds_with_transform(b, twice, BoundsMode::Content), rect(110, 510, 0, 400));
        // The shown state: down, a sprite of both squares.
        pennon_timeline::avm2_button_set_state(ctx, b, 2);
        EXPECT_EQ(pennon_display::bounds_with_transform(b, Matrix::identity(), BoundsMode::Content),
                  rect(0, 200, 0, 200));
        // A scroll rectangle counts by its size alone, boxed after the matrix.
        b.base_mut().rare_mut().scroll_rect = rect(30, 130, 20, 70);
        EXPECT_EQ(pennon_display::bounds_with_transform(b, twice, BoundsMode::Content), rect(10, 210, 0, 100));
        EXPECT_EQ(pennon_display::bounds_with_transform(b, quarter_turn, BoundsMode::Content), rect(-50, 0, 0, 100));
        b.base_mut().rare_mut().scroll_rect.reset();
        // No shown object: no bounds.
        pennon_timeline::avm2_button_set_state_child(ctx, b, pennon_timeline::kDownFlag, std::nullopt);
        EXPECT_FALSE(pennon_display::is_valid(
            pennon_display::bounds_with_transform(b, Matrix::identity(), BoundsMode::Content)));
    });
}

// A movie placing "btn", button 10, whose given states hold a shape and the button itself.
auto self_naming_button(std::uint8_t states) {
    auto mb = flash_test::movie_around("Buttons");
    mb.define_shape(square(1, 200));
    mb.define_button_2(10, {{states, 1, 1}, {states, 10, 2}});
    swfbuild::Place p;
    p.depth = 1;
    p.id = 10;
    p.name = "btn";
    mb.place(p).show_frame();
    return mb;
}

TEST(FlashButtons, AButtonNamingItselfIsCutAtTheNestingLimit) {
    pennon::testing::LogLines logs("pennon_core::display_object::avm2_button");
    // Only the up state holds the button again.
    auto mb = self_naming_button(0x01);
    Rig rig(mb);
    ASSERT_TRUE(rig.h);
    rig.h->step();
    const auto skipped = logs.starting("Button ID 10: could not instantiate child ID 10");
    EXPECT_EQ(skipped.size(), 1u);
    EXPECT_EQ(pennon_timeline::avm2_button_state_nesting(), 0u);
    std::size_t depth = 0;
    rig.run([&](pennon_core::UpdateContext& ctx) {
        std::optional<DisplayObject> cur = rig.button(ctx);
        while (cur && cur->kind() == pennon_display::Kind::Avm2Button) {
            ++depth;
            auto up = cur->as<Avm2ButtonRecord>()->states[0];
            if (!up) break;
            const auto* c = pennon_display::container_of(*up);
            cur = c ? c->child_at_depth(2) : std::nullopt;
        }
    });
    EXPECT_GT(depth, 2u);
    EXPECT_LE(depth, pennon_timeline::kMaxButtonStateNesting + 1);
}

// Named again in all four states, each level would hold four copies of the
// next: the states built under one button are bounded as well as their depth.
TEST(FlashButtons, AButtonNamingItselfInEveryStateIsCutByTheStatesBuilt) {
    pennon::testing::LogLines logs("pennon_core::display_object::avm2_button");
    auto mb = self_naming_button(0x0F);
    Rig rig(mb);
    ASSERT_TRUE(rig.h);
    rig.h->step();
    rig.h->step();
    const auto skipped = logs.starting("Button ID 10: could not instantiate child ID 10");
    EXPECT_GT(skipped.size(), 0u);
    // Each refused state names the button once.
    EXPECT_LE(skipped.size(), 4u * pennon_timeline::kMaxButtonStatesBuilt);
    EXPECT_EQ(pennon_timeline::avm2_button_state_nesting(), 0u);
    rig.run([&](pennon_core::UpdateContext& ctx) {
        const auto b = rig.button(ctx);
        for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_TRUE(b.as<Avm2ButtonRecord>()->states[slot]) << slot;
    });
}

// Each level of nested states walks the states built below it once more as
// it constructs them: named again in every state, the levels of the states
// built under one button are bounded as well as their count.
TEST(FlashButtons, TheLevelsOfTheStatesBuiltAreBounded) {
    auto mb = self_naming_button(0x0F);
    const std::uint64_t before = pennon_display::construct_frame_visits();
    Rig rig(mb);
    ASSERT_TRUE(rig.h);
    rig.h->step();
    EXPECT_LE(pennon_display::construct_frame_visits() - before, 16 * pennon_timeline::kMaxButtonStateLevelsBuilt);
    EXPECT_EQ(pennon_timeline::avm2_button_state_nesting(), 0u);
}

}  // namespace

}  // namespace buttons_test
