// AVM1 buttons read from a DefineButton2 made with the SWF-building test
// library: which children each state shows and which survive a change, the
// hit area that is picked but never drawn, and the actions a dispatch queues.
#include <variant>

#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/player/gc_root.hpp"
#include "core/timeline/tests/avm1_button_fixture.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline::avm1_button_state_test {
namespace {

using namespace testing;
using pennon_display::ClipEvent;
using pennon_display::ClipEventKind;
using pennon_display::InteractiveObject;
using swf::types::ButtonState;

constexpr std::uint16_t kButton = 10;
constexpr std::uint8_t UP = ButtonState::UP, OVER = ButtonState::OVER, DOWN = ButtonState::DOWN,
                       HIT = ButtonState::HIT_TEST;

// Depth 1 holds character 1 in the up and over states and character 2 in down; depth 2 holds 2 in
// up and 3 in over and down; depth 3 is filled in down only. A change of state therefore meets a
// kept child, a replaced one, an added one and a removed one. Character 4 is the largest shape and
// belongs to the hit area alone.
swfbuild::MovieBuilder button_movie(std::uint8_t version) {
    swfbuild::MovieBuilder m(version);
    m.define_shape(square(1, 200)).define_shape(square(2, 400)).define_shape(square(3, 100));
    m.define_shape(square(4, 1000));
    m.define_button_2(kButton,
                      {
                          record(UP, 1, 1),
                          record(OVER, 1, 1, swfbuild::Matrix::translate(50, 60)),
                          record(DOWN, 2, 1),
                          record(UP, 2, 2),
                          record(OVER | DOWN, 3, 2),
                          record(DOWN, 3, 3),
                          record(HIT, 4, 4),
                      },
                      {
                          {13 << 9, {0x07}},  // key press Enter: stop
                          {0x0004, {0x06}},   // over-up to over-down: play
                      });
    m.show_frame();
    return m;
}

struct Queued {
    std::string what;  // "action <first byte>" or "method <name>"
    const void* clip;
};

// Empties the queue, so tests also call it to throw away actions they do not examine. An action is
// identified by its first bytecode byte, so the key action {0x07} reads "action 7"; the bytecode
// must not be empty. Actions of other kinds are removed without being listed.
std::vector<Queued> drain(UpdateContext& ctx) {
    std::vector<Queued> out;
    while (auto a = ctx.root.actions.pop()) {
        if (auto* n = std::get_if<pennon_core::NormalAction>(&a->action)) {
            EXPECT_EQ(n->name, "[Button event]");
            out.push_back({"action " + std::to_string(n->bytecode.data()[0]), a->clip.payload()});
        } else if (auto* m = std::get_if<pennon_core::MethodAction>(&a->action)) {
            out.push_back({"method " + m->name, a->clip.payload()});
        }
    }
    return out;
}

struct Avm1ButtonStates : ::testing::Test {
    Harness h;
    DisplayObject root, button;
    // The root must exist before the button, which becomes its child at depth 1 and is then
    // instantiated. Tests call this first, because `root` and `button` are unset until then.
    void place(std::uint8_t version) {
        h.load(button_movie(version));
        h.run([&](UpdateContext& ctx) {
            root = h.root_clip(ctx);
            button = *h.characters->instantiate_by_id(ctx, kButton);
            pennon_display::replace_at_depth(ctx, root, button, 1);
            pennon_display::post_instantiation(ctx, button, pennon_display::Instantiator::Timeline);
        });
    }
    // Passes on the event's result, which tells whether it was handled and not whether an action
    // was queued: a press queues one and still returns false.
    bool send(UpdateContext& ctx, const ClipEvent& e) {
        return pennon_display::handle_clip_event(ctx, *InteractiveObject::from(button), e);
    }
    // Depth and character id of every drawn child, in drawing order.
    std::vector<std::pair<std::int32_t, std::uint16_t>> shown() const {
        std::vector<std::pair<std::int32_t, std::uint16_t>> out;
        for (const auto& c : pennon_display::container_of(button)->render_list_ref())
            out.emplace_back(c.base().depth, c.base().character_id);
        return out;
    }
    // The depth must be occupied, since the result is dereferenced without a check.
    DisplayObject at(std::int32_t depth) const { return *pennon_display::container_of(button)->child_at_depth(depth); }
};

using Shown = std::vector<std::pair<std::int32_t, std::uint16_t>>;

TEST_F(Avm1ButtonStates, ChildrenChangeOnlyWhereTheCharacterChanges) {
    place(8);
    h.run([&](UpdateContext& ctx) {
        EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Up);
        EXPECT_EQ(shown(), (Shown{{1, 1}, {2, 2}}));
        // Handles are kept across the changes because a depth and an id alone cannot tell a
        // surviving child from a new one of the same character.
        DisplayObject up1 = at(1);

        send(ctx, ClipEvent::roll_over(std::nullopt));
        EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Over);
        EXPECT_EQ(shown(), (Shown{{1, 1}, {2, 3}}));
        // Same character at the same depth: the same object, with the over record's placement.
        EXPECT_TRUE(at(1) == up1);
        EXPECT_EQ(at(1).base().matrix.tx.get(), 50);
        EXPECT_EQ(at(1).base().matrix.ty.get(), 60);
        DisplayObject over2 = at(2);

        // Going from over to down changes depth 1 from character 1 to 2, so that child is
        // replaced; depth 2 names character 3 in both states and keeps its object; depth 3 is new.
        send(ctx, ClipEvent::press());
        EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Down);
        EXPECT_EQ(shown(), (Shown{{1, 2}, {2, 3}, {3, 3}}));
        EXPECT_FALSE(at(1) == up1);
        EXPECT_TRUE(at(2) == over2);
        // The replaced child must also be gone from the render list, not merely hidden behind the
        // new one.
        EXPECT_FALSE(pennon_display::container_of(button)->render_index_of(up1).has_value());

        // Release leads back to over and not to up: depth 3 empties and depth 1 returns to
        // character 1.
        send(ctx, ClipEvent::release());
        EXPECT_EQ(shown(), (Shown{{1, 1}, {2, 3}}));
        EXPECT_TRUE(at(2) == over2);

        send(ctx, ClipEvent::roll_out(std::nullopt));
        EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Up);
        EXPECT_EQ(shown(), (Shown{{1, 1}, {2, 2}}));
        // The up record has no translation, so the offset of 50 from the over state must not
        // linger.
        EXPECT_EQ(at(1).base().matrix.tx.get(), 0);
        drain(ctx);
    });
}

TEST_F(Avm1ButtonStates, HitChildIsPickedButNeverDrawn) {
    place(8);
    h.run([&](UpdateContext& ctx) {
        auto rec = button.as<pennon_display::Avm1ButtonRecord>();
        ASSERT_EQ(rec->hit_area.size(), 1u);
        DisplayObject hit = rec->hit_area.begin()->second;
        EXPECT_EQ(hit.base().character_id, 4);
        // The hit child has the button as its parent although it is absent from the render list.
        EXPECT_TRUE(*hit.base().parent == button);
        EXPECT_EQ(rec->hit_bounds,
                  (pennon_display::Rect{swf::Twips{0}, swf::Twips{1000}, swf::Twips{0}, swf::Twips{1000}}));
        // The checks run before each event is sent, so they cover the up, over, down and again the
        // over state; the state after the last roll-out is not examined.
        for (auto e : {ClipEvent::roll_over(std::nullopt), ClipEvent::press(), ClipEvent::release(),
                       ClipEvent::roll_out(std::nullopt)}) {
            for (const auto& c : pennon_display::container_of(button)->render_list_ref()) EXPECT_FALSE(c == hit);
            // The drawn bounds are the state's children only.
            auto b = pennon_display::bounds_with_transform(button, pennon_render::Matrix::identity(),
                                                           pennon_display::BoundsMode::Content);
            // The hit square is 1000 twips wide, while the drawn children reach 400 at most, so a
            // hit child counted in the bounds would show here.
            EXPECT_LT(b.x_max.get(), 1000);
            send(ctx, e);
        }
        auto pt = [](std::int32_t x, std::int32_t y) { return pennon_display::Point{swf::Twips{x}, swf::Twips{y}}; };
        // The point (900, 900) lies outside the drawn children but inside the hit square, so only
        // the hit area can answer. The next point is one twip past the right edge at 1000.
        EXPECT_TRUE(mouse_pick_avm1(ctx, button, pt(900, 900), false) == std::optional(button));
        EXPECT_FALSE(mouse_pick_avm1(ctx, button, pt(1001, 10), false).has_value());
        drain(ctx);
    });
}

TEST_F(Avm1ButtonStates, KeyPressMatchesOnlyItsKey) {
    place(8);
    struct Case {
        std::uint8_t key;
        bool handled;
        std::size_t queued;
    };
    // Key 14 is a near miss. Key 0 covers the other action, whose condition 0x0004 has no key
    // bits: 0x0004 >> 9 is 0, and that must not count as a match for key 0.
    for (const Case& c : {Case{13, true, 1}, Case{14, false, 0}, Case{0, false, 0}}) {
        h.run([&](UpdateContext& ctx) {
            EXPECT_EQ(send(ctx, ClipEvent::key_press(c.key)), c.handled) << int(c.key);
            auto q = drain(ctx);
            // A failed assertion leaves only this lambda, so the loop still goes on to the next
            // key.
            ASSERT_EQ(q.size(), c.queued) << int(c.key);
            if (!q.empty()) {
                EXPECT_EQ(q[0].what, "action 7");
                // Button actions run in the parent clip.
                EXPECT_EQ(q[0].clip, root.erase().payload());
            }
        });
    }
}

TEST_F(Avm1ButtonStates, PressQueuesItsActionThenTheHandler) {
    place(8);
    h.run([&](UpdateContext& ctx) {
        // The second action belongs to the step from over to down, so the button has to be in the
        // over state first. What the roll-over itself queued is drained to keep the list to the
        // press.
        send(ctx, ClipEvent::roll_over(std::nullopt));
        drain(ctx);
        EXPECT_FALSE(send(ctx, ClipEvent::press()));
        auto q = drain(ctx);
        ASSERT_EQ(q.size(), 2u);
        // The order counts: the action from the button's tag comes before the call of the script
        // handler.
        EXPECT_EQ(q[0].what, "action 6");
        EXPECT_EQ(q[0].clip, root.erase().payload());
        EXPECT_EQ(q[1].what, "method onPress");
    });
}

TEST_F(Avm1ButtonStates, Swf5ButtonsQueueNoHandlers) {
    place(5);
    h.run([&](UpdateContext& ctx) {
        // Nothing is drained between the two events, so the single entry shows that neither the
        // roll-over nor the press queued a handler call.
        send(ctx, ClipEvent::roll_over(std::nullopt));
        send(ctx, ClipEvent::press());
        auto q = drain(ctx);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].what, "action 6");
    });
}

TEST_F(Avm1ButtonStates, DisabledButtonQueuesNothing) {
    place(8);
    h.run([&](UpdateContext& ctx) {
        ctx.avm1.define_value(ctx, pennon_display::avm1_object(button), "enabled", false);
        // Hovered and pressed are filled in by hand, so that the later checks can tell cleared
        // fields from ones that were never set.
        auto& mouse = pennon_display::mouse_state(ctx);
        mouse.hovered = button;
        mouse.pressed = button;

        send(ctx, ClipEvent::roll_over(std::nullopt));
        // The state stays up as well: a disabled button neither queues actions nor changes its
        // children.
        EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Up);
        EXPECT_FALSE(send(ctx, ClipEvent::press()));
        EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Up);
        EXPECT_EQ(shown(), (Shown{{1, 1}, {2, 2}}));
        EXPECT_TRUE(drain(ctx).empty());
        EXPECT_FALSE(pennon_display::mouse_state(ctx).hovered.has_value());
        EXPECT_FALSE(pennon_display::mouse_state(ctx).pressed.has_value());
        // A key press still runs its action.
        EXPECT_TRUE(send(ctx, ClipEvent::key_press(13)));
        EXPECT_EQ(drain(ctx).size(), 1u);
    });
}

TEST_F(Avm1ButtonStates, ButtonWithoutParentQueuesNothing) {
    h.load(button_movie(8));
    h.run([&](UpdateContext& ctx) {
        // The button is instantiated but never put into a container, so it has no parent. Button
        // actions run in the parent clip, so even key 13, which matches an action, has nowhere to
        // go.
        auto b = *h.characters->instantiate_by_id(ctx, kButton);
        pennon_display::post_instantiation(ctx, b, pennon_display::Instantiator::Timeline);
        EXPECT_FALSE(event_dispatch(ctx, b, ClipEvent::key_press(13)));
        EXPECT_TRUE(drain(ctx).empty());
    });
}

// A button among its own state records, or two naming each other, would build
// states without end: the nesting stops at its limit, the records skipped on
// the way back up each with one error line (a few hundred, not one for every
// state of a tree), and the buttons above stay usable.
TEST(Avm1ButtonNesting, ButtonsNamingThemselvesStopAtTheNestingLimit) {
    struct Case {
        const char* name;
        bool mutual;
    };
    for (const Case c : {Case{"itself", false}, Case{"each other", true}}) {
        SCOPED_TRACE(c.name);
        swfbuild::MovieBuilder m(8);
        m.define_shape(square(1, 200));
        // The nested record carries both the up and the hit state, so each level asks for the next
        // one twice, once as a drawn child and once for the hit area. Followed in full, the number
        // of buttons would double with each level.
        m.define_button_2(kButton, {record(UP, 1, 1), record(UP | HIT, c.mutual ? kButton + 1 : kButton, 2)}, {});
        if (c.mutual) m.define_button_2(kButton + 1, {record(UP | HIT, kButton, 1)}, {});
        m.show_frame();
        Harness h;
        h.load(std::move(m));
        // The log is captured before the button is built, because the skipped records are reported
        // during the building.
        pennon::testing::LogLines log("pennon_core::display_object::avm1_button");
        h.run([&](UpdateContext& ctx) {
            auto root = h.root_clip(ctx);
            auto button = *h.characters->instantiate_by_id(ctx, kButton);
            pennon_display::replace_at_depth(ctx, root, button, 1);
            pennon_display::post_instantiation(ctx, button, pennon_display::Instantiator::Timeline);
            // The outer button shows its shape and a nested button.
            ASSERT_EQ(pennon_display::container_of(button)->render_list_ref().size(), 2u);
            std::size_t depth = 0;
            // Follows the drawn nesting from the outer button inward. Character 1 is the plain
            // shape, so any other child is the next button; the walk ends at a button that shows
            // none.
            for (auto b = std::optional<DisplayObject>(button); b;) {
                ++depth;
                std::optional<DisplayObject> next;
                for (const auto& child : pennon_display::container_of(*b)->render_list_ref())
                    if (child.base().character_id != 1) next = child;
                b = next;
            }
            // More than two levels proves that the nesting really happened, and the upper bound
            // proves that it was cut off.
            EXPECT_GT(depth, 2u);
            EXPECT_LE(depth, 260u);
            // The button has no record for the over state, and the change of state must still go
            // through after the limit was met.
            pennon_display::handle_clip_event(ctx, *InteractiveObject::from(button),
                                              ClipEvent::roll_over(std::nullopt));
            EXPECT_EQ(button_state(button), pennon_timeline::ButtonState::Over);
        });
        const auto skipped = log.starting("Button ID").size();
        // At least one line shows that the limit was reported; the upper bound rules out one line
        // for each branch of a doubling tree.
        EXPECT_GT(skipped, 0u);
        EXPECT_LT(skipped, 1000u);
    }
}

}  // namespace
}  // namespace pennon_timeline::avm1_button_state_test
