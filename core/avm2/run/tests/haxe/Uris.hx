// The URI coders over every class of code point (each ASCII unit, Latin-1,
// the BMP, astral pairs, lone surrogates) and over well-formed, reserved and
// malformed escapes, where ECMAScript and the player agree; a refusal prints
// "error" on both sides. node runs the JavaScript build for the expected
// text.
class Uris {
    static function coder(name:String):String->String {
        #if flash
        return switch (name) {
            case "encodeURI": untyped __global__["encodeURI"];
            case "encodeURIComponent": untyped __global__["encodeURIComponent"];
            case "decodeURI": untyped __global__["decodeURI"];
            default: untyped __global__["decodeURIComponent"];
        }
        #else
        return js.Lib.eval(name);
        #end
    }

    static function attempt(f:String->String, s:String):String {
        try {
            return f(s);
        } catch (e:Dynamic) {
            return "error";
        }
    }

    static function codes(s:String):String {
        var out = [];
        for (i in 0...s.length) {
            var c = s.charCodeAt(i);
            out.push(c < 128 && c >= 32 ? s.charAt(i) : "\\" + StringTools.hex(c, 4));
        }
        return out.join("");
    }

    static function main() {
        var encoders = ["encodeURI", "encodeURIComponent"];
        var decoders = ["decodeURI", "decodeURIComponent"];
        var texts = [];
        var ascii = "";
        for (c in 0...128) ascii += String.fromCharCode(c);
        texts.push(ascii);
        for (c in [0xA0, 0xE9, 0xFF, 0x100, 0x7FF, 0x800, 0x20AC, 0xFFFD, 0xFFFF]) texts.push("a" + String.fromCharCode(c) + "b");
        texts.push("x\u{1F600}y\u{10FFFF}");
        for (lone in [0xD800, 0xDBFF, 0xDC00, 0xDFFF]) {
            texts.push("a" + String.fromCharCode(lone));
            texts.push(String.fromCharCode(lone) + "b");
        }
        texts.push(String.fromCharCode(0xDC00) + String.fromCharCode(0xD800));
        for (t in texts)
            for (e in encoders) Out.line(e + " '" + codes(t) + "' " + attempt(coder(e), t));
        var escapes = ["", "abc", "%41%42", "%2F%3F%23%26%3D%2B%24%2C%3A%40%3B", "%25", "%7e%7E", "%C3%A9", "%E2%82%AC",
            "%F0%9F%98%80", "%F4%8F%BF%BF", "%", "%4", "%G0", "%4G", "%C3", "%C3%28", "%E2%82", "%E2%28%AC", "%C0%80",
            "%C1%BF", "%E0%80%80", "%ED%A0%80", "%ED%9F%BF", "%EF%BF%BF", "%F0%80%80%80", "%F4%90%80%80", "%F5%80%80%80",
            "%FE", "%FF", "%80", "%BF", "a%20b%2", "%u0041", "100%", "%%41", "%C3%A9%C3", "\u00e9%41", "%EF%BB%BF"];
        for (t in escapes)
            for (d in decoders) Out.line(d + " '" + codes(t) + "' " + codes(attempt(coder(d), t)));
    }
}
