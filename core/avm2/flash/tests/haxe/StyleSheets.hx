// StyleSheet: parseCSS over a table of style sheets, the styles kept by
// lower-cased selector, transform into formats, colours and font lists in
// CSS form, and a field whose HTML takes its formats from an attached sheet.
import flash.text.StyleSheet;
import flash.text.TextField;

class StyleSheets {
    static function out(s:String) flash.Lib.trace(s);

    static function show(o:Dynamic):String {
        if (o == null) return "null";
        var keys = Reflect.fields(o);
        keys.sort(function(a, b) return a < b ? -1 : a > b ? 1 : 0);
        var parts = [];
        for (k in keys) parts.push(k + "=[" + Reflect.field(o, k) + "]");
        return "{" + parts.join(" ") + "}";
    }

    static function sheet(css:String):String {
        var s = new StyleSheet();
        s.parseCSS(css);
        var names = s.styleNames;
        names.sort(function(a, b) return a < b ? -1 : a > b ? 1 : 0);
        var parts = [];
        for (n in names) parts.push(n + " " + show(s.getStyle(n)));
        return parts.join("; ");
    }

    static function main() {
        var table = [
            "p { color: #FF0000; }",
            "/* a comment */ h1, H2 {font-size:20px} /* after */",
            "a{text-decoration:underline;font-family:Arial, sans-serif}",
            ".x { margin-left : 4 ; } .y{text-align:center}",
            "q { font--weight: bold; trailing-: 1; }",
            "last { color: #abc;",
            "broken",
            "p { color: red } p { font-weight: bold }",
            "b{font-family: mono, serif ,  Serif,,x}",
        ];
        for (css in table) out("css [" + css + "] -> " + sheet(css));

        var s = new StyleSheet();
        s.parseCSS(".big { font-size: 24; color: #00ff00; font-weight: bold; font-style: italic; "
            + "text-align: right; letter-spacing: 1.5; margin-left: 3; margin-right: 4; text-indent: 5; "
            + "leading: 6; kerning: true; font-family: Verdana, serif; display: inline; text-decoration: none }");
        var f:Dynamic = s.transform(s.getStyle(".big"));
        out("transform size " + f.size + " color " + StringTools.hex(f.color) + " bold " + f.bold + " italic "
            + f.italic + " align " + f.align + " letterSpacing " + f.letterSpacing + " margins " + f.leftMargin
            + "," + f.rightMargin + " indent " + f.indent + " leading " + f.leading + " kerning " + f.kerning
            + " font " + f.font + " display " + f.display + " underline " + f.underline);
        out("transform empty " + s.transform({}) + " null " + s.transform(null));
        var style:Dynamic = {fontSize: "0", fontStyle: "oblique", fontWeight: "normal", kerning: "2"};
        var g:Dynamic = s.transform(style);
        out("transform size 0 " + g.size + " italic " + g.italic + " bold " + g.bold + " kerning " + g.kerning);
        var kept:Dynamic = s.getStyle(".BIG");
        kept.color = "#000000";
        var again:Dynamic = s.getStyle(".big");
        out("getStyle is a copy " + again.color);
        s.setStyle(".Other", {color: "#0000ff"});
        var names = s.styleNames;
        names.sort(function(a, b) return a < b ? -1 : a > b ? 1 : 0);
        out("names " + names.join(","));
        s.setStyle(".other", null);
        out("removed " + s.getStyle(".other"));

        var t = new TextField();
        t.width = 300;
        s.parseCSS("p { color: #0000FF; } .red { color: #FF0000; font-weight: bold; } a { text-decoration: underline; }");
        t.styleSheet = s;
        out("styleSheet kept " + (t.styleSheet == s));
        t.htmlText = "<p>blue <span class='red'>red</span> <a href='x'>link</a></p>";
        out("styled text '" + t.text + "'");
        for (r in [[0, 4], [5, 8], [9, 13]]) {
            var tf:Dynamic = t.getTextFormat(r[0], r[1]);
            out("range " + r.join("-") + " color " + StringTools.hex(tf.color) + " bold " + tf.bold + " underline "
                + tf.underline);
        }
        out("styled htmlText " + t.htmlText);
        s.clear();
        t.htmlText = t.htmlText;
        var after:Dynamic = t.getTextFormat(5, 8);
        out("after clear color " + StringTools.hex(after.color) + " bold " + after.bold + " names "
            + s.styleNames.length);
        t.styleSheet = null;
        out("styleSheet null " + t.styleSheet);
    }
}
