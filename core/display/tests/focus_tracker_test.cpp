// The focus change and its highlight, keyboard focus events that a listener
// cancels, focus dropped on removal, and arrow-key ranking.
#include "core/display/focus_tracker.hpp"
#include "core/display/avm2_pick.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/backend/ui.hpp"
#include "core/display/tests/fixture.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_display::focus_tracker_test {
namespace {

using namespace testing;

// Focus events are recorded; "keyFocusChange" is cancelled while `cancel` is set.
class FocusAvm2 final : public pennon_core::NullAvm2Side {
public:
    std::vector<std::string> sent;
    bool cancel = false;
    bool is_set_up() const override { return true; }
    std::optional<GcErased> construct_script_object(UpdateContext& ctx, GcErased) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
    // Records the type of every event, cancelled or not, so a test can check the order as well as
    // the absence of events. The second result is true only for "keyFocusChange" while `cancel` is
    // set; "focusIn" and the rest go through untouched.
    pennon_core::ScriptEventResult dispatch_event(UpdateContext&, GcErased, GcErased,
                                                  const pennon_core::ScriptEvent& e) override {
        sent.emplace_back(e.type);
        return {false, cancel && e.type == "keyFocusChange"};
    }
};

// Runs each test against a new player whose ActionScript 3 side is a FocusAvm2. The builder takes
// ownership of that side, so `avm2` is a borrowed pointer, read before the move and usable only
// while `h` lives.
struct Focus : ::testing::Test {
    FocusAvm2* avm2 = nullptr;
    std::unique_ptr<Harness> h;
    void SetUp() override {
        auto side = std::make_unique<FocusAvm2>();
        avm2 = side.get();
        pennon_core::PlayerBuilder b;
        b.with_avm2(std::move(side));
        h = std::make_unique<Harness>(std::move(b));
        // The stage of an ActionScript 3 movie.
        h->run([](UpdateContext& ctx) { container_write(ctx.mc, *stage_of(ctx)).is_action_script_3 = true; });
    }
    // A button-like AS3 clip with bounds given by a leaf child.
    DisplayObject sprite(UpdateContext& ctx, std::int32_t x, std::int32_t y) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto clip = make(ctx, Kind::MovieClip, movie);
        set_avm2_object(ctx, clip, *avm2->construct_script_object(ctx, clip.erase()));
        // Set explicitly so that the clip takes part in tab and arrow navigation, which the tests
        // below depend on.
        InteractiveObject::from(clip)->base_mut().tab_enabled = true;
        // The clip draws nothing itself, so this 200 by 200 twip leaf gives it its extent. With
        // the offset set below, sprite(ctx, 400, 0) covers x 400 to 600 and y 0 to 200 on the
        // stage.
        auto leaf = make_graphic(ctx.mc, movie, rect_shape(0, 0, 200, 200));
        insert_at_index(ctx, clip, leaf, 0);
        clip.base_mut().matrix.tx = swf::Twips{x};
        clip.base_mut().matrix.ty = swf::Twips{y};
        // Inserting at the current child count appends, so sprites stand on the stage in the order
        // a test makes them.
        insert_at_index(ctx, *stage_of(ctx), clip, container_of(*stage_of(ctx))->num_children());
        return clip;
    }
};

TEST_F(Focus, FocusingTheFocusedObjectTellsNobody) {
    h->run([&](UpdateContext& ctx) {
        auto a = sprite(ctx, 0, 0);
        auto tracker = FocusTracker::of(ctx);
        tracker.set_internal(ctx, InteractiveObject::from(a), false);
        // Nothing had the focus before, so "focusIn" is the only event expected here. The list is
        // then cleared, so that anything sent by the second, identical call would show.
        EXPECT_EQ(avm2->sent, (std::vector<std::string>{"focusIn"}));
        EXPECT_EQ(tracker.highlight(), 0);
        avm2->sent.clear();
        tracker.set_internal(ctx, InteractiveObject::from(a), false);
        EXPECT_TRUE(avm2->sent.empty());
    });
}

// As these tests read it, highlight() is 0 for a focused object whose rectangle is allowed, 1 when
// a setting turns the rectangle off, and 2 when nothing has the focus. The steps must run in this
// order, since each builds on the settings left by the one before.
TEST_F(Focus, HighlightFollowsTheFocusRectangleSetting) {
    h->run([&](UpdateContext& ctx) {
        auto a = sprite(ctx, 0, 0);
        auto tracker = FocusTracker::of(ctx);
        InteractiveObject::from(a)->base_mut().focus_rect = false;
        tracker.set_internal(ctx, InteractiveObject::from(a), false);
        EXPECT_EQ(tracker.highlight(), 1);
        // With the object's own setting empty, the stage's setting decides: first it allows the
        // rectangle (0), then it is turned off (1).
        InteractiveObject::from(a)->base_mut().focus_rect.reset();
        tracker.update_highlight(ctx);
        EXPECT_EQ(tracker.highlight(), 0);
        stage_record(ctx).write(ctx.mc).stage_focus_rect = false;
        tracker.update_highlight(ctx);
        EXPECT_EQ(tracker.highlight(), 1);
        tracker.set_internal(ctx, std::nullopt, false);
        EXPECT_EQ(tracker.highlight(), 2);
    });
}

TEST_F(Focus, CancelledKeyFocusChangeKeepsTheFocus) {
    h->run([&](UpdateContext& ctx) {
        auto a = sprite(ctx, 0, 0);
        // A second tab stop is needed: with `a` alone, a focus that stays put would prove nothing
        // about the cancellation.
        sprite(ctx, 0, 400);
        auto tracker = FocusTracker::of(ctx);
        tracker.set_internal(ctx, InteractiveObject::from(a), false);
        // Hidden first, so that the 0 expected after the cancelled tab can only come from a
        // recomputation.
        tracker.hide_highlight();
        avm2->cancel = true;
        tracker.tab(ctx, false);
        EXPECT_TRUE(tracker.get() == InteractiveObject::from(a));
        // The highlight is recomputed all the same.
        EXPECT_EQ(tracker.highlight(), 0);
        // The same key without the cancellation does move the focus, which shows that the
        // cancellation alone held it before.
        avm2->cancel = false;
        tracker.tab(ctx, false);
        EXPECT_FALSE(tracker.get() == InteractiveObject::from(a));
    });
}

TEST_F(Focus, RemovalDropsTheFocus) {
    h->run([&](UpdateContext& ctx) {
        auto a = sprite(ctx, 0, 0);
        auto tracker = FocusTracker::of(ctx);
        tracker.set_internal(ctx, InteractiveObject::from(a), false);
        remove_child(ctx, *stage_of(ctx), a);
        // The focus is kept in two places, the tracker and a flag on the object, and removal has
        // to clear both.
        EXPECT_FALSE(tracker.get().has_value());
        EXPECT_FALSE(InteractiveObject::from(a)->base().has_interactive(interactive_flag::HAS_FOCUS));
    });
}

TEST_F(Focus, ArrowsMoveOnlyWhileTheHighlightShows) {
    h->run([&](UpdateContext& ctx) {
        auto a = sprite(ctx, 0, 0);
        // Lies straight to the right of `a` in the same y range, so it is a valid target for both
        // key presses; only the state of the highlight differs between them.
        auto right = sprite(ctx, 400, 0);
        auto tracker = FocusTracker::of(ctx);
        tracker.set_internal(ctx, InteractiveObject::from(a), false);
        tracker.hide_highlight();
        tracker.navigate(ctx, NavigationOrdering::Right);
        EXPECT_TRUE(tracker.get() == InteractiveObject::from(a));
        tracker.update_highlight(ctx);
        tracker.navigate(ctx, NavigationOrdering::Right);
        EXPECT_TRUE(tracker.get() == InteractiveObject::from(right));
    });
}

// The keyboard the host is asked to show follows the focused text field: open
// for an editable field whose parents reach the stage, closed for a field off
// the stage, a read-only one, another kind of focus, or none.
TEST(FocusVirtualKeyboard, OpensOnlyForAnEditableFieldOnTheStage) {
    struct Ui final : pennon_core::NullUiBackend {
        // Points at a vector owned by the test body, which is declared before the harness and so
        // outlives the player that holds this backend.
        std::vector<std::string>* calls;
        explicit Ui(std::vector<std::string>* c) : calls(c) {}
        void open_virtual_keyboard() override { calls->push_back("open"); }
        void close_virtual_keyboard() override { calls->push_back("close"); }
    };
    // Fields whose editability the steps set, and no other rules of their own.
    struct Fields final : pennon_core::EditTextRules {
        bool editable = true;
        bool dispatch(UpdateContext&, const DisplayObject&, const ClipEvent&) override { return false; }
        bool is_editable(const DisplayObject&) override { return editable; }
        bool is_selectable(const DisplayObject&) override { return false; }
        bool link_under_pointer(UpdateContext&, const DisplayObject&) override { return false; }
        void focus_lost(UpdateContext&, const DisplayObject&) override {}
        void focus_gained(UpdateContext& ctx, const DisplayObject&) override {
            ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
        }
        void select_all(const DisplayObject&) override {}
        void set_text_focus(const DisplayObject&, bool) override {}
        std::optional<DisplayObject> mouse_pick_avm1(UpdateContext&, const DisplayObject&, Point, bool) override {
            return std::nullopt;
        }
        Avm2MousePick mouse_pick_avm2(UpdateContext&, const DisplayObject&, Point, bool) override {
            return Avm2MousePick::miss();
        }
    };
    auto fields = std::make_unique<Fields>();
    // Taken before the move below. Moving the pointer leaves the Fields object where it is, so the
    // steps can still change its answer through this reference once the player owns it.
    bool& editable = fields->editable;
    pennon_core::DisplayKinds kinds;
    kinds.edit_text = std::move(fields);
    std::vector<std::string> calls;
    pennon_core::PlayerBuilder b;
    b.with_ui(std::make_unique<Ui>(&calls)).with_display_kinds(std::move(kinds));
    Harness h(std::move(b));
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        auto holder = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, stage, holder, container_of(stage)->num_children());
        auto field = make(ctx, Kind::EditText, movie);
        insert_at_index(ctx, holder, field, 0);
        // The field inside it does have a parent, but the chain ends at this holder, so having a
        // parent is not enough to open the keyboard.
        auto loose_holder = make(ctx, Kind::MovieClip, movie);  // never placed on the stage
        auto loose = make(ctx, Kind::EditText, movie);
        insert_at_index(ctx, loose_holder, loose, 0);
        auto clip = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, stage, clip, container_of(stage)->num_children());
        auto tracker = FocusTracker::of(ctx);
        struct Step {
            std::optional<DisplayObject> focus;
            bool editable;
            const char* want;
        };
        // The order matters. The third and fourth steps focus `field` while it already has the
        // focus, changing only its editability, and expect "close" and then "open": the keyboard
        // must be brought up to date even when the focus does not move.
        const Step steps[] = {{field, true, "open"}, {loose, true, "close"}, {field, false, "close"},
                              {field, true, "open"}, {clip, true, "close"},  {std::nullopt, true, "close"}};
        for (const Step& s : steps) {
            editable = s.editable;
            calls.clear();
            std::optional<InteractiveObject> target;
            if (s.focus) target = InteractiveObject::from(*s.focus);
            tracker.set_internal(ctx, target, false);
            // Compares the whole list, so a step that asks for the keyboard twice, or opens and
            // closes it, fails too. The failure message gives the kind of the focused object, or
            // -1 for none.
            EXPECT_EQ(calls, (std::vector<std::string>{s.want})) << (s.focus ? int(s.focus->kind()) : -1);
        }
    });
}

TEST(NavigationOrderingKey, Table) {
    auto r = [](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) { return rect(x0, x1, y0, y1); };
    const Rect origin = r(100, 200, 100, 200);
    using D = NavigationOrdering;
    using Key = std::optional<std::pair<std::uint8_t, std::int64_t>>;
    // One candidate rectangle `b` seen from `origin` in direction `dir`. An empty `want` means
    // that `b` is no candidate, as when it lies on the opposite side.
    struct Case {
        D::Direction dir;
        Rect b;
        Key want;
    };
    // Rectangles read x0, x1, y0, y1. A first number of 0 goes with a candidate wholly past the
    // origin and within its span on the other axis; the second is then a distance, for Down 300 -
    // 100 = 200 and for Up 200 - 50 = 150. The row with 1 still overlaps the origin along the
    // direction, y 150 to 250 against 100 to 200. The row with 2 is clear of it on both axes and
    // has a sum of squares, 62,500 + 122,500 = 185,000. Pairs compare by the first number before
    // the second.
    const Case cases[] = {
        {D::Up, r(120, 180, 0, 50), Key{{0, 150}}},
        {D::Up, r(120, 180, 300, 350), std::nullopt},
        {D::Down, r(120, 180, 300, 350), Key{{0, 200}}},
        {D::Down, r(300, 350, 150, 250), Key{{1, 250}}},
        {D::Left, r(0, 50, 120, 180), Key{{0, 150}}},
        {D::Right, r(300, 350, 120, 180), Key{{0, 200}}},
        {D::Right, r(300, 350, 400, 450), Key{{2, 250 * 250 + 350 * 350}}},
        {D::Right, r(0, 50, 120, 180), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ((D{origin, c.dir}.key(c.b)), c.want) << int(c.dir);
}

}  // namespace
}  // namespace pennon_display::focus_tracker_test
