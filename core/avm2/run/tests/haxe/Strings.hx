// String building and slicing, character codes, searching, case and
// splitting: node runs the JavaScript build for the expected text.
class Strings {
    static function main() {
        var s = "Hello, Pennon";
        Out.line("len " + s.length + " upper " + s.toUpperCase() + " lower " + s.toLowerCase());
        Out.line("sub " + s.substr(7) + " " + s.substr(0, 5) + " " + s.substring(3, 8) + " " + s.substr(-3));
        Out.line("char " + s.charAt(1) + " " + s.charCodeAt(4) + " " + String.fromCharCode(65 + 25));
        Out.line("index " + s.indexOf("o") + " " + s.lastIndexOf("o") + " " + s.indexOf("zz") + " " + s.indexOf("n", 9));
        var parts = "a,b,,c".split(",");
        Out.line("split " + parts.length + " " + parts.join("|"));
        var b = new StringBuf();
        for (i in 0...5) b.add(i * i);
        b.addChar(33);
        Out.line("buf " + b.toString());
        var codes = [];
        for (i in 0..."abc".length) codes.push("abc".charCodeAt(i));
        Out.line("codes " + codes.join(" "));
        Out.line("trim [" + StringTools.trim("  x y  ") + "] " + StringTools.replace("a-b-c", "-", "+"));
        Out.line("starts " + StringTools.startsWith(s, "Hell") + " " + StringTools.endsWith(s, "x"));
        Out.line("hex " + StringTools.hex(255, 4) + " lpad " + StringTools.lpad("7", "0", 3));
        Out.line("cmp " + ("abc" < "abd") + " " + ("b" > "abc") + " " + ("x" == "x"));
    }
}
