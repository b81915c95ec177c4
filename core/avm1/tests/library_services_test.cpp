// The natives that reach the player's services: script timers on the timer
// service (fired by hand), System and its capabilities over a fixed system
// record and viewport, and the stub classes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/globals/timers.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"
#include "core/player/system_info.hpp"
#include "core/scripting/stub.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace library_services_test {

namespace {

using namespace pennon_core::avm1;
using pennon_core::SystemInfo;
using pennon_core::TimerId;
using pennon_core::TimerKind;
using pennon_core::Timers;

// Runs short scripts in an AVM1 runtime whose context points at a fake set of player services,
// then compares the joined trace lines with fixed text. The run helper hands the fake to the
// context before the program starts and calls an optional steps callback once the program has
// ended; there a test moves the timer clock by hand through Runner. The fake belongs to the test,
// so its timers, clipboard and flags can still be read after the run. The two tests at the end go
// through the headless player instead, where frames move the clock.
struct FakeServices final : PlayerServices {
    Timers timer_service;
    SystemInfo info;
    Viewport view{2560, 1600, 2.0};
    std::string clipboard;
    Timers* timers() override { return &timer_service; }
    SystemInfo* system_info() override { return &info; }
    void set_clipboard(std::string text) override { clipboard = std::move(text); }
    Viewport viewport() override { return view; }
    std::string sandbox_type() override { return "localWithFile"; }
};

// Fires due timers through the AVM1 callbacks.
struct Runner final : pennon_core::TimerRunner {
    // Held by reference and used for each callback, so the activation has to outlive the runner.
    Activation& activation;
    explicit Runner(Activation& a) : activation(a) {}
    bool run(const pennon_core::TimerCallback& callback, TimerId) override { return fire_timer(activation, callback); }
};

// Scope and this both come from the environment that env_for picks for the SWF version. Pass the
// version the program ran in, or a callback may look its names up in another global object.
Activation global_activation(Avm1& rt, Context& ctx, uint8_t version) {
    Activation a(ctx, version);
    a.avm1 = &rt;
    a.scope = rt.env_for(version).global_scope;
    a.this_value = Value::object(rt.env_for(version).global);
    return a;
}

using Steps = std::function<void(Avm1&, Context&, Activation&)>;

avm1_machine_test::Outcome run(const char* source, FakeServices& fake, const Steps& steps = {}, uint8_t version = 8,
                               pennon_core::StubCollection* stubs = nullptr) {
    return avm1_machine_test::run_program(
        avm1_twin::compile(source), version,
        [&](Avm1&, Context& ctx) {
            // Set before the program starts, because the scripts call setInterval and read System
            // while they run. The context only borrows the pointer.
            ctx.services = &fake;
            ctx.stubs = stubs;
        },
        avm1_machine_test::Library::Run,
        [&](Avm1& rt, Context& ctx) {
            Activation a = global_activation(rt, ctx, version);
            // Calling an empty std::function throws, and tests that need just the traces pass no
            // steps.
            if (steps) steps(rt, ctx, a);
        });
}

// Covers the function form and the object-with-method form. A call without an interval, or with a
// string or number in place of the function, gives undefined and uses up no id: after ids 1 and 2
// come four refusals, and the next good call gets 3.
TEST(Avm1Timers, BothFormsTheFloorAndSharedIds) {
    FakeServices fake;
    const auto r = run(
        "function tick(a, b) { trace('tick ' + a + ' ' + b); }"
        "var o = {name: 'obj', m: function (x) { trace('m ' + this.name + ' ' + x); }};"
        "trace(setInterval(tick, 0, 'x', 'y')); trace(setTimeout(o, 'm', 17, 'z'));"
        "trace(setInterval(tick)); trace(setInterval(o, 'm')); trace(setInterval('x', 5)); trace(setInterval(5, 5));"
        "trace(setInterval(tick, null)); trace(setTimeout(tick, 16)); trace(setInterval(tick, -5));"
        "trace(setInterval(tick, 17.9));",
        fake, [&](Avm1&, Context&, Activation& a) {
            // These were asked for with null, 16 and -5 ms, and all three are raised to the floor
            // of 16'666 microseconds. take also removes the timer, so once 6 is taken as well just
            // 1 and 2 are left to fire below.
            for (int32_t id : {3, 4, 5}) {
                auto t = fake.timer_service.take(TimerId{TimerKind::Script, id});
                // A failed ASSERT returns from this lambda alone; the checks after the run still
                // execute.
                ASSERT_TRUE(t);
                EXPECT_EQ(t->interval, 16'666u) << id;
            }
            auto t6 = fake.timer_service.take(TimerId{TimerKind::Script, 6});
            ASSERT_TRUE(t6);
            // 17.9 ms is cut to 17, not rounded to 18. The clock still stands at 0, so the due
            // time equals the interval.
            EXPECT_EQ(t6->interval, 17'000u);
            EXPECT_TRUE(t6->key.due == 17'000u);
            a.avm1->emit_trace("--");
            Runner runner(a);
            // At 20 ms the interval (due at 16.666) and the timeout (due at 17) have both passed,
            // and they fire in the order of their due times. The interval is next due at 33.332,
            // which the following step to 35 ms reaches.
            fake.timer_service.update_timers(20, runner);  // both due: the interval first
            fake.timer_service.update_timers(15, runner);  // the interval again, the timeout is gone
            // The one left is the interval; the timeout was dropped when it fired.
            EXPECT_EQ(fake.timer_service.size(), 1u);
        });
    EXPECT_EQ(r.joined(),
              "1\n2\nundefined\nundefined\nundefined\nundefined\n3\n4\n5\n6\n--\ntick x y\nm obj z\ntick x y\n");
}

// Intervals and timeouts draw on one set of ids, so each of the two clear functions can remove the
// other's timer.
TEST(Avm1Timers, ClearingByEitherNameAndMissingIds) {
    FakeServices fake;
    // Has to exist before the run, since it collects lines as they are logged.
    pennon::testing::LogLines logs("pennon_core::avm1::globals", pennon::testing::LogLines::AllLevels);
    const auto r = run(
        "function f() {} var i = setInterval(f, 100); var t = setTimeout(f, 100); clearTimeout(i); clearInterval(t);"
        "trace(clearInterval(99)); clearTimeout(98);",
        fake);
    EXPECT_EQ(r.joined(), "undefined\n");
    EXPECT_EQ(fake.timer_service.size(), 0u);
    const auto lines = logs.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("clearInterval: Timer 99 does not exist"), std::string::npos) << lines[0];
    // Id 98 was passed to clearTimeout, yet the message names clearInterval: both names report
    // alike.
    EXPECT_NE(lines[1].find("clearInterval: Timer 98 does not exist"), std::string::npos) << lines[1];
}

TEST(Avm1Timers, ATimerMadeInACallbackWaitsAndIntervalsKeepTheirRhythm) {
    FakeServices fake;
    const auto r = run(
        "function inner() { trace('inner'); } function outer() { trace('outer'); setTimeout(inner, 0); }"
        "setTimeout(outer, 0); var n = 0; function beat() { n = n + 1; trace('beat ' + n); } setInterval(beat, 100);",
        fake, [&](Avm1&, Context&, Activation& a) {
            Runner runner(a);
            // update_timers takes milliseconds while cur_time counts microseconds, hence the
            // division. The clock line after each step shows in which step a callback fired.
            auto step = [&](double ms) {
                fake.timer_service.update_timers(ms, runner);
                a.avm1->emit_trace("at " + std::to_string(fake.timer_service.cur_time() / 1000));
            };
            step(150);  // outer and beat 1 (late: due at 100)
            step(20);   // inner
            step(40);   // beat 2 at 200, not 250
            // Stops at 299, one millisecond short of beat 3, so this step adds nothing but its
            // clock line.
            step(89);
            step(2);  // beat 3 at 300
        });
    // inner is made while the clock is being moved to 150 and has to wait for the next update,
    // even with an interval of 0. Were beats counted from the time they really fired, beat 2 would
    // be due at 250 and missing from the step to 210.
    EXPECT_EQ(r.joined(), "outer\nbeat 1\nat 150\ninner\nat 170\nbeat 2\nat 210\nat 299\nbeat 3\nat 301\n");
}

// The runtime's host, but every display object is removed.
struct RemovedHost final : Host {
    explicit RemovedHost(Avm1& rt) : inner(rt) {}
    Result<Value> exec_bytecode(Activation& caller, Object callee, const FunctionData& data, Value this_value,
                                uint8_t depth, std::span<const Value> args, CallReason reason,
                                uint32_t property_id) override {
        // Calls are still passed on, so an empty trace in the test below means that the timer made
        // no call, not that the host could not run one.
        return inner.exec_bytecode(caller, callee, data, this_value, depth, args, reason, property_id);
    }
    std::optional<Object> global_object(uint8_t swf_version) override { return inner.global_object(swf_version); }
    void avm_trace(std::string_view text) override { inner.avm_trace(text); }
    void register_constructor(Activation& activation, AvmString name, std::optional<Object> constructor) override {
        inner.register_constructor(activation, name, constructor);
    }
    bool display_removed(Object) override { return true; }
    RuntimeHost inner;
};

TEST(Avm1Timers, AMethodTimerOnARemovedClipIsDroppedUncalled) {
    // The pass with false is the control: the same clip, method and timer under the runtime's own
    // host do get called.
    for (const bool removed : {false, true}) {
        FakeServices fake;
        const auto r =
            run("_global.tick = function () { trace('called'); };", fake, [&](Avm1& rt, Context& ctx, Activation&) {
                RemovedHost host(rt);
                // A second context is needed because the host is chosen at construction. It shares
                // the strings and index names of the first, so names made in one hold in the
                // other. The casts give both arms of the conditional the type Host&.
                Context other(ctx.strings(), removed ? static_cast<Host&>(host) : static_cast<Host&>(rt.host),
                              &rt.index_names);
                // The run helper filled in the first context only, so the services have to be set
                // again here.
                other.services = &fake;
                Activation a = global_activation(rt, other, 8);
                const Object clip = Object::new_impl(ctx.gc(), std::nullopt,
                                                     NativeObject::with_handle(NativeObject::Kind::MovieClip, {}));
                // The method is the function the script left in _global, read from env7 because
                // the program runs as SWF 8.
                clip.define_value(ctx.gc(), AvmString::new_ascii_static(ctx.gc(), "m"),
                                  *rt.env7.global.get_data(WStr::from_latin1("tick"), 8), 0);
                // Added straight to the service as a repeating timer, which is why the pass with
                // false still finds it there after it has fired.
                fake.timer_service.add_timer(pennon_core::Avm1MethodCallback{clip.ptr().erase(), "m", {}}, 10, false,
                                             TimerKind::Script);
                Runner runner(a);
                fake.timer_service.update_timers(20, runner);
                EXPECT_EQ(fake.timer_service.size(), removed ? 0u : 1u);
            });
        EXPECT_EQ(r.joined(), removed ? "" : "called\n");
    }
}

TEST(Avm1System, CapabilitiesAndServerStringOfAFixedRecord) {
    FakeServices fake;
    // Five of the seven flags printed below are true though two bits are set, so a true there need
    // not have a set bit of its own.
    fake.info.capability_flags = (1u << 2) | (1u << 6);
    fake.info.os_family = SystemInfo::OsFamily::Macintosh;
    fake.info.os_code = 8;
    fake.info.language_index = 3;
    const char* source =
        "var c = System.capabilities; trace(c.screenResolutionX + 'x' + c.screenResolutionY); trace(c.serverString);"
        "trace(c.manufacturer); trace(c.language); trace(c.version);"
        "trace(c.hasAudio + ' ' + c.hasMP3 + ' ' + c.hasTLS + ' ' + c.avHardwareDisable + ' ' + "
        "c.localFileReadDisable + ' ' + c.windowlessDisable + ' ' + c.hasAccessibility);"
        "trace(c.os + ' ' + c.cpuArchitecture + ' ' + c.playerType + ' ' + c.screenColor + ' ' + c.pixelAspectRatio + "
        "' ' + c.screenDPI + ' ' + c.maxLevelIDC);";
    const auto r = run(source, fake);
    // The resolution is the viewport divided by its scale: 2560x1600 at 2.0 gives 1280x800. In the
    // server string the space of the manufacturer is escaped as %20.
    EXPECT_EQ(r.joined(),
              "1280x800\n"
              "A=t&SA=f&SV=f&EV=f&MP3=t&AE=f&VE=f&ACC=t&PR=f&SP=f&SB=f&DEB=f&M=Adobe%20Macintosh&R=1280x800&COL=color&"
              "AR=1&OS=MacOS&L=en&IME=f&PT=StandAlone&AVD=t&LFD=t&DP=72\n"
              "Adobe Macintosh\nen\nMAC 32,0,0,0\n"
              "true true false true true true false\n"
              "MacOS x86 StandAlone color 1 72 5.1\n");

    // An old player, another family, a given screen size and a half-pixel viewport.
    FakeServices old;
    old.info.os_family = SystemInfo::OsFamily::Other;
    // The name is used for the Other family; it shows up in the manufacturer, while the platform
    // part of the version string stays empty and leaves a leading space.
    old.info.os_family_name = "Plan 9";
    old.info.pixel_aspect_ratio = 1.5;
    const auto o = avm1_machine_test::run_program(
        avm1_twin::compile("var c = System.capabilities; trace(c.manufacturer); trace(c.language); trace(c.version); "
                           "trace(c.screenResolutionX); trace(c.serverString.indexOf('&M=Macromedia%20Plan%209&') > 0);"
                           "trace(c.serverString.indexOf('&AR=1.5&') > 0);"),
        8, [&](Avm1&, Context& ctx) {
            ctx.services = &old;
            // Player version 6 turns the maker's name from Adobe to Macromedia and leads the
            // version string.
            ctx.player_version = 6;
            // 2559 / 2.0 is 1279.5, which has to come out as 1280, so the width is rounded and not
            // cut.
            old.view = {2559, 10, 2.0};
        });
    EXPECT_EQ(o.joined(), "Macromedia Plan 9\nen-US\n 6,0,0,0\n1280\ntrue\ntrue\n");
    // A screen size in the record goes before the viewport: 640 is reported, not 1280.
    old.info.screen_size = std::pair<uint32_t, uint32_t>{640, 480};
    const auto s = avm1_machine_test::run_program(avm1_twin::compile("trace(System.capabilities.screenResolutionX);"),
                                                  8, [&](Avm1&, Context& ctx) { ctx.services = &old; });
    EXPECT_EQ(s.joined(), "640\n");
}

TEST(Avm1System, FlagsClipboardSecurityImeAndProduct) {
    pennon::testing::LogLines logs("pennon_core::stub");
    for (const uint8_t version : {6, 7}) {
        FakeServices fake;
        // New for each version, while the log collector spans both passes; that is why one stub is
        // counted per pass but two lines in the log.
        pennon_core::StubCollection stubs;
        const auto r =
            run("System.exactSettings = '0'; trace(System.exactSettings); System.useCodepage = 1; "
                "trace(System.useCodepage); System.setClipboard('h\\u00e9');"
                "trace(System.security.allowDomain()); trace(System.security.allowDomain('x'));"
                "trace(System.security.sandboxType); trace(System.IME.getConversionMode() + ' ' + "
                "System.IME.doConversion() + ' ' + System.IME.getEnabled() + ' ' + System.IME.KOREAN);"
                "var p = new System.Product('x'); p.name = 'y'; delete p.name; trace(p.name); trace(p.isRunning());",
                fake, {}, version, &stubs);
        // The string '0' converts to true from SWF 7 on and to false in SWF 6, where it goes
        // through a number. The product's name stays x because neither the assignment nor the
        // delete takes effect.
        EXPECT_EQ(r.joined(), std::string(version >= 7 ? "true" : "false") +
                                  "\ntrue\nfalse\ntrue\nlocalWithFile\nKOREAN true false KOREAN\nx\nfalse\n")
            << int(version);
        EXPECT_TRUE(fake.info.use_codepage);
        // The clipboard receives UTF-8, so the single character U+00E9 arrives as two bytes.
        EXPECT_EQ(fake.clipboard, "h\xc3\xa9");
        EXPECT_EQ(stubs.size(), 1u);  // isRunning
    }
    // allowDomain records what the movie lets in: it is no stub.
    EXPECT_TRUE(logs.starting("Encountered stub: AVM1 System.security.allowDomain()").empty());
    EXPECT_EQ(logs.starting("Encountered stub: AVM1 System.Product.isRunning()").size(), 2u);  // once per player
}

// paperWidth is read twice and StageCapture constructed twice, yet each logs one line.
// Camera.names gives a new array on each read, so comparing it with itself is false.
TEST(Avm1Stubs, EachGivesItsValueAndLogsOnce) {
    pennon::testing::LogLines logs("pennon_core::stub");
    FakeServices fake;
    pennon_core::StubCollection stubs;
    const auto r = run(
        "trace(Camera.get()); trace(Microphone.get()); trace(Camera.names.length + ' ' + Microphone.names.length + ' ' "
        "+ (Camera.names == Camera.names)); var pj = new PrintJob(); trace(pj.paperWidth); trace(pj.paperWidth); "
        "trace(typeof pj.start); trace(Accessibility.isActive()); trace(AssetCache.getDiskUsage()); "
        "trace(typeof new flash.automation.StageCapture()); new flash.automation.StageCapture(); "
        "trace(ASnative(2102, 7)()); trace(ASnative(2102, 0)());",
        fake, {}, 8, &stubs);
    EXPECT_EQ(r.joined(), "null\nnull\n0 0 false\n0\n0\nfunction\nfalse\n0\nobject\nundefined\nundefined\n");
    EXPECT_EQ(stubs.size(), 9u);
    EXPECT_EQ(logs.starting("Encountered stub: AVM1 PrintJob.paperWidth()").size(), 1u);
    EXPECT_EQ(logs.starting("Encountered stub: AVM1 flash.automation.StageCapture() constructor").size(), 1u);
    // The script never names setMode; it gets there by number, through ASnative.
    EXPECT_EQ(logs.starting("Encountered stub: AVM1 Camera.setMode()").size(), 1u);
    // Hidden below SWF 7.
    FakeServices six;
    EXPECT_EQ(run("trace(typeof new PrintJob().start);", six, {}, 6).joined(), "undefined\n");
}

// Refused by the admission where the machine's ceiling is below the list
// (the movie goes on), else ended by the time limit (the scripts halt).
TEST(Avm1Sort, AHugeLengthEndsTheScript) {
    // A limit of zero is used up at once, so the test need not wait out the default one. Had the
    // sort returned to the script, 'after' would be in the trace.
    const auto r = avm1_machine_test::run_program(
        avm1_twin::compile("var a = []; a.length = 2000000000; a.sort(); trace('after');"), 8,
        [](Avm1&, Context& ctx) { ctx.max_execution_duration = std::chrono::milliseconds(0); });
    EXPECT_EQ(r.joined(), "");
}

}  // namespace

namespace {

// The trace lines of a movie run for `frames` frames in the headless player
// (a fake clock at the movie's rate).
std::string run_movie(const std::string& source, int frames) { return avm1_harness::traces_of_source(source, frames); }

// Through the player: the timer service, its tick and the AVM1 side's firing;
// the sandbox of a movie read from a file.
TEST(Avm1Timers, FireInThePlayer) {
    const std::string program = avm1_twin::compile(
        "var n = 0; function beat(tag) { n = n + 1; trace(tag + ' ' + n); if (n == 3) clearInterval(id); }"
        "var id = setInterval(beat, 100, 'beat'); var o = {m: function (x) { trace('timeout ' + x); }};"
        "setTimeout(o, 'm', 250, 'late'); trace('set ' + id); trace(System.security.sandboxType);");
    // The timeout at 250 ms falls between the beats at 200 and 300. The third beat clears its own
    // interval, so there is no beat 4 in the rest of the 30 frames.
    EXPECT_EQ(run_movie(".version 8\n" + program, 30), "set 1\nlocalWithFile\nbeat 1\nbeat 2\ntimeout late\nbeat 3\n");
}

// Through the player: a method timer of a clip (the clip reference taken as
// its object) that the method itself removes is dropped uncalled, even once a new clip of the same name has the method;
// a function timer beside it goes on.
TEST(Avm1Timers, AMethodTimerOfARemovedClipStopsInThePlayer) {
    const std::string program = avm1_twin::compile(
        "_root.createEmptyMovieClip('c', 1); c.n = 0;"
        "c.tick = function () { this.n = this.n + 1; trace('tick ' + this.n);"
        " if (this.n == 2) { this.removeMovieClip(); _root.createEmptyMovieClip('c', 1);"
        " _root.c.tick = function () { trace('the new clip ticks'); }; } };"
        "trace(setInterval(c, 'tick', 100));"
        "var f = 0; setInterval(function () { f = f + 1; if (f < 5) trace('fn ' + f); }, 100);");
    // The leading 1 is the timer's id. fn 3 and fn 4 prove that time went on after the removal;
    // tracing stops at 4 so that the text does not depend on how many more times the function
    // fires.
    EXPECT_EQ(run_movie(".version 8\n" + program, 30), "1\ntick 1\nfn 1\ntick 2\nfn 2\nfn 3\nfn 4\n");
}

}  // namespace

}  // namespace library_services_test
