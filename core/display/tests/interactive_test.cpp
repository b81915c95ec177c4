// Clip-event delivery, the kind filters, AS3 mouse and roll events through a
// recording AS3 side, and the helpers of interactive objects.
#include <cmath>
#include <limits>
#include <map>

#include "core/display/avm2_pick.hpp"
#include "core/display/interactive.hpp"
#include "core/display/tests/fixture.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_display::interactive_test {
namespace {

using namespace testing;
using pennon_core::ScriptEvent;
using pennon_core::ScriptEventResult;

// Records dispatched events; `listening` maps a type to whether a listener hears it.
class RecordingAvm2 final : public pennon_core::NullAvm2Side {
public:
    // One dispatched event. The type is copied into a string because the event's own may not
    // outlive the call.
    struct Sent {
        // Used only for comparing identity with another object's payload(); it is never read
        // through.
        const void* target;
        std::string type;
        bool bubbles;
        bool simulate;
        std::int32_t delta;
    };
    // Grows until a test clears it. Making and adding objects may send events too, so tests clear
    // it just before the step they look at.
    std::vector<Sent> sent;
    std::map<std::string, bool> listening;
    bool is_set_up() const override { return true; }
    std::optional<GcErased> construct_script_object(UpdateContext& ctx, GcErased) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
    // Records the event before looking for a listener, so events that nobody hears are in the list
    // as well.
    ScriptEventResult dispatch_event(UpdateContext&, GcErased, GcErased target, const ScriptEvent& e) override {
        sent.push_back({target.payload(), std::string(e.type), e.bubbles, e.simulate, e.delta});
        // find, not operator[], so that asking about a type doesn't add it to the map. A type that
        // isn't there counts as not heard.
        auto it = listening.find(std::string(e.type));
        return {it != listening.end() && it->second, false};
    }
};

// Clip rules that record which clips heard an event; the clip `handles`
// names takes it. Clips have no other rules.
class RecordingClips final : public pennon_core::MovieClipRules {
public:
    std::vector<const void*> heard;
    // The payload of the one clip that takes events; while it is empty, every clip lets the event
    // pass and a walk runs to its end.
    std::optional<const void*> handles;
    // The clip is noted before the answer is given, so the one that takes the event is the last in
    // the list.
    bool dispatch(UpdateContext&, const DisplayObject& o, const ClipEvent&) override {
        heard.push_back(o.erase().payload());
        return handles && *handles == o.erase().payload();
    }
    bool is_button_mode(UpdateContext&, const DisplayObject&) override { return false; }
    std::optional<DisplayObject> mouse_pick_avm1(UpdateContext&, const DisplayObject&, Point, bool) override {
        return std::nullopt;
    }
    Avm2MousePick mouse_pick_avm2(UpdateContext&, const DisplayObject&, Point, bool,
                                  const pennon_render::Matrix&) override {
        return Avm2MousePick::miss();
    }
    void avm1_unload(UpdateContext&, const DisplayObject&) override {}
};

struct Interactive : ::testing::Test {
    // Belongs to the harness made in SetUp. A test that puts another harness into h, as the
    // event-order test does, can't use this pointer afterwards.
    RecordingAvm2* avm2 = nullptr;
    std::unique_ptr<Harness> h;
    void SetUp() override {
        auto side = std::make_unique<RecordingAvm2>();
        avm2 = side.get();
        pennon_core::PlayerBuilder b;
        b.with_avm2(std::move(side));
        h = std::make_unique<Harness>(std::move(b));
    }
    // Dereferences the conversion without a check, so it may be called only with interactive
    // kinds, the seven in the table below.
    static InteractiveObject io(const DisplayObject& o) { return *InteractiveObject::from(o); }
};

TEST(InteractiveHandle, KindsConvertBothWays) {
    // Fixes the numbers as well as the pairing: reordering InteractiveKind fails here even if the
    // two conversions still agree with each other.
    const std::pair<Kind, int> table[] = {{Kind::Stage, 0},        {Kind::Avm1Button, 1}, {Kind::Avm2Button, 2},
                                          {Kind::MovieClip, 3},    {Kind::EditText, 4},   {Kind::TextLine, 5},
                                          {Kind::LoaderDisplay, 6}};
    for (auto [k, i] : table) {
        EXPECT_EQ(static_cast<int>(InteractiveObject::kind_of(k)), i);
        EXPECT_EQ(InteractiveObject::display_kind(static_cast<InteractiveKind>(i)), k);
    }
}

TEST_F(Interactive, MouseEventsVisitTopmostFirstKeyEventsBottomFirst) {
    auto clips = std::make_unique<RecordingClips>();
    // Taken before the rules are moved into the kinds; the object itself stays where it is, so the
    // reference holds for as long as the new harness does.
    RecordingClips& scope = *clips;
    pennon_core::DisplayKinds kinds;
    kinds.movie_clip = std::move(clips);
    pennon_core::PlayerBuilder b;
    b.with_avm2(std::make_unique<RecordingAvm2>()).with_display_kinds(std::move(kinds));
    h = std::make_unique<Harness>(std::move(b));
    h->run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto parent = make(ctx, Kind::MovieClip, movie);
        std::vector<DisplayObject> kids;
        // Child d sits at depth d and at index d - 1 of kids, so 3 is the topmost.
        for (int d = 1; d <= 3; ++d) {
            kids.push_back(make(ctx, Kind::MovieClip, movie));
            replace_at_depth(ctx, parent, kids.back(), d);
        }
        // Turns a short order into payloads: 0 stands for the parent and n for the child at depth
        // n. {3, 2, 1, 0} thus reads as topmost child first and the parent last.
        auto ids = [&](std::initializer_list<int> order) {
            std::vector<const void*> out;
            for (int i : order) out.push_back(i == 0 ? parent.erase().payload() : kids[i - 1].erase().payload());
            return out;
        };
        // False because no clip takes the event, which is also what lets the walk reach all four
        // clips. The parent comes after its children in both orders.
        EXPECT_FALSE(handle_clip_event(ctx, io(parent), ClipEvent::of(ClipEventKind::MouseDown)));
        EXPECT_EQ(scope.heard, ids({3, 2, 1, 0}));
        scope.heard.clear();
        EXPECT_FALSE(handle_clip_event(ctx, io(parent), ClipEvent::of(ClipEventKind::KeyDown)));
        EXPECT_EQ(scope.heard, ids({1, 2, 3, 0}));
        // The first child that handles it ends the walk.
        scope.heard.clear();
        scope.handles = kids[1].erase().payload();
        EXPECT_TRUE(handle_clip_event(ctx, io(parent), ClipEvent::of(ClipEventKind::KeyDown)));
        // Child 1 let the event pass and child 2 took it, so neither child 3 nor the parent was
        // asked.
        EXPECT_EQ(scope.heard, ids({1, 2}));
        // A mouse-disabled object takes nothing, its children neither.
        scope.heard.clear();
        // The flag is about the mouse, yet it shuts out the key event that follows too.
        io(parent).base_mut().set_interactive(interactive_flag::MOUSE_ENABLED, false);
        EXPECT_FALSE(handle_clip_event(ctx, io(parent), ClipEvent::of(ClipEventKind::KeyDown)));
        EXPECT_TRUE(scope.heard.empty());
    });
}

TEST_F(Interactive, KindFilters) {
    h->run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto button = make(ctx, Kind::Avm1Button, movie);
        button.base_mut().set(flag::VISIBLE, false);
        // The button is invisible in both checks, so the state alone decides: a roll-out passes in
        // state 1 and is refused in state 0.
        button.as<Avm1ButtonRecord>().write(ctx.mc).state = 1;  // over
        EXPECT_TRUE(filter_clip_event(ctx, io(button), ClipEvent::roll_out(std::nullopt)));
        button.as<Avm1ButtonRecord>().write(ctx.mc).state = 0;
        EXPECT_FALSE(filter_clip_event(ctx, io(button), ClipEvent::roll_out(std::nullopt)));
        // A key press to a button inside a button is refused.
        auto outer = make(ctx, Kind::Avm1Button, movie);
        auto inner = make(ctx, Kind::Avm1Button, movie);
        replace_at_depth(ctx, outer, inner, 1);
        EXPECT_FALSE(filter_clip_event(ctx, io(inner), ClipEvent::key_press(13)));
        // The same kind of button with the same key, but its parent is not a button.
        EXPECT_TRUE(filter_clip_event(ctx, io(outer), ClipEvent::key_press(13)));

        // An invisible clip still takes ReleaseOutside while enabled; a disabled one still KeyPress.
        auto clip = make(ctx, Kind::MovieClip, movie);
        // Run before the rest because a later step defines `enabled` on the clip's script object.
        post_instantiation(ctx, clip, Instantiator::Timeline);
        clip.base_mut().set(flag::VISIBLE, false);
        EXPECT_TRUE(filter_clip_event(ctx, io(clip), ClipEvent::of(ClipEventKind::ReleaseOutside)));
        EXPECT_FALSE(filter_clip_event(ctx, io(clip), ClipEvent::press()));
        // Visible again, so that the refusal of the next press can only come from `enabled`.
        clip.base_mut().set(flag::VISIBLE, true);
        ctx.avm1.define_value(ctx, avm1_object(clip), "enabled", false);
        EXPECT_FALSE(filter_clip_event(ctx, io(clip), ClipEvent::press()));
        // Being disabled stops the press but neither the key press nor EnterFrame.
        EXPECT_TRUE(filter_clip_event(ctx, io(clip), ClipEvent::key_press(13)));
        EXPECT_TRUE(filter_clip_event(ctx, io(clip), ClipEvent::of(ClipEventKind::EnterFrame)));

        auto field = make(ctx, Kind::EditText, movie);
        // A text field takes the press but not the release that follows it.
        EXPECT_TRUE(filter_clip_event(ctx, io(field), ClipEvent::press()));
        EXPECT_FALSE(filter_clip_event(ctx, io(field), ClipEvent::release()));
    });
}

TEST_F(Interactive, ReleaseGivesClickOrDoubleClick) {
    h->run([&](UpdateContext& ctx) {
        auto clip = make(ctx, Kind::MovieClip, make_movie(ctx.mc, 10, true));
        // Events are sent to the script object, so the clip needs one before anything can be
        // dispatched to it.
        set_avm2_object(ctx, clip, *avm2->construct_script_object(ctx, clip.erase()));
        struct Case {
            std::uint32_t index;
            bool double_clicks;
            const char* type;
        };
        // A double click needs both the index and the flag: index 1 with the flag gives
        // doubleClick, index 2 with the flag gives click, and index 1 without it gives click.
        for (const Case& c : {Case{1, true, "doubleClick"}, Case{2, true, "click"}, Case{1, false, "click"}}) {
            avm2->sent.clear();
            io(clip).base_mut().set_interactive(interactive_flag::DOUBLE_CLICK_ENABLED, c.double_clicks);
            event_dispatch_to_avm2(ctx, io(clip), ClipEvent::release(c.index));
            // One release sends a single event: doubleClick takes the place of click and doesn't
            // come in addition. The assertion also guards the access to sent[0].
            ASSERT_EQ(avm2->sent.size(), 1u);
            EXPECT_EQ(avm2->sent[0].type, c.type);
        }
    });
}

TEST_F(Interactive, APressIsHandledWhenItsClickWouldBeHeard) {
    h->run([&](UpdateContext& ctx) {
        auto clip = make(ctx, Kind::MovieClip, make_movie(ctx.mc, 10, true));
        set_avm2_object(ctx, clip, *avm2->construct_script_object(ctx, clip.erase()));
        // The press sends mouseDown and then tries a click marked simulate, to learn whether a
        // listener would hear it. Nobody listens yet, so the press counts as not handled.
        EXPECT_FALSE(event_dispatch_to_avm2(ctx, io(clip), ClipEvent::press()));
        ASSERT_EQ(avm2->sent.size(), 2u);
        EXPECT_EQ(avm2->sent[0].type, "mouseDown");
        EXPECT_EQ(avm2->sent[1].type, "click");
        EXPECT_TRUE(avm2->sent[1].simulate);
        // Only the click has a listener; mouseDown still goes unheard, so the true below comes
        // from the simulated click.
        avm2->listening["click"] = true;
        EXPECT_TRUE(event_dispatch_to_avm2(ctx, io(clip), ClipEvent::press()));
        // An AVM1 button never answers AS3 events.
        auto button = make(ctx, Kind::Avm1Button, make_movie(ctx.mc, 10, true));
        // The movie is ActionScript 3 and the click listener is still set, so it is the button's
        // kind that refuses.
        EXPECT_FALSE(event_dispatch_to_avm2(ctx, io(button), ClipEvent::press()));
    });
}

TEST(InteractiveWheel, DeltaInLines) {
    using D = pennon_core::MouseWheelDelta;
    // 250 pixels come to 2 lines, the fraction being dropped. 1e12 stops at the largest 32-bit
    // value and NaN becomes 0: both need handling before the conversion, since casting such a
    // double to an integer is undefined in C++.
    const std::pair<D, std::int32_t> table[] = {{{D::Unit::Lines, 3}, 3},
                                                {{D::Unit::Pixels, 250}, 2},
                                                {{D::Unit::Lines, 1e12}, std::numeric_limits<std::int32_t>::max()},
                                                {{D::Unit::Lines, std::nan("")}, 0}};
    for (const auto& [d, want] : table) EXPECT_EQ(wheel_lines(d), want);
}

TEST_F(Interactive, RollOverRunsUpToTheCommonAncestor) {
    h->run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        auto mk = [&] {
            auto o = make(ctx, Kind::MovieClip, movie);
            set_avm2_object(ctx, o, *avm2->construct_script_object(ctx, o.erase()));
            return o;
        };
        auto parent = mk(), a = mk(), b = mk();
        insert_at_index(ctx, stage, parent, 0);
        insert_at_index(ctx, parent, a, 0);
        insert_at_index(ctx, parent, b, 1);
        // Drops whatever was sent while the clips were added, so the counts below cover the roll
        // events alone.
        avm2->sent.clear();
        // The pointer comes from b, whose common ancestor with a is parent. The walk starts at a
        // and stops before parent, which the pointer never left, so one event is sent.
        dispatch_roll_events(ctx, "rollOver", a, io(b));
        ASSERT_EQ(avm2->sent.size(), 1u);
        EXPECT_EQ(avm2->sent[0].target, a.erase().payload());
        // The walk sends each object its own event; bubbling would bring it to the ancestors a
        // second time.
        EXPECT_FALSE(avm2->sent[0].bubbles);
        avm2->sent.clear();
        // With no other object there is no common ancestor to stop at: a hears it first, then
        // parent. The count of 2 shows that the stage gets none.
        dispatch_roll_events(ctx, "rollOver", a, std::nullopt);
        ASSERT_EQ(avm2->sent.size(), 2u);
        EXPECT_EQ(avm2->sent[1].target, parent.erase().payload());

        EXPECT_TRUE(lowest_common_ancestor(a, a) == std::optional(a));
        EXPECT_TRUE(lowest_common_ancestor(a, b) == std::optional(parent));
        // Never added anywhere, so its chain of parents doesn't meet that of a.
        auto loose = mk();
        EXPECT_FALSE(lowest_common_ancestor(a, loose).has_value());
    });
}

TEST_F(Interactive, RootClipIsNeverTabbable) {
    h->run([&](UpdateContext& ctx) {
        auto clip = make(ctx, Kind::MovieClip, make_movie(ctx.mc, 10, true));
        // Set explicitly, so the refusal further down is due to the root mark and not to a
        // default.
        io(clip).base_mut().tab_enabled = true;
        EXPECT_TRUE(is_tabbable(ctx, io(clip)));
        clip.base_mut().flags |= flag::IS_ROOT;
        EXPECT_FALSE(is_tabbable(ctx, io(clip)));
    });
}

TEST_F(Interactive, AContainerTakesAChildsPick) {
    h->run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto container = make(ctx, Kind::MovieClip, movie);
        auto child = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, container, child, 0);
        using P = Avm2MousePick;
        // Reduces a pick to its kind and the address of its target, with null for a pick without
        // one, so that both can be compared at once.
        auto kind_and_target = [](const P& p) {
            return std::pair(p.kind, p.target ? p.target->display().erase().payload() : nullptr);
        };
        const void* c = container.erase().payload();
        const void* k = child.erase().payload();
        auto hit = P::hit(io(child));
        // A child that was hit stays the target. If the child passes the pick on, the container
        // becomes the target, and a miss remains a miss.
        EXPECT_EQ(kind_and_target(combine_child_pick(hit, io(container))), std::pair(P::Kind::Hit, k));
        EXPECT_EQ(kind_and_target(combine_child_pick(P::propagate(), io(container))), std::pair(P::Kind::Hit, c));
        EXPECT_EQ(combine_child_pick(P::miss(), io(container)).kind, P::Kind::Miss);
        // With mouse_children off the container takes the place of the child as the target, though
        // the hit itself still counts.
        container_write(ctx.mc, container).mouse_children = false;
        EXPECT_EQ(kind_and_target(combine_child_pick(hit, io(container))), std::pair(P::Kind::Hit, c));
        // Now neither the child nor the container may be the target, so the pick is handed on to
        // the container's own parent.
        io(container).base_mut().set_interactive(interactive_flag::MOUSE_ENABLED, false);
        EXPECT_EQ(combine_child_pick(hit, io(container)).kind, P::Kind::PropagateToParent);
        // A stage or an AVM1 button never picks for AS3.
        EXPECT_EQ(mouse_pick_avm2(ctx, io(*stage_of(ctx)), pt(0, 0), false).kind, P::Kind::Miss);
    });
}

}  // namespace
}  // namespace pennon_display::interactive_test
