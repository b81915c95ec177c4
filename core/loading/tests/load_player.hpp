#pragma once
// A player over the test navigator for load tests, with script sides that
// record what they are told: ActionScript 1/2 method calls (a broadcast by
// its event name) and ActionScript 3 events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/root_load.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/movie_clip.hpp"
#include "platform/clock.hpp"

namespace pennon_loading::testing {

namespace fs = std::filesystem;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using pennon_loading::testing::Route;
using pennon_loading::testing::TestNavigator;
using Bytes = std::vector<std::uint8_t>;
inline const fs::path kFixtures = LOADING_FIXTURES;

inline Bytes read_file(const char* name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One heard event: its name and its arguments as text (objects as "obj").
struct Heard {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const Heard&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Heard& h) {
    o << h.name << "(";
    for (const auto& a : h.args) o << a << ",";
    return o << ")";
}
using Log = std::vector<Heard>;

inline std::string text(const ScriptValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(static_cast<long long>(*d));
    if (std::holds_alternative<pennon_core::Undefined>(v)) return "undefined";
    if (std::holds_alternative<pennon_gc::GcErased>(v)) return "obj";
    return "?";
}

class RecordingAvm1 final : public pennon_core::NullAvm1Side {
public:
    explicit RecordingAvm1(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, pennon_gc::GcErased, std::string_view name, std::span<const ScriptValue> args) override {
        Heard h{std::string(name), {}};
        std::size_t first = 0;
        if (name == "broadcastMessage" && !args.empty()) {
            h.name = text(args[0]);
            first = 1;
        }
        for (std::size_t i = first; i < args.size(); ++i) h.args.push_back(text(args[i]));
        log_->push_back(std::move(h));
        return ScriptValue(pennon_core::Undefined{});
    }

private:
    std::shared_ptr<Log> log_;
};

class RecordingAvm2 final : public pennon_core::NullAvm2Side {
public:
    explicit RecordingAvm2(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    bool set_up_globals(UpdateContext&) override { return true; }
    bool fire_init_and_complete_events(UpdateContext&, pennon_gc::GcErased) override {
        log_->push_back({"init", {}});
        log_->push_back({"complete", {}});
        return true;
    }
    pennon_core::ScriptEventResult dispatch_event(UpdateContext&, pennon_gc::GcErased, pennon_gc::GcErased,
                                                  const pennon_core::ScriptEvent& e) override {
        using F = pennon_core::ScriptEvent::Family;
        Heard h{std::string(e.type), {}};
        if (e.family == F::Progress) h.args = {text(e.bytes_loaded), text(e.bytes_total)};
        if (e.family == F::HttpStatus) h.args = {std::to_string(e.status)};
        if (e.family == F::IoError) h.args = {e.text, std::to_string(e.error_id)};
        log_->push_back(std::move(h));
        return {true, false};
    }

private:
    std::shared_ptr<Log> log_;
};

// A player over the test navigator with an ffmpeg movie as its root.
class LoadPlayer {
public:
    LoadPlayer() : log(std::make_shared<Log>()) {
        auto nav = std::make_unique<TestNavigator>(kFixtures);
        navigator = nav.get();
        pennon_core::PlayerBuilder builder;
        builder.with_navigator(std::move(nav));
        builder.with_avm1(std::make_unique<RecordingAvm1>(log));
        builder.with_avm2(std::make_unique<RecordingAvm2>(log));
        shared = builder.build();
        shared->player->set_display_list(pennon_display::make_display_list_service());
        shared->player->set_stage_renderer(pennon_render_display::make_stage_renderer());
        auto root = pennon_loading::load_root_movie(shared, pennon_core::Request::get("testsrc.swf"), {}, {});
        auto polled = root.poll(pennon::Waker{});
        EXPECT_TRUE(polled.is_ready() && polled.value());
    }

    template <class F>
    void update(F&& f) {
        std::lock_guard lock(shared->mutex);
        shared->player->mutate_with_update_context([&](UpdateContext& ctx) { f(ctx); });
    }

    // A clip at this depth of the stage (a level), with its script object.
    pennon_display::DisplayObject level(int depth) {
        std::optional<pennon_display::DisplayObject> clip;
        update([&](UpdateContext& ctx) {
            auto root = *pennon_display::root_clip_timeline(ctx);
            clip = pennon_timeline::new_movie_clip(ctx, root.base().movie);
            pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), *clip, depth);
            pennon_timeline::post_instantiation(ctx, *clip, true, false);
        });
        return *clip;
    }

    pennon_display::DisplayObject level0() {
        std::optional<pennon_display::DisplayObject> clip;
        update([&](UpdateContext& ctx) { clip = pennon_display::root_clip_timeline(ctx); });
        return *clip;
    }

    // Starts an ActionScript 1/2 MovieClipLoader load (or a loadMovie without one).
    void load_avm1(pennon_display::DisplayObject target, const std::string& url, bool with_broadcaster = true) {
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        update([&](UpdateContext& ctx) {
            pennon_loading::Avm1LoaderData data{level0(ctx), std::nullopt};
            if (with_broadcaster) data.broadcaster = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            f = pennon_loading::load_movie_into_clip(ctx, target, pennon_core::Request::get(url), std::nullopt,
                                                     pennon_loading::LoaderVmData(std::move(data)));
        });
        navigator->spawn_future(std::move(*f));
    }
    void load_avm2(pennon_display::DisplayObject target, const std::string& url) {
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        update([&](UpdateContext& ctx) {
            auto info = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            auto domain = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            f = pennon_loading::load_movie_into_clip(
                ctx, target, pennon_core::Request::get(url), std::nullopt,
                pennon_loading::LoaderVmData(pennon_loading::Avm2LoaderData{std::nullopt, info, domain, std::nullopt}));
        });
        navigator->spawn_future(std::move(*f));
    }

    // Runs the loads, then frames until nothing more is heard.
    void settle(int frames = 30) {
        for (int i = 0; i < frames; ++i) {
            navigator->run();
            clock.advance(std::chrono::milliseconds(100));
            navigator->wake_due();
            std::lock_guard lock(shared->mutex);
            shared->player->tick(100);
        }
    }

    static pennon_display::DisplayObject level0(UpdateContext& ctx) { return *pennon_display::root_clip_timeline(ctx); }

    pennon_platform::ManualClock clock;
    std::shared_ptr<Log> log;
    TestNavigator* navigator = nullptr;
    std::shared_ptr<pennon_core::SharedPlayer> shared;
};

}  // namespace pennon_loading::testing
