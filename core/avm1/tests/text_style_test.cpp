// StyleSheet and TextSnapshot from scripts: CSS parsed into the three maps,
// the transform table, style names in order, a field showing HTML through a
// sheet; the count, text and search tables of a clip's two static texts.
#include "core/avm1/tests/text_movie.hpp"

namespace text_style_test {

namespace {

using avm1_text::TextMovie;

std::string run_style_script(std::uint8_t version, const std::string& js) {
    // The font is embedded here by TextMovie's default, unlike in the TextFormat tests' helper.
    TextMovie t(version);
    t.script(js).frame();
    return avm1_text::run_frames(t.build());
}

// getStyle gives the declarations as written ("12px"), while `_styles` holds them transformed (12,
// and #ff0000 as 16711680). A selector list makes one entry for each name. The unfinished rule "p
// { color" makes parseCSS return false and leaves the earlier styles in place.
TEST(Avm1StyleSheet, ParseCssFillsTheMapsInOrder) {
    const std::string js = R"(
        var s = new TextField.StyleSheet();
        trace(typeof s._css);
        var ok = s.parseCSS("P { font-size: 12px; color: #ff0000; } .note, h1 { font-weight: bold; text-align: CENTER; }");
        trace(ok + " " + s.getStyleNames());
        var p = s.getStyle("P");
        trace(p.fontSize + " " + p.color + " " + s._styles.P.size + " " + s._styles.P.color);
        trace(s._styles.h1.bold + " " + s._styles.h1.align + " " + s.getStyle("missing"));
        trace(s.parseCSS("p { color") + " " + s.getStyleNames());
        s.clear();
        trace(s.getStyle("P") + " " + s.getStyleNames().length);
        trace(s.parse == s.parseCSS);
    )";
    // The names come as the object's keys list them: newest first.
    EXPECT_EQ(run_style_script(8, js),
              "undefined\ntrue h1,.note,P\n12px #ff0000 12 16711680\ntrue center null\n"
              "false h1,.note,P\nnull 0\ntrue\n");
}

TEST(Avm1StyleSheet, TransformTable) {
    const std::string js = R"(
        var s = new TextField.StyleSheet();
        function t(o) { return s.transform(o); }
        trace(t() + " " + t(null) + " " + t(5).display + " " + t(5).size);
        trace(t({color: "#ff0000"}).color + " " + t({color: "#f00"}).color + " " + t({color: "red"}).color);
        trace(t({fontSize: "12px"}).size + " " + t({fontSize: "0"}).size + " " + t({fontSize: -3}).size);
        trace(t({marginLeft: "-5"}).leftMargin + " " + t({letterSpacing: "1.5"}).letterSpacing + " " + t({leading: "x"}).leading);
        trace(t({textAlign: "CENTER"}).align + " " + t({fontWeight: "BOLD"}).bold + " " + t({fontWeight: "bold"}).bold);
        trace(t({fontStyle: "italic"}).italic + " " + t({textDecoration: "none"}).underline + " " + t({display: "inline"}).display);
        trace(t({kerning: "true"}).kerning + " " + t({kerning: "0"}).kerning + " " + t({fontFamily: "Arial, sans-serif"}).font);
    )";
    // Only null or a missing argument gives null; even 5 gives a format with the defaults. Colours
    // need all six digits, so "#f00" and "red" give null. A size has to be above 0, a negative
    // margin becomes 0, and a spacing of "1.5" is cut to 1. Alignment ignores case, but font
    // weight does not.
    EXPECT_EQ(run_style_script(8, js),
              "null null block null\n16711680 null null\n12 null null\n0 1 0\ncenter null true\n"
              "true false inline\ntrue false Arial,_sans\n");
}

// The style "P" also applies to a lower-case p tag. In the text, "one" takes places 0 to 2 and the
// paragraph break place 3, so the format read at 4 is that of the t in "two".
TEST(Avm1StyleSheet, AFieldShowsHtmlThroughItsSheet) {
    const std::string js = R"(
        var s = new TextField.StyleSheet();
        s.setStyle("P", {fontWeight: "bold", color: "#00ff00"});
        s.setStyle(".big", {fontSize: "30"});
        trace(s.getStyleNames());
        this.createTextField("f", 1, 0, 0, 180, 60);
        f.html = true;
        f.multiline = true;
        f.styleSheet = s;
        f.htmlText = "<p>one</p><span class='big'>two</span>";
        trace(f.text + " " + (f.styleSheet == s));
        trace(f.getTextFormat(0, 1).bold + " " + f.getTextFormat(0, 1).color + " " + f.getTextFormat(4, 5).size);
        s.clear();
        f.htmlText = "<p>three</p>";
        trace(f.getTextFormat(0, 1).bold);
        f.styleSheet = null;
        trace(typeof f.styleSheet);
    )";
    // The native sheet keeps what was set before clear.
    // (Trace output shows the paragraph break as a line feed.)
    EXPECT_EQ(run_style_script(8, js), ".big,P\none\ntwo true\ntrue 65280 30\ntrue\nundefined\n");
}

// Two DefineText records, "Hello" and "World", from the embedded font.
TextMovie snapshot_movie() {
    // These are the seven different letters of the two words; a letter added to the words has to
    // be added here too.
    TextMovie t(8, true, U"HeloWrd");
    auto glyph = [&](char32_t c) {
        // Text records name glyphs by their place in the font's table, not by character code, so
        // the place is looked up in the font as built.
        for (std::uint32_t i = 0; i < t.font.glyphs.size(); ++i)
            if (t.font.glyphs[i].code == c) return swfbuild::TextGlyph{i, 200};
        // A letter the font lacks would silently turn into glyph 0.
        return swfbuild::TextGlyph{0, 200};
    };
    // Ids start at 10 to stay clear of the font, which holds id 1 in the same dictionary.
    std::uint16_t id = 10, depth = 1;
    for (const std::u32string word : {U"Hello", U"World"}) {
        swfbuild::TextRecordSpec r;
        r.font_id = 1;
        r.height = 240;
        r.color = swfbuild::Rgba{0, 0, 0, 255};
        r.x_offset = 0;
        r.y_offset = 240;
        for (char32_t c : word) r.glyphs.push_back(glyph(c));
        t.m.raw(33, swfbuild::define_text(2, id, {0, 2000, 0, 400}, swfbuild::Matrix::translate(0, 0), {r}), true);
        swfbuild::Place p;
        p.depth = depth++;
        p.id = id++;
        // `depth` has already moved on here, so the texts sit at 800 and 1200, one text height of
        // 400 apart.
        p.matrix = swfbuild::Matrix::translate(0, depth * 400);
        t.m.place(p);
    }
    return t;
}

TEST(Avm1TextSnapshot, GetTextAndFindTextTables) {
    TextMovie t = snapshot_movie();
    t.script(R"(
        var s = this.getTextSnapshot();
        trace(s.getCount() + " " + s.getText(0, 10) + " " + s.getText(3, 2) + " " + s.getText(-5, 100));
        trace(s.getText(0, 10, true) == "Hello\nWorld");
        trace(s.findText(0, "world", false) + " " + s.findText(0, "world", true) + " " + s.findText(6, "o", true) + " " +
              s.findText(20, "o", false) + " " + s.findText(0, "", true) + " " + s.findText(-1, "H", true) + " " +
              s.findText(0, "oW", true));
        trace(s.getCount(1) + " " + s.getText(0) + " " + s.findText(0, "a"));
        var e = new TextSnapshot();
        var n = new TextSnapshot(5);
        trace(e.getCount() + " " + n.getText(0, 1) + " " + n.findText(0, "a", true));
        this.createEmptyMovieClip("empty", 5);
        var z = empty.getTextSnapshot();
        trace(z.getCount() + " [" + z.getText(0, 1) + "] " + typeof s.setSelected(0, 1, true));
    )")
        .frame();
    // The second number of getText is an end, and at least one character comes back: (3, 2) gives
    // the l at 3. Ranges are clamped, but a search from -1 or 20, or for an empty text, gives -1.
    // "oW" is found at 4, across the two texts. A wrong number of arguments gives undefined, as
    // does a snapshot not made from a clip.
    EXPECT_EQ(avm1_text::run_frames(t.build()),
              "10 HelloWorld l HelloWorld\ntrue\n5 -1 6 -1 -1 -1 4\nundefined undefined undefined\n"
              "undefined undefined undefined\n0 [] undefined\n");
}

}  // namespace

}  // namespace text_style_test
