// The arrays split makes, filled in place, read the global "Array" and its
// "prototype" as a general read at that moment finds them, while scripts
// replace, delete, hide and put them back between splits of one loop; and
// their elements, names and length are those of the same array built by
// index stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace split_arrays_test {

namespace {

constexpr int kPasses = 6;

// Each pass splits a few texts and traces `line`: what the split arrays
// show beside what the general reads and stores of the same moment give.
constexpr const char* kCompare =
    "function shown(a) { var keys = []; for (var k in a) keys.push(k); keys.sort(); var s = a.length + \":\" + "
    "keys.join(\";\") + \":\"; for (var i = 0; i < a.length; i++) s = s + a[i] + \"|\"; return s; }\n"
    "function stored(text, sep) { var b = new Saved(); var from = 0; var at = text.indexOf(sep, from); while (at "
    ">= 0) { b[b.length] = text.substring(from, at); from = at + sep.length; at = text.indexOf(sep, from); } "
    "b[b.length] = text.substring(from); return b; }\n"
    "function facts(a) { return (a.__proto__ === _global.Array.prototype) + \",\" + (a.constructor === "
    "_global.Array.prototype.constructor || a.constructor === _global.Array) + \",\" + (_global.Array "
    "== undefined || a instanceof _global.Array); }\n";

std::string program(const char* changes) {
    return "var first = Array.prototype; var Saved = Array; function Other() {}\n" + std::string(kCompare) +
           "for (var pass = 0; pass < " + std::to_string(kPasses) + "; pass++) { " + changes +
           " var texts = [\"12,7,alpha,,beta\", \",\", \"one\", \"\\u4e2d,\\u6587,x\"]; var line = \"\"; for (var "
           "t = 0; t < texts.length; t++) { var p = texts[t].split(\",\"); var q = texts[t].split(\",\", 2); line "
           "= line + facts(p) + facts(q) + (shown(p) == shown(stored(texts[t], \",\"))) + \" \"; } trace(line); }\n";
}

TEST(Avm1SplitArrays, ReadTheGlobalArrayAsAGeneralReadDoes) {
    const char* cases[] = {
        // Nothing changes: every split of the loop shares what make found.
        "",
        // Array.prototype replaced, then put back.
        "if (pass == 1) Array.prototype = Other.prototype; if (pass == 2) Array.prototype = first; if (pass == 4) "
        "_global.Array.prototype = {};",
        // The global Array replaced by another function, deleted, put back.
        "if (pass == 1) _global.Array = Other; if (pass == 2) delete _global.Array; if (pass == 3) _global.Array = "
        "Saved; if (pass == 5) { Saved.prototype = Other.prototype; }",
        // Hidden, unlocked and stored again, and the prototype deleted.
        "if (pass == 1) ASSetPropFlags(_global, \"Array\", 7); if (pass == 2) { ASSetPropFlags(_global, \"Array\", "
        "0, 7); _global.Array = Saved; } if (pass == 3) delete Saved.prototype; if (pass == 4) Saved.prototype = "
        "first;",
        // Names other than Array's added to the global and the constructor
        // between splits (the maps grow, the entries move).
        "for (var k = 0; k < 40; k++) { _global[\"g\" + pass + \"_\" + k] = k; Saved[\"s\" + pass + \"_\" + k] = k; "
        "}",
    };
    for (const char* changes : cases) {
        const std::string code = avm1_twin::compile(program(changes));
        ASSERT_FALSE(code.empty()) << changes;
        // From SWF 6, where _global is.
        for (const uint8_t version : {6, 7, 8, 10}) {
            const std::string traced =
                avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + code, 1);
            int lines = 0;
            for (size_t at = 0; at < traced.size();) {
                const size_t end = std::min(traced.find('\n', at), traced.size());
                const std::string line = traced.substr(at, end - at);
                at = end + 1;
                ++lines;
                EXPECT_EQ(line.find("false"), std::string::npos) << "v" << int(version) << ": " << changes << "\n"
                                                                 << traced;
                EXPECT_NE(line.find("true"), std::string::npos) << line;
            }
            EXPECT_EQ(lines, kPasses) << "v" << int(version) << ": " << changes << "\n" << traced;
        }
    }
}

}  // namespace

}  // namespace split_arrays_test

namespace split_arrays_test {

namespace {

// join's writes of its pieces (one narrow unit between them, and the other
// separators) beside the same text made by adding the pieces one by one;
// indexOf of one unit beside the general search of a longer needle.
TEST(Avm1SplitArrays, JoinsAndSearchesAsTheGeneralStepsDo) {
    const std::string code = avm1_twin::compile(
        "var seps = [\",\", \"-\", \"--\", \"\", \"\\u4e2d\", \"\\u00e9\", \"abc\"]; var bad = 0; var count = 0;\n"
        "for (var w = 0; w < 3; w++) { var pieces = []; for (var i = 0; i < 40; i++) { var p = \"\"; for (var j = 0; "
        "j < i % 21; j++) p = p + String.fromCharCode(w == 1 && j == 3 ? 0x4e2d : 97 + (i + j) % 26); pieces.push(p); "
        "}\n"
        "  for (var s = 0; s < seps.length; s++) { var made = \"\"; for (var i = 0; i < pieces.length; i++) made = "
        "(i == 0 ? \"\" : made + seps[s]) + pieces[i]; var joined = pieces.join(seps[s]); "
        "count++; if (joined != made || joined.length != made.length) bad++;\n"
        "    for (var k = 0; k < joined.length; k += 7) { var u = joined.charAt(k); var slow = -1; for (var m = "
        "joined.length - 1; m >= 0; m--) if (joined.charAt(m) == u) slow = m; if (joined.indexOf(u) != slow || "
        "joined.indexOf(u, k) != k || joined.indexOf(u + joined.charAt(k + 1), k) != k) bad++; } } }\n"
        "trace(count + \" \" + bad);\n");
    ASSERT_FALSE(code.empty());
    for (const uint8_t version : {6, 7, 8, 10}) {
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + code, 1), "21 0\n")
            << "v" << int(version);
    }
}

}  // namespace

}  // namespace split_arrays_test

namespace split_arrays_test {

namespace {

// split by one unit (short texts in one pass, long ones counted first)
// beside the pieces found by indexOf and substring: limits given, missing,
// zero, negative and fractional; empty pieces at both ends; wide texts, a
// lone surrogate as separator, a unit the text cannot hold.
TEST(Avm1SplitArrays, SplitsByOneUnitAsTheSearchesDo) {
    const std::string code = avm1_twin::compile(
        "function ref(t, sep, lim) { var most = lim == undefined ? 1000000 : Math.max(lim | 0, 0); var b = []; "
        "var from = 0; var at = t.indexOf(sep, from); while (at >= 0 && b.length < most) { b.push(t.substring(from, "
        "at)); from = at + 1; at = t.indexOf(sep, from); } if (b.length < most) b.push(t.substring(from, t.length)); "
        "return b; }\n"
        "var long = \"\"; for (var i = 0; i < 40; i++) long = long + \"ab,\" + i + \",,\";\n"
        "var texts = [\"12,7,alpha,,beta\", \",\", \",,\", \"one\", \",a,\", \"\\u4e2d,\\u6587,x\", "
        "\"\\ud83d\\ude00,\\ud83d\\ude01\", \"caf\\u00e9,\\u00e9,\", long, long + \"\\u4e2d\"];\n"
        "var seps = [\",\", \"\\u4e2d\", \"\\ud83d\", \"\\u00e9\", \"a\", \"1\"]; var lims = [undefined, 0, 1, 2, 3, "
        "-1, 2.5, 500];\n"
        "var count = 0; var bad = 0;\n"
        "for (var t = 0; t < texts.length; t++) for (var s = 0; s < seps.length; s++) for (var l = 0; l < "
        "lims.length; l++) { var got = l == 0 ? texts[t].split(seps[s]) : texts[t].split(seps[s], lims[l]); var "
        "want = ref(texts[t], seps[s], lims[l]); count++; var same = got.length == want.length; for (var k = 0; k < "
        "want.length; k++) if (got[k] !== want[k] || got[k].length != want[k].length) same = false; if (!same) { "
        "bad++; trace(t + \" \" + s + \" \" + l + \": \" + got.length + \" \" + want.length); } }\n"
        "trace(count + \" \" + bad);\n");
    ASSERT_FALSE(code.empty());
    for (const uint8_t version : {6, 7, 8, 10})
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + code, 1), "480 0\n")
            << "v" << int(version);
}

}  // namespace

}  // namespace split_arrays_test
