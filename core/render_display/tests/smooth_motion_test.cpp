// Smooth Motion: the jump rules, the interpolations, and pictures between two
// frames of a movie drawn with objects part of the way to where they are.
#include <gtest/gtest.h>

#include <cmath>

#include "core/display/frame_phases.hpp"
#include "core/display/interpolation_capture.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/frame/smooth_motion.hpp"
#include "core/render_display/interpolation.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/tests/command_listing.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/tests/harness.hpp"
#include "platform/clock.hpp"
#include "render/backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace smooth_motion_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
namespace ip = pennon_render_display::interpolation;
using pennon_display::InterpolationSource;
using pennon_timeline::testing::TimelinePlayer;

// A rotation with sx applied to the x axis alone. With 0 degrees and sx = -1 the result is a = -1,
// d = 1, so the determinant is negative: that is how the table below gets a mirrored matrix
// without any turn.
pr::Matrix turned(double degrees, std::int32_t tx = 0, std::int32_t ty = 0, double sx = 1.0) {
    const double r = degrees * M_PI / 180;
    pr::Matrix m;
    m.a = float(std::cos(r) * sx);
    m.b = float(std::sin(r) * sx);
    m.c = float(-std::sin(r));
    m.d = float(std::cos(r));
    m.tx = swf::Twips{tx};
    m.ty = swf::Twips{ty};
    return m;
}

// Where an object stood at the last capture, as the jump rules read it. An empty velocity or
// rotation means that none is known, which is a different case from a known 0: the table has rows
// for both.
InterpolationSource source(pr::Matrix m, std::optional<std::pair<float, float>> velocity = std::nullopt,
                           std::optional<float> rotation = std::nullopt) {
    InterpolationSource s;
    s.captured = true;
    s.shown = true;
    s.matrix = m;
    s.velocity = velocity;
    s.rotation = rotation;
    return s;
}

float rad(double degrees) { return float(degrees * M_PI / 180); }

}  // namespace

TEST(SmoothMotion, JumpTable) {
    struct Case {
        const char* what;
        InterpolationSource from;
        pr::Matrix to;
        // True in the rows where the timeline moved the object, false where a script did. The same
        // move can be judged differently: 2000 twips pass for the timeline, while a script without
        // a known velocity is stopped at 321.
        bool placed;
        bool jumps;
    };
    // Rows come in pairs around a limit, so a changed threshold fails on one side. A script's
    // limit grows with the velocity: at 300 a frame 1000 passes and 1300 doesn't. Turns are judged
    // against the known rotation, and a mirrored matrix jumps whoever moved it.
    const Case cases[] = {
        {"script, 300 a frame, moves 1000", source({}, std::pair{300.0f, 0.0f}), turned(0, 1000), false, false},
        {"script, 300 a frame, moves 1300", source({}, std::pair{300.0f, 0.0f}), turned(0, 1300), false, true},
        {"script, no velocity, 320", source({}), turned(0, 320), false, false},
        {"script, no velocity, 321", source({}), turned(0, 321), false, true},
        {"20 twips never jump", source({}, std::pair{0.0f, 0.0f}), turned(0, 20), false, false},
        {"timeline, 2000", source({}), turned(0, 2000), true, false},
        {"timeline, 2001", source({}), turned(0, 2001), true, true},
        {"timeline, 30 degrees", source({}), turned(30), true, false},
        {"timeline, 80 degrees", source({}), turned(80), true, false},
        {"timeline, 100 degrees", source({}), turned(100), true, true},
        {"flip, timeline", source({}), turned(0, 0, 0, -1), true, true},
        {"flip, script", source({}), turned(0, 0, 0, -1), false, true},
        {"script turning 5, turns 25", source({}, std::nullopt, rad(5)), turned(25), false, true},
        {"script turning 5, turns 11 back", source({}, std::nullopt, rad(5)), turned(-11), false, true},
        {"script turning 5, turns 9 back", source({}, std::nullopt, rad(5)), turned(-9), false, false},
        {"script still, turns 11", source({}, std::nullopt, 0.0f), turned(11), false, true},
        {"script still, turns 9", source({}, std::nullopt, 0.0f), turned(9), false, false},
        {"not on screen",
         [] {
             // Only the shown flag can make this row jump: its move of 10 twips is below the 20
             // that never jump. The helper sets the flag to true, hence the lambda that clears it.
             auto s = source({});
             s.shown = false;
             return s;
         }(),
         turned(0, 10), false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ip::jumps_to(c.from, c.to, c.placed), c.jumps) << c.what;
}

// A jump that came back: the move that reverses a counted jump jumps again
// when it differs from the velocity before that jump by more than it.
TEST(SmoothMotion, ReturnAfterAJump) {
    // The object went 500 one way and now goes 400 back. Against an earlier velocity of 100 the
    // move is off by 500, more than its own 400, so it jumps. Against -350 it is off by just 50:
    // the object is back to its old motion.
    auto s = source({}, std::pair{500.0f, 0.0f});
    s.jumped = true;
    s.previous_velocity = {100, 0};
    EXPECT_TRUE(ip::jumps_to(s, turned(0, -400), false));
    s.previous_velocity = {-350, 0};
    EXPECT_FALSE(ip::jumps_to(s, turned(0, -400), false)) << "within the limit of 2000 and near the velocity before";
}

TEST(SmoothMotion, LerpKeepingSize) {
    const pr::Matrix from = turned(0), to = turned(180);
    // Halfway through a half turn the blend has no area: returned as it is.
    const auto half = ip::lerp_matrix_keeping_size(from, to, 100, 100, 0.5f);
    // The diagonal goes from 1 to -1, which gives 0 at the middle. With a zero determinant there
    // is no factor that could bring the size back, so a correction that divides by it would yield
    // infinities or NaN.
    EXPECT_NEAR(half.a, 0.0f, 1e-6);
    EXPECT_NEAR(half.d, 0.0f, 1e-6);
    // A quarter of a 90 degree turn keeps the size of the shape.
    const auto q = ip::lerp_matrix_keeping_size(turned(0), turned(90), 0, 0, 0.5f);
    // A plain blend of the two matrices has 0.5 or -0.5 in every cell, a determinant of 0.5 and so
    // about 0.71 of the size. The correction has to bring that back to 1.
    EXPECT_NEAR(std::sqrt(std::fabs(q.a * q.d - q.b * q.c)), 1.0f, 1e-5);
    // Compared exactly, not nearly: at both ends the given matrix must come back without rounding,
    // so that an object at rest in its frame position doesn't shift.
    EXPECT_EQ(ip::lerp_matrix_keeping_size(from, to, 0, 0, 0.0f), from);
    EXPECT_EQ(ip::lerp_matrix_keeping_size(from, to, 0, 0, 1.0f), to);
}

TEST(SmoothMotion, ColourInterpolation) {
    swf::ColorTransform a, b;
    b.a_multiply = swf::Fixed8{0};
    b.r_add = 101;
    const auto mid = ip::interpolate_color_transform(a, b, 0.5f);
    // Halfway from 256, which is a factor of one in this fixed-point format, to 0. The added red
    // goes from 0 to 101, whose half is 50.5. The fraction of 1.5 below is clamped to the end
    // colour and not carried past it.
    EXPECT_EQ(mid.a_multiply.get(), 128);
    EXPECT_EQ(mid.r_add, 51) << "halves away from zero";
    EXPECT_EQ(ip::interpolate_color_transform(a, b, 0.0f), a);
    EXPECT_EQ(ip::interpolate_color_transform(a, b, 1.5f), b);
}

TEST(SmoothMotion, WrappedAngles) {
    // The result is the first angle less the second, brought into the half turn on either side of
    // zero: 170 + 170 = 340 becomes -20, and 10 - 350 = -340 becomes 20. Without this, a small
    // turn across the seam would look like nearly a full one.
    EXPECT_NEAR(pennon_display::wrapped_angle(rad(170), rad(-170)), rad(-20), 1e-5);
    EXPECT_NEAR(pennon_display::wrapped_angle(rad(10), rad(350)), rad(20), 1e-5);
}

TEST(SmoothMotion, FramesPerRefresh) {
    pennon_core::SmoothMotion smooth;
    smooth.frame_interpolation = true;
    pennon_core::FrameLoop loop;
    // Milliseconds, close to 60 refreshes a second. A frame at 60 fps lasts 16.67, slightly less
    // than this interval, and still wants pictures in between, so the comparison needs some
    // tolerance. At 120 fps a frame lasts 8.3 and there is no room for them.
    loop.set_refresh_interval(16.7);
    struct Case {
        double rate;
        bool wanted;
    };
    for (const Case c : {Case{30, true}, Case{60, true}, Case{120, false}})
        EXPECT_EQ(pennon_core::wants_in_between_pictures(smooth, loop, c.rate), c.wanted) << c.rate;
    EXPECT_EQ(pennon_core::between_fraction(smooth, loop, 0, 5).value_or(-1), 1.0f) << "frame rate 0";
    // At 10 fps a frame lasts 100 ms, so 50 accumulated and 25 more give 0.75. The next two calls
    // would reach 1.3 and -0.3 and are clamped, which keeps objects between their two known
    // positions.
    loop.frame_accumulator = 50;
    EXPECT_EQ(pennon_core::between_fraction(smooth, loop, 10, 25).value_or(-1), 0.75f);
    EXPECT_EQ(pennon_core::between_fraction(smooth, loop, 10, 80).value_or(-1), 1.0f);
    EXPECT_EQ(pennon_core::between_fraction(smooth, loop, 10, -80).value_or(-1), 0.0f);
    loop.run_state = pennon_core::RunState::Paused;
    EXPECT_FALSE(pennon_core::between_fraction(smooth, loop, 10, 25));
    smooth.frame_interpolation = false;
    // Playing again, so that the switched-off setting is the sole reason for the empty result.
    // Both refusals are an empty optional, not a fraction of 0, which would draw objects at their
    // old places.
    loop.run_state = pennon_core::RunState::Playing;
    EXPECT_FALSE(pennon_core::between_fraction(smooth, loop, 10, 25));
}

TEST(SmoothMotion, StatisticsLinesOnceAMinute) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::player");
    pennon_core::SmoothMotion smooth;
    // The first call only opens the interval. The one at 30 seconds stays silent, and the one at
    // 61 prints the counts and sets them back to zero, so the next line starts afresh.
    pennon_core::report_motion_stats(smooth, clock.now());
    pennon_core::motion_stats::SNAPPED_PARENTS += 3;
    pennon_core::motion_stats::HELD_BACK += 2;
    clock.advance(std::chrono::seconds(30));
    pennon_core::report_motion_stats(smooth, clock.now());
    EXPECT_TRUE(log.starting("Smooth Motion:").empty());
    clock.advance(std::chrono::seconds(31));
    pennon_core::report_motion_stats(smooth, clock.now());
    EXPECT_EQ(log.starting("Smooth Motion: clips snapped their timeline's parts to their frames 3 times in the last 61")
                  .size(),
              1u);
    EXPECT_EQ(log.starting("Smooth Motion: pictures between frames held back 2 objects added or shown by handlers and "
                           "drew 0 clips a goto changed")
                  .size(),
              1u);
    EXPECT_EQ(pennon_core::motion_stats::HELD_BACK.load(), 0u);
}

namespace {

// Records nothing itself; it supplies a viewport the size of the test movies' stage, and the tests
// read the pictures from the list that build_frame returns.
class Recorder final : public pr::NullRenderer {
public:
    Recorder() : NullRenderer({550, 400, 1.0}) {}
};

// Keeps the drawing order and skips other commands, so an index counts drawn shapes: in the movies
// below, 0 is the lower depth. An object held back leaves no entry, and later ones move up.
std::vector<pr::Matrix> shape_matrices(const pr::CommandList& list) {
    std::vector<pr::Matrix> out;
    for (const auto& c : list.commands())
        if (const auto* s = std::get_if<pr::cmd::RenderShape>(&c)) out.push_back(s->transform.matrix);
    return out;
}

// A closed square of 400 twips, 20 pixels, a side. The line_to steps are relative to the pen,
// which is why the last two are negative.
void define_box(swfbuild::MovieBuilder& mb, std::uint16_t id) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({0, 400, 0, 400});
    const auto f = s.fill(swfbuild::Fill::solid({200, 40, 40, 255}));
    s.move_to(0, 0).fill1(f).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    mb.define_shape(s);
}

// A move leaves out the character id, so the tag shifts what already stands at that depth.
// Otherwise it places character 1, which the movie must have defined before.
swfbuild::Place at(std::uint16_t depth, std::int32_t x, bool move) {
    swfbuild::Place p;
    p.depth = depth;
    if (!move) p.id = 1;
    p.move = move;
    p.matrix = swfbuild::Matrix::translate(x, 0);
    return p;
}

}  // namespace

// A 10 fps movie drawn at 60 pictures a second: six pictures between two
// frames, each object t of the way from where it stood, rounded to twips.
TEST(SmoothMotion, PicturesBetweenFramesMoveObjectsPartOfTheWay) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400);
    define_box(mb, 1);
    mb.place(at(1, 0, false)).place(at(2, 5000, false)).show_frame();
    // Depth 1 moves 1000 twips; depth 2 jumps 3000 and snaps its parent's timeline.
    mb.place(at(1, 1000, true)).show_frame();
    // Depth 2 goes 3000, past the 2000 allowed to a timeline move. Depth 1 goes 1000 and would be
    // interpolated on its own, so if it snaps, its sibling is the cause.
    mb.place(at(1, 2000, true)).place(at(2, 8000, true)).show_frame();
    TimelinePlayer player(mb);
    player.player->set_frame_interpolation(true);
    Recorder renderer;
    auto picture = [&](float t) {
        rd::FrameInput input;
        // Setting a mode asks for a picture between frames; a FrameInput left at its defaults
        // draws objects where they are now.
        input.interpolation.mode = 0;
        input.interpolation.fraction = t;
        std::vector<pr::Matrix> out;
        player.run([&](pennon_core::UpdateContext& ctx) {
            out = shape_matrices(rd::build_frame(*pennon_display::stage_of(ctx), renderer, input));
        });
        return out;
    };
    player.tick();
    player.tick();
    // Both ends are included: k = 0 must give the old place and k = 6 the new one. For k = 1, 1000
    // / 6 = 166.67 is rounded to 167 twips.
    for (int k = 0; k <= 6; ++k) {
        const auto m = picture(k / 6.0f);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].tx.get(), static_cast<std::int32_t>(std::lround(1000.0 * k / 6))) << k;
        EXPECT_EQ(m[1].tx.get(), 5000);
    }
    // A frame's own picture: where the objects are.
    rd::FrameInput frame;
    std::vector<pr::Matrix> own;
    player.run([&](pennon_core::UpdateContext& ctx) {
        own = shape_matrices(rd::build_frame(*pennon_display::stage_of(ctx), renderer, frame));
    });
    EXPECT_EQ(own[0].tx.get(), 1000);

    // The counter is shared by the whole process and other tests add to it, so the difference is
    // checked, not the value.
    const auto snapped = pennon_core::motion_stats::SNAPPED_PARENTS.load();
    player.tick();
    // Without the snap, depth 1 would be drawn at 1500, halfway between 1000 and 2000.
    const auto m = picture(0.5f);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].tx.get(), 2000) << "a sibling jumped: the timeline's parts snap together";
    EXPECT_EQ(m[1].tx.get(), 8000);
    EXPECT_EQ(pennon_core::motion_stats::SNAPPED_PARENTS.load(), snapped + 1) << "asked once between captures";
}

// An object added by a handler since the frame ran waits for the next frame
// in pictures between frames, counted once.
TEST(SmoothMotion, ObjectAddedBetweenFramesIsHeldBack) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400);
    define_box(mb, 1);
    mb.place(at(1, 0, false)).place(at(2, 600, false)).show_frame();
    mb.show_frame();
    TimelinePlayer player(mb);
    player.player->set_frame_interpolation(true);
    player.tick();
    player.tick();
    Recorder renderer;
    std::size_t between = 0, own = 0;
    const auto before = pennon_core::motion_stats::HELD_BACK.load();
    player.run([&](pennon_core::UpdateContext& ctx) {
        auto stage = pennon_display::stage_of(ctx);
        const auto serial = stage->as<pennon_display::StageRecord>()->capture_serial;
        const auto* root = pennon_display::container_of(pennon_display::container_of(*stage)->render_list_ref()[0]);
        // Stands in for a handler: an object whose attach number equals the current capture number
        // counts as added since that capture. Index 1 is the box at depth 2, which the movie has
        // shown since its first frame.
        root->render_list_ref()[1].base_mut().attached_serial = serial;
        rd::FrameInput input;
        input.interpolation.mode = 0;
        input.interpolation.fraction = 0.5f;
        // The same picture is built again right after this one, so the check on the counter shows
        // that a second picture doesn't count the object twice.
        between = shape_matrices(rd::build_frame(*stage, renderer, input)).size();
        (void)rd::build_frame(*stage, renderer, input);
        own = shape_matrices(rd::build_frame(*stage, renderer, {})).size();
    });
    EXPECT_EQ(between, 1u);
    EXPECT_EQ(own, 2u);
    EXPECT_EQ(pennon_core::motion_stats::HELD_BACK.load(), before + 1);
}

// A goto between two frames (as a mouse handler makes) holds the clip: the
// pictures until the next frame show its children as the last frame left
// them; the frame's own picture and the next frame show the new content.
TEST(SmoothMotion, ClipChangedByAGotoBetweenFramesIsHeldUntilTheNextFrame) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400);
    define_box(mb, 1);
    swfbuild::TagStream sprite;
    sprite.place(at(1, 0, false)).show_frame();
    // The box stands at 0, 1000 and 2000 on the sprite's three frames, so each position drawn
    // below tells which content was used. Steps of 1000 stay under the timeline's jump limit and
    // are interpolated.
    sprite.place(at(1, 1000, true)).show_frame();
    sprite.place(at(1, 2000, true)).show_frame().end();
    mb.define_sprite(10, sprite);
    swfbuild::Place clip;
    clip.depth = 1;
    clip.id = 10;
    clip.matrix = swfbuild::Matrix::translate(0, 0);
    mb.place(clip).show_frame().show_frame().show_frame();
    TimelinePlayer player(mb);
    player.player->set_frame_interpolation(true);
    Recorder renderer;
    auto picture = [&](std::optional<float> t) {
        rd::FrameInput input;
        if (t) {
            input.interpolation.mode = 0;
            input.interpolation.fraction = *t;
        }
        std::vector<pr::Matrix> out;
        player.run([&](pennon_core::UpdateContext& ctx) {
            out = shape_matrices(rd::build_frame(*pennon_display::stage_of(ctx), renderer, input));
        });
        return out;
    };
    pennon_display::DisplayObject sprite_clip;
    auto goto_frame = [&](std::uint16_t frame) {
        player.run([&](pennon_core::UpdateContext& ctx) {
            const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->render_list_ref()[0];
            sprite_clip = pennon_display::container_of(root)->render_list_ref()[0];
            pennon_timeline::goto_frame(ctx, sprite_clip, frame, false);
        });
    };
    player.tick();
    player.tick();  // the sprite is on its frame 2: its box at 1000, moved there from 0
    EXPECT_EQ(picture(0.5f)[0].tx.get(), 500);
    const auto held_before = pennon_core::motion_stats::HELD_CLIPS.load();
    goto_frame(1);
    EXPECT_TRUE(sprite_clip.base().has(pennon_display::flag::HELD_CLIP));
    EXPECT_EQ(picture(0.5f)[0].tx.get(), 500) << "drawn as the last frame left it, still interpolated";
    goto_frame(3);
    // The live box is at 2000 by now, and at the second goto it was at 0. Three quarters of the
    // way from 0 to 1000 is 750, so the picture still comes from the snapshot made at the first
    // goto.
    EXPECT_EQ(picture(0.75f)[0].tx.get(), 750) << "a second goto keeps the first snapshot";
    EXPECT_EQ(picture(std::nullopt)[0].tx.get(), 2000) << "the frame's own picture: the new content";
    EXPECT_EQ(pennon_core::motion_stats::HELD_CLIPS.load(), held_before + 1);
    player.tick();
    EXPECT_FALSE(sprite_clip.base().has(pennon_display::flag::HELD_CLIP)) << "let go at the next frame";
    EXPECT_EQ(picture(0.5f)[0].tx.get(), 2000) << "the box stands still on frame 3";
}

// A goto that swaps a held clip's shape for another character: the pictures
// until the next frame keep the old shape through a copy taken before the swap.
TEST(SmoothMotion, HeldClipKeepsTheShapeAGotoSwappedAway) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400);
    define_box(mb, 1);
    define_box(mb, 2);
    swfbuild::TagStream sprite;
    sprite.place(at(1, 0, false)).show_frame();
    // With both an id and the move flag, the tag replaces the character at an occupied depth,
    // where a plain move would keep the shape.
    swfbuild::Place swap;
    swap.depth = 1;
    swap.id = 2;
    swap.move = true;
    sprite.place(swap).show_frame().end();
    mb.define_sprite(10, sprite);
    swfbuild::Place clip;
    clip.depth = 1;
    clip.id = 10;
    mb.place(clip).show_frame().show_frame().show_frame();
    TimelinePlayer player(mb);
    player.player->set_frame_interpolation(true);
    // The two boxes look alike and share a place, so matrices can't tell them apart and the ids
    // are read instead. The static_cast below is unchecked: it needs a renderer whose shape
    // handles are IdShape.
    render_display_testing::Recorder renderer;
    auto ids = [&](bool between) {
        rd::FrameInput input;
        if (between) {
            input.interpolation.mode = 0;
            input.interpolation.fraction = 0.5f;
        }
        std::vector<int> out;
        player.run([&](pennon_core::UpdateContext& ctx) {
            const auto list = rd::build_frame(*pennon_display::stage_of(ctx), renderer, input);
            for (const auto& c : list.commands())
                if (const auto* s = std::get_if<pr::cmd::RenderShape>(&c))
                    out.push_back(static_cast<const render_display_testing::IdShape&>(*s->shape).id);
        });
        return out;
    };
    player.tick();
    player.tick();
    EXPECT_EQ(ids(true), std::vector<int>{2});
    player.run([&](pennon_core::UpdateContext& ctx) {
        const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->render_list_ref()[0];
        const auto sprite_clip = pennon_display::container_of(root)->render_list_ref()[0];
        pennon_timeline::goto_frame(ctx, sprite_clip, 1, false);
    });
    EXPECT_EQ(ids(true), std::vector<int>{2}) << "the copy of the old shape";
    EXPECT_EQ(ids(false), std::vector<int>{1}) << "the frame's own picture: the shape the goto put back";
    player.tick();
    EXPECT_EQ(ids(true), std::vector<int>{1});
}

// updateAfterEvent between frames: the next picture shows the state as it
// is now. The render entry lets held clips go and steps the picture counter;
// a frame run forgets a request no picture answered.
TEST(SmoothMotion, UpdateAfterEventLetsHeldClipsGoAtThePicture) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400);
    define_box(mb, 1);
    swfbuild::TagStream sprite;
    sprite.place(at(1, 0, false)).show_frame();
    sprite.place(at(1, 1000, true)).show_frame().end();
    mb.define_sprite(10, sprite);
    swfbuild::Place clip;
    clip.depth = 1;
    clip.id = 10;
    mb.place(clip).show_frame().show_frame().show_frame();
    TimelinePlayer player(mb);
    player.player->set_frame_interpolation(true);
    // Needed because this test draws through render_at, where held clips are let go, and doesn't
    // call build_frame itself.
    player.player->set_stage_renderer(rd::make_stage_renderer());
    player.tick();
    player.tick();
    pennon_display::DisplayObject sprite_clip;
    std::uint32_t serial = 0;
    bool needs_render = false;
    auto request = [&] {
        player.run([&](pennon_core::UpdateContext& ctx) {
            const auto stage = *pennon_display::stage_of(ctx);
            sprite_clip = pennon_display::container_of(pennon_display::container_of(stage)->render_list_ref()[0])
                              ->render_list_ref()[0];
            pennon_timeline::goto_frame(ctx, sprite_clip, 1, false);
            // Cleared after the goto, so that the true value read below comes from the request and
            // not from the goto.
            ctx.needs_render = false;
            pennon_display::request_update_after_event(ctx);
            needs_render = ctx.needs_render;
            serial = stage.as<pennon_display::StageRecord>()->capture_serial;
        });
    };
    auto serial_now = [&] {
        std::uint32_t s = 0;
        player.run([&](pennon_core::UpdateContext& ctx) {
            s = pennon_display::stage_of(ctx)->as<pennon_display::StageRecord>()->capture_serial;
        });
        return s;
    };
    request();
    EXPECT_TRUE(needs_render);
    ASSERT_TRUE(sprite_clip.base().has(pennon_display::flag::HELD_CLIP));
    player.player->render_at(0);
    EXPECT_FALSE(sprite_clip.base().has(pennon_display::flag::HELD_CLIP));
    EXPECT_EQ(serial_now(), serial + 1);
    player.player->render_at(0);
    EXPECT_EQ(serial_now(), serial + 1) << "answered once";

    request();
    player.tick();  // the frame lets the clip go and forgets the request
    // Read after the tick, so that any step the frame itself made is left out. If the request were
    // still pending, the next render would raise the number by one, as it did above.
    const auto after_frame = serial_now();
    player.player->render_at(0);
    EXPECT_EQ(serial_now(), after_frame);
}

}  // namespace smooth_motion_test
