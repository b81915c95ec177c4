// Arrays whose elements are one run of nameless entries (pushed, a literal,
// split's pieces, new Array's) against an array whose elements are ordinary
// named entries (its first entries are other names, so no run starts): after
// each step on all of them, for-in, length, hasOwnProperty of names that only
// look like indices, concat, slice and join read alike, through the whole
// player in SWF 6, 7, 8 and 10, as a frame script and as a function body.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace array_run_player_test {

namespace {

constexpr const char* kSource = R"(function fill(o) { for (var i = 0; i < 12; i++) o.push("v" + i); return o; }
function general() {
  var g = new Array();
  g.p1 = 1; g.p2 = 2; g.p3 = 3; g.p4 = 4; g.p5 = 5;
  ASSetPropFlags(g, "p1,p2,p3,p4,p5", 1);
  return fill(g);
}
function view(o) {
  var s = "";
  for (var k in o) s = s + k + "=" + o[k] + ",";
  s = s + o.length + ":" + o.hasOwnProperty("1") + o.hasOwnProperty("01") + o.hasOwnProperty("1.0");
  s = s + o.hasOwnProperty("-1") + o.hasOwnProperty("11") + o.hasOwnProperty("x");
  return s + "|" + o.concat(["z"]).join() + "|" + o.slice(1).join("/") + "|" + o[1] + o["01"] + o[-1];
}
function plus(p, old, v) { return v + "!"; }
function step(o, n) {
  if (n == 0) o.splice(1, 2);
  if (n == 1) o.splice(1, 0, "i");
  if (n == 2) o.splice(0, 1, "k");
  if (n == 3) o.splice(2, 1, "s", "t", "u");
  if (n == 4) o.splice(1, 3);
  if (n == 5) o.splice(0, 0, "f");
  if (n == 6) o.x = "x";
  if (n == 7) o.splice(1, 0, "after");
  if (n == 8) o.splice(2, 2);
  if (n == 9) { o["01"] = "s01"; o["1.0"] = "s10"; o["-1"] = "m1"; o[13] = "t"; }
  if (n == 10) delete o[3];
  if (n == 11) ASSetPropFlags(o, "4", 1);
  if (n == 12) o.splice(2, 3, "p", "q");
  if (n == 13) o.reverse();
  if (n == 14) o.sort();
  if (n == 15) { o.watch("1", plus); o[1] = "w"; }
  if (n == 16) o.addProperty("2", function () { return "g" + this.length; }, null);
  if (n == 17) o.splice(5, 2);
  if (n == 18) o.splice(1, 0, "a", "b", "c");
  if (n == 19) o.shift();
  if (n == 20) o.unshift("u");
  if (n == 21) { for (var i = 0; i < 11; i++) delete o[i]; }
  if (n == 22) o.push("n", "m");
  if (n == 23) { o.length = 3; o[6] = "six"; }
  if (n == 24) { o.length = 14; o[14] = "end"; }
}
var kinds = [fill([]), fill(new Array()), "v0,v1,v2,v3,v4,v5,v6,v7,v8,v9,v10,v11".split(","),
  ["v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11"], new Array("v0", "v1", "v2", "v3",
  "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11")];
var g = general();
var differ = 0;
for (var n = 0; n <= 24; n++) {
  step(g, n);
  var want = view(g);
  for (var j = 0; j < kinds.length; j++) {
    step(kinds[j], n);
    var got = view(kinds[j]);
    if (got != want) { trace("step " + n + " kind " + j + ": " + got + " but " + want); differ++; }
  }
}
trace(differ + " " + g.length);)";

TEST(Avm1ArrayRun, RunElementsReadAsNamedElementsDoThroughEachStep) {
    const std::string frame = avm1_twin::compile(kSource);
    const std::string function = avm1_twin::compile(std::string("function run() {\n") + kSource + "\n}\nrun();");
    ASSERT_FALSE(frame.empty());
    ASSERT_FALSE(function.empty());
    for (const int version : {6, 7, 8, 10}) {
        SCOPED_TRACE(version);
        const std::string v = ".version " + std::to_string(version) + "\n";
        EXPECT_EQ(avm1_harness::traces_of_source(v + frame, 1), "0 15\n");
        EXPECT_EQ(avm1_harness::traces_of_source(v + function, 1), "0 15\n");
    }
}

}  // namespace

}  // namespace array_run_player_test
