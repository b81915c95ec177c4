/*
 * Builds a player around a movie put together in memory, hangs its root clip on the stage at depth
 * 0, and turns the display list into a string that tests can compare. A test constructs
 * TimelinePlayer, moves it on with tick or works on it inside run, and reads the result from draw.
 * Objects are numbered when a drawing first meets them and keep that number in later drawings, so
 * an extra or missing draw can shift the numbers a test expects. Warnings and traces reach the
 * test through lists shared with the player's log. StalledLoad can be swapped in to stop frames
 * from loading during ticks.
 */
#pragma once
// A headless player whose own frame loop runs the timelines of a movie made
// with the SWF-building library, and a recording of what each tick would draw.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/backend/log.hpp"
#include "core/display/ops.hpp"
#include "core/frame/frame_run.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_timeline::testing {

// Script warnings, and the traces when asked for.
class WarningLog final : public pennon_core::LogBackend {
public:
    // The log is handed over to the player, so both lists are shared with whoever wants to read
    // them. Without a traces list, trace output is dropped; warnings need theirs, as it is used
    // unchecked.
    explicit WarningLog(std::shared_ptr<std::vector<std::string>> out,
                        std::shared_ptr<std::vector<std::string>> traces = nullptr)
        : out_(std::move(out)), traces_(std::move(traces)) {}
    void avm_trace(std::string_view text) override {
        if (traces_) traces_->emplace_back(text);
    }
    void avm_warning(std::string_view text) override { out_->emplace_back(text); }

private:
    std::shared_ptr<std::vector<std::string>> out_;
    std::shared_ptr<std::vector<std::string>> traces_;
};

// A filled square shape of side 200 twips.
inline swfbuild::ShapeBuilder square(std::uint16_t id) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, 200, 0, 200});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    // The steps are relative: right, down, left, up by 200 each, which ends at the starting point
    // and closes the outline. With y pointing down this runs clockwise, so the inside lies to the
    // right of each edge, the side that fill1 paints.
    s.move_to(0, 0).fill1(f).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    return s;
}

// Places a new object, as the move flag stays unset. The offsets reach the drawing unchanged:
// place(1, 1, 10, 0) shows up as @(10,0).
inline swfbuild::Place place(std::uint16_t depth, std::uint16_t id, std::int32_t x = 0, std::int32_t y = 0) {
    swfbuild::Place p;
    p.depth = depth;
    p.id = id;
    p.matrix = swfbuild::Matrix::translate(x, y);
    return p;
}

// Sets no character id, so the object already at that depth stays and gets a new matrix. The
// position is absolute, not a step: move(1, 50, 0) puts the object at 50 wherever it was before.
inline swfbuild::Place move(std::uint16_t depth, std::int32_t x, std::int32_t y) {
    swfbuild::Place p;
    p.depth = depth;
    p.move = true;
    p.matrix = swfbuild::Matrix::translate(x, y);
    return p;
}

// The display list of a movie whose remaining bytes have not arrived: the
// player's preload step reads nothing more.
class StalledLoad final : public pennon_core::DisplayListService {
public:
    // Takes over the real service and passes every call on to it except preload_root, so frames
    // still run as usual.
    explicit StalledLoad(std::unique_ptr<pennon_core::DisplayListService> d) : d_(std::move(d)) {}
    void finish_pending_removals(UpdateContext& ctx) override { d_->finish_pending_removals(ctx); }
    void run_avm1_frame(UpdateContext& ctx) override { d_->run_avm1_frame(ctx); }
    bool clip_is_avm2(pennon_gc::GcErased c) override { return d_->clip_is_avm2(c); }
    bool clip_unloaded(pennon_gc::GcErased c) override { return d_->clip_unloaded(c); }
    bool clip_pending_unload(pennon_gc::GcErased c) override { return d_->clip_pending_unload(c); }
    void enter_frame(UpdateContext& ctx) override { d_->enter_frame(ctx); }
    void construct_frame(UpdateContext& ctx) override { d_->construct_frame(ctx); }
    void run_frame_scripts(UpdateContext& ctx) override { d_->run_frame_scripts(ctx); }
    void begin_frame(UpdateContext& ctx, bool smooth) override { d_->begin_frame(ctx, smooth); }
    void run_avm2_phases(UpdateContext& ctx) override { d_->run_avm2_phases(ctx); }
    void end_frame(UpdateContext& ctx) override { d_->end_frame(ctx); }
    bool has_root_clip(UpdateContext& ctx) override { return d_->has_root_clip(ctx); }
    // Neither the wrapped service nor the limit is touched, so the loaded frame count stays as it
    // is however many ticks follow.
    bool preload_root(UpdateContext&, pennon_core::ExecutionLimit&) override { return false; }

private:
    std::unique_ptr<pennon_core::DisplayListService> d_;
};

// Owns the player, the root clip handle and the numbering of objects. One instance serves one
// movie, and numbers from different instances have nothing to do with each other.
class TimelinePlayer {
public:
    static constexpr double kFrameRate = 24.0;

    // Each optional part is passed to the builder only when given; otherwise the builder's own
    // choice stands. Without frames_loaded the root comes from make_root_clip, and with it the
    // timeline is read here up to that frame.
    explicit TimelinePlayer(const swfbuild::MovieBuilder& mb, std::optional<std::uint16_t> frames_loaded = std::nullopt,
                            std::unique_ptr<pennon_core::Avm1Side> avm1 = nullptr,
                            std::unique_ptr<pennon_core::Avm2Side> avm2 = nullptr,
                            std::unique_ptr<pennon_core::NavigatorBackend> navigator = nullptr,
                            std::optional<pennon_core::DisplayKinds> kinds = std::nullopt,
                            std::unique_ptr<pennon_core::TimelineAs3> as3 = nullptr) {
        pennon_core::PlayerBuilder builder;
        install_timelines(builder);
        if (kinds) builder.with_display_kinds(std::move(*kinds));
        if (as3) builder.with_timeline_as3(std::move(as3));
        builder.with_log(std::make_unique<WarningLog>(warnings, traces));
        if (navigator) builder.with_navigator(std::move(navigator));
        builder.with_frame_rate(kFrameRate);
        if (avm1) builder.with_avm1(std::move(avm1));
        if (avm2) builder.with_avm2(std::move(avm2));
        shared_ = builder.build();
        // A borrowed pointer into shared_, valid as long as this object lives.
        player = shared_->player.get();
        player->set_display_list(pennon_display::make_display_list_service());
        auto data = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), "file:///t.swf", std::nullopt);
        EXPECT_TRUE(data.has_value());
        run([&](pennon_core::UpdateContext& ctx) {
            // The stage has to exist first, because the root clip is put on it further down.
            pennon_display::create_stage(ctx);
            auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
            // The player's frame picks the script machine's order by its root movie.
            ctx.root.root_movie = movie;
            if (!frames_loaded) {
                root_ = make_root_clip(ctx, movie);
                return;
            }
            // A root loaded only so far: slices of one tag each, until the frames are in.
            auto shared = make_shared_for_movie(*movie);
            DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
            // The count is checked after every slice, so reading stops as soon as the wanted frame
            // is in and does not run on into the next one. A true result from preload_timeline
            // ends the loop too, whatever the count is by then.
            while (shared->frames_loaded() < *frames_loaded) {
                // A fresh budget for each pass, so that every slice gets its own allowance.
                auto budget =
                    ExecutionBudget::limited(0, pennon_platform::Duration::zero(), pennon_platform::Instant{});
                if ([&] {
                        auto env = env_for(target);
                        return preload_timeline(*shared, budget, 0, &env);
                    }())
                    break;
            }
            // The clip is built on the partly read timeline and set up step by step. It is flagged
            // as root and put on the stage before it gets its name and post_instantiation runs, so
            // that last step finds it in place.
            root_ = movie_clip_with_shared(ctx.mc, movie, shared, true);
            root_.base_mut().flags |= pennon_display::flag::IS_ROOT;
            pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), root_, 0);
            pennon_display::set_default_root_name(ctx, root_);
            pennon_display::post_instantiation(ctx, root_, pennon_display::Instantiator::Timeline);
        });
    }

    template <class F>
    void run(F&& fn) {
        // The context is for use within the call only. Results are carried out through variables
        // that fn captures by reference.
        player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
    }

    // One frame interval through the player's frame loop; what the tick would draw.
    std::string tick() {
        auto before = player->frame_run_state().frames_run;
        // At 24 frames a second the interval is about 41.667 ms. The extra 0.001 keeps rounding
        // from leaving the tick just short of a frame and is far too small to bring on a second
        // one.
        player->tick(1000.0 / kFrameRate + 0.001);
        EXPECT_EQ(player->frame_run_state().frames_run, before + 1) << "one tick, one frame";
        return draw();
    }

    // The stage's display list in drawing order: depth:kind#identity@(x,y), children in brackets.
    std::string draw() {
        std::string out;
        run([&](pennon_core::UpdateContext& ctx) { out = draw_children(*pennon_display::stage_of(ctx)); });
        return out;
    }

    // The movie's remaining bytes stop arriving: the frames' preload step reads nothing more.
    void stall_loading() {
        // Puts a wrapped new service in place of the current one, so it affects the frames that
        // run after this call. It does not hold back preload_rest, which reads the timeline
        // directly.
        player->set_display_list(std::make_unique<StalledLoad>(pennon_display::make_display_list_service()));
    }

    DisplayObject root() const { return root_; }
    // Preloads the rest of the root's timeline.
    void preload_rest() {
        run([&](pennon_core::UpdateContext& ctx) {
            auto movie = root_.base().movie;
            DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
            auto budget = ExecutionBudget::unlimited();
            auto env = env_for(target);
            // Works on the shared data of the root clip itself, so the clip sees the new frames at
            // once. The unlimited budget lets it read on in a single call.
            preload_timeline(*clip_data_mut(root_).shared, budget, 0, &env);
        });
    }
    int identity(const DisplayObject& o) {
        // The new number is worked out before the insertion: an empty map gives 0 + 1 = 1. For a
        // known object emplace changes nothing and the stored number is returned. The key is the
        // object's address, so numbers tell objects apart only while the earlier ones stay
        // allocated.
        auto [it, fresh] = ids_.emplace(o.gc().get(), static_cast<int>(ids_.size()) + 1);
        return it->second;
    }

    pennon_core::Player* player = nullptr;
    std::shared_ptr<std::vector<std::string>> warnings = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> traces = std::make_shared<std::vector<std::string>>();

private:
    std::string draw_children(const DisplayObject& container) {
        std::string out;
        const auto* c = pennon_display::container_of(container);
        // An object that is no container gives an empty string.
        if (!c) return out;
        // Follows the render list and does not sort by depth, so a clip waiting at depth -3 can
        // appear between depths 1 and 4.
        for (const auto& child : c->render_list_ref()) {
            if (!out.empty()) out += ' ';
            const auto& b = child.base();
            out += std::to_string(b.depth) + ":" + pennon_display::kind_name(child.kind());
            if (auto id = character_id(child)) out += std::to_string(*id);
            // The number is taken before the children are drawn, so a parent counts lower than
            // children first seen with it.
            out += "#" + std::to_string(identity(child));
            out += "@(" + std::to_string(b.matrix.tx.get()) + "," + std::to_string(b.matrix.ty.get()) + ")";
            // Movie clips get brackets even when empty, so a clip without children reads as [] and
            // cannot be mistaken for a shape.
            if (child.kind() == Kind::MovieClip) out += "[" + draw_children(child) + "]";
        }
        return out;
    }

    std::shared_ptr<pennon_core::SharedPlayer> shared_;
    DisplayObject root_;
    std::map<const void*, int> ids_;
};

}  // namespace pennon_timeline::testing
