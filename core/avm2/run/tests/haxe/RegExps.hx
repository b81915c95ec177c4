// Regular expressions where ECMAScript and the player agree: exec loops with
// lastIndex, test, and String's match, replace (templates and functions),
// search and split over ASCII, Latin-1, UTF-16 and astral subjects. Each
// (pattern, flags) runs over every subject; node matches by code point
// (the u flag), as the player does. node runs the JavaScript build
// for the expected text.
class RegExps {
    static function make(source:String, flags:String):Dynamic {
        #if flash
        var c:Dynamic = untyped __global__["RegExp"];
        return js_new(c, source, flags);
        #else
        // Code points, as the player matches: an astral character is one.
        var c:Dynamic = js.Syntax.code("RegExp");
        return js_new(c, source, flags + "u");
        #end
    }

    static inline function js_new(c:Dynamic, a:Dynamic, b:Dynamic):Dynamic {
        #if flash
        return untyped __new__(c, a, b);
        #else
        return js.Syntax.code("new {0}({1}, {2})", c, a, b);
        #end
    }

    static function show(v:Dynamic):String {
        if (v == null) return "null";
        #if flash
        var isArray = Std.isOfType(v, Array);
        #else
        var isArray = js.Syntax.code("Array.isArray({0})", v);
        #end
        if (isArray) {
            var a:Array<Dynamic> = v;
            var parts = [for (x in a) x == null ? "~" : "<" + Std.string(x) + ">"];
            return "[" + parts.join(",") + "]";
        }
        return Std.string(v);
    }

    static function parts(a:Array<Dynamic>):Array<Dynamic> {
        return [for (x in a) if (x != null) x];
    }

    static function text(units:Array<Int>):String {
        var out = new StringBuf();
        for (u in units) out.add(String.fromCharCode(u));
        return out.toString();
    }

    static function codes(s:String):String {
        var out = [];
        for (i in 0...s.length) {
            var c = s.charCodeAt(i);
            out.push(c < 128 && c >= 32 ? s.charAt(i) : "\\" + StringTools.hex(c, 4));
        }
        return out.join("");
    }

    // Where the player's rules part from ECMAScript (a failed global exec
    // keeps lastIndex; a global match that finds nothing is an empty Array;
    // match and split stop at an empty match that does not advance) the
    // table test holds them: here exec prints no lastIndex after null, a
    // null match of a global pattern prints as [], and patterns that can
    // match empty text skip match and split.
    static function run(source:String, flags:String, subject:String, empty:Bool):Void {
        var head = "/" + codes(source) + "/" + flags + " '" + codes(subject) + "'";
        var re:Dynamic = make(source, flags);
        var s:Dynamic = subject;
        // exec until it stops, at most 12 times.
        var steps = [];
        for (i in 0...12) {
            var r:Dynamic = re.exec(subject);
            if (r == null) {
                steps.push("null");
                break;
            }
            steps.push(codes(show(r)) + "@" + r.index + "/" + re.lastIndex);
            if (!re.global) break;
            // Past an empty match by one character (a surrogate pair is one).
            if (r[0].length == 0) {
                var c = subject.charCodeAt(re.lastIndex);
                re.lastIndex = re.lastIndex + (c != null && c >= 0xD800 && c <= 0xDBFF ? 2 : 1);
            }
        }
        Out.line(head + " exec " + steps.join(" "));
        re.lastIndex = 0;
        Out.line(head + " test " + re.test(subject) + " " + re.lastIndex);
        re.lastIndex = 0;
        var found:Dynamic = s.match(re);
        if (found == null && re.global) found = [];
        if (!empty) Out.line(head + " match " + codes(show(found)));
        Out.line(head + " search " + s.search(re));
        re.lastIndex = 0;
        Out.line(head + " replace " + codes(s.replace(re, "[$&|$1|$`|$'|$$]")));
        re.lastIndex = 0;
        var calls = [];
        var fn = function(m:Dynamic, a:Dynamic, b:Dynamic, c:Dynamic):String {
            // A group that took no part: undefined in ECMAScript, "" here.
            calls.push(codes(Std.string(m)) + ":" + codes(a == null ? "" : Std.string(a)));
            return "{" + Std.string(m).length + "}";
        };
        Out.line(head + " replace-fn " + codes(s.replace(re, fn)) + " " + calls.join(";"));
        re.lastIndex = 0;
        // Groups that took no part: undefined elements in ECMAScript, left
        // out here; the rest agrees.
        if (!empty) Out.line(head + " split " + codes(show(parts(s.split(re)))) + " " + codes(show(parts(s.split(re, 2)))));
    }

    static function main() {
        var subjects = [
            "", "abc", "aaa", "a1b22c333", "foo bar  baz", "caf\u00e9 \u00c9T\u00c9", "\u03b1\u03b2\u03b3 ABC \u03b1\u03b2",
            "x\u{1F600}y\u{1F601}z", "line1\nline2\r\nline3", "The Quick brown fox, the lazy dog."
        ];
        var patterns:Array<Array<String>> = [
            ["a", ""], ["a", "g"], ["a*", "g"], ["x*", "g"], ["(a)(b)?", "g"], ["\\d+", "g"], ["(\\d)(\\d)?", "g"],
            ["\\w+", "g"], ["\\s+", ""], ["\\s+", "g"], ["\\b\\w", "g"], ["^\\w+", "gm"], ["\\w+$", "gm"],
            ["^l", "g"], [".", "g"], [".", "gs"], ["[^a-z]", "g"], ["the", "gi"], ["\u00e9", "gi"],
            ["\u03b1+", "g"], ["(?:ab|b)c", ""], ["(?=b)", "g"], ["a(?!b)", "g"], ["(o+)\\1?", "g"],
["\\u0062", "g"], ["[abc]{2,}", "g"], ["(\\w)(\\w)?(\\w)?", ""],
            ["z|$", "g"], ["\\r?\\n", "g"], ["[A-Z]", "g"], ["(\\s)(\\s)", "g"], ["y.", ""], ["", ""],
            ["", "g"], ["b|", "g"], ["(a|b)+c", "g"], ["\\.", "g"], ["o", "g"]
        ];
        // Patterns that can match empty text.
        var empties = ["a*", "x*", "(?=b)", "", "b|", "z|$"];
        for (p in patterns) for (s in subjects) run(p[0], p[1], s, empties.indexOf(p[0]) >= 0);
        // The generated cases (regexp_cases.py), written as code units so
        // that lone surrogates reach both sides.
        for (c in RegExpCases.all) run(text(c[0]), c[1], text(c[2]), c[3]);
    }
}
