// MouseEvents the player makes: the position in the target's local space,
// modifier keys and the button from the player's state, or the touch point's
// state while one dispatches.
#include <gtest/gtest.h>

#include <set>

#include "core/avm2/domain.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace mouse_event_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Builds events by calling mouse_event directly on a machine from with_machine and reads them back
// through public property lookups. The one test moves through three sources of state in turn: no
// host at all, a host that answers for position and held codes, and a press record that overrules
// the host for the button. The properties are gathered into one struct, so a single comparison
// checks them together. The host and press pointers stay set in the machine's events from step to
// step, so each step also depends on what the earlier ones left there.
Value get(Avm2& m, Value o, const char* name) {
    const Namespace pub = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
    auto r = get_property_value(m, o, Multiname::plain(pub, m.cx.strings.intern_wstr(WStr::from_latin1(name))));
    // A failed lookup is recorded without stopping the test, and undefined goes back so the
    // conversions in seen still have a value.
    EXPECT_TRUE(r) << name;
    return r ? *r : Value::undefined();
}

AvmString text(Avm2& m, const char* s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)).as_string(); }

class Host : public EventHost {
public:
    // The same point for whatever object is asked about. The events are expected to show it
    // divided by 20, as twips to pixels: 210 gives 10.5 and -30 gives -1.5.
    std::pair<double, double> local_mouse_position(Object) override { return {210, -30}; }
    bool key_held(uint8_t code) override { return held.contains(code); }
    std::set<uint8_t> held;
};

// Filled by position, so the order here must match the braces in seen and in each expectation; two
// swapped bools would still compile.
struct Seen {
    double x, y;
    bool ctrl, alt, shift, down, bubbles;
    int delta;
    bool operator==(const Seen&) const = default;
};

Seen seen(Avm2& m, Object e) {
    const Value v = Value::object(e);
    return Seen{get(m, v, "localX").numeric(),
                get(m, v, "localY").numeric(),
                coerce_to_boolean(get(m, v, "ctrlKey")),
                coerce_to_boolean(get(m, v, "altKey")),
                coerce_to_boolean(get(m, v, "shiftKey")),
                coerce_to_boolean(get(m, v, "buttonDown")),
                coerce_to_boolean(get(m, v, "bubbles")),
                static_cast<int>(get(m, v, "delta").numeric())};
}

TEST(MouseEvent, ArgumentsComeFromThePlayersState) {
    with_machine([](Avm2& m) {
        const Object target = new_object(m.cx, m.cx.object_class_object);
        // relatedObject is typed InteractiveObject.
        const Namespace display = Namespace::make_public(
            m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1("flash.display")), ApiVersion::AllVersions);
        const auto interactive = class_object_of(
            m, domain_get_class(
                   m.cx, m.cx.builtin_domain,
                   Multiname::plain(display, m.cx.strings.intern_wstr(WStr::from_latin1("InteractiveObject")))));
        ASSERT_TRUE(interactive);
        const Object related = new_object(m.cx, *interactive);
        // No host: the origin and nothing held.
        const Object plain = mouse_event(m, text(m, "click"), target, std::nullopt, 0, true, MouseButton::Left).value();
        EXPECT_EQ(seen(m, plain), (Seen{0, 0, false, false, false, false, true, 0}));
        EXPECT_TRUE(get(m, Value::object(plain), "relatedObject").is_null());
        EXPECT_FALSE(coerce_to_boolean(get(m, Value::object(plain), "cancelable")));

        Host host;
        m.events.host = &host;
        // 17 is Ctrl, 16 is Shift and 1 the left button, so alt alone of the four flags stays
        // false.
        host.held = {17, 16, 1};
        const Object wheel =
            mouse_event(m, text(m, "mouseWheel"), target, related, -3, false, MouseButton::Left).value();
        EXPECT_EQ(seen(m, wheel), (Seen{10.5, -1.5, true, false, true, true, false, -3}));
        const Value rel = get(m, Value::object(wheel), "relatedObject");
        EXPECT_TRUE(rel.is_object() && rel.as_object() == related);
        EXPECT_TRUE(get(m, Value::object(wheel), "type").as_string() == text(m, "mouseWheel"));
        // The right button is not held; alt is.
        host.held = {18, 1};
        // Code 1 is still in the set, yet down is false: the button looked up is the one passed
        // in.
        EXPECT_EQ(
            seen(m, mouse_event(m, text(m, "rightClick"), target, std::nullopt, 0, true, MouseButton::Right).value()),
            (Seen{10.5, -1.5, false, true, false, false, true, 0}));
        // While a touch point dispatches, its state decides.
        PressListenerRanges press;
        press.finger_button_down = 0;
        m.events.press = &press;
        // The host still holds code 1, so false can come only from the press record.
        EXPECT_FALSE(
            seen(m, mouse_event(m, text(m, "mouseUp"), target, std::nullopt, 0, true, MouseButton::Left).value()).down);
        press.finger_button_down = 1;
        host.held = {};
        // The reverse: the host holds nothing and the press record alone makes the button down.
        EXPECT_TRUE(
            seen(m, mouse_event(m, text(m, "mouseDown"), target, std::nullopt, 0, true, MouseButton::Left).value())
                .down);
        // Both pointees are locals of this lambda and the machine outlives them, so the pointers
        // are cleared before it returns.
        m.events.press = nullptr;
        m.events.host = nullptr;
    });
}

}  // namespace

}  // namespace mouse_event_test
