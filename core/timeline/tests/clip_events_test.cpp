// Clip events through the display list's delivery: button-mode clips jumping
// to their "_up"/"_over"/"_down" frames, and the AVM1 event methods the
// player's frame queues (Load, EnterFrame, Unload) in the order they run.
#include "core/display/interactive.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::clip_events_test {
namespace {

using pennon_display::ClipEvent;
using pennon_display::ClipEventKind;
using F = swf::types::ClipEventFlag;

// Sprite 10: frames "_up", "_over" and "_down", its square at x 0, 100, 200.
void define_button_like_sprite(swfbuild::MovieBuilder& mb, bool labelled) {
    mb.define_shape(square(1));
    swfbuild::TagStream s;
    if (labelled) s.frame_label("_up");
    s.place(place(1, 1, 0, 0)).show_frame();
    if (labelled) s.frame_label("_over");
    s.place(move(1, 100, 0)).show_frame();
    if (labelled) s.frame_label("_down");
    s.place(move(1, 200, 0)).show_frame().end();
    mb.define_sprite(10, s);
}

swfbuild::MovieBuilder button_like_movie(bool labelled, std::uint32_t events) {
    swfbuild::MovieBuilder mb(8);
    define_button_like_sprite(mb, labelled);
    auto p = place(1, 10);
    if (events) p.clip_actions = swfbuild::clip_actions(8, {{events, std::nullopt, {0x00}}});
    mb.place(p).show_frame();
    return mb;
}

DisplayObject child_at(const DisplayObject& parent, std::int32_t depth) {
    return *pennon_display::container_of(parent)->child_at_depth(depth);
}

TEST(ButtonModeJump, EachMouseEventGoesToItsFrameAndStops) {
    struct Step {
        ClipEvent event;
        std::uint16_t frame;
        std::int32_t x;
    };
    const Step steps[] = {
        {ClipEvent::roll_over(std::nullopt), 2, 100},
        {ClipEvent::press(), 3, 200},
        {ClipEvent::release(), 2, 100},
        {ClipEvent::of(ClipEventKind::DragOver), 3, 200},
        {ClipEvent::of(ClipEventKind::DragOut), 2, 100},
        {ClipEvent::of(ClipEventKind::ReleaseOutside), 1, 0},
        {ClipEvent::roll_over(std::nullopt), 2, 100},
        {ClipEvent::of(ClipEventKind::RollOut), 1, 0},
    };
    // A press handler makes the clip a button.
    TimelinePlayer p(button_like_movie(true, F::PRESS));
    p.tick();
    auto clip = child_at(p.root(), 1);
    int n = 0;
    for (const auto& s : steps) {
        p.run([&](UpdateContext& ctx) {
            play(ctx, clip);
            pennon_display::handle_clip_event(ctx, *pennon_display::InteractiveObject::from(clip), s.event);
        });
        EXPECT_EQ(current_frame(clip), s.frame) << "step " << n;
        EXPECT_FALSE(playing(clip)) << "step " << n;
        EXPECT_EQ(child_at(clip, 1).base().matrix.tx.get(), s.x) << "step " << n;
        ++n;
    }
    // Stopped at "_up": the next frames leave it there.
    p.tick();
    EXPECT_EQ(current_frame(clip), 1);
}

TEST(ButtonModeJump, NoJumpWithoutButtonModeOrWithoutTheLabel) {
    struct Case {
        const char* name;
        bool labelled;
        std::uint32_t events;
    };
    const Case cases[] = {
        {"a clip that is no button", true, 0},
        {"a clip whose handler is no mouse event", true, F::ENTER_FRAME},
        {"a button without the frame labels", false, F::PRESS},
    };
    for (const auto& c : cases) {
        TimelinePlayer p(button_like_movie(c.labelled, c.events));
        p.tick();
        auto clip = child_at(p.root(), 1);
        p.run([&](UpdateContext& ctx) {
            pennon_display::handle_clip_event(ctx, *pennon_display::InteractiveObject::from(clip),
                                              ClipEvent::roll_over(std::nullopt));
        });
        EXPECT_EQ(current_frame(clip), 1) << c.name;
        EXPECT_TRUE(playing(clip)) << c.name;
    }
}

// The null AVM1 side, noting every method call as "clip.method", the clip by
// its instance name ("root" for the level). Every object has an onUnload
// handler, so removed clips wait for their Unload.
class MethodRecorder final : public pennon_core::NullAvm1Side {
public:
    explicit MethodRecorder(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}
    std::optional<pennon_core::ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                         std::string_view name) override {
        if (name == "onUnload") return pennon_core::ScriptValue(true);
        return NullAvm1Side::get_property(ctx, object, name);
    }
    pennon_gc::GcErased construct_script_object(UpdateContext& ctx, pennon_gc::GcErased display_object) override {
        auto object = NullAvm1Side::construct_script_object(ctx, display_object);
        clips_.emplace_back(object, display_object);
        return object;
    }
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, pennon_gc::GcErased object, std::string_view name,
        std::span<const pennon_core::ScriptValue>) override {
        std::string clip = "?";
        for (const auto& [script, display] : clips_) {
            if (!(script == object)) continue;
            const auto& n = DisplayObject::from_erased(display).base().name;
            clip = n ? pennon_wstr::WStrToUtf8(n->as_wstr()).to_utf8_lossy().into_string() : "";
            if (clip.empty()) clip = "root";
        }
        calls_->push_back(clip + "." + std::string(name));
        return std::nullopt;
    }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
    std::vector<std::pair<pennon_gc::GcErased, pennon_gc::GcErased>> clips_;
};

swfbuild::Place named(std::uint16_t depth, std::uint16_t id, const char* name) {
    auto p = place(depth, id);
    p.name = name;
    return p;
}

// The root places "a", then "b", removes "a" and runs one more frame.
swfbuild::MovieBuilder four_frames(std::uint8_t version) {
    swfbuild::MovieBuilder mb(version);
    swfbuild::TagStream empty;
    empty.show_frame().end();
    mb.define_sprite(10, empty);
    mb.place(named(1, 10, "a")).show_frame();
    mb.place(named(2, 10, "b")).show_frame();
    mb.remove(1).show_frame();
    mb.show_frame();
    return mb;
}

TEST(QueuedEventMethods, LoadEnterFrameAndUnloadInTheOrderOfTheExecutionList) {
    auto calls = std::make_shared<std::vector<std::string>>();
    TimelinePlayer p(four_frames(6), std::nullopt, std::make_unique<MethodRecorder>(calls));
    auto frame = [&] {
        calls->clear();
        p.tick();
        return *calls;
    };
    using V = std::vector<std::string>;
    // A child hears Load before its first frame, the level after its own.
    EXPECT_EQ(frame(), (V{"a.onLoad", "root.onLoad"}));
    // Newest clip first; a clip placed this frame hears Load, not EnterFrame.
    EXPECT_EQ(frame(), (V{"a.onEnterFrame", "root.onEnterFrame", "b.onLoad"}));
    // "a" hears EnterFrame, then the root's frame removes it: only its unload
    // action still runs.
    EXPECT_EQ(frame(), (V{"b.onEnterFrame", "root.onEnterFrame", "a.onUnload"}));
    // The unloaded clip has left the list.
    EXPECT_EQ(frame(), (V{"b.onEnterFrame", "root.onEnterFrame"}));
    p.run([&](UpdateContext& ctx) {
        int linked = 0;
        for (auto c = pennon_display::stage_record(ctx)->avm1_exec_head; c;
             c = c->as<pennon_display::MovieClipRecord>()->next_in_exec_list)
            ++linked;
        EXPECT_EQ(linked, 2);
    });
}

TEST(QueuedEventMethods, NoneBeforeVersion6) {
    auto calls = std::make_shared<std::vector<std::string>>();
    TimelinePlayer p(four_frames(5), std::nullopt, std::make_unique<MethodRecorder>(calls));
    for (int i = 0; i < 4; ++i) p.tick();
    EXPECT_TRUE(calls->empty());
}

}  // namespace
}  // namespace pennon_timeline::testing::clip_events_test
