// Frame-event broadcasts reach registered dispatchers in registration order at
// the target phase, one registered during a broadcast first hears the next;
// and the allocators of the runtime classes make their empty payloads or
// refuse with the errors scripts see. Unloading takes content off the lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/domain.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "machine_fixture.hpp"

namespace broadcast_allocators_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::native_function;
using avm2_test::with_machine;

// Classes are looked up by package and name and built through their class objects, then driven by
// addEventListener and broadcast_event, while one native listener writes what it hears into a
// Broadcast record. That record sits on the test's stack and the listener reaches it through the
// global g_b, so a broadcast test sets g_b before it sends anything and clears it at the end. The
// allocator tests use no listener: they compare the errors construct_class returns, or call
// allocators directly and read the payloads they made.
Class builtin(Avm2& m, const char* pkg, const char* local) {
    const Namespace ns =
        Namespace::make_public(m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1(pkg)), ApiVersion::AllVersions);
    return domain_get_class(m.cx, m.cx.builtin_domain,
                            Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(local))));
}

// Passes no constructor arguments. An error comes back as undefined and is lost here, so a test
// that has to look at the error calls construct_class itself.
Value construct(Avm2& m, const char* pkg, const char* local) {
    auto co = class_object_of(m, builtin(m, pkg, local));
    auto r = construct_class(m, *co, {});
    return r ? *r : Value::undefined();
}

// What one broadcast test shares with its listener: ids gives each dispatcher the number it is
// reported by, and heard collects one "id@phase" entry per call, in call order.
struct Broadcast {
    std::vector<std::pair<Object, int>> ids;
    std::vector<std::string> heard;
    // Doubles as a switch: while it is null, hearing dispatcher 1 registers a new dispatcher and
    // stores it here. A test that wants no such registration fills it beforehand.
    Object late;
    Object listener;
};
// Points at a local of the running test, so it is valid only until that test's lambda returns.
Broadcast* g_b = nullptr;

Result<Value> hear(Context& cx, Value, std::span<const Value> args) {
    const EventRecord& e = event_record(args[0].as_object());
    // Stays -1 unless target and current_target are both set and both are the same listed
    // dispatcher. An event with a wrong or missing target therefore appears as "-1@..." in the
    // heard list and fails the comparison.
    int id = -1;
    for (const auto& [o, i] : g_b->ids)
        if (e.current_target && *e.current_target == o && e.target && *e.target == o) id = i;
    // Dispatcher 0 called at the target phase gives "0@2", as that phase has the number 2.
    g_b->heard.push_back(std::to_string(id) + "@" + std::to_string(static_cast<int>(e.phase)));
    // The second one registers a new dispatcher during the broadcast.
    if (id == 1 && !g_b->late) {
        Avm2& m = *cx.machine;
        // Setting late before the next event arrives is what keeps the registration to a single
        // time, since the condition above tests it.
        g_b->late = construct(m, "flash.events", "EventDispatcher").as_object();
        // The loop over ids has ended by now, so growing the vector invalidates no iterator in
        // use. The number 9 cannot be mistaken for the 0 to 2 given out by the test.
        g_b->ids.emplace_back(g_b->late, 9);
        const Value args2[2] = {Value::string(m.cx.strings.intern_wstr(WStr::from_latin1("enterFrame")).as_string()),
                                Value::object(g_b->listener)};
        // Registers through the same property call a script's addEventListener would make, while
        // the outer broadcast is still running.
        auto r = call_property_value(
            m, Value::object(g_b->late),
            Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                             m.cx.strings.intern_wstr(WStr::from_latin1("addEventListener"))),
            args2, false);
        PENNON_TRY_VOID(r);
    }
    return Value::undefined();
}

TEST(Broadcast, RegisteredDispatchersInOrderAtTheTargetPhase) {
    with_machine([](Avm2& m) {
        Broadcast b;
        g_b = &b;
        b.listener = native_function(m, &hear);
        const Multiname add =
            Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                             m.cx.strings.intern_wstr(WStr::from_latin1("addEventListener")));
        const AvmString enter = m.cx.strings.intern_wstr(WStr::from_latin1("enterFrame")).as_string();
        // All three share one listener function, so only the event's targets tell the calls apart.
        for (int i = 0; i < 3; ++i) {
            const Object d = construct(m, "flash.events", "EventDispatcher").as_object();
            b.ids.emplace_back(d, i);
            const Value args[2] = {Value::string(enter), Value::object(b.listener)};
            ASSERT_TRUE(call_property_value(m, Value::object(d), add, args, false));
        }
        const Class dispatcher = builtin(m, "flash.events", "EventDispatcher");
        // During this broadcast dispatcher 1 causes the late one to be registered, yet no "9@2" is
        // expected: the newcomer is left out of the round that is already under way.
        broadcast_event(m, bare_event_of_type(m, enter, false), dispatcher);
        EXPECT_EQ(b.heard, (std::vector<std::string>{"0@2", "1@2", "2@2"}));
        b.heard.clear();
        // A fresh event for the second round. The late dispatcher now comes last, after the three
        // registered before it, and since late is set no further one is added.
        broadcast_event(m, bare_event_of_type(m, enter, false), dispatcher);
        EXPECT_EQ(b.heard, (std::vector<std::string>{"0@2", "1@2", "2@2", "9@2"}));
        // Only instances of the class hear it; other types are not broadcast.
        b.heard.clear();
        // The dispatchers are plain EventDispatcher objects and not DisplayObject instances, so
        // the class filter leaves out every one of them although they listen for enterFrame.
        broadcast_event(m, bare_event_of_type(m, enter, false), builtin(m, "flash.display", "DisplayObject"));
        broadcast_event(m,
                        bare_event_of_type(m, m.cx.strings.intern_wstr(WStr::from_latin1("click")).as_string(), false),
                        dispatcher);
        EXPECT_TRUE(b.heard.empty());
        // b is destroyed when the lambda returns, so the global must not keep its address.
        g_b = nullptr;
    });
}

// Unloading takes the content's dispatchers off the frame-event lists; the
// others go on hearing, and the render list is not touched.
TEST(Broadcast, UnloadAndStopTakesTheContentOff) {
    with_machine([](Avm2& m) {
        Broadcast b;
        g_b = &b;
        b.late = construct(m, "flash.events", "EventDispatcher").as_object();  // no late registration
        b.listener = native_function(m, &hear);
        const Multiname add =
            Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                             m.cx.strings.intern_wstr(WStr::from_latin1("addEventListener")));
        const AvmString enter = m.cx.strings.intern_wstr(WStr::from_latin1("enterFrame")).as_string();
        const AvmString render = m.cx.strings.intern_wstr(WStr::from_latin1("render")).as_string();
        for (int i = 0; i < 3; ++i) {
            const Object d = construct(m, "flash.events", "EventDispatcher").as_object();
            b.ids.emplace_back(d, i);
            // Each dispatcher listens for both types, so a difference between the two rounds below
            // comes from the unloading and not from the registrations.
            for (AvmString type : {enter, render}) {
                const Value args[2] = {Value::string(type), Value::object(b.listener)};
                ASSERT_TRUE(call_property_value(m, Value::object(d), add, args, false));
            }
        }
        // The middle one is taken, so the remaining two also show that their order survives the
        // removal.
        const Object unloaded = b.ids[1].first;
        // The predicate decides which objects belong to the unloaded content; here it matches
        // exactly one dispatcher.
        unload_and_stop(m, [&](Object o) { return o == unloaded; });
        const Class dispatcher = builtin(m, "flash.events", "EventDispatcher");
        broadcast_event(m, bare_event_of_type(m, enter, false), dispatcher);
        EXPECT_EQ(b.heard, (std::vector<std::string>{"0@2", "2@2"}));
        b.heard.clear();
        // Dispatcher 1 is still expected here, which shows that its render registration outlives
        // the removal from the enterFrame list.
        broadcast_event(m, bare_event_of_type(m, render, false), dispatcher);
        EXPECT_EQ(b.heard, (std::vector<std::string>{"0@2", "1@2", "2@2"}));
        g_b = nullptr;
    });
}

TEST(Allocators, RefusalsGiveTheErrorsScriptsSee) {
    with_machine([](Avm2& m) {
        const struct {
            const char* pkg;
            const char* cls;
            uint32_t code;
            const char* text;
        } cases[] = {
            {"", "Math", 1076, "Error #1076: Math is not a constructor."},
            {"", "Class", 1115, "Error #1115: Class$ is not a constructor."},
            {"__AS3__.vec", "Vector", 1007, "Error #1007: Instantiation attempted on a non-constructor."},
            {"flash.display", "LoaderInfo", 2012, "Error #2012: LoaderInfo class cannot be instantiated."},
            {"flash.display", "Stage", 2012, "Error #2012: Stage class cannot be instantiated."},
        };
        for (const auto& c : cases) {
            const Class k = builtin(m, c.pkg, c.cls);
            // The class and its class object must exist first; otherwise a failed lookup could
            // pass for a refused construction.
            ASSERT_TRUE(k) << c.cls;
            auto co = class_object_of(m, k);
            ASSERT_TRUE(co) << c.cls;
            auto r = construct_class(m, *co, {});
            ASSERT_FALSE(r) << c.cls;
            EXPECT_EQ(r.error().code(), c.code) << c.cls;
            // Looks for the text as a substring, so the description may hold more than the
            // message. The streamed value prints the whole description on failure.
            EXPECT_EQ(describe_error(m, r.error()).find(c.text) != std::string::npos, true)
                << describe_error(m, r.error());
        }
    });
}

// Error classes keep their allocator beside their call handler in the
// running machine's tables, so their objects are error objects.
TEST(Allocators, ErrorsAreErrorObjects) {
    with_machine([](Avm2& m) {
        // An empty package name means the top level, where both classes live.
        for (const char* cls : {"Error", "RangeError"})
            EXPECT_EQ(construct(m, "", cls).as_object().kind, ObjectKind::ErrorObject) << cls;
    });
}

TEST(Allocators, EmptyPayloads) {
    with_machine([](Avm2& m) {
        // The allocators are called directly with the class object of Object instead of their own
        // classes, so the kind checked below has to come from the allocator. No constructor runs,
        // so the payloads are seen as allocated.
        const ClassObject cls = m.cx.object_class_object;
        const struct {
            InstanceAllocator alloc;
            ObjectKind kind;
        } kinds[] = {
            {&matrix_3d_allocator, ObjectKind::Matrix3DObject},
            {&collator_allocator, ObjectKind::CollatorObject},
            {&sound_transform_allocator, ObjectKind::SoundTransformObject},
            {&sound_allocator, ObjectKind::SoundObject},
            {&sound_channel_allocator, ObjectKind::SoundChannelObject},
            {&responder_allocator, ObjectKind::ResponderObject},
            {&file_reference_allocator, ObjectKind::FileReferenceObject},
            {&local_connection_allocator, ObjectKind::LocalConnectionObject},
            {&net_connection_allocator, ObjectKind::NetConnectionObject},
            {&netstream_allocator, ObjectKind::NetStreamObject},
            {&socket_allocator, ObjectKind::SocketObject},
            {&application_domain_allocator, ObjectKind::DomainObject},
            {&shader_data_allocator, ObjectKind::ShaderDataObject},
            {&font_allocator, ObjectKind::FontObject},
            {&textformat_allocator, ObjectKind::TextFormatObject},
            {&style_sheet_allocator, ObjectKind::StyleSheetObject},
            {&content_element_allocator, ObjectKind::ContentElementObject},
            {&element_format_allocator, ObjectKind::ElementFormatObject},
            {&font_description_allocator, ObjectKind::FontDescriptionObject},
            {&tab_stop_allocator, ObjectKind::TabStopObject},
            {&text_block_allocator, ObjectKind::TextBlockObject},
        };
        for (const auto& k : kinds) {
            auto o = k.alloc(m.cx, cls);
            ASSERT_TRUE(o);
            EXPECT_EQ(o->kind, k.kind) << object_kind_name(k.kind);
        }
        // A new connection or stream is its own client: the payload refers back to the very object
        // that holds it.
        const Object lc = *local_connection_allocator(m.cx, cls);
        EXPECT_EQ(*payload_of<LocalConnectionPayload>(lc).client, lc);
        const Object ns = *netstream_allocator(m.cx, cls);
        EXPECT_EQ(*payload_of<NetStreamPayload>(ns).client, ns);
        EXPECT_EQ(*payload_of<NetStreamPayload>(ns).script_object, ns);
        const auto& m3 = payload_of<Matrix3DPayload>(*matrix_3d_allocator(m.cx, cls)).raw;
        // Indexes 0, 5, 10 and 15 are the multiples of 5 below 16, the diagonal of a 4 by 4
        // matrix, so a new matrix is the identity.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m3[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_FALSE(payload_of<CollatorPayload>(*collator_allocator(m.cx, cls)).unsupported);
        const auto& sock = payload_of<SocketPayload>(*socket_allocator(m.cx, cls));
        EXPECT_TRUE(sock.big_endian);
        EXPECT_EQ(sock.object_encoding, 3);
        EXPECT_EQ(payload_of<ElementFormatPayload>(*element_format_allocator(m.cx, cls)).color, 0xFF000000u);
        // With no script calling, the new domain object stands for the builtin domain.
        EXPECT_EQ(payload_of<DomainPayload>(*application_domain_allocator(m.cx, cls)).domain, m.cx.builtin_domain);
        // The plain event allocator: type "", phase 2, no target.
        auto ev = event_allocator(m.cx, *class_object_of(m, builtin(m, "flash.events", "Event")));
        ASSERT_TRUE(ev);
        EXPECT_EQ(event_record(*ev).event_type.len(), 0u);
        EXPECT_EQ(event_record(*ev).phase, EventPhase::AtTarget);
        EXPECT_FALSE(event_record(*ev).target);
    });
}

}  // namespace

}  // namespace broadcast_allocators_test
