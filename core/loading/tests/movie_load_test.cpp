// Movie loads through a scripted navigator, heard by recording script sides:
// what ActionScript 1/2 listeners and ActionScript 3 LoaderInfo objects are
// told, and in which order, for movies, pictures, unknown content, refused
// fetches and bodies cut off after their headers; loads into level 0.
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

namespace {

namespace fs = std::filesystem;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using pennon_loading::testing::Route;
using pennon_loading::testing::TestNavigator;
using Bytes = std::vector<std::uint8_t>;
const fs::path kFixtures = LOADING_FIXTURES;

Bytes read_file(const char* name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One heard event: its name and its arguments as text (objects as "obj").
struct Heard {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Heard& h) {
    o << h.name << "(";
    for (const auto& a : h.args) o << a << ",";
    return o << ")";
}
using Log = std::vector<Heard>;

std::string text(const ScriptValue& v) {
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
        if (name != "broadcastMessage" || args.empty()) return std::nullopt;
        Heard h{text(args[0]), {}};
        for (std::size_t i = 1; i < args.size(); ++i) h.args.push_back(text(args[i]));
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

// A run of ActionScript 1/2 progress events collapses to its last, so that
// the table does not depend on how many preload slices a movie takes.
Log collapsed(const Log& log) {
    Log out;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].name == "onLoadProgress" && i + 1 < log.size() && log[i + 1].name == log[i].name) continue;
        out.push_back(log[i]);
    }
    return out;
}

TEST(MovieLoad, Avm1ListenersHearEachOutcome) {
    // The movie is uncompressed: its file is its uncompressed length.
    const std::string movie_bytes = std::to_string(read_file("testsrc.swf").size());
    const std::string jpeg_bytes = std::to_string(read_file("plasma.jpg").size());
    struct Case {
        const char* name;
        Route route;
        Log expected;
    };
    const Case cases[] = {
        {"movie",
         Route{.file = "testsrc.swf"},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", movie_bytes, movie_bytes}},
          // 200 when done during the hand-off, 0 when a later preload step finished it.
          {"onLoadComplete", {"obj", "*"}},
          {"onLoadInit", {"obj"}}}},
        {"signed movie",
         Route{.file = "testsrc.signed"},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", movie_bytes, movie_bytes}},
          // 200 when done during the hand-off, 0 when a later preload step finished it.
          {"onLoadComplete", {"obj", "*"}},
          {"onLoadInit", {"obj"}}}},
        {"picture",
         Route{.file = "plasma.jpg", .status = 200},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", jpeg_bytes, jpeg_bytes}},
          {"onLoadComplete", {"obj", "200"}},
          {"onLoadInit", {"obj"}}}},
        {"unknown",
         Route{.bytes = {'<', 'h', 't', 'm', 'l', '>'}},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", "0", "0"}},
          {"onLoadComplete", {"obj", "200"}},
          {"onLoadInit", {"obj"}}}},
        {"refused", Route{.refuse = true}, {{"onLoadError", {"obj", "URLNotFound", "0"}}}},
        {"not found", Route{.bytes = {1, 2}, .status = 404}, {{"onLoadError", {"obj", "URLNotFound", "404"}}}},
        {"cut after the headers",
         Route{.file = "testsrc.swf", .cut_after = 1000},
         {{"onLoadStart", {"obj"}}, {"onLoadError", {"obj", "LoadNeverCompleted", "0"}}}},
    };
    for (const auto& c : cases) {
        LoadPlayer p;
        p.navigator->route("target", c.route);
        auto target = p.level(1);
        p.load_avm1(target, "target");
        p.settle();
        Log got = collapsed(*p.log);
        // "*" takes any value: preload slices differ from machine to machine.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << testing::PrintToString(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name) << c.name << " #" << i;
            ASSERT_EQ(got[i].args.size(), c.expected[i].args.size()) << c.name << " #" << i;
            for (std::size_t k = 0; k < got[i].args.size(); ++k)
                if (c.expected[i].args[k] != "*") {
                    EXPECT_EQ(got[i].args[k], c.expected[i].args[k]) << c.name << " #" << i << " arg " << k;
                }
        }
    }
}

TEST(MovieLoad, As3LoaderInfoHearsOpenProgressAndTheEnd) {
    const std::string n = std::to_string(read_file("plasma.jpg").size());
    struct Case {
        const char* name;
        Route route;
        Log expected;
    };
    const Case cases[] = {
        {"picture",
         Route{.file = "plasma.jpg"},
         {{"open", {}}, {"progress", {"0", n}}, {"progress", {n, n}}, {"init", {}}, {"complete", {}}}},
        {"unknown",
         Route{.bytes = {'<', 'p', '>'}},
         {{"open", {}},
          {"progress", {"0", "3"}},
          {"progress", {"3", "3"}},
          {"httpStatus", {"200"}},
          {"ioError", {"Error #2124: Loaded file is an unknown type. URL: http://pennon.test/target", "0"}}}},
        {"refused",
         Route{.refuse = true},
         {{"open", {}}, {"httpStatus", {"0"}}, {"ioError", {"Movie loader error", "0"}}}},
        {"not found",
         Route{.status = 404},
         {{"open", {}}, {"httpStatus", {"404"}}, {"ioError", {"Movie loader error", "0"}}}},
    };
    for (const auto& c : cases) {
        LoadPlayer p;
        p.navigator->route("target", c.route);
        auto target = p.level(2);
        p.load_avm2(target, "target");
        p.settle(3);
        EXPECT_EQ(*p.log, c.expected) << c.name;
    }
}

TEST(MovieLoad, ATargetRemovedBeforeTheAnswerHearsNothing) {
    LoadPlayer p;
    p.navigator->route("target", Route{.file = "testsrc.swf"});
    auto target = p.level(3);
    p.load_avm1(target, "target");
    p.update([&](UpdateContext&) { target.base_mut().flags |= pennon_display::flag::AVM1_REMOVED; });
    p.settle(3);
    EXPECT_TRUE(p.log->empty()) << testing::PrintToString(*p.log);
    ASSERT_EQ(p.navigator->results().size(), 1u);
    EXPECT_FALSE(p.navigator->results()[0]);
    EXPECT_EQ(p.navigator->results()[0].error().kind(), pennon_core::LoadError::Kind::Cancelled);
}

TEST(MovieLoad, Level0KeepsItsVariablesAndLosesItsTimers) {
    LoadPlayer p;
    // The body comes slowly, so that a variable can be set while it downloads.
    p.navigator->route("next.swf",
                       Route{.file = "testsrc.swf", .chunks = {4096}, .delay = std::chrono::milliseconds(50)});
    auto old_root = p.level0();
    p.update([&](UpdateContext& ctx) {
        ctx.root.timers.add_timer(pennon_core::Avm2ClosureCallback{std::nullopt, {}}, 1000, false,
                                  pennon_core::TimerKind::Script);
    });
    p.load_avm1(old_root, "next.swf");
    p.navigator->run();
    p.update([&](UpdateContext& ctx) {
        auto root = *pennon_display::root_clip_timeline(ctx);
        ctx.avm1.define_value(ctx, root.base().avm1_object, "kept", std::string("yes"));
    });
    p.settle(20);
    std::optional<ScriptValue> kept;
    std::size_t timers = 1;
    bool replaced = false;
    p.update([&](UpdateContext& ctx) {
        auto root = *pennon_display::root_clip_timeline(ctx);
        replaced = !(root == old_root);
        kept = ctx.avm1.get_property(ctx, root.base().avm1_object, "kept");
        timers = ctx.root.timers.size();
    });
    EXPECT_TRUE(replaced);
    ASSERT_TRUE(kept);
    EXPECT_EQ(text(*kept), "yes");
    EXPECT_EQ(timers, 0u);
    // Progress twice with the whole body, then completion with the status.
    const std::string n = std::to_string(read_file("testsrc.swf").size());
    const Log expected = {{"onLoadStart", {"obj"}},
                          {"onLoadProgress", {"obj", n, n}},
                          {"onLoadProgress", {"obj", n, n}},
                          {"onLoadComplete", {"obj", "200"}},
                          {"onLoadInit", {"obj"}}};
    EXPECT_EQ(*p.log, expected);
}

}  // namespace
