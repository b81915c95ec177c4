// typeof, instanceof, the equalities and primitive strings' methods as the
// decoded path answers them in a loop, against the same steps written out
// and run once (the generic actions), in every version whose rules differ:
// names folded before 7, undefined as text, Equals2's coercions, methods of
// String.prototype replaced or deleted, prototypes moved between passes,
// Math's methods and constants.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/loop_passes.hpp"

namespace quick_actions_test {

namespace {

TEST(Avm1QuickActions, LoopsAnswerAsTheActionsRunOnce) {
    avm1_loop_passes::expect_loops_as_written_out({
        // typeof of every kind, a function's and a boxed string's included.
        {"var f = function () {}; var o = {}; var b = new String(\"b\"); var k = [null, undefined, f, o, b, \"s\", "
         "1, true, [1]];",
         "for (var i = 0; i < k.length; i++) { line = line + typeof k[i] + \",\"; if (typeof k[i] == \"object\") line "
         "= "
         "line + \"o\"; if (typeof k[i] === \"function\") line = line + \"f\"; if (typeof k[i] == \"Number\") line = "
         "line "
         "+ \"N\"; if (typeof k[i] != \"null\") line = line + \"!\"; }"},
        // Equals2's coercions and StrictEquals beside them.
        {"var v = [\"\", 0, undefined, null, \"1\", 1, true, false, \"0\", NaN, \"abc\", \"ABC\", \" 1\", "
         "\"0x10\", 16];",
         "var a = v[pass]; for (var i = 0; i < v.length; i++) { if (a == v[i]) line = line + i + \"=\"; if (a === "
         "v[i]) line = line + i + \"s\"; if (v[i] != a) line = line + \"n\"; }"},
        // An object's valueOf in a compare chain, and its changes.
        {"var o = {}; o.valueOf = function () { return pass; };",
         "if (o == 1) line = line + \"one\"; if (o == \"2\") line = line + \"two\"; if (o === 1) line = line + "
         "\"strict\"; if (o == o) line = line + \"self\";"},
        // instanceof while an object's __proto__ and a class's prototype move.
        {"function A() {} function B() {} var o = new A(); var first = A.prototype;",
         "if (pass == 1) o.__proto__ = B.prototype; if (pass == 2) A.prototype = B.prototype; if (pass == 3) { "
         "A.prototype = first; o.__proto__ = first; } line = line + (o instanceof A) + (o instanceof B) + (o "
         "instanceof Object) + (\"s\" instanceof String) + (o instanceof o);"},
        // Methods by names folded in the older versions, and undefined as
        // an argument.
        {"var t = \"Hello World\";",
         "line = line + t.charAt(pass) + t.CHARAT(pass) + t.charCodeAt(pass) + t.IndexOf(\"o\", pass) + "
         "t.substr(pass, undefined) + t.substring(pass, undefined) + t.toUpperCase() + t.TOLOWERCASE() + "
         "t.indexOf(undefined) + t.charAt(undefined) + t.lastIndexOf(\"o\", undefined);"},
        // String.prototype's methods replaced, deleted and put back between
        // passes.
        {"var saved = String.prototype.charAt; var up = String.prototype.toUpperCase;",
         "if (pass == 1) String.prototype.charAt = function (k) { return \"<\" + k + \">\"; }; if (pass == 2) "
         "delete String.prototype.charAt; if (pass == 3) { String.prototype.charAt = saved; "
         "String.prototype.toUpperCase = saved; } line = line + \"abc\".charAt(1) + \"abc\".toUpperCase(2) + "
         "\"abc\".length;"},
        // Math's methods on numbers, through a plain object and an heir
        // too, beside the cases the natives keep (too few arguments,
        // arguments to convert, a replaced slot).
        {"var m = {}; m.pick = Math.max; var sub = {}; sub.__proto__ = Math;",
         "if (pass == 2) m.pick = Math.min; if (pass == 3) sub.floor = Math.ceil; line = line + Math.floor(pass / 3) "
         "+ \",\" + Math.abs(-pass) + \",\" + Math.sqrt(pass) + \",\" + Math.min(pass, 2) + \",\" + Math.max(pass) + "
         "\",\" + Math.max(pass, NaN) + \",\" + Math.max() + \",\" + Math.round(pass + 0.5) + \",\" + "
         "Math.ceil(\"2.5\") + "
         "\",\" + m.pick(pass, 1) + \",\" + sub.floor(pass + 0.7) + \",\" + (Math.random() < 1) + \",\" + Math.floor() "
         "+ "
         "\",\" + Math.sin(pass) + \",\" + Math.pow(2, pass) + \",\" + Math.max(pass, 1, 9) + \",\" + Math.round(-pass "
         "- 0.5);"},
        // Math's constants, named by the library's table: stored once
        // unlocked, deleted, put back by a script and shadowed by a getter,
        // read by fixed names and by a name that changes at one site.
        {"var names = [\"PI\", \"E\", \"pi\", \"LN2\"];",
         "if (pass == 1) { ASSetPropFlags(Math, \"PI,E\", 0, 7); Math.PI = 3; } if (pass == 2) delete Math.PI; if "
         "(pass == 3) { Math.addProperty(\"E\", function () { return \"getter\"; }, null); Math.PI = 4; } line = "
         "line + Math.PI + \",\" + Math.E + \",\" + Math[names[pass]] + \",\" + Math.SQRT2 + \",\" + typeof "
         "Math.floor + \",\" + (Math.PI * 2);"},
        // Texts read as members and elements of plain objects and arrays,
        // turned into numbers and back, and behind a getter.
        {"var words = [\"a\", \"bb\", 3, \"ccc\", undefined]; var o = {name: \"n\", k: 1}; function P() {} "
         "P.prototype.tag = \"proto\"; var p = new P();",
         "if (pass == 1) o.name = 7; if (pass == 2) { o.name = \"back\"; words[1] = 5; } if (pass == 3) { "
         "o.addProperty(\"name\", function () { return \"getter\"; }, null); P.prototype.tag = 9; words[3] = "
         "\"d\"; } for (var i = 0; i < 5; i++) line = line + words[i] + typeof words[i] + \",\"; line = line + "
         "o.name + o.k + p.tag + words.length;"},
        // Texts read from an array by number (a switch's cases), the array
        // changed between passes, beside a text on a clip.
        {"var modes = [\"walk\", \"\", \"jump\"]; _root.label = \"root's\";",
         "var m = modes[pass % 3]; line = line + m + \"|\" + m.length + \"|\" + m.scroll + \"|\" + (m === "
         "\"walk\") + modes[pass] + _root[\"label\"]; if (pass == 1) modes[1] = pass + \"x\"; if (pass == 2) "
         "modes.addProperty(\"0\", function () { return \"got\"; }, null);"},
    });
}

}  // namespace

}  // namespace quick_actions_test
