// The player's own rules for regular expressions where ECMAScript differs or
// says nothing: lastIndex after match and exec, replacement templates, split
// by empty matches and by an empty source, patterns that do not compile, the
// constructor's copies and flags, named groups, and a pattern that
// backtracks for ever. The movie's lines are in the test.
class RegExpRules {
    static function re(source:Dynamic, ?flags:Dynamic):Dynamic {
        var c:Dynamic = untyped __global__["RegExp"];
        return flags == null ? untyped __new__(c, source) : untyped __new__(c, source, flags);
    }

    static function show(v:Dynamic):String {
        if (v == null) return "null";
        if (Std.isOfType(v, Array)) {
            var a:Array<Dynamic> = v;
            return "[" + [for (x in a) x == null ? "~" : Std.string(x)].join(",") + "]";
        }
        return Std.string(v);
    }

    static function main() {
        var s:Dynamic = "a1b2";
        var d:Dynamic = re("\\d", "g");
        flash.Lib.trace("match lastIndex " + show(s.match(d)) + " " + d.lastIndex);
        d.lastIndex = 5;
        s.match(d);
        flash.Lib.trace("match from 5 " + d.lastIndex);
        d.lastIndex = 4;
        flash.Lib.trace("exec miss " + show(d.exec("a1b2")) + " " + d.lastIndex);
        var abc:Dynamic = "abc";
        flash.Lib.trace("empty matches " + show(abc.match(re("x*", "g"))) + " " + show(abc.match(re("z", "g"))));
        var b:Dynamic = re("(b)");
        var templates = ["$1$1", "$2", "$0", "$00", "$01", "$10", "$$", "$", "$`", "$'", "$x"];
        flash.Lib.trace("templates " + [for (t in templates) abc.replace(b, t)].join(" "));
        flash.Lib.trace("string pattern " + abc.replace("b", "$&$&") + " " + "aaa".split("a").length);
        var indices = [];
        var dash = function(m:Dynamic, i:Dynamic, t:Dynamic):String {
            indices.push(i);
            return "-";
        };
        flash.Lib.trace("replace empty " + abc.replace(re("x*", "g"), dash) + " " + indices.join(","));
        var astral:Dynamic = "x\u{1F600}y";
        flash.Lib.trace("split empty source " + astral.split(re("")).length + " " + astral.split("").length + " "
            + show(abc.split(re("x*"))) + " " + show(abc.split(re(""), 2)));
        var digits:Dynamic = "a1b2c";
        var ab:Dynamic = "ab";
        flash.Lib.trace("split groups " + show(digits.split(re("(\\d)"))) + " " + show(digits.split(re("(\\d)"), 3))
            + " " + show(ab.split(re("(x)?b"))));
        var broken:Dynamic = re("(");
        flash.Lib.trace("no compile " + show(broken.exec("((")) + " " + broken.test("(") + " " + show(abc.match(broken))
            + " " + abc.search(broken) + " " + abc.replace(broken, "x") + " " + show(abc.split(broken)));
        var g:Dynamic = re("a", "gimsx");
        flash.Lib.trace("flags " + g.global + g.ignoreCase + g.multiline + g.dotall + g.extended + " " + re("a", "GyU").global
            + " " + re("a", "xg") + " " + re(null).source + " " + re(untyped __global__["undefined"]).source);
        g.lastIndex = 4;
        var copy:Dynamic = re(g);
        flash.Lib.trace("copy " + copy + " " + copy.lastIndex);
        try {
            re(g, "g");
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("copy with flags " + e.errorID + " " + e.name);
        }
        var named:Dynamic = re("(?P<first>a)|(?P<second>b)");
        var r:Dynamic = named.exec("b");
        flash.Lib.trace("named " + show(r) + " '" + r.first + "' '" + r.second + "' " + r.index + " " + r.input);
        flash.Lib.trace("null text " + show(re("nu.l").exec(null)));
        var far:Dynamic = re("a", "g");
        far.lastIndex = -1;
        flash.Lib.trace("lastIndex -1 " + far.lastIndex + " " + far.test("aaa"));
        flash.Lib.trace("positions " + (("\u{1F600}\u00e9a" : Dynamic)).search(re("a")) + " " + re("a", "g").exec("\u{1F600}\u00e9a").index);
        var lots = "";
        for (i in 0...30) lots += "a";
        flash.Lib.trace("backtracking " + re("(a+)+$").test(lots + "b") + " " + re("(a+)+$").test(lots));
    }
}
