// Errors no script caught: the uncaughtError event travels the chain of
// loaders' uncaughtErrorEvents (capture from the outermost, target, bubble
// back out), reports arrive in order, a throwing uncaughtError listener
// causes no second dispatch, stack overflows log once per ten seconds on a
// fake clock, and an error event nobody hears is reported as unhandled.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"
#include "wstr/utf8.hpp"

namespace uncaught_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::native_function;
using avm2_test::with_machine;

// Lossy conversion, so an unpaired surrogate in a script string cannot make a comparison helper
// fail.
std::string utf8(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// A name in the public namespace with the empty URI, which is how the properties of the event
// objects are looked up below.
Multiname public_name(Avm2& m, const char* name) {
    return Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                            m.cx.strings.intern_wstr(WStr::from_latin1(name)));
}

// A failed lookup gives undefined, so an expectation on the value reports the trouble instead of a
// dereference of an empty result.
Value get(Avm2& m, Value o, const char* name) {
    auto r = get_property_value(m, o, public_name(m, name));
    return r ? *r : Value::undefined();
}

// Looks the class up in the builtin domain and runs its constructor. The checks are EXPECT and not
// ASSERT because ASSERT needs a function returning void, so a wrong class name is reported just
// before the dereference that follows it.
Value construct(Avm2& m, const char* pkg, const char* local, std::vector<Value> args = {}) {
    const Namespace ns =
        Namespace::make_public(m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1(pkg)), ApiVersion::AllVersions);
    const Class c = domain_get_class(m.cx, m.cx.builtin_domain,
                                     Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(local))));
    EXPECT_TRUE(c) << local;
    auto co = class_object_of(m, c);
    EXPECT_TRUE(co);
    auto r = construct_class(m, *co, args);
    EXPECT_TRUE(r) << local;
    return *r;
}

AvmString text(Avm2& m, const char* s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)).as_string(); }

// What the listeners heard: "name phase" per call.
struct Heard {
    // Label of each dispatcher. An object not listed here shows up in calls as "?".
    std::vector<std::pair<Object, std::string>> names;
    std::vector<std::string> calls;
    std::vector<std::string> errors;
};
// The natives below are plain functions without captures, so they reach the running test's record
// through this pointer. It has to be set before an event is dispatched to them.
Heard* g_heard = nullptr;

// Writes the label of the current target and the phase as a number: 1 while capturing, 2 at the
// target, 3 while bubbling. "loader 3" is thus the loader's dispatcher on the way back out.
Result<Value> record(Context& cx, Value, std::span<const Value> args) {
    const Object e = args[0].as_object();
    const EventRecord& r = event_record(e);
    std::string name = "?";
    for (const auto& [o, n] : g_heard->names)
        if (r.current_target && o == *r.current_target) name = n;
    g_heard->calls.push_back(name + " " + std::to_string(static_cast<int>(r.phase)));
    // The error text is taken at the target only. One dispatch calls this listener up to five
    // times, and errors would otherwise hold the same text once per call.
    if (r.phase == EventPhase::AtTarget) {
        auto err = to_string_full(*cx.machine, get(*cx.machine, args[0], "error"));
        g_heard->errors.push_back(err ? utf8(err->as_wstr()) : "?");
    }
    return Value::undefined();
}

// Notes the call before it fails, so a test can count how often it ran even though no result comes
// back.
Result<Value> throw_string(Context& cx, Value, std::span<const Value>) {
    g_heard->calls.push_back("thrower");
    return fail(
        Error::from_value(Value::string(cx.strings.intern_wstr(WStr::from_latin1("listener failed")).as_string())));
}

// Adds the listener straight to the dispatcher's list instead of calling the script method. The
// object that owns the list is obtained first through ensure_dispatch_object, and the list is
// borrowed only for the length of this call.
void listen(Avm2& m, Object dispatcher, const char* type, Object fn, bool capture) {
    const Object d = ensure_dispatch_object(m.cx, dispatcher);
    static_cast<DispatchObjectData&>(d.ptr.write(m.cx.mc()))
        .list.borrow_mut()
        ->add_event_listener(m.cx.mc(), text(m, type), fn, capture, 0, false);
}

// Two movies: the loaded one (l1) inside a Loader (ld1) of the root movie (l0).
struct FakeLoaders : EventHost {
    Object l0, l1, ld1, u0, u1, u_ld1;
    std::vector<std::string> log_lines;
    // Errors raised without a unit start at the loaded movie, not at the root. That is why passing
    // std::nullopt below makes u1 the target.
    std::optional<Object> root_loader_info() override { return l1; }
    // A loader info other than the two movies has no dispatcher, so it adds no step to the chain.
    std::optional<Object> uncaught_error_events(Object li) override {
        if (li == l0) return u0;
        if (li == l1) return u1;
        return std::nullopt;
    }
    // Only l1 was loaded by something. The walk outwards goes l1, ld1, l0 and ends there, since l0
    // has no loader.
    std::optional<Object> loader_of(Object li) override { return li == l1 ? std::optional(ld1) : std::nullopt; }
    // The argument can be ignored because ld1 is the only loader in this set-up.
    std::optional<Object> loader_uncaught_error_events(Object) override { return u_ld1; }
    std::optional<Object> loader_info_of_loader(Object) override { return l0; }
    // Keeps the text and drops the level, so the tests check wording and order but not severity.
    void log(pennon::log::Level, std::string_view t) override { log_lines.emplace_back(t); }
};

template <class F>
void with_loaders(F f) {
    // The host and the record live on this frame, so f must do all its dispatching before it
    // returns. Both pointers are in place before f runs.
    with_machine([&](Avm2& m) {
        Heard heard;
        g_heard = &heard;
        FakeLoaders host;
        m.events.host = &host;
        const auto dispatcher = [&] { return construct(m, "flash.events", "UncaughtErrorEvents").as_object(); };
        host.l0 = construct(m, "flash.events", "EventDispatcher").as_object();
        host.l1 = construct(m, "flash.events", "EventDispatcher").as_object();
        host.ld1 = construct(m, "flash.events", "EventDispatcher").as_object();
        host.u0 = dispatcher();
        host.u1 = dispatcher();
        host.u_ld1 = dispatcher();
        // Filled once the dispatchers exist, since the labels are matched by object identity.
        heard.names = {{host.u0, "root"}, {host.u1, "loaded"}, {host.u_ld1, "loader"}};
        f(m, host, heard);
        g_heard = nullptr;
    });
}

TEST(UncaughtErrors, ReachTheLoaderChainInOrder) {
    with_loaders([](Avm2& m, FakeLoaders& host, Heard& heard) {
        const Object fn = native_function(m, &record);
        // Every dispatcher gets the same function for capture and for the other phases. The target
        // still appears once in the expected calls, although it has both registrations.
        for (const Object o : {host.u0, host.u1, host.u_ld1}) {
            listen(m, o, "uncaughtError", fn, true);
            listen(m, o, "uncaughtError", fn, false);
        }
        // Two errors in a row show that the first dispatch leaves nothing behind that would hold
        // back the second.
        for (const char* what : {"first", "second"})
            uncaught_error_in_unit(m, std::nullopt, Error::from_value(Value::string(text(m, what))),
                                   "Error running frame");
        // The path for one error: down through root and loader capturing, the loaded movie as
        // target, then up through loader and root bubbling.
        const std::vector<std::string> one = {"root 1", "loader 1", "loaded 2", "loader 3", "root 3"};
        std::vector<std::string> both = one;
        both.insert(both.end(), one.begin(), one.end());
        EXPECT_EQ(heard.calls, both);
        EXPECT_EQ(heard.errors, (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(host.log_lines,
                  (std::vector<std::string>{"Error running frame: first", "Error running frame: second"}));
        // The flag that marks a dispatch in progress has to be down again, or later errors would
        // be taken for errors inside a listener.
        EXPECT_FALSE(m.events.dispatching_uncaught_error);
    });
}

TEST(UncaughtErrors, ThrowingUncaughtErrorListenerIsOnlyLogged) {
    with_loaders([](Avm2& m, FakeLoaders& host, Heard& heard) {
        // Only the target has a listener, so a second dispatch would show as a second "thrower" in
        // the calls.
        listen(m, host.u1, "uncaughtError", native_function(m, &throw_string), false);
        uncaught_error_in_unit(m, std::nullopt, Error::from_value(Value::string(text(m, "boom"))), "Error in timer");
        EXPECT_EQ(heard.calls, (std::vector<std::string>{"thrower"}));
        // The listener's failure comes first because the event is dispatched before the error that
        // caused it is logged.
        EXPECT_EQ(host.log_lines,
                  (std::vector<std::string>{"Error dispatching event \"uncaughtError\": listener failed",
                                            "Error in timer: boom"}));
    });
}

// m.now takes a plain function, so the time it returns has to be kept in a global.
std::chrono::nanoseconds g_clock{0};
std::chrono::nanoseconds fake_clock() { return g_clock; }

TEST(UncaughtErrors, StackOverflowsAt30FpsLogOncePerTenSeconds) {
    with_loaders([](Avm2& m, FakeLoaders& host, Heard&) {
        // The count of held-back reports is not part of the machine, so what an earlier test left
        // must be cleared first.
        reset_stack_overflow_reports();
        m.now = &fake_clock;
        g_clock = std::chrono::seconds(100);
        const auto start = g_clock;
        // 300 frames at 30 fps span 9.97 s; the 301st comes at 10 s.
        for (int frame = 0; frame <= 300; ++frame) {
            // The product is formed in 64 bits and divided last. Frame 300 gives 3e11 / 30,
            // exactly 10 s, while frame 299 rounds down to just under 9.967 s.
            g_clock = start + std::chrono::nanoseconds(int64_t{1'000'000'000} * frame / 30);
            uncaught_error_in_unit(m, std::nullopt, Error::make(ErrorClass::StackOverflowError, 1023, {}),
                                   "Error running frame");
            if (frame == 150)  // other errors log every time
                uncaught_error_in_unit(m, std::nullopt, Error::from_value(Value::string(text(m, "x"))), "Other");
        }
        // Of 301 overflows only those of frames 0 and 300 are logged. Frames 1 to 299 are the 299
        // held back, and "Other" from frame 150 falls between the two lines.
        ASSERT_EQ(host.log_lines.size(), 3u);
        EXPECT_EQ(host.log_lines[0], "Error running frame: StackOverflowError: Error #1023: Stack overflow occurred.");
        EXPECT_EQ(host.log_lines[1], "Other: x");
        EXPECT_EQ(host.log_lines[2],
                  "Error running frame: StackOverflowError: Error #1023: Stack overflow occurred. (299 more like it in "
                  "the last few "
                  "seconds)");
        // Cleared again so that the fake times do not hold back reports in tests that run later on
        // the real clock.
        reset_stack_overflow_reports();
    });
}

TEST(UncaughtErrors, UnheardErrorEventIsReportedAsUnhandled) {
    with_loaders([](Avm2& m, FakeLoaders& host, Heard& heard) {
        // The listener sits on the loaded movie's dispatcher only. The plain dispatcher the event
        // is sent to has none, which makes the event unheard.
        listen(m, host.u1, "uncaughtError", native_function(m, &record), false);
        const Object d = construct(m, "flash.events", "EventDispatcher").as_object();
        const Value io = construct(m, "flash.events", "IOErrorEvent", {Value::string(text(m, "ioError"))});
        EXPECT_FALSE(dispatch_event(m, d, io.as_object(), false));
        // The error of the uncaughtError event is the IOErrorEvent itself.
        ASSERT_EQ(heard.calls, (std::vector<std::string>{"loaded 2"}));
        EXPECT_EQ(host.log_lines, (std::vector<std::string>{"Unhandled ioError event"}));
        // An error event whose own type is uncaughtError is exempt. Both counts below stay at one,
        // so an unheard uncaughtError event does not raise another.
        const Value quiet = construct(m, "flash.events", "ErrorEvent", {Value::string(text(m, "uncaughtError"))});
        EXPECT_FALSE(dispatch_event(m, d, quiet.as_object(), false));
        EXPECT_EQ(host.log_lines.size(), 1u);
        EXPECT_EQ(heard.calls.size(), 1u);
    });
}

// Event objects the player makes, and the init / complete sequence of a
// LoaderInfo over a movie that streams in across frames.
Result<Value> record_type(Context& cx, Value, std::span<const Value> args) {
    // Writes one line per event by its type, adding numbers only where the type carries them, as
    // in "progress 5000/5000" or "httpStatus 200".
    const EventRecord& r = event_record(args[0].as_object());
    std::string line = utf8(r.event_type.as_wstr());
    if (line == "progress") {
        Avm2& m = *cx.machine;
        line += " " + std::to_string(static_cast<int64_t>(get(m, args[0], "bytesLoaded").numeric())) + "/" +
                std::to_string(static_cast<int64_t>(get(m, args[0], "bytesTotal").numeric()));
    }
    if (line == "httpStatus")
        line += " " + std::to_string(static_cast<int>(get(*cx.machine, args[0], "status").numeric()));
    g_heard->calls.push_back(line);
    return Value::undefined();
}

TEST(EventObjects, BareProgressAndHttpStatus) {
    with_machine([](Avm2& m) {
        // The last argument makes the event bubble. The event was never dispatched, yet its phase
        // already reads 2 and both its targets are null.
        const Object bare = bare_event_of_type(m, text(m, "enterFrame"), true);
        EXPECT_EQ(utf8(get(m, Value::object(bare), "type").as_string().as_wstr()), "enterFrame");
        EXPECT_EQ(get(m, Value::object(bare), "eventPhase").numeric(), 2);
        EXPECT_TRUE(coerce_to_boolean(get(m, Value::object(bare), "bubbles")));
        EXPECT_FALSE(coerce_to_boolean(get(m, Value::object(bare), "cancelable")));
        EXPECT_TRUE(get(m, Value::object(bare), "target").is_null());
        EXPECT_TRUE(get(m, Value::object(bare), "currentTarget").is_null());
        // preventDefault on a non-cancelable event changes nothing.
        ASSERT_TRUE(call_property_value(m, Value::object(bare), public_name(m, "preventDefault"), {}, false));
        EXPECT_FALSE(coerce_to_boolean(
            *call_property_value(m, Value::object(bare), public_name(m, "isDefaultPrevented"), {}, false)));

        // Ten bytes of 1048576. The two counts differ, so a mix-up of loaded and total would show.
        const Value p = Value::object(progress_event(m, "progress", 10, 1u << 20).value());
        EXPECT_EQ(get(m, p, "bytesLoaded").numeric(), 10);
        EXPECT_EQ(get(m, p, "bytesTotal").numeric(), 1 << 20);
        EXPECT_FALSE(coerce_to_boolean(get(m, p, "bubbles")));
        const Value h = Value::object(http_status_event(m, 404, true).value());
        EXPECT_EQ(utf8(get(m, h, "type").as_string().as_wstr()), "httpStatus");
        EXPECT_EQ(get(m, h, "status").numeric(), 404);
        EXPECT_TRUE(coerce_to_boolean(get(m, h, "redirected")));
    });
}

TEST(EventObjects, InitOnceThenCompleteOnceTheLastByteArrived) {
    with_machine([](Avm2& m) {
        Heard heard;
        g_heard = &heard;
        const Object fn = native_function(m, &record_type);
        struct Case {
            bool has_loader, suppress;
            // What is expected after "init". A loader drops the progress event from this sequence,
            // and suppress drops httpStatus, which leaves "complete" alone in the last case.
            std::vector<std::string> at_complete;
        } cases[] = {{false, false, {"progress 5000/5000", "httpStatus 200", "complete"}},
                     {true, false, {"httpStatus 200", "complete"}},
                     {true, true, {"complete"}}};
        for (const Case& c : cases) {
            heard.calls.clear();
            // A new dispatcher for each case, because listeners added to a shared one would pile
            // up and record every event several times.
            const Object li = construct(m, "flash.events", "EventDispatcher").as_object();
            for (const char* t : {"init", "progress", "httpStatus", "complete"}) listen(m, li, t, fn, false);
            uint64_t loaded = 0;
            // Only root_streaming looks at this total. The progress event reports
            // compressed_length, hence 5000/5000 and not 3000/3000.
            const uint64_t total = 3000;
            LoaderInfoEvents s;
            s.has_loader = c.has_loader;
            s.suppress_http_status = c.suppress;
            s.compressed_length = 5000;
            s.http_status = 200;
            // Captures loaded by reference, so moving that variable is all it takes to let the
            // stream advance or finish.
            s.root_streaming = [&] { return loaded < total; };
            // Frame 1: the movie is not loaded yet.
            EXPECT_FALSE(fire_init_and_complete_events(m, li, s));
            EXPECT_EQ(heard.calls, (std::vector<std::string>{"init"}));
            // Frames 2-3: loaded, still streaming in.
            s.loaded = true;
            // Runs with 1000 and 2000 bytes. Both calls answer false because the root is still
            // streaming, although the movie itself counts as loaded.
            for (loaded = 1000; loaded < total; loaded += 1000) EXPECT_FALSE(fire_init_and_complete_events(m, li, s));
            // Still one call, so init is not repeated while the movie streams in.
            EXPECT_EQ(heard.calls.size(), 1u);
            // The last byte: complete, once.
            loaded = total;
            EXPECT_TRUE(fire_init_and_complete_events(m, li, s));
            // The second call answers true again but adds no event, which the comparison with the
            // full list below confirms.
            EXPECT_TRUE(fire_init_and_complete_events(m, li, s));
            std::vector<std::string> want{"init"};
            want.insert(want.end(), c.at_complete.begin(), c.at_complete.end());
            EXPECT_EQ(heard.calls, want);
            EXPECT_TRUE(s.expose_content);
        }
        g_heard = nullptr;
    });
}

// A run refused at its first check (no time left) cannot construct the events
// the player makes: each is skipped, the announcing sequence goes on with the
// bare ones, and once runs may go on again the events are made.
TEST(EventObjects, AnEventWhoseConstructionIsRefusedIsSkipped) {
    with_machine([](Avm2& m) {
        Heard heard;
        g_heard = &heard;
        const Object fn = native_function(m, &record_type);
        const Object li = construct(m, "flash.events", "EventDispatcher").as_object();
        for (const char* t : {"init", "progress", "httpStatus", "complete"}) listen(m, li, t, fn, false);
        // The limit is kept so that the same machine can be allowed to run again further down.
        const auto limit = m.max_duration;
        m.max_duration = std::chrono::nanoseconds(0);
        m.collect_every = 1;
        EXPECT_FALSE(progress_event(m, "progress", 1, 2));
        EXPECT_FALSE(http_status_event(m, 404, false));
        LoaderInfoEvents s;
        s.loaded = true;
        s.compressed_length = 10;
        s.http_status = 200;
        // The sequence reports completion even though the events with constructed objects could
        // not be made.
        EXPECT_TRUE(fire_init_and_complete_events(m, li, s));
        for (const std::string& line : heard.calls) {
            // rfind with position 0 can match only at the start, so 0 means the line begins with
            // that word.
            EXPECT_NE(line.rfind("progress", 0), 0u) << line;
            EXPECT_NE(line.rfind("httpStatus", 0), 0u) << line;
        }
        // Both settings go back before the last construction. With them restored the same call
        // that was refused above succeeds.
        m.max_duration = limit;
        m.collect_every = 0;
        const auto p = progress_event(m, "progress", 1, 2);
        ASSERT_TRUE(p);
        EXPECT_EQ(get(m, Value::object(*p), "bytesTotal").numeric(), 2);
        g_heard = nullptr;
    });
}

}  // namespace

}  // namespace uncaught_test
