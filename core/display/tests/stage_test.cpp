// The stage of a player with a 550 x 400 movie: alignment and scale mode set
// as scripts set them, and what the root movie's scripts hear of resizes and
// display-state changes, through recording script machines.
#include <string>
#include <vector>

#include "core/display/stage.hpp"
#include "core/display/tests/fixture.hpp"
#include "core/seams/null_script_seams.hpp"
#include "render/backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_display::stage_test {
namespace {

using namespace testing;
using pennon_core::ScriptError;
using pennon_core::ScriptValue;
using pennon_core::ViewportSize;

// Every broadcast, as "Stage.onResize()" or "Stage.onFullScreen(true)".
class RecordingAvm1 final : public pennon_core::Avm1Side {
public:
    // Not owned: it points at the fixture's list, to which both script machines append, so one
    // vector keeps their lines in the order they were sent.
    std::vector<std::string>* heard;
    explicit RecordingAvm1(std::vector<std::string>* heard) : heard(heard) {}
    // Each call allocates a fresh bag, so two script objects made here never share an identity.
    GcErased construct_script_object(UpdateContext& ctx, GcErased) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
    std::optional<ScriptValue> get_property(UpdateContext&, GcErased, std::string_view) override { return {}; }
    bool has_property(UpdateContext&, GcErased, std::string_view) override { return false; }
    std::optional<ScriptValue> get_stored_property(UpdateContext&, GcErased, std::string_view) override { return {}; }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext&, GcErased, std::string_view,
                                                                       std::span<const ScriptValue>) override {
        return {};
    }
    void define_value(UpdateContext&, GcErased, std::string_view, ScriptValue) override {}
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext&, GcErased,
                                                                         std::span<const ScriptValue>) override {
        return {};
    }
    void notify_listeners(UpdateContext&, std::string_view broadcaster, std::string_view method,
                          std::span<const ScriptValue> args) override {
        std::string line = std::string(broadcaster) + "." + std::string(method) + "(";
        // Every argument must hold a bool, or std::get throws. A call without arguments skips the
        // loop and gives "Stage.onResize()".
        for (const auto& a : args) line += std::get<bool>(a) ? "true" : "false";
        heard->push_back(line + ")");
    }
    void queue_unload(UpdateContext&, GcErased) override {}
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext&) override {}
};

// Script objects are property bags; events are recorded with their target.
class RecordingAvm2 final : public pennon_core::Avm2Side {
public:
    std::vector<std::string>* heard;
    // Payload addresses of the event targets, kept for comparing identity and never dereferenced.
    // Clearing the text list leaves them alone, so they cover the machine's whole life, including
    // events sent while the player is being built.
    std::vector<const void*> targets;
    // Goes up once per make_stage3d call, which lets a test tell a repeated set-up of the stage
    // from one that was skipped.
    int stage3ds_made = 0;
    explicit RecordingAvm2(std::vector<std::string>* heard) : heard(heard) {}
    bool is_set_up() const override { return true; }
    bool set_up_globals(UpdateContext&) override { return true; }
    // The optional always holds an object, so creating a script object never fails in these tests.
    std::optional<GcErased> construct_script_object(UpdateContext& ctx, GcErased) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
    std::optional<ScriptValue> get_property(UpdateContext&, GcErased, std::string_view) override { return {}; }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext&, GcErased, std::string_view,
                                                                       std::span<const ScriptValue>) override {
        return {};
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext&, GcErased,
                                                                         std::span<const ScriptValue>) override {
        return {};
    }
    bool dispatch_display_event(UpdateContext&, GcErased, std::string_view) override { return false; }
    // "Event(resize)", or "FullScreenEvent(fullScreen, bubbles, cancelable, full screen)".
    pennon_core::ScriptEventResult dispatch_event(UpdateContext&, GcErased object, GcErased,
                                                  const pennon_core::ScriptEvent& e) override {
        // The target is stored before the family is looked at, so an event of a family with no
        // text below still leaves an entry here.
        targets.push_back(object.payload());
        using Family = pennon_core::ScriptEvent::Family;
        auto b = [](bool v) { return std::string(v ? "true" : "false"); };
        if (e.family == Family::Plain) heard->push_back("Event(" + std::string(e.type) + ")");
        if (e.family == Family::FullScreen)
            heard->push_back("FullScreenEvent(" + std::string(e.type) + ", " + b(e.bubbles) + ", " + b(e.cancelable) +
                             ", " + b(e.full_screen) + ")");
        return {};
    }
    std::optional<GcErased> make_stage3d(UpdateContext& ctx, GcErased) override {
        ++stage3ds_made;
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
};

// One empty frame is enough, since only the stage size and the script version matter. The file
// attributes tag is written only for AS3; without it the movie belongs to the AVM1 side. The
// result of from_data is dereferenced unchecked, so the built bytes must parse.
pennon_common::tag_utils::SwfMovieData movie_550x400(bool as3) {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400);
    if (as3) m.file_attributes(swf::FileAttributes::IS_ACTION_SCRIPT_3);
    m.show_frame().end();
    return *pennon_common::tag_utils::SwfMovieData::from_data(m.build(), "file:///stage.swf", std::nullopt);
}

// A player in a 1100 x 1000 viewport at factor 1 with its display list.
struct StageTest : ::testing::Test {
    // Declared before the harness on purpose: members are destroyed in reverse order, so the
    // player and the machines that point at this list go first.
    std::vector<std::string> heard;
    // Borrowed from the player that start() builds. It is null before the first start() and is
    // replaced by each later one.
    RecordingAvm2* avm2 = nullptr;
    std::unique_ptr<Harness> h;

    // Builds a new player and drops the previous one, so a test may call it once per script
    // version. The settings go into the builder because the player is already laid out for its
    // viewport when the test body first sees it.
    void start(bool as3, pennon_core::StageScaleMode mode = pennon_core::StageScaleMode::ShowAll) {
        pennon_core::PlayerBuilder b;
        b.settings().viewport = ViewportSize{1100, 1000, 1.0};
        b.settings().scale_mode = mode;
        b.with_avm1(std::make_unique<RecordingAvm1>(&heard));
        auto side = std::make_unique<RecordingAvm2>(&heard);
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        avm2 = side.get();
        b.with_avm2(std::move(side));
        b.with_movie(movie_550x400(as3));
        h = std::make_unique<Harness>(std::move(b));
        // Building the player may already have produced broadcasts; dropping them means a test
        // sees only what its own calls cause.
        heard.clear();
    }
    // Level 0: the child the AVM1 side hears the stage through.
    void add_level0() {
        h->run([](UpdateContext& ctx) {
            auto stage = *stage_of(ctx);
            // Depth 0 of the stage's own depth list is what makes the clip level 0; a child placed
            // elsewhere would not stand in for it.
            insert_child_into_depth_list(ctx, stage, 0, make(ctx, Kind::MovieClip, SwfMovie(ctx.root.root_movie)));
        });
    }
    // The address is taken inside run and used after it returns, so this relies on the settings
    // living in the player and not in the context. The reference shows live values, not a
    // snapshot, and must not be kept across another start().
    const pennon_core::StageSettings& settings() {
        const pennon_core::StageSettings* out = nullptr;
        h->run([&](UpdateContext& ctx) { out = &ctx.root.stage_settings; });
        return *out;
    }
    // The third value is the scale factor: a NoScale stage measures width and height divided by
    // it. The trailing underscore keeps the parameter from hiding the harness h.
    void viewport(std::uint32_t w, std::uint32_t h_, double f) { h->player->set_viewport_dimensions({w, h_, f}); }
    // Hands over the lines and leaves the list empty, so each expectation covers only what
    // happened since the previous take().
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

pennon_wstr::WString wide(const char* s) { return pennon_wstr::WString::from_wstr(pennon_wstr::WStr::from_latin1(s)); }

// ShowAll fits 550 x 400 into 1100 x 1000 at scale 2 with 200 px to spare
// vertically; the script's alignment string places it.
TEST_F(StageTest, ScriptAlignmentPlacesTheShowAllMovie) {
    start(false);
    // Each row gives the script's string, the bits it parses to, the text read back, and the
    // vertical offset in twips. The text comes back in upper case and in the fixed order T, B, L,
    // R, whatever order the script used, so "LbRt" reads "TBLR".
    struct Case {
        const char* script;
        std::uint8_t bits;
        const char* text;
        // With 20 twips to a pixel, the 200 spare pixels are 4000 twips: bottom takes them all,
        // centred takes half (2000), and top takes none. When top and bottom are both given, top
        // wins.
        std::int32_t ty;
    } cases[] = {
        {"", 0, "", 2000},
        {"T", StageAlign::TOP, "T", 0},
        {"b", StageAlign::BOTTOM, "B", 4000},
        {"TB", StageAlign::TOP | StageAlign::BOTTOM, "TB", 0},
        {"rt", StageAlign::RIGHT | StageAlign::TOP, "TR", 0},
        {"xyz", 0, "", 2000},
        {"LbRt", 15, "TBLR", 0},
    };
    // All rows run on one player, each alignment replacing the one before. The last row leaves all
    // four bits set, which the forced alignment check further down relies on.
    for (const Case& c : cases) {
        // The wide string is a temporary that lives to the end of this statement, long enough
        // because the result is kept as plain bits.
        const StageAlign align = stage_align_from_script(wide(c.script).as_wstr());
        EXPECT_EQ(align.bits, c.bits) << c.script;
        EXPECT_EQ(stage_align_text(align), c.text) << c.script;
        h->run([&](UpdateContext& ctx) { EXPECT_TRUE(set_stage_align(ctx, align)); });
        const auto& m = settings().viewport_matrix;
        // ShowAll takes the smaller ratio: 1100 / 550 is 2 and 1000 / 400 is 2.5, so both axes
        // scale by 2.
        EXPECT_EQ(m.a, 2.0f);
        EXPECT_EQ(m.d, 2.0f);
        // The doubled width fills all 1100 pixels, so left and right have no room to move the
        // movie and tx stays 0 in every row.
        EXPECT_EQ(m.tx.get(), 0) << c.script;
        EXPECT_EQ(m.ty.get(), c.ty) << c.script;
    }
    // Units above 255 are ignored too.
    const char16_t units[] = {u'\u0154', u't'};
    EXPECT_EQ(
        stage_align_from_script(pennon_wstr::WStr::from_wide({reinterpret_cast<const std::uint16_t*>(units), 2})).bits,
        StageAlign::TOP);
    // A forced alignment stays.
    h->run([](UpdateContext& ctx) {
        // The flag is set directly in the settings, so the refusal comes from the setter itself:
        // it returns false and leaves the old value, here the 15 from the last table row.
        ctx.root.stage_settings.forced_align = true;
        EXPECT_FALSE(set_stage_align(ctx, StageAlign{StageAlign::BOTTOM}));
        EXPECT_EQ(ctx.root.stage_settings.align.bits, 15);
    });
    EXPECT_TRUE(take().empty());  // ShowAll never resizes
}

// NoScale: the stage takes the viewport's size in pixels, and scripts hear
// only of real changes; ExactFit stretches without ever resizing.
TEST_F(StageTest, ResizeEventsOnlyWhenANoScaleStageChangesSize) {
    // Each pass starts a new player, so the AVM1 and the AS3 run share neither settings nor
    // recorded lines.
    for (bool as3 : {false, true}) {
        start(as3);
        // An AS3 stage receives events on its own script object; an AVM1 movie needs the level 0
        // clip before anything is broadcast.
        if (!as3) add_level0();
        const std::string resize = as3 ? "Event(resize)" : "Stage.onResize()";
        h->run([](UpdateContext& ctx) { EXPECT_TRUE(set_stage_scale_mode(ctx, StageScaleMode::NoScale)); });
        EXPECT_EQ(take(), std::vector<std::string>{resize});  // 550 x 400 became 1100 x 1000
        // The same size again, so it must add nothing to the list.
        viewport(1100, 1000, 1.0);
        // 1101 / 2 is 550.5 and 1000 / 2 is 500, so the stage goes from 1100 x 1000 to 551 x 500
        // and one event is sent.
        viewport(1101, 1000, 2.0);  // 550.5 rounds up to 551
        // 1102 / 2 is exactly 551. The viewport changed but the rounded stage size did not, so the
        // single event below belongs to the call before.
        viewport(1102, 1000, 2.0);  // 551 again
        EXPECT_EQ(take(), std::vector<std::string>{resize}) << as3;
        EXPECT_EQ(settings().stage_width, 551u);
        EXPECT_EQ(settings().stage_height, 500u);
        h->run([](UpdateContext& ctx) { EXPECT_TRUE(set_stage_scale_mode(ctx, StageScaleMode::ExactFit)); });
        EXPECT_EQ(take(), std::vector<std::string>{});  // back to the movie's size: not a NoScale stage
        // Narrower than the movie, twice its width, and wider still: the horizontal scale follows
        // as about 0.55, 2 and 3.64 while the stage stays 550 wide.
        for (std::uint32_t w : {300u, 1100u, 2000u}) {
            viewport(w, 700, 1.0);
            EXPECT_EQ(settings().stage_width, 550u);
            EXPECT_FLOAT_EQ(settings().viewport_matrix.a, static_cast<float>(w / 550.0));
        }
        EXPECT_TRUE(take().empty()) << as3;
        if (as3) {
            // The AS3 stage object is the target.
            h->run([&](UpdateContext& ctx) {
                // The stage's script object is looked up inside run, since it is reached through
                // the context. Every target since the player was built is compared, not just those
                // of the last step.
                for (const void* t : avm2->targets) EXPECT_EQ(t, avm2_object(*stage_of(ctx)).payload());
            });
        }
    }
}

// An AVM1 movie hears of its stage only through level 0; a forced scale mode
// stays.
TEST_F(StageTest, AvmOneHearsNothingWithoutLevelZero) {
    start(false);
    // The stage does grow from 550 x 400 to 1100 x 1000 here, so the silence comes from the
    // missing level 0 and not from an unchanged size.
    h->run([](UpdateContext& ctx) { set_stage_scale_mode(ctx, StageScaleMode::NoScale); });
    h->player->set_fullscreen(true);
    EXPECT_TRUE(take().empty());
    // What happened earlier is not replayed: once the clip exists, only the two later changes are
    // heard.
    add_level0();
    // The stage is still in NoScale mode, so 700 x 500 at factor 1 is a new stage size and gives
    // the resize.
    viewport(700, 500, 1.0);
    h->player->set_fullscreen(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"Stage.onResize()", "Stage.onFullScreen(false)"}));
    h->run([](UpdateContext& ctx) {
        ctx.root.stage_settings.forced_scale_mode = true;
        // As with a forced alignment, the setter reports the refusal by returning false and keeps
        // the current mode.
        EXPECT_FALSE(set_stage_scale_mode(ctx, StageScaleMode::ShowAll));
        EXPECT_EQ(ctx.root.stage_settings.scale_mode, StageScaleMode::NoScale);
    });
}

TEST_F(StageTest, AsThreeStageGetsItsObjectsOnceAndFullScreenEvents) {
    start(true);
    h->run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        const GcErased object = avm2_object(stage);
        // A failing ASSERT leaves only this lambda; the full-screen part of the test would still
        // run.
        ASSERT_TRUE(object);
        EXPECT_EQ(stage.as<StageRecord>()->stage3ds.size(), 4u);
        // A second set-up must change nothing: the object keeps its identity and the count of
        // stage3ds stays at four, so references scripts hold remain valid.
        make_stage_avm2_object(ctx);
        EXPECT_EQ(avm2_object(stage), object);
        EXPECT_EQ(avm2->stage3ds_made, 4);
        // The default projection, stored on the stage.
        EXPECT_EQ(stage.base().rare_or_null()->perspective_projection, (PerspectiveProjection{250, 250, 55}));
        set_stage_perspective_projection(stage, PerspectiveProjection{10, 20, 30});
        EXPECT_EQ(stage.base().rare_or_null()->perspective_projection, (PerspectiveProjection{10, 20, 30}));
        // Passing no projection puts the default back instead of leaving the field empty.
        set_stage_perspective_projection(stage, std::nullopt);
        EXPECT_EQ(stage.base().rare_or_null()->perspective_projection, default_stage_projection());
    });
    // Each call changes the state, so each sends one event, whose last value is the state just
    // entered.
    h->player->set_fullscreen(true);
    h->player->set_fullscreen(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"FullScreenEvent(fullScreen, false, false, true)",
                                                "FullScreenEvent(fullScreen, false, false, false)"}));
    h->run([&](UpdateContext& ctx) {
        for (const void* t : avm2->targets) EXPECT_EQ(t, avm2_object(*stage_of(ctx)).payload());
    });
}

}  // namespace
}  // namespace pennon_display::stage_test
