// The cost of a frame-script pass and the bound on what timelines make: an
// inner goto's pass visits the children with frame work, not every child of
// a container of thousands; a clip that places copies of itself every frame
// stops growing at the memory ceiling, says so once, and play goes on.
#include <algorithm>
#include <functional>

#include "core/display/frame_work_walk.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/tests/harness.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/timeline_growth.hpp"
#include "platform/memory_footprint.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/memory/resident_bound.hpp"

namespace pennon_timeline::testing::frame_work_test {
namespace {

// AS3 answers that make every clip's object at once: any arena object stands
// for it, and its constructor does nothing.
class ArenaObjects : public As3Defaults {
public:
    std::optional<pennon_gc::GcErased> allocate(UpdateContext&, const DisplayObject& clip,
                                                const std::optional<std::string>&) override {
        return clip.base().movie.gc().erase();
    }
    std::expected<void, As3Error> construct(UpdateContext&, const DisplayObject&) override { return {}; }
};

// AS3 answers whose frame scripts send one clip back and forth while gotos are left.
class GotoHooks final : public ArenaObjects {
public:
    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased) override {
        ++scripts;
        if (gotos_left > 0 && goer && clip == *goer) {
            --gotos_left;
            goto_frame(ctx, clip, current_frame(clip) == 1 ? 2 : 1, false);
        }
        return {};
    }
    void uncaught_error(UpdateContext&, const DisplayObject&, std::string_view text, std::string_view) override {
        errors.emplace_back(text);
    }

    std::optional<DisplayObject> goer;
    int gotos_left = 0;
    int scripts = 0;
    std::vector<std::string> errors;
};

struct GotoRun {
    std::uint64_t visited = 0;
    int scripts = 0;
    std::uint64_t passed = 0;       // objects the passes visited, not passed over
    std::uint64_t constructed = 0;  // objects the construct passes constructed
};

enum class Settled { EmptySprites, Shapes, SpritesHoldingShapes };

// A root with a two-frame clip at depth 1 and `settled` empty sprites (or
// shapes, or one-frame sprites each holding a shape) after it; once they are
// settled, one frame in which the clip's scripts make `gotos` inner gotos.
GotoRun inner_gotos_beside(int settled, int gotos, Settled kind = Settled::EmptySprites) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    swfbuild::TagStream empty;
    empty.show_frame();
    mb.define_sprite(10, empty);
    swfbuild::TagStream two;
    two.show_frame().show_frame();
    mb.define_sprite(11, two);
    mb.define_shape(square(12));
    swfbuild::TagStream holder;
    holder.place(place(1, 12)).show_frame();
    mb.define_sprite(13, holder);
    mb.place(place(1, 11));
    const std::uint16_t id = kind == Settled::EmptySprites ? 10 : kind == Settled::Shapes ? 12 : 13;
    for (int i = 0; i < settled; ++i) mb.place(place(static_cast<std::uint16_t>(2 + i), id));
    mb.show_frame();
    auto own = std::make_unique<GotoHooks>();
    GotoHooks& hooks = *own;
    TimelinePlayer p(mb, std::nullopt, nullptr, nullptr, nullptr, std::nullopt, std::move(own));
    p.tick();
    p.run([&](UpdateContext& ctx) {
        hooks.goer = pennon_display::container_of(p.root())->child_at_depth(1);
        const auto script = p.root().base().movie.gc().erase();
        add_frame_script(ctx, *hooks.goer, 0, script);
        add_frame_script(ctx, *hooks.goer, 1, script);
    });
    p.tick();
    p.tick();
    hooks.gotos_left = gotos;
    hooks.scripts = 0;
    const std::uint64_t before = pennon_display::frame_work_children_visited();
    const std::uint64_t passed = pennon_display::frame_script_visits();
    const std::uint64_t constructed = pennon_display::construct_frame_visits();
    p.tick();
    EXPECT_EQ(hooks.gotos_left, 0) << "every goto made";
    EXPECT_TRUE(hooks.errors.empty());
    return {pennon_display::frame_work_children_visited() - before, hooks.scripts,
            pennon_display::frame_script_visits() - passed, pennon_display::construct_frame_visits() - constructed};
}

// A scan of the root's children in each pass visits 40 x 3,000 children for
// 3,000 settled ones; the walk visits about as many as for 300.
TEST(FrameWorkWalk, AnInnerGotosPassDoesNotVisitTheSettledChildren) {
    const GotoRun few = inner_gotos_beside(300, 40);
    const GotoRun many = inner_gotos_beside(3000, 40);
    EXPECT_GE(few.scripts, 40);
    EXPECT_EQ(many.scripts, few.scripts) << "the same scripts run";
    EXPECT_LE(many.visited, few.visited + 100)
        << few.visited << " children visited beside 300, " << many.visited << " beside 3,000";
    EXPECT_LT(many.visited, 40u * 300u);
}

// Shapes without their script objects (these answers make none) stay marked
// after every pass; visiting them would run nothing, so 40 inner gotos beside
// 3,000 of them visit about as many objects as beside 300, and the same
// scripts run.
TEST(FrameWorkWalk, AnInnerGotosPassPassesOverShapesThatWaitForTheirObjects) {
    const GotoRun few = inner_gotos_beside(300, 40, Settled::Shapes);
    const GotoRun many = inner_gotos_beside(3000, 40, Settled::Shapes);
    EXPECT_GE(few.scripts, 40);
    EXPECT_EQ(many.scripts, few.scripts) << "the same scripts run";
    EXPECT_GE(many.visited, 40u * 3000u) << "the shapes are marked in every pass";
    EXPECT_LE(many.passed, few.passed + 100)
        << few.passed << " objects visited beside 300 shapes, " << many.passed << " beside 3,000";
}

// The shapes' answers are kept: 40 inner gotos beside 3,000 waiting shapes
// ask each of them at most once, not once a pass.
TEST(FrameWorkWalk, AWaitingShapeIsAskedOnceWhileNothingChangesIt) {
    const std::uint64_t asked = pennon_display::frame_quiet_asks();
    const GotoRun many = inner_gotos_beside(3000, 40, Settled::Shapes);
    EXPECT_GE(many.scripts, 40);
    EXPECT_LE(pennon_display::frame_quiet_asks() - asked, 3u * 3000u)
        << "over four frames of passes, 40 of them in the last one";
}

// A sprite holding a shape that waits for its script object stays marked,
// and constructing it again does nothing: 40 inner gotos beside 3,000 of
// them construct each about once, not once a pass (40 x 6,000 objects), and
// every construction passed over is checked against a walk of the sprite.
TEST(FrameWorkWalk, AQuietSpriteIsConstructedOnceWhileNothingChangesIt) {
    pennon_display::check_kept_frame_answers(true);
    const std::uint64_t checked = pennon_display::kept_frame_answers_checked();
    const GotoRun many = inner_gotos_beside(3000, 40, Settled::SpritesHoldingShapes);
    pennon_display::check_kept_frame_answers(false);
    EXPECT_GE(many.scripts, 40);
    EXPECT_GE(many.visited, 40u * 3000u) << "the sprites are marked in every pass";
    EXPECT_GT(pennon_display::kept_frame_answers_checked() - checked, 39u * 3000u);
    EXPECT_LE(many.constructed, 2u * 3000u + 200u) << "in the frame of 40 inner gotos";
}

// Frame scripts that call a change of the quiet sprite once, after the
// first inner goto's pass has kept its answer, and count its own scripts.
class QuietHooks final : public ArenaObjects {
public:
    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased) override {
        if (quiet && clip == *quiet) ++quiet_scripts;
        if (gotos_left > 0 && goer && clip == *goer) {
            if (gotos_left-- == 3 && change) change(ctx);
            goto_frame(ctx, clip, current_frame(clip) == 1 ? 2 : 1, false);
        }
        return {};
    }

    std::optional<DisplayObject> goer, quiet;
    std::function<void(UpdateContext&)> change;
    int gotos_left = 0;
    int quiet_scripts = 0;
};

struct QuietCase {
    const char* name;
    // The change, given the quiet sprite, its waiting shape and the script value.
    void (*change)(UpdateContext&, const DisplayObject& quiet, const DisplayObject& shape, pennon_gc::GcErased script);
    int quiet_scripts;  // its scripts run in the frame of gotos
    bool quiet_marked;  // still marked after that frame
    bool shape_marked;
};

// A stopped two-frame sprite holding a shape without its script object is
// quiet: its pass would run nothing. Beside it, a clip makes five inner
// gotos, and between two of them a script changes the sprite. Every answer
// a pass takes is checked against a walk of the whole subtree (a kept answer
// that hides the change ends the process), and the change has its effect.
TEST(FrameWorkWalk, EachChangeBelowAQuietSpriteReachesTheNextPass) {
    const QuietCase cases[] = {
        {"nothing changes", [](UpdateContext&, const DisplayObject&, const DisplayObject&, pennon_gc::GcErased) {}, 0,
         true, true},
        {"a goto to its scripted frame",
         [](UpdateContext& ctx, const DisplayObject& q, const DisplayObject&, pennon_gc::GcErased) {
             goto_frame(ctx, q, 2, false);
         },
         1, true, true},
        {"a second waiting shape added",
         [](UpdateContext& ctx, const DisplayObject& q, const DisplayObject& shape, pennon_gc::GcErased) {
             pennon_display::insert_at_index(ctx, q, pennon_display::instantiate_graphic(ctx.mc, shape), 1);
         },
         0, true, true},
        {"its shape given its script object",
         [](UpdateContext& ctx, const DisplayObject&, const DisplayObject& shape, pennon_gc::GcErased script) {
             pennon_display::set_avm2_object(ctx, shape, script);
         },
         0, false, false},
        {"its shape removed",
         [](UpdateContext& ctx, const DisplayObject& q, const DisplayObject& shape, pennon_gc::GcErased) {
             pennon_display::remove_child(ctx, q, shape);
         },
         0, false, true},
    };
    pennon_display::check_kept_frame_answers(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swfbuild::MovieBuilder mb(10);
        mb.file_attributes(0x08);
        swfbuild::TagStream two;
        two.show_frame().show_frame();
        mb.define_sprite(11, two);
        mb.define_shape(square(12));
        swfbuild::TagStream holder;
        holder.place(place(1, 12)).show_frame().show_frame();
        mb.define_sprite(13, holder);
        mb.place(place(1, 11)).place(place(2, 13)).show_frame();
        auto own = std::make_unique<QuietHooks>();
        QuietHooks& hooks = *own;
        TimelinePlayer p(mb, std::nullopt, nullptr, nullptr, nullptr, std::nullopt, std::move(own));
        p.tick();
        std::optional<DisplayObject> shape;
        const auto script = p.root().base().movie.gc().erase();
        p.run([&](UpdateContext& ctx) {
            const auto* root = pennon_display::container_of(p.root());
            hooks.goer = root->child_at_depth(1);
            hooks.quiet = root->child_at_depth(2);
            shape = pennon_display::container_of(*hooks.quiet)->child_at_depth(1);
            stop(ctx, *hooks.quiet);
            add_frame_script(ctx, *hooks.goer, 0, script);
            add_frame_script(ctx, *hooks.goer, 1, script);
            add_frame_script(ctx, *hooks.quiet, 1, script);
        });
        p.tick();
        p.tick();
        ASSERT_TRUE(shape);
        ASSERT_EQ(current_frame(*hooks.quiet), 1);
        ASSERT_TRUE(hooks.quiet->base().frame_quiet & pennon_display::kFrameQuietAsked)
            << "the sprite's answer is kept before the change";
        hooks.change = [&](UpdateContext& ctx) { c.change(ctx, *hooks.quiet, *shape, script); };
        hooks.gotos_left = 5;
        hooks.quiet_scripts = 0;
        const std::uint64_t checked = pennon_display::kept_frame_answers_checked();
        p.tick();
        EXPECT_EQ(hooks.gotos_left, 0);
        EXPECT_GT(pennon_display::kept_frame_answers_checked(), checked);
        EXPECT_EQ(hooks.quiet_scripts, c.quiet_scripts);
        EXPECT_EQ(hooks.quiet->base().has(pennon_display::flag::FRAME_WORK), c.quiet_marked);
        EXPECT_EQ(shape->base().has(pennon_display::flag::FRAME_WORK), c.shape_marked);
    }
    pennon_display::check_kept_frame_answers(false);
}

// AS3 answers for a row of playing clips: from its first script of the
// frame, each clip named in a pair sends the pair's other clip (itself, or
// another) to its other frame. The inner gotos nest one inside the next, and
// each nested pass visits the clips it finds marked.
class RowHooks final : public ArenaObjects {
public:
    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased) override {
        const int depth = clip.base().depth;
        order.push_back(depth * 10 + current_frame(clip));
        if (std::ranges::find(went, depth) != went.end()) return {};
        went.push_back(depth);
        for (const auto& [from, to] : sends) {
            if (from != depth) continue;
            const auto target = pennon_display::container_of(*clip.base().parent)->child_at_depth(to);
            goto_frame(ctx, *target, current_frame(*target) == 1 ? 2 : 1, false);
        }
        return {};
    }

    std::vector<std::pair<int, int>> sends;
    std::vector<int> went;
    std::vector<int> order;  // depth x 10 + the frame, of each script run
};

struct RowRun {
    std::vector<int> order;
    std::uint64_t positions = 0;
};

// `clips` two-frame clips at depths 1.., each with a script on both frames;
// one frame in which the clips send clips as `sends` says.
RowRun row_of_gotos(int clips, std::vector<std::pair<int, int>> sends) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    swfbuild::TagStream two;
    two.show_frame().show_frame();
    mb.define_sprite(11, two);
    for (int i = 0; i < clips; ++i) mb.place(place(static_cast<std::uint16_t>(1 + i), 11));
    mb.show_frame().show_frame();
    auto own = std::make_unique<RowHooks>();
    RowHooks& hooks = *own;
    TimelinePlayer p(mb, std::nullopt, nullptr, nullptr, nullptr, std::nullopt, std::move(own));
    p.tick();
    p.run([&](UpdateContext& ctx) {
        const auto script = p.root().base().movie.gc().erase();
        for (const auto& clip : pennon_display::container_of(p.root())->render_list_ref()) {
            add_frame_script(ctx, clip, 0, script);
            add_frame_script(ctx, clip, 1, script);
        }
    });
    p.tick();
    hooks.sends = std::move(sends);
    hooks.went.clear();
    hooks.order.clear();
    const std::uint64_t before = pennon_display::frame_work_children_visited();
    p.tick();
    return {hooks.order, pennon_display::frame_work_children_visited() - before};
}

// The order of frame scripts across nested inner gotos, each of which
// visits the clips its goto's pass finds marked after the one in its
// script; with the check that no marked clip is left out of a walk.
TEST(FrameWorkWalk, NestedGotosRunTheRowsScriptsInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sends;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"no goto", {}, {11, 21, 31}},
        {"the first clip itself", {{1, 1}}, {11, 12, 21, 31}},
        {"the middle clip itself", {{2, 2}}, {11, 21, 22, 31}},
        {"every clip itself, nested", {{1, 1}, {2, 2}, {3, 3}}, {11, 12, 21, 22, 31, 32}},
        {"the last two themselves", {{2, 2}, {3, 3}}, {11, 21, 22, 31, 32}},
        {"the first sends the third", {{1, 3}}, {11, 21, 32}},
        {"the third sends the first back", {{3, 1}}, {11, 21, 31, 12}},
        {"each sends the next, the last the first", {{1, 2}, {2, 3}, {3, 1}}, {11, 22, 32, 12}},
        {"the first itself and the third, the third the second", {{1, 1}, {1, 3}, {3, 2}}, {11, 21, 32, 22}},
    };
    pennon_display::check_kept_frame_answers(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row_of_gotos(3, c.sends).order, c.order);
    }
    pennon_display::check_kept_frame_answers(false);
}

// Every other clip of 400 sends itself to its other frame: 200 inner gotos,
// each pass nested in the last. A pass's walks (construct and frame
// scripts) take the clips up to its own goer, 2 x 200^2 positions in all;
// then the deepest visits the rest, and every walk it returns to finds
// those cleared. Stepping over each of them again would take 200^2 more.
TEST(FrameWorkWalk, AWalkReturningFromANestedPassTakesOnlyWhatIsStillMarked) {
    std::vector<std::pair<int, int>> sends;
    for (int i = 1; i <= 400; i += 2) sends.push_back({i, i});
    pennon_display::check_kept_frame_answers(true);
    const RowRun run = row_of_gotos(400, sends);
    pennon_display::check_kept_frame_answers(false);
    EXPECT_EQ(run.order.size(), 600u) << "each clip's script, and the goers' second";
    EXPECT_LE(run.positions, 2u * 200u * 200u + 2000u);
}

std::uint64_t footprint() { return pennon_platform::process_footprint().value_or(0); }

// Sprite 20 places two of itself and 100 clips of sprite 21 on its second
// frame: the copies double every frame up to the frame's budget of clips that
// repeat an ancestor, each bringing 100 more. Under a ceiling 48 MiB above what
// the process holds, the growth stops near the ceiling within 40 frames (about
// four million clips without a bound), the refusal is said once, and the
// frames go on.
TEST(TimelineGrowth, ASelfCopyingChainStopsAtTheCeiling) {
    if (!pennon_platform::process_footprint()) GTEST_SKIP() << "no footprint on this system";
    swfbuild::MovieBuilder mb(8);
    swfbuild::TagStream self, leaf;
    leaf.show_frame();
    self.show_frame();
    self.place(place(1, 20)).place(place(2, 20));
    for (int depth = 3; depth < 103; ++depth) self.place(place(depth, 21));
    for (int i = 0; i < 40; ++i) self.show_frame();
    mb.define_sprite(21, leaf);
    mb.define_sprite(20, self);
    mb.place(place(1, 20)).show_frame();
    for (int i = 0; i < 60; ++i) mb.show_frame();

    pennon::testing::LogLines log("pennon_timeline::growth_gate");
    const std::uint64_t old_limit = pennon_memory::memory_ceiling::limit();
    std::uint64_t peak = 0;
    std::uint64_t ceiling = 0;
    {
        TimelinePlayer p(mb);
        // After the player's own set-up of the ceiling.
        ceiling = footprint() + (std::uint64_t{48} << 20);
        pennon_memory::memory_ceiling::set_limit(ceiling);
        pennon_memory::timeline_growth::testing::reset();
        for (int frame = 0; frame < 40; ++frame) {
            p.tick();
            peak = std::max(peak, footprint());
            // Far past the ceiling the bound failed: stop before the machine runs out.
            if (peak > ceiling + (std::uint64_t{512} << 20)) break;
        }
        EXPECT_EQ(p.player->frame_run_state().frames_run, 40u) << "play goes on";
    }
    pennon_memory::memory_ceiling::set_limit(old_limit);
    pennon_memory::timeline_growth::testing::reset();
    EXPECT_LE(peak, ceiling + testlib::resident_bound(std::uint64_t{32} << 20))
        << "peak " << (peak >> 20) << " MiB, ceiling " << (ceiling >> 20) << " MiB";
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Memory ceiling:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("placements are not made"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace pennon_timeline::testing::frame_work_test
