// The library classes where node is no oracle: the per-version rules and the
// worked cases of String, Boolean, Number, Math, Date and sorting. Each case
// is a program in the twins' JavaScript subset and the lines it traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace library_cases_test {

namespace {

using namespace pennon_core::avm1;

// Runs small scripts on the AVM1 machine at chosen SWF versions and compares the text they trace.
// In the table tests, run_cases takes one row at a time: it compiles the source to assembly text,
// switches the process to the row's time zone, runs the program at the row's version and matches
// the joined trace exactly. The two tests that compare with boxing instead run one program twice,
// the second time with the environments' string class swapped so that the shortcuts for primitive
// strings step aside, and require equal traces. The time zone is the state that rows share, so it
// is put back before the next row starts.
struct Case {
    uint8_t version;
    const char* tz;
    const char* source;
    const char* expected;  // the traced lines, each ended by a line feed
};

// Holds the process in one time zone for the length of a block. TZ belongs to the whole process,
// so two of these must nest, and code on another thread that reads local time would see the change
// too.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable is overwritten.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        // The C library reads TZ into its own state here; without the call, conversions to local
        // time could go on using the previous zone.
        tzset();
    }
    // Runs on every way out of the block, an early return from a failed assertion included, so a
    // failing row cannot leave its zone to later tests.
    ~ZoneScope() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty text: the first is
    // undone with unsetenv, the second by setting the empty text again.
    std::optional<std::string> saved_;
};

// Runs the rows in table order. A row whose trace differs is reported and the next row still runs,
// but a row that does not compile ends the function, so the rows after it are not tried.
void run_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        const std::string asm_text = avm1_twin::compile(c.source);
        // An empty text is how a failed compile shows itself here. Stopping avoids running an
        // empty program, whose empty trace would hide the real cause.
        ASSERT_FALSE(asm_text.empty()) << c.source;
        // Declared before the run and destroyed at the end of the pass, so the zone covers both
        // the program and the comparison.
        ZoneScope zone(c.tz);
        const auto r = avm1_machine_test::run_program(asm_text, c.version);
        // The whole trace is compared as one text, so a missing, extra or reordered line fails as
        // surely as a wrong one. The source is printed because rows have no names.
        EXPECT_EQ(r.joined(), c.expected) << "v" << int(c.version) << ": " << c.source;
    }
}

// The same call appears under several versions where the rule changed: charCodeAt past the end
// gives 0 in SWF 5 and NaN in SWF 6, and 'a,b'.split() cuts at the comma in SWF 5 but returns one
// piece in SWF 6. Keep such pairs together when editing, since either one alone would pass with
// the version test removed.
TEST(Avm1StringCases, VersionRulesAndEdges) {
    // Two results need working out. For substr on the six letters of 'abcdef', the results fit an
    // end of start plus count, taken from the text's end when negative: (1, -2) ends at -1, so at
    // 5, giving 'bcde', while (4, -9) ends at -5, so at 1, before its start, giving nothing. For
    // fromCharCode, 65601 is 65536 + 65 and gives 'A' again, and NaN ends the text just as 0 does.
    const Case cases[] = {
        {6, "UTC", "trace(String()); trace(String(null)); var o = new String('ab'); trace(o.length + o.toString());",
         "\nnull\n2ab\n"},
        {7, "UTC",
         "var x = {m: String.prototype.toString}; trace(x.m()); x.v = String.prototype.valueOf; trace(x.v());",
         "undefined\nundefined\n"},
        {7, "UTC",
         "trace(String.fromCharCode(65, 66)); trace(String.fromCharCode(65, 0, 66)); trace(String.fromCharCode(65, "
         "NaN, "
         "66)); trace(String.fromCharCode(65601)); trace(String.fromCharCode().length);",
         "AB\nA\nA\nA\n0\n"},
        // fromCharCode stops converting at the first 0.
        {7, "UTC",
         "var n = 0; var o = {valueOf: function () { n = n + 1; return 66; }}; String.fromCharCode(o, 0, o); trace(n);",
         "1\n"},
        {5, "UTC", "trace('abc'.charCodeAt(3)); trace('abc'.charCodeAt(-1));", "0\nNaN\n"},
        {6, "UTC", "trace('abc'.charCodeAt(3)); trace('abc'.charAt(5) + '|' + 'abc'.charAt());", "NaN\n|a\n"},
        {7, "UTC",
         "trace('abc'.indexOf()); trace('abc'.lastIndexOf()); trace('abc'.indexOf('', 3)); trace('abc'.indexOf('', "
         "4)); trace('abc'.lastIndexOf('')); trace('abcabc'.lastIndexOf('c', -1)); trace('abcabc'.lastIndexOf('', "
         "-1));",
         "undefined\nundefined\n3\n-1\n3\n-1\n-1\n"},
        {7, "UTC",
         "var f = 'abcdef'; trace(f.substr(1, -2)); trace(f.substr(4, -5)); trace(f.substr(4, -9) + '|'); "
         "trace(f.slice() + '|' + f.substring() + '|' + f.substr());",
         "bcde\ne\n|\nundefined|undefined|undefined\n"},
        {5, "UTC",
         "trace('abc'.split('').length); trace('a,b'.split().length); trace(''.split(',').length); trace(''.split(',', "
         "0).length);",
         "1\n2\n1\n0\n"},
        {6, "UTC",
         "trace('abc'.split('').length); trace('a,b'.split().length); trace(''.split(',').length); trace(''.split(',', "
         "0).length); trace('a,b'.split(',', -1).length);",
         "3\n1\n1\n1\n0\n"},
        // Case mapping beyond ASCII follows the player's table.
        {8, "UTC",
         "var u = '\\u00ff\\u00e9'.toUpperCase(); trace(u.charCodeAt(0) + ' ' + u.charCodeAt(1) + ' ' + u.length); "
         "trace('\\u0100'.toLowerCase().charCodeAt(0)); trace('\\u00b5'.toUpperCase().charCodeAt(0));",
         "376 201 2\n257\n181\n"},
    };
    run_cases(cases);
}

// Shows when a primitive string must behave as a boxed one. The versions differ on 'abc'.LENGTH,
// since names ignore case in SWF 6 and not in SWF 7. The rows then replace one method, the global
// class and the prototype object in turn.
TEST(Avm1StringFastPaths, DeclineWhenTheClassOrItsMethodsAreReplaced) {
    // Replacing the global class and replacing String.prototype have different effects: with an
    // empty function as String, even 'abc'.length is undefined until the class is put back, while
    // a new prototype object supplies its own charAt and leaves length at 3.
    const Case cases[] = {
        {6, "UTC", "trace('abc'.length); trace('abc'.LENGTH); trace('ABC'.toLowerCase());", "3\n3\nabc\n"},
        {7, "UTC", "trace('abc'.length); trace('abc'.LENGTH);", "3\nundefined\n"},
        // A replaced method runs with a boxed String object (which has its own length).
        {7, "UTC",
         "String.prototype.toUpperCase = function () { return typeof this + ':' + this.length; }; "
         "trace('abc'.toUpperCase()); trace('abc'.toLowerCase());",
         "object:3\nabc\n"},
        {7, "UTC", "String.prototype.twice = function () { return this + this; }; trace('ab'.twice());", "abab\n"},
        {7, "UTC",
         "var S = String; _global.String = function () {}; trace('abc'.length); trace('abc'.charAt(0)); "
         "_global.String = S; trace('abc'.length);",
         "undefined\nundefined\n3\n"},
        {7, "UTC",
         "String.prototype = {charAt: function () { return 'mine'; }}; trace('abc'.charAt(0)); trace('abc'.length);",
         "mine\n3\n"},
        {7, "UTC", "trace('abc'.constructor == String); trace('abc'.__proto__ == String.prototype);", "true\ntrue\n"},
    };
    run_cases(cases);
}

// Every primitive-string call of the String program gives what boxing gives.
TEST(Avm1StringFastPaths, GiveWhatBoxingGives) {
    // Uses a script kept on disk in the twins folder, so calls added there are covered here
    // without a change to this test.
    const std::string source = avm1_twin::compile_file(avm1_twin::tests_dir() / "twins" / "string.js");
    for (const uint8_t version : {6, 7, 8}) {
        const auto fast = avm1_machine_test::run_program(source, version);
        // Same program and version as the first run; the setup function is the one difference, so
        // unequal traces point to the shortcuts. Both environments are changed because the three
        // versions do not all use the same one.
        const auto boxed = avm1_machine_test::run_program(source, version, [](Avm1& rt, Context&) {
            // Not the environment's own class: both fast paths decline.
            for (GlobalEnv* env : {&rt.env6, &rt.env7}) env->string_ctor = env->object_ctor;
        });
        // Guards the comparison below: if the script failed to compile or stopped early, both runs
        // could trace the same few lines and count as equal.
        EXPECT_GT(fast.traces.size(), 50u);
        EXPECT_EQ(fast.joined(), boxed.joined()) << "v" << int(version);
    }
}

// Calls in a loop, which the fast path answers from what it kept of the
// last pass, with each thing it must give way to changed in the middle: the
// method stored over and put back, an accessor, a delete and __resolve, the
// prototype and the class replaced and put back, a computed name; the
// lengths of the results read by GetMember; String(v) with the global
// replaced and put back, and shadowed by a local.
TEST(Avm1StringFastPaths, LoopsNoticeWhatChangesBetweenPasses) {
    // The loop makes 16 passes, and most changes are undone a pass or more later, so a result kept
    // too long and one dropped too late both show. At pass 5 the property's flag 2, which forbids
    // deletion, is cleared before delete; otherwise the accessor would survive and pass 6 would
    // never reach __resolve.
    const std::string source = avm1_twin::compile(R"(
var t = "abcdefc";
var P = String.prototype;
var S = String;
var charAt = P.charAt, substr = P.substr;
var out = "";
for (var i = 0; i < 16; i++) {
  if (i == 2) P.charAt = function (p) { return "[" + p + "]"; };
  if (i == 3) P.charAt = charAt;
  if (i == 4) P.addProperty("substr", function () { return function () { return "got"; }; }, null);
  if (i == 5) { ASSetPropFlags(P, "substr", 0, 2); delete P.substr; }
  if (i == 6) P.__resolve = function (n) { return function () { return "res:" + n; }; };
  if (i == 7) { delete P.__resolve; P.substr = substr; }
  if (i == 8) String.prototype = {charAt: function () { return "other"; }};
  if (i == 9) String.prototype = P;
  if (i == 10) _global.String = function () {};
  if (i == 11) _global.String = S;
  if (i == 12) P.indexOf = P.lastIndexOf;
  out += t.charAt(i % 6) + t.substr(1, 2) + t.indexOf("c") + t["char" + "At"](1) + t.substr(0, i % 4).length + ",";
}
trace(out);
function shadowed(k) { var String = function (v) { return "own" + v; }; return String(k); }
var labels = "";
for (var j = 0; j < 12; j++) {
  if (j == 6) _global.String = function (v) { return "g" + v; };
  if (j == 8) _global.String = S;
  labels += String(j % 3 == 0 ? j : (j % 3 == 1 ? null : undefined)) + shadowed(j) + ":";
}
trace(labels);
)");
    for (const uint8_t version : {6, 7, 8, 10}) {
        const auto fast = avm1_machine_test::run_program(source, version);
        // The same swap of the string class as in the test above, so this run looks methods up
        // afresh where the first may reuse what it kept.
        const auto boxed = avm1_machine_test::run_program(source, version, [](Avm1& rt, Context&) {
            for (GlobalEnv* env : {&rt.env6, &rt.env7}) env->string_ctor = env->object_ctor;
        });
        // Must stop here when the count is wrong, as both traces are read by index below.
        ASSERT_EQ(fast.traces.size(), 2u) << "v" << int(version);
        EXPECT_EQ(fast.joined(), boxed.joined()) << "v" << int(version);
        // Equal runs could still be wrong in the same way, so some passes are also checked against
        // fixed text. Pass 2 writes '[2]' from the replaced charAt, 'bc', index 2, '[1]' from the
        // computed name, and length 2. Pass 6 writes 'a', 'res:substr', 2, 'b' and 10, the length
        // of 'res:substr'. In pass 12 indexOf is lastIndexOf, so 'c' is found at 6.
        const std::string& line = fast.traces[0];
        for (const char* seen : {"[2]bc2[1]2,", "egot2b3,", "ares:substr2b10,", "other", "dbc2b1,", "abc6b0,"})
            EXPECT_NE(line.find(seen), std::string::npos) << "v" << int(version) << " " << seen << " in " << line;
        // At j = 6 the global is replaced, so 'g6' appears, yet shadowed still writes 'own6' from
        // its local. By j = 9 the real String is back. The fixed texts leave out the passes where
        // j % 3 is 2, which convert undefined; those are compared between the two runs only.
        const std::string& labels = fast.traces[1];
        for (const char* seen : {"0own0:nullown1:", "g6own6:gnullown7:", "9own9:nullown10:"})
            EXPECT_NE(labels.find(seen), std::string::npos) << "v" << int(version) << " " << seen << " in " << labels;
    }
}

// Boolean of a text goes through its number in SWF 6, so '0' and 'abc' are both false, while in
// SWF 7 a text is true unless empty. Dividing 1 by a result shows the sign of a zero: the rows
// expect Infinity, so a zero that kept its minus sign would fail.
TEST(Avm1NumberCases, VersionRulesAndRadixText) {
    // With a radix, the number is cut to a whole one first: 3.9 gives 3 and 0.5 gives 0. Values
    // too big for 32 bits give -80000000 in base 16, so 1e10 is not wrapped, which would give
    // 540be400. Radixes 1, 37, -2 and NaN fall back to decimal. In the conversion count, abs(1, o)
    // adds 1 and random(o, o) adds 2, hence 3.
    const Case cases[] = {
        {6, "UTC",
         "trace(Boolean()); trace(new Boolean().valueOf()); trace(Boolean('0')); trace(Boolean('1')); "
         "trace(Boolean('abc')); trace(Boolean(''));",
         "undefined\nfalse\nfalse\ntrue\nfalse\nfalse\n"},
        {7, "UTC", "trace(Boolean('0')); trace(Boolean('')); trace(Boolean(NaN));", "true\nfalse\nfalse\n"},
        {7, "UTC",
         "trace(Number()); trace(1 / Number('-0')); trace(1 / new Number(0 * -1).valueOf()); var x = {v: "
         "Number.prototype.valueOf}; trace(x.v());",
         "0\nInfinity\nInfinity\nundefined\n"},
        {7, "UTC",
         "trace((255).toString(16)); trace((-255).toString(2)); trace((3.9).toString(16)); trace((1e10).toString(16)); "
         "trace(NaN.toString(16)); trace((255).toString(1)); trace((255).toString(37)); trace((255).toString(-2)); "
         "trace((0.5).toString(2)); trace((-0.5).toString(2)); trace((2147483648).toString(16)); "
         "trace((-2147483648).toString(2)); trace((-0).toString()); trace((255).toString(NaN));",
         "ff\n-11111111\n3\n-80000000\n0\n255\n255\n255\n0\n0\n-80000000\n-10000000000000000000000000000000\n0\n255\n"},
        {7, "UTC",
         "trace(Math.round(-2.5)); trace(Math.round(2.5)); trace(1 / Math.round(-0.4)); trace(Math.min() + ' ' + "
         "Math.max()); trace(Math.min(1, NaN)); trace(Math.abs()); trace(Math.min(5)); trace(Math.max(1, 3, 2)); "
         "trace(Math.min(5, 1, 0)); trace(Math.atan2(1, 0) == Math.PI / 2);",
         "-2\n3\nInfinity\nInfinity -Infinity\nNaN\nNaN\nNaN\n3\n1\ntrue\n"},
        {6, "UTC",
         "trace(Math.abs()); trace(Math.pow(1)); trace(Math.pow(2)); trace(Math.min(5)); trace(Math.atan2(1)); "
         "trace(Math.sqrt(4)); trace(Math.min() + ' ' + Math.max()); trace(Math.sin()); trace(Math.max(2, 7));",
         "NaN\n1\nNaN\nNaN\nNaN\n2\nInfinity -Infinity\nNaN\n7\n"},
        // Both arguments are converted first, whatever the function.
        {7, "UTC",
         "var n = 0; var o = {valueOf: function () { n = n + 1; return 1; }}; Math.abs(1, o); Math.random(o, o); "
         "trace(n);",
         "3\n"},
        {7, "UTC", "Math.PI = 3; trace(Math.PI > 3); Math.abs = 0; trace(Math.abs(-2));", "true\n2\n"},
    };
    run_cases(cases);
}

// Rows name a zone other than UTC where the local offset matters: New York for daylight saving,
// Kolkata for an offset that is not a whole hour. A setter called without its argument is not
// uniform: setMonth and setMinutes store 0, while setDate, setSeconds and setTime make the date
// NaN.
TEST(Avm1DateCases, ConstructionGettersAndSetters) {
    // In the spring gap, 2:30 plus 5 hours is 7:30 UTC, when the offset is already 4 hours, so the
    // result is 6:30 UTC, or 1:30 local. For the 1960 date, 10:00 counts as 14 hours before the
    // next midnight; SWF 7 keeps those -14 hours, so day 20 becomes the 19th at 10:00, while SWF 8
    // gives the 20th. At 3599999.6 ms the hour already reads 1 and the minute still 59.
    const Case cases[] = {
        {8, "UTC",
         "trace(new Date(2000).getTime()); trace(new Date(99, 0).getFullYear()); trace(new Date(-1, 0).getFullYear()); "
         "var d = new Date(2000, 0, 1, 12, undefined, 30); trace(d.getHours() + ':' + d.getMinutes() + ':' + "
         "d.getSeconds());",
         "2000\n1999\n1899\n12:0:0\n"},
        {8, "UTC", "trace(Date.UTC(2000)); trace(Date.UTC(1970, 0)); trace(Date.UTC(2000, 12) == Date.UTC(2001, 0));",
         "undefined\n0\ntrue\n"},
        {8, "UTC",
         "trace(new Date(0).getUTCDay()); var e = new Date(-1); trace(e.getUTCMilliseconds() + ' ' + "
         "e.getUTCFullYear()); var h = new Date(3599999.6); trace(h.getUTCHours() + ' ' + h.getUTCMinutes());",
         "4\n999 1969\n1 59\n"},
        {8, "UTC",
         "var d = new Date(0); trace(d.setTime(8.64e15 + 1)); trace(d.setTime(-0.5)); trace(d.setTime()); "
         "trace(d.getTime());",
         "NaN\n-1\nNaN\nNaN\n"},
        {8, "UTC",
         "var d = new Date(2010, 5, 15, 10, 20, 30); d.setMonth(); trace(d.getMonth()); d.setMonth(NaN); "
         "trace(d.getMonth()); d.setMinutes(); trace(d.getMinutes() + ' ' + d.getHours()); d.setYear(5); "
         "trace(d.getFullYear()); d.setFullYear(5); trace(d.getFullYear()); d.setSeconds(); trace(d.getTime());",
         "0\n0\n0 10\n1905\n5\nNaN\n"},
        {8, "UTC", "var d = new Date(2010, 5, 15); d.setDate(); trace(d.getTime());", "NaN\n"},
        {8, "UTC",
         "var d = new Date(Date.UTC(2010, 5, 15, 10)); d.setUTCHours(25); trace(d.getUTCDate() + ' ' + "
         "d.getUTCHours());",
         "16 1\n"},
        {8, "UTC",
         "var d = new Date(NaN); trace(d.getTime()); trace(d.toString()); trace(d.getTimezoneOffset()); "
         "trace(d.getMonth()); d.setHours(1); trace(d.getTime()); var o = {m: Date.prototype.getMonth}; "
         "trace(o.m());",
         "NaN\nInvalid Date\nNaN\nNaN\nNaN\nundefined\n"},
        {8, "America/New_York",
         "trace(new Date(1970, 0, 1, 9, 5, 3).toString()); trace(new Date(2021, 6, 4, 23, 0, 7).toString());",
         "Thu Jan 1 09:05:03 GMT-0500 1970\nSun Jul 4 23:00:07 GMT-0400 2021\n"},
        {8, "Asia/Kolkata",
         "trace(new Date(Date.UTC(-50, 0, 1)).getUTCFullYear()); var d = new Date(0); d.setUTCFullYear(-50); "
         "trace(d.getUTCFullYear() + ' ' + d.getUTCMonth()); trace(new Date(Date.UTC(2000, 0, 1)).toString());",
         "1850\n-50 0\nSat Jan 1 05:30:00 GMT+0530 2000\n"},
        // A local time in the spring gap is read at the instant L minus the standard offset.
        {8, "America/New_York",
         "var d = new Date(2021, 2, 14, 2, 30); trace(d.getHours() + ':' + d.getMinutes()); trace(d.getUTCHours());",
         "1:30\n6\n"},
        // The constructor keeps huge values unclipped; the getters end.
        {8, "UTC",
         "var d = new Date(1e300); trace(d.getTime() == 1e300); trace(typeof d.getFullYear()); trace(typeof "
         "d.getMonth()); trace(new Date(-1e300).getTime() == -1e300); trace(typeof new Date(-1e300).getDate());",
         "true\nnumber\nnumber\ntrue\nnumber\n"},
        // Before SWF 8 a date setter keeps the negative time of day of a date before 1970.
        {7, "UTC",
         "var d = new Date(Date.UTC(1960, 5, 15, 10)); d.setUTCDate(20); trace(d.getUTCDate() + ' ' + "
         "d.getUTCHours());",
         "19 10\n"},
        {8, "UTC",
         "var d = new Date(Date.UTC(1960, 5, 15, 10)); d.setUTCDate(20); trace(d.getUTCDate() + ' ' + "
         "d.getUTCHours());",
         "20 10\n"},
        // Members past the table answer undefined; 147 prints UTC fields with the local offset.
        {8, "Asia/Kolkata",
         "var d = new Date(0); var f = ASnative(103, 147); d.f = f; trace(d.f()); d.g = ASnative(103, 50); "
         "trace(d.g()); d.y = ASnative(103, 148); d.y(85); trace(d.getUTCFullYear());",
         "Thu Jan 1 00:00:00 GMT+0530 1970\nundefined\n1985\n"},
    };
    run_cases(cases);
}

// Pins the exact order of equal elements and of the comparator's calls, so the sort cannot be
// exchanged for a library one, stable or not, without failing here. Sorting [3, 1, 2] must ask
// about 3 and 1, then 3 and 2, then 2 and 1, and three records with keys 2, 1, 1 come out as ids
// 2, 1, 0.
TEST(Avm1SortCases, OptionsTiesAndComparatorOrder) {
    // UNIQUESORT answers 0 and leaves the array as it was when two elements are equal. An options
    // array whose length differs from the number of fields is ignored: with [Array.NUMERIC] for
    // two fields, 10 sorts as text before 2, giving ids 1, 0, 2. For the read-only element, the
    // sorted a, b, c is written back but slot 0 refuses 'a', leaving c, b, c.
    const Case cases[] = {
        {8, "UTC",
         "trace([3, 1, 2].sort()); trace([10, 9, 1].sort()); trace([10, 9, 1].sort(Array.NUMERIC)); trace(['10', "
         "'9'].sort(Array.NUMERIC)); trace([1, 10, 9].sort(Array.NUMERIC | Array.DESCENDING));",
         "1,2,3\n1,10,9\n1,9,10\n10,9\n10,9,1\n"},
        {8, "UTC",
         "var a = [1, 2, 2]; trace(a.sort(Array.UNIQUESORT)); trace(a); trace([2, 1].sort(Array.UNIQUESORT)); var b = "
         "['b', 'a']; trace(b.sort(Array.RETURNINDEXEDARRAY)); trace(b);",
         "0\n1,2,2\n1,2\n1,0\nb,a\n"},
        {8, "UTC",
         "var a = [3, 1, 2]; trace(a.sort('x')); trace(a.sort(true)); trace(a); trace(a.sort(function (x, y) { return "
         "y - x; }, '16')); trace([3, 1, 2].sort(function () { return NaN; })); trace([1, 1].sort(function (x, y) { "
         "return x < y ? -1 : 1; }, Array.UNIQUESORT));",
         "undefined\nundefined\n3,1,2\n3,2,1\n3,1,2\n0\n"},
        {8, "UTC", "var log = []; [3, 1, 2].sort(function (a, b) { log.push(a + '' + b); return a - b; }); trace(log);",
         "31,32,21\n"},
        {8, "UTC",
         "function ids(a) { var s = []; for (var i = 0; i < a.length; i++) s.push(a[i].id); return s; } "
         "trace(ids([{k: 2, id: 0}, {k: 1, id: 1}, {k: 1, id: 2}].sortOn('k'))); "
         "trace(ids([{k: 1, id: 0}, {k: 1, id: 1}, {k: 1, id: 2}, {k: 0, id: 3}].sortOn('k')));",
         "2,1,0\n3,0,2,1\n"},
        {8, "UTC",
         "trace([3, 1, 2].sortOn('k')); trace([3, 1, 2].sortOn({})); var e = []; trace(e.sortOn([]) == e); "
         "trace(e.sortOn()); trace(e.sort() == e); var r = e.sort(Array.RETURNINDEXEDARRAY); trace(r == e); "
         "trace(r.length);",
         "1,2,3\n1,2,3\ntrue\nundefined\ntrue\nfalse\n0\n"},
        // sortOn reads own stored fields only: getters and inherited fields are undefined.
        {8, "UTC",
         "function C() {} C.prototype.k = 0; var p = new C(); p.id = 'p'; var g = {id: 'g'}; g.addProperty('k', "
         "function () { return 0; }, null); var n = {k: 5, id: 'n'}; var s = [n, p, g].sortOn('k'); trace(s[0].id + "
         "s[1].id + s[2].id);",
         "npg\n"},
        {8, "UTC",
         "function ids(a) { var s = []; for (var i = 0; i < a.length; i++) s.push(a[i].id); return s; } var r = [{a: "
         "2, b: 'x', id: 0}, {a: 10, b: 'y', id: 1}, {a: 2, b: 'z', id: 2}]; trace(ids(r.slice(0).sortOn(['a', 'b'], "
         "[Array.NUMERIC, Array.DESCENDING]))); trace(ids(r.slice(0).sortOn(['a', 'b'], [Array.NUMERIC]))); "
         "trace(ids(r.slice(0).sortOn(['a', 'b'], Array.DESCENDING)));",
         "2,0,1\n1,0,2\n2,0,1\n"},
        // Holes read as undefined and are written back as own elements; a
        // read-only element keeps its value.
        {8, "UTC",
         "var a = []; a[0] = 'b'; a[3] = 'a'; a.sort(); trace(a.join()); trace(a.hasOwnProperty(2)); var r = ['c', "
         "'a', 'b']; ASSetPropFlags(r, '0', 4); r.sort(); trace(r.join());",
         "a,b,undefined,undefined\ntrue\nc,b,c\n"},
        // join reads later elements after an element's toString ran.
        {8, "UTC", "var a = [1, {toString: function () { a[2] = 'changed'; return 'o'; }}, 3]; trace(a.join('-'));",
         "1-o-changed\n"},
        {8, "UTC",
         "var o = {length: 3, 0: 'c', 1: 'a', 2: 'b'}; o.sort = Array.prototype.sort; o.sort(); trace(o[0] + o[1] + "
         "o[2]);",
         "abc\n"},
    };
    run_cases(cases);
}

}  // namespace

}  // namespace library_cases_test
