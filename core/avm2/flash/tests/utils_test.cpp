// A haxe program (Utils) against tables: class names, getDefinitionByName
// and describeType of its own classes, the multi-byte escapes, Collator,
// the capability and System values, the cursor and clipboard reaching the
// UI backend, ExternalInterface and fscommand through recording providers,
// and Timer, setTimeout and setInterval in order on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player_builder.hpp"
#include "core/scripting/external_interface.hpp"
#include "harness_run.hpp"
#include "testlib/logs/log_lines.hpp"

namespace utils_test {

namespace {

namespace external = pennon_core::external;

// What the host side heard, in one list for both providers, so the order between ExternalInterface
// calls and fscommands is kept. It is shared because the providers belong to the player, and the
// tests read the list after the player is gone.
struct Bridge {
    std::vector<std::string> heard;
};

// Writes a bridge value as text, calling itself for the members of objects and lists. Each member
// is followed by a comma, the last one too: a list of true and null becomes [true,null,].
std::string text_of(const external::Value& v) {
    struct V {
        std::string operator()(const external::Undefined&) const { return "undefined"; }
        std::string operator()(const external::Null&) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const {
            // to_string writes six decimals: 2.5 gives 2.500000 and is cut to 2.5, while 1 gives
            // 1.000000, is cut to "1." and then loses the point. The point stops the loop, so 10
            // keeps its own zero.
            std::string s = std::to_string(d);
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
            return s;
        }
        // The quotes tell the string '2' from the number 2; quotes inside the string are left as
        // they are.
        std::string operator()(const std::string& s) const { return "'" + s + "'"; }
        std::string operator()(const external::Object& o) const {
            std::string s = "{";
            for (const auto& [k, x] : o) s += k + ":" + text_of(x) + ",";
            return s + "}";
        }
        std::string operator()(const external::List& l) const {
            std::string s = "[";
            for (const auto& x : l) s += text_of(x) + ",";
            return s + "]";
        }
    };
    return std::visit(V{}, v.v);
}

// Answers "add" with 42 and anything else with undefined.
class RecordingProvider final : public pennon_core::ExternalInterfaceProvider {
public:
    explicit RecordingProvider(std::shared_ptr<Bridge> b) : b_(std::move(b)) {}
    // Notes the call before choosing an answer, so names it has no answer for are recorded too.
    // Each argument ends in a semicolon, and a call without arguments leaves the brackets empty.
    external::Value call_method(pennon_core::UpdateContext&, const std::string& name,
                                const std::vector<external::Value>& args) override {
        std::string line = "call " + name + "(";
        for (const auto& a : args) line += text_of(a) + ";";
        b_->heard.push_back(line + ")");
        if (name == "add") return external::Value{42.0};
        return {};
    }
    void on_callback_available(const std::string& name) override { b_->heard.push_back("callback " + name); }
    std::optional<std::string> get_id() override { return "pennon"; }

private:
    std::shared_ptr<Bridge> b_;
};

class RecordingCommands final : public pennon_core::FsCommandProvider {
public:
    explicit RecordingCommands(std::shared_ptr<Bridge> b) : b_(std::move(b)) {}
    // The result tells the player whether the host knew the command: true for quit, false for
    // others, which the player then logs as an unknown FSCommand.
    bool on_fs_command(const std::string& command, const std::string& args) override {
        b_->heard.push_back("fscommand " + command + " " + args);
        return command == "quit";
    }

private:
    std::shared_ptr<Bridge> b_;
};

// What is left of one run, held by value or shared ownership so that it outlives the player that
// produced it.
struct UtilsRun {
    std::vector<std::string> traces, ui;
    // Made for a run without a host as well, where no provider gets it; its list then stays empty
    // and can still be read.
    std::shared_ptr<Bridge> bridge = std::make_shared<Bridge>();
    std::vector<std::string> log;  // stubs and the flash.system warnings
};

// `with_host`: the bridge's providers and networking allowed; without, no
// ExternalInterface and networking "internal".
UtilsRun run_utils(bool with_host, int frames) {
    // Plays Utils for the given number of frames and gathers its output from four sides: traces,
    // UI calls, bridge and log. Each test makes a fresh run, so no state passes from one test to
    // another.
    UtilsRun run;
    auto lines = std::make_shared<std::vector<std::string>>();
    auto ui = std::make_shared<std::vector<std::string>>();
    // Begins to listen before the player is opened, so that lines logged while it starts are
    // caught. Only these targets are gathered, and a test that counts another target's lines has
    // to add it here.
    pennon::testing::LogLines log({"pennon_core::stub", "pennon_core::avm2::globals::flash::system",
                                   "pennon_core::avm2::globals::flash::system::security"});
    {
        // The inner block ends the player's life before the results are copied, so whatever it
        // reports while closing is in them too.
        pennon_loading::testing::HeadlessOptions options;
        options.movie = flash_test::program("Utils");
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
        options.ui_calls = ui;
        auto bridge = run.bridge;
        // The bridge is captured by value, which gives the callback its own share of it, and each
        // provider takes a further one.
        options.configure = [with_host, bridge](pennon_core::PlayerBuilder& b) {
            if (with_host) {
                b.with_external_interface_provider(std::make_unique<RecordingProvider>(bridge));
                b.with_fs_command_provider(std::make_unique<RecordingCommands>(bridge));
            } else {
                b.settings().networking_access = 1;
            }
            b.settings().page_url = "http://Example.COM:8080/games/index.html?x=1";
        };
        auto opened = pennon_loading::testing::Headless::open(options);
        // ASSERT_ macros return without a value and so cannot be used in a function that returns a
        // UtilsRun. The failure is recorded by hand and an empty run goes back, without traces or
        // UI calls.
        if (!opened) {
            ADD_FAILURE() << opened.error();
            return run;
        }
        for (int i = 0; i < frames; ++i) (*opened)->step();
    }
    run.traces = *lines;
    run.ui = *ui;
    run.log = log.lines();
    return run;
}

// Picks the lines that begin with the prefix, in their traced order. The tests use it to check one
// topic at a time, so a line whose prefix no test asks for is not compared. Most prefixes end in a
// space so that a longer word does not match.
std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Compares whole lines, unlike starting: a log message has to be given in full.
std::size_t count_lines(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The lines are compared in the order the program traces them, so a case added to Utils goes at
// the same place here. Repeated lines are separate cases, and none may be dropped as a duplicate.
TEST(FlashUtils, ClassNamesAndDefinitions) {
    const UtilsRun run = run_utils(true, 1);
    const std::vector<std::string> want = {
        "name int super Object",
        "name Number super Object",
        "name Number super Object",
        "name int super Object",
        "name void super null",
        "name null super null",
        "name String super Object",
        "name Boolean super Object",
        "name flash.display::Sprite super flash.display::DisplayObjectContainer",
        "name Square super Base",
        "name Square super Base",
    };
    EXPECT_EQ(starting(run.traces, "name "), want);
    const std::vector<std::string> by_name = {
        "byName Sprite true",
        "byName Square true true",
        "byName Vector __AS3__.vec::Vector.<flash.display::Sprite>",
        "byName missing 1065 Error #1065: Variable flash.display.Nothing is not defined.",
        "byName null 1507 Error #1507: Argument name cannot be null.",
    };
    EXPECT_EQ(starting(run.traces, "byName "), by_name);
    EXPECT_EQ(starting(run.traces, "haxe "), std::vector<std::string>{"haxe Square flash.display.Sprite true Square"});
}

// The XML elements sorted (their order is the trait table's), Object's
// members left out; flags FLASH10_FLAGS.
TEST(FlashUtils, DescribeTypeOfHaxeClasses) {
    const UtilsRun run = run_utils(true, 1);
    // An instance of Square. The type line comes first and the error line last, with the sorted
    // elements between them; a new member has to be put in at its sorted place.
    const std::vector<std::string> square = {
        "square type name=Square base=Base isDynamic=false isFinal=false isStatic=false",
        "square accessor name=colour type=String access=writeonly declaredBy=Square",
        "square accessor name=scale type=Number access=readwrite declaredBy=Square",
        "square accessor name=sides type=int access=readonly declaredBy=Square",
        "square constructor  (parameter index=1 type=Number optional=false)",
        "square extendsClass type=Base",
        "square extendsClass type=Object",
        "square implementsInterface type=IShape",
        "square method name=area declaredBy=Square returnType=Number",
        "square method name=describe declaredBy=Square returnType=String",
        "square method name=resize declaredBy=Square returnType=Square (parameter index=1 type=Number "
        "optional=false) (parameter index=2 type=Object optional=true)",
        "square variable name=id type=int",
        "square variable name=side type=Number",
        "square undefined 1010 Error #1010: A term is undefined and has no properties.",
    };
    EXPECT_EQ(starting(run.traces, "square "), square);
    // A class: its class side, then its instances under <factory/>.
    const std::vector<std::string> cls = {
        "class type name=Square base=Class isDynamic=true isFinal=true isStatic=true",
        "class accessor name=prototype type=* access=readonly declaredBy=Class",
        "class extendsClass type=Class",
        "class extendsClass type=Object",
        "class factory accessor name=colour type=String access=writeonly declaredBy=Square",
        "class factory accessor name=scale type=Number access=readwrite declaredBy=Square",
        "class factory accessor name=sides type=int access=readonly declaredBy=Square",
        "class factory constructor  (parameter index=1 type=Number optional=false)",
        "class factory extendsClass type=Base",
        "class factory extendsClass type=Object",
        "class factory implementsInterface type=IShape",
        "class factory method name=area declaredBy=Square returnType=Number",
        "class factory method name=describe declaredBy=Square returnType=String",
        "class factory method name=resize declaredBy=Square returnType=Square (parameter index=1 type=Number "
        "optional=false) (parameter index=2 type=Object optional=true)",
        "class factory type=Square",
        "class factory variable name=id type=int",
        "class factory variable name=side type=Number",
        "class variable name=count type=int",
        "class undefined 1010 Error #1010: A term is undefined and has no properties.",
    };
    // The factory lines repeat the instance's list above, from its accessors to its variables, and
    // add the factory's own type line. A change to Square's members therefore has to be made in
    // both lists.
    EXPECT_EQ(starting(run.traces, "class "), cls);
    EXPECT_EQ(starting(run.traces, "int type"),
              std::vector<std::string>{"int type name=int base=Object isDynamic=false isFinal=true isStatic=false"});
    // 5 and 5.0 are ints; 5.5, -0, 2^28 and NaN are Numbers.
    EXPECT_EQ(starting(run.traces, "kinds "),
              std::vector<std::string>{"kinds int int Number Number Number null Number"});
    // Describing these classes must not reach the metadata stub at all.
    EXPECT_EQ(count_lines(run.log, "Encountered stub: AVM2 avmplus.describeTypeJSON() with top-level metadata"), 0u);
}

TEST(FlashUtils, MultiByteEscapesAndCollator) {
    const UtilsRun run = run_utils(true, 1);
    // Text is escaped by its UTF-8 bytes: é is one character but gives %C3%A9, and a character
    // beyond the 16-bit range gives four escapes. Punctuation is escaped as well: the run from %2D
    // to %7E is - _ . * + / @ and ~.
    const std::vector<std::string> escapes = {
        "escape a%20b",        "escape %C3%A9", "escape a", "escape null", "escape %2D%5F%2E%2A%2B%2F%40%7E",
        "escape %F0%9F%98%80",
    };
    EXPECT_EQ(starting(run.traces, "escape "), escapes);
    // Each line is the input, then the resulting UTF-16 units in hex. A bad escape is dropped up
    // to and including the first wrong digit: %zz1 loses "%z" and leaves z and 1 (7A,31), and %4z1
    // loses "%4z" and leaves 1 (31). An escape cut off by the end of the string vanishes, as in
    // 100%. Decoded bytes are read as UTF-8, so %e2%82%ac is the one unit 20AC, and a lone %FF
    // becomes FFFD.
    const std::vector<std::string> unescapes = {
        "unescape %C3%A9 E9", "unescape %41%42c 41,42,63", "unescape %zz1 7A,31",
        "unescape %4z1 31",   "unescape %41%zz 41,7A",     "unescape 100% 31,30,30",
        "unescape %41%4 41",  "unescape %FF FFFD",         "unescape %e2%82%ac! 20AC,21",
    };
    EXPECT_EQ(starting(run.traces, "unescape "), unescapes);
    // Pairs: a A, A a, a B, ab a, "" "", ab Ab, "" a, 10 9, é e.
    const std::vector<std::string> collator = {
        "collator fr-FR en-US noError false false",
        "sorting -1 1 -1 1 0 -1 -1 -1 1",
        "ignoring 0 0 -1 1 0 0 -1 -1 1 true unsupportedError",
        "matching true true true false noError",
        "mode Sorting 1508 Error #1508: The value specified for argument initialMode is invalid.",
        "compare null 2007 Error #2007: Parameter string1 must be non-null.",
        "compare null 2 2007 Error #2007: Parameter string2 must be non-null.",
        "locales en-US",
    };
    // Gathered prefix by prefix, so the expected list follows the order of the prefixes and not
    // that of the trace.
    std::vector<std::string> got;
    for (const char* p : {"collator ", "sorting ", "ignoring ", "matching ", "mode ", "compare ", "locales "})
        for (const auto& l : starting(run.traces, p)) got.push_back(l);
    // The results stand in the order of the pairs above. Sorting puts a before A (-1, then 1 the
    // other way round) and ab before Ab; ignoring case turns these three into 0 and leaves the
    // other six as they were. 10 against 9 gives -1 in both, so digits are compared one by one and
    // not as numbers.
    EXPECT_EQ(got, collator);
    // One line for the whole run, though many pairs are compared.
    EXPECT_EQ(count_lines(run.log,
                          "Encountered stub: AVM2 flash.globalization.Collator.compare() diacritics and "
                          "locale-specific rules"),
              1u);
}

// Checks both ends: what the script reads back or is refused, from the traces, and what reaches
// the UI backend, from the recorded calls.
TEST(FlashUtils, CapabilitiesSystemAndTheCursorReachTheHost) {
    const UtilsRun run = run_utils(true, 1);
    // In the system line the third number is the sum of the first two: 94371840 + 10485760 =
    // 104857600. The security line comes from the page address set in run_utils.
    const std::vector<std::string> system = {
        "capabilities en | Adobe Windows | Windows 8 | StandAlone | WIN 32,0,0,0 | 72 | 400x300 | none | 1 | true "
        "false x86 color 5.1 false",
        "system 94371840 10485760 104857600 94371840",
        "security localWithFile http://example.com:8080/ remote",
        "clipboard null 2007 Error #2007: Parameter text must be non-null.",
        "exit 2017 Error #2017: Only trusted local files may cause the Flash Player to exit.",
        "domains true flash.system::Worker",
        "new SecurityDomain 2012 Error #2012: SecurityDomain class cannot be instantiated.",
        "createWorker null 2007 Error #2007: Parameter swf must be non-null.",
        "keyboard alphanumeric alphanumeric false true 13 65",
    };
    std::vector<std::string> got;
    for (const char* p : {"capabilities ", "system ", "security ", "clipboard ", "exit ", "domains ", "new ",
                          "createWorker ", "keyboard "})
        for (const auto& l : starting(run.traces, p)) got.push_back(l);
    EXPECT_EQ(got, system);
    const std::vector<std::string> cursor = {
        "cursor auto",
        "cursor ibeam",
        "cursor Arrow 2008 Error #2008: Parameter cursor must be one of the accepted values.",
        "cursor null 2007 Error #2007: Parameter cursor must be non-null.",
        "cursor busy",
        "cursor busy",
        "cursor auto",
        "cursor auto",
    };
    EXPECT_EQ(starting(run.traces, "cursor "), cursor);
    // ibeam, then button and hand (one kind: the hand), a refused name, a
    // registered one (no change), then arrow; auto waits for the pointer.
    const std::vector<std::string> ui = {
        "visible true",  // the player's own, at start
        "clipboard copied \u00e9",
        "cursor ibeam",
        "cursor hand",
        "cursor arrow",
        "visible false",
        "visible true",
    };
    // The whole list is compared, with no prefix to filter it, so an extra or repeated UI call
    // fails the test. The refused calls, a null clipboard text and the bad cursor names, leave no
    // entry.
    EXPECT_EQ(run.ui, ui);
    EXPECT_EQ(count_lines(run.log, "Encountered stub: AVM2 flash.ui.Keyboard.physicalKeyboardType getter"), 1u);
    EXPECT_EQ(count_lines(run.log, "Encountered stub: AVM2 flash.ui.Mouse.cursor() with custom cursor"), 1u);
}

// The same calls seen from both sides: the script's traces show what came back, and the bridge
// shows what the host was given.
TEST(FlashUtils, ExternalInterfaceAndFscommandThroughTheProviders) {
    const UtilsRun run = run_utils(true, 1);
    const std::vector<std::string> traces = {
        "external true pennon", "call 42",
        "call null null",  // undefined answers, as haxe's Std.string writes them
        "call nothing null",    "addCallback added", "fscommand quit sent", "fscommand sent",
    };
    std::vector<std::string> got;
    for (const char* p : {"external ", "call", "addCallback ", "fscommand "})
        for (const auto& l : starting(run.traces, p)) got.push_back(l);
    EXPECT_EQ(got, traces);
    // Arguments as text_of writes them: the number 1 without decimals, the string in quotes, the
    // list and the object with a comma after each member. The providers take plain strings, so a
    // null name arrives as the text null. The fscommand quit line ends in a space because its
    // arguments are empty.
    const std::vector<std::string> heard = {
        "call add(1;'two';[true,null,];{k:2.5,};)",
        "call null()",
        "call nothing()",
        "callback cb",
        "callback cb",
        "callback gone",
        "fscommand quit ",
        "fscommand null null",
    };
    EXPECT_EQ(run.bridge->heard, heard);
    // The provider returned false for null and true for quit, so only the first is logged as
    // unknown.
    EXPECT_EQ(count_lines(run.log, "Unknown FSCommand: null"), 1u);
    EXPECT_EQ(count_lines(run.log, "Unknown FSCommand: quit"), 0u);
}

// With no provider installed, each ExternalInterface call throws error 2067 into the script, while
// fscommand is stopped by the networking setting with error 2149.
TEST(FlashUtils, WithoutAHostTheBridgeRefusesAndFscommandIsASandboxError) {
    const UtilsRun run = run_utils(false, 1);
    // Begins with a space so that it can be joined directly to the name of each refused call.
    const std::string refused =
        " 2067 Error #2067: The ExternalInterface is not available in this container. "
        "ExternalInterface requires Internet Explorer ActiveX, Firefox, Mozilla 1.7.5 and "
        "greater, or other browsers that support NPRuntime.";
    const std::string sandbox = " 2149 Error #2149: Security sandbox violation: ";
    std::vector<std::string> got;
    for (const char* p : {"external ", "call", "addCallback "})
        for (const auto& l : starting(run.traces, p)) got.push_back(l);
    EXPECT_EQ(got, (std::vector<std::string>{"external false null", "call" + refused, "call null" + refused,
                                             "call nothing" + refused, "addCallback" + refused}));
    const auto fs = starting(run.traces, "fscommand ");
    // The count is settled first, because the loop below would pass on an empty list.
    ASSERT_EQ(fs.size(), 2u);
    for (const auto& line : fs) {
        // Only two pieces of the message are searched for; what stands between them, the start of
        // the movie's own address, is left open.
        EXPECT_NE(line.find(sandbox), std::string::npos) << line;
        EXPECT_NE(line.find("Utils.swf cannot make fscommand calls to http://Example.COM:8080/games/index.html?x=1 "
                            "(allowScriptAccess is always)."),
                  std::string::npos)
            << line;
    }
    EXPECT_TRUE(run.bridge->heard.empty());
}

// Ids, due order and re-timing on the fake clock: 30 frames a second, the
// timers run after each frame's scripts, none before its delay has passed as
// getTimer tells it (the timers the first frame starts run on the next tick).
TEST(FlashUtils, TimersInOrderOnTheFakeClock) {
    // Eight steps of about 33.3 ms. The last expected line is at t+166, the fifth tick after the
    // start, so the frames left over also show that nothing more fires.
    const UtilsRun run = run_utils(true, 8);
    // Timeouts and intervals draw their ids from one counter: three timeouts take 1 to 3 and the
    // interval gets 4. A Timer refuses a delay of -1 or NaN with error 2066.
    const std::vector<std::string> setup = {
        "timeout ids 1 2 3",
        "interval id 4",
        "delay -1 2066 Error #2066: The Timer delay specified is out of range.",
        "delay NaN 2066 Error #2066: The Timer delay specified is out of range.",
        "t2 true 0 true",
    };
    std::vector<std::string> got;
    for (const char* p : {"timeout ids", "interval id", "delay ", "t2 "})
        for (const auto& l : starting(run.traces, p)) got.push_back(l);
    EXPECT_EQ(got, setup);
    // A timer fires on the first tick at which its delay has passed: t2 with 50 misses t+33 and
    // fires at t+66, then its delay becomes 100 and it fires again at t+166. A short one catches
    // up, as t1 does by firing twice at t+33. Unlike a Timer's, a timeout's negative delay is
    // accepted, and the -5 one runs on the first tick.
    const std::vector<std::string> fired = {
        "t+33 timeout 16 xy",     "t+33 timeout -5",           "t+33 t1 timer 1 true",       "t+33 timeout 17",
        "t+33 interval 1",        "t+33 t1 timer 2 true",      "t+66 t1 timer 3 true",       "t+66 t1 complete 3 false",
        "t+66 t1 restarted true", "t+66 interval 2",           "t+66 t2 timer 1 delay 50",   "t+100 interval 3",
        "t+100 t1 timer 1 true",  "t+100 t1 complete 1 false", "t+166 t2 timer 2 delay 100",
    };
    // One prefix covers timeouts, intervals and both Timers, so this also checks their order among
    // each other within a tick.
    EXPECT_EQ(starting(run.traces, "t+"), fired);
}

}  // namespace

}  // namespace utils_test
