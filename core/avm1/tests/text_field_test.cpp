// TextField from scripts in a headless player: fields made by
// createTextField and placed from DefineEditText over an embedded and a
// device DejaVu Sans; text and HTML, formats over ranges, replacing text,
// scrolling, autosize, restrict and maxChars (typed through the player's
// input), the property edge cases and the rows each SWF version sees.
#include "core/avm1/tests/text_movie.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "testlib/logs/log_lines.hpp"

#include <algorithm>
#include <sstream>

namespace text_field_test {

namespace {

using avm1_clips::ClipPlayer;
using avm1_text::TextMovie;

// The script is the whole content of the movie's first frame, so it has to make its own fields.
// What comes back is the trace output, one line per trace, which callers compare whole or, where a
// version's later lines don't matter, by its first characters.
std::string run_field_script(std::uint8_t version, const std::string& js, bool embed = true) {
    TextMovie t(version, embed);
    t.script(js).frame();
    return avm1_text::run_frames(t.build());
}

TEST(Avm1TextField, CreateTextFieldDepthsNamesAndTheVersionsResult) {
    // Depths become whole numbers on the way in: 1.9 is read back as 1 and NaN as 0. The last
    // trace looks depth 1 up again, so it checks that the field really sits at the truncated depth
    // and doesn't merely report it.
    const std::string js = R"(
        var r = this.createTextField("a", 1.9, 10, 20, 100, 30);
        trace(typeof r);
        this.createTextField("b", NaN, 0, 0, 50, 50);
        trace(a.getDepth() + " " + b.getDepth() + " " + a._x + " " + a._y + " " + a._width + " " + a._height);
        trace(a.text === "" ? "empty" : a.text);
        a.text = "Hello";
        trace(a.text + " " + a.length + " " + a._name);
        trace(typeof a._listeners + " " + a._listeners[0]._name);
        trace(this.getInstanceAtDepth(1)._name);
    )";
    // The fifth line shows that a new field is the first entry of its own `_listeners`.
    EXPECT_EQ(run_field_script(8, js), "object\n1 0 10 20 100 30\nempty\nHello 5 a\nobject a\na\n");
    // Below SWF 8 the field is made but not returned.
    EXPECT_EQ(run_field_script(7, js).substr(0, 10), "undefined\n");
}

TEST(Avm1TextField, HtmlTextAndFormatsOverRanges) {
    // Ranges are half open over "abcdef", where only 0 to 3 is bold. A property that differs
    // inside a range reads null, as bold does over 0 to 6. A single index means that one
    // character, so formatting 3 underlines "d" and leaves "c" and "e" alone.
    const std::string js = R"(
        this.createTextField("t", 1, 0, 0, 150, 40);
        t.embedFonts = true;
        t.html = true;
        t.htmlText = "<font face='DejaVu Sans' size='12'><b>abc</b>def</font>";
        trace(t.text);
        var f = t.getTextFormat(0, 1);
        trace(f.bold + " " + t.getTextFormat(4, 5).bold + " " + t.getTextFormat(0, 6).bold + " " + f.font + " " + f.size);
        var all = t.getTextFormat();
        trace(all.bold + " " + all.font + " " + all.display);
        var u = new TextFormat();
        u.underline = true;
        t.setTextFormat(3, u);
        trace(t.getTextFormat(2, 3).underline + " " + t.getTextFormat(3).underline + " " + t.getTextFormat(4, 5).underline);
        t.setTextFormat(-1, u);
        trace(t.getTextFormat(0).underline);
        var c = new TextFormat();
        c.color = 0xFF0000;
        t.setTextFormat(1, 3, c);
        trace(t.getTextFormat(-5, 2).color + " " + t.getTextFormat(1, 3).color + " " + t.getTextFormat(9).bold);
        t.setTextFormat(0, 2, "not a format");
        trace(t.getTextFormat(0, 1).color);
    )";
    // The last lines cover the limits. Index -1 changes nothing, so character 0 stays without
    // underline. The range -5 to 2 is read as 0 to 2 and mixes black with red, hence null; 1 to 3
    // is all red, 0xFF0000 or 16711680; index 9 lies past the six characters and gives null. A
    // string in place of a TextFormat is ignored, so the colour stays 0.
    EXPECT_EQ(run_field_script(8, js),
              "abcdef\ntrue false null DejaVu Sans 12\nnull DejaVu Sans block\n"
              "false true false\nfalse\nnull 16711680 null\n0\n");
}

TEST(Avm1TextField, NewTextFormatReplaceSelAndReplaceText) {
    // Assigning "" before "xyz" checks that the new-text format outlives an emptied field. In the
    // replaceText calls a begin past its end (5, 2) leaves the text alone, a negative begin counts
    // as 0, so "<" goes in front, and (1, 3) with "" cuts the two characters "ab" out of
    // "<ab-xyz".
    const std::string js = R"(
        this.createTextField("t", 1, 0, 0, 150, 40);
        var f = new TextFormat();
        f.bold = true;
        f.size = 20;
        t.setNewTextFormat(f);
        trace(t.getNewTextFormat().bold + " " + t.getNewTextFormat().size);
        t.text = "";
        t.text = "xyz";
        trace(t.getTextFormat(0, 3).bold + " " + t.getTextFormat(0, 3).size);
        t.replaceSel("ab");
        trace(t.text);
        t.replaceSel("-");
        trace(t.text);
        t.replaceText(5, 2, "!");
        trace(t.text);
        t.replaceText(-3, 0, "<");
        trace(t.text);
        t.replaceText(1, 3, "");
        trace(t.text);
    )";
    // replaceSel without a selection inserts at 0 and leaves the caret after the text.
    EXPECT_EQ(run_field_script(8, js), "true 20\ntrue 20\nabxyz\nab-xyz\nab-xyz\n<ab-xyz\n<-xyz\n");
}

// The script's numbers depend on font metrics, so the test checks how they relate to each other
// and to the text subsystem instead of fixed values.
TEST(Avm1TextField, ScrollMaxscrollAndBottomScrollOnAMultilineField) {
    TextMovie t(8);
    t.field(avm1_text::embedded_field(2, 120, 50, avm1_text::kMultiline | avm1_text::kWordWrap), 1, "f");
    t.script(R"(
        f.text = "one\rtwo\rthree\rfour\rfive\rsix\rseven\reight";
        trace(f.scroll + " " + f.maxscroll + " " + f.bottomScroll);
        f.scroll = 3;
        trace(f.scroll + " " + f.bottomScroll);
        f.scroll = 1000;
        trace(f.scroll == f.maxscroll);
        f.scroll = -4;
        trace(f.scroll);
        f.text = "short";
        trace(f.scroll + " " + f.maxscroll + " " + f.bottomScroll);
    )")
        .frame();
    ClipPlayer p(t.build());
    ASSERT_TRUE(p.ok());
    p.step();
    // The field's own answers, read from the text subsystem after the same text.
    std::size_t maxscroll = 0, bottom = 0, lines = 0;
    // This runs after the step, when the field already holds "short". The field is reached through
    // the display list: the root clip at depth 0 of the stage, then depth 1, where the movie
    // placed it.
    p.run([&](pennon_core::UpdateContext& ctx) {
        const auto root = *pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
        const auto field = *pennon_display::container_of(root)->child_at_depth(1);
        auto* data = pennon_timeline::edit_text_of(field);
        // Layout and scroll limits are asked of a copy, not of the object the player goes on
        // using.
        pennon_text::EditTextData copy = *data;
        lines = copy.layout().lines.size();
        (void)ctx;
        maxscroll = copy.maxscroll();
        bottom = copy.bottom_scroll();
    });
    const std::string out = p.take();
    // Extraction skips spaces and line ends alike, so the first two trace lines yield five numbers
    // in a row. Reading stops before the "true" of the third line, which would fail to parse as a
    // number.
    std::istringstream in(out);
    std::size_t s0, max0, bottom0, s1, bottom1;
    in >> s0 >> max0 >> bottom0 >> s1 >> bottom1;
    EXPECT_EQ(s0, 1u);
    // Eight lines must overflow the 50-pixel field; otherwise setting scroll to 3 would be clamped
    // and the checks below would prove nothing.
    EXPECT_GT(max0, 1u);
    EXPECT_LT(bottom0, 8u);
    EXPECT_EQ(s1, 3u);
    // Lines of equal height move the window as a block: going from scroll 1 to 3 shifts the last
    // visible line by the same two.
    EXPECT_EQ(bottom1, bottom0 + 2);
    // The short text fits: one line, scroll back at 1.
    EXPECT_NE(out.find("true\n1\n1 1 1\n"), std::string::npos) << out;
    EXPECT_EQ(maxscroll, 1u);
    EXPECT_EQ(bottom, lines);
}

TEST(Avm1TextField, AutoSizeGrowsTheFieldToItsText) {
    // The width is read before autoSize is set, so `before` is still the 10 given at creation.
    // Math.floor drops any fraction between the field's width and its text's. Of the values
    // assigned, true reads back as "left", "CENTER" is taken in any case, and the number 1 turns
    // autosizing off.
    const std::string js = R"(
        this.createTextField("t", 1, 0, 0, 10, 10);
        t.embedFonts = true;
        var f = new TextFormat();
        f.font = "DejaVu Sans";
        f.size = 12;
        t.setNewTextFormat(f);
        t.text = "a long line of text";
        var before = t._width;
        t.autoSize = true;
        trace(t.autoSize + " " + before + " " + Math.floor(t._width - t.textWidth) + " " + (t.textWidth > 60));
        t.autoSize = "CENTER";
        trace(t.autoSize);
        t.autoSize = 1;
        trace(t.autoSize);
        t.autoSize = "right";
        trace(t.autoSize);
    )";
    // The field takes its text's width and the 2-pixel gutters.
    EXPECT_EQ(run_field_script(8, js), "left 10 4 true\ncenter\nnone\nright\n");
}

TEST(Avm1TextField, RestrictAndMaxCharsReachTypedText) {
    TextMovie t(8);
    t.field(avm1_text::embedded_field(2, 150, 30), 1, "f");
    // Focus is set in the first frame because the characters are typed between the two steps.
    // Unset limits read null, and the second frame shows that "" and 0 bring them back to null.
    t.script(R"(
        f.type = "INPUT";
        trace(f.type + " " + f.restrict + " " + f.maxChars);
        f.restrict = "a-z";
        f.maxChars = 5;
        trace(f.restrict + " " + f.maxChars);
        Selection.setFocus(f);
    )")
        .frame()
        .script("trace(f.text); f.restrict = \"\"; f.maxChars = 0; trace(f.restrict + \" \" + f.maxChars);")
        .frame();
    ClipPlayer p(t.build());
    ASSERT_TRUE(p.ok());
    p.step();
    // Of "aB1cdefg", "B" enters as "b" and "1" is refused without using up a place, so a, b, c, d
    // and e fill the five allowed and "f" and "g" are dropped.
    for (char32_t c : std::u32string(U"aB1cdefg")) p.event(pennon_core::player_event::TextInput{c});
    p.step();
    // A lower-case-only restriction takes capitals as their lower case.
    EXPECT_EQ(p.take(), "input null null\na-z 5\nabcde\nnull null\n");
}

TEST(Avm1TextField, PropertyEdgeCases) {
    // The capture has to exist before the script runs, since the refused type is reported in the
    // log and not in the trace.
    pennon::testing::LogLines logs("pennon_core::avm1::globals::text_field");
    // Stored values are not always those assigned. A tabIndex of -1 reads undefined while -2 wraps
    // to 4294967294; borderColor 305419896 is 0x12345678 and keeps its low 24 bits, 0x345678 or
    // 3430008. gridFitType takes "Pixel" in any case, but antiAliasType needs exact lower case, so
    // "ADVANCED" leaves "normal". The object from `new TextField()` is no field on stage: its text
    // stays undefined and the assigned object's toString is not called, so no "called" appears.
    const std::string js = R"(
        this.createTextField("t", 1, 0, 0, 100, 20);
        t.tabIndex = -1; trace(t.tabIndex);
        t.tabIndex = -2; trace(t.tabIndex);
        t.maxChars = 0; trace(t.maxChars);
        t.maxChars = -3; trace(t.maxChars);
        t.borderColor = 305419896; trace(t.borderColor);
        t.backgroundColor = 0xABCDEF; trace(t.backgroundColor);
        trace(t.textColor);
        t.textColor = 0x123456; trace(t.textColor + " " + t.getTextFormat().color);
        t.type = "static"; trace(t.type);
        t.type = "dynamic"; trace(t.type);
        t.gridFitType = "Pixel"; t.antiAliasType = "ADVANCED"; trace(t.gridFitType + " " + t.antiAliasType);
        t.gridFitType = "subpixel"; t.antiAliasType = "advanced"; t.thickness = 1.5; trace(t.gridFitType + " " + t.antiAliasType + " " + t.thickness);
        t.wordWrap = true; t.hscroll = 50; trace(t.hscroll + " " + t.maxhscroll);
        t.restrict = ""; trace(t.restrict);
        t.selectable = false; trace(t.selectable);
        t.variable = undefined; trace(t.variable);
        var o = new TextField();
        TextField();
        var thrower = new Object();
        thrower.toString = function () { trace("called"); return "x"; };
        o.text = thrower;
        trace(o.text + " " + typeof o._listeners + " " + (o._listeners[0] == o));
        trace(TextField.prototype.hasOwnProperty("scroll") + " " + TextField.StyleSheet.prototype.hasOwnProperty("parseCSS"));
    )";
    // A script-made field starts black and dynamic; the empty text has no format of its own.
    EXPECT_EQ(run_field_script(8, js),
              "undefined\n4294967294\nnull\n-3\n3430008\n11259375\n0\n1193046 null\n"
              "dynamic\ndynamic\npixel normal\nsubpixel advanced 1.5\n0 0\nnull\nfalse\nnull\n"
              "undefined object true\ntrue true\n");
    const auto lines = logs.lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("Invalid TextField.type: static") != l.npos; }),
              lines.end());
}

TEST(Avm1TextField, VersionRowsOfThePrototype) {
    const std::string js = R"(
        this.createTextField("t", 1, 0, 0, 100, 20);
        var p = TextField.prototype;
        trace(typeof p.replaceSel + " " + typeof p.replaceText + " " + typeof t.gridFitType + " " + typeof t.filters + " " +
              typeof TextField.StyleSheet + " " + typeof t.scroll);
        trace(typeof t.text + " " + typeof t.scroll);
    )";
    EXPECT_EQ(run_field_script(8, js), "function function string object function number\nstring number\n");
    // gridFitType and filters are hidden below SWF 8, while replaceText and StyleSheet are still
    // there in 7 and go in 6.
    EXPECT_EQ(run_field_script(7, js), "function function undefined undefined function number\nstring number\n");
    EXPECT_EQ(run_field_script(6, js), "function undefined undefined undefined undefined number\nstring number\n");
    // Only the first two answers, exactly 20 characters, are compared for SWF 5.
    EXPECT_EQ(run_field_script(5, js).substr(0, 20), "undefined undefined ");
}

TEST(Avm1TextField, ReplacedTextShowsInThePicture) {
    // An embedded and a device field: each shows ink only once it has text.
    for (const bool embedded : {true, false}) {
        TextMovie t(8, embedded);
        auto spec = avm1_text::embedded_field(2, 150, 40);
        // The device variant clears both the flags and the font id, so the font is found only
        // through the name in the script's format.
        if (!embedded) {
            spec.flags = 0;
            spec.font_id.reset();
        }
        t.field(spec, 1, "f", 20, 20)
            .script(R"(
                var n = new TextFormat();
                n.font = "DejaVu Sans";
                n.size = 16;
                f.setNewTextFormat(n);
                f.text = "";
            )")
            .frame()
            .script("f.text = \"HHHHHHHH\"; stop();")
            .frame();
        ClipPlayer p(t.build());
        ASSERT_TRUE(p.ok());
        // Counts dark pixels in the field's own rectangle, 150 by 40 from (20, 20), taking the low
        // colour byte below 128 as ink. A border or background drawn by the field would upset the
        // zero expected first.
        auto ink = [&] {
            const auto px = p.render();
            int n = 0;
            for (int y = 20; y < 60; ++y)
                for (int x = 20; x < 170; ++x)
                    if ((p.rgb(px, x, y) & 0xFF) < 128) ++n;
            return n;
        };
        p.step();
        EXPECT_EQ(ink(), 0) << embedded;
        p.step();
        EXPECT_GT(ink(), 40) << embedded;
    }
}

}  // namespace

namespace {

TEST(Avm1TextField, AScriptMadeFieldDrawsAsThePlacedOne) {
    // The same text in the same format, placed from DefineEditText at y = 20
    // and made by createTextField at y = 100: the two blocks of pixels agree.
    TextMovie t(8);
    auto spec = avm1_text::embedded_field(2, 160, 40, 0, "", "Hello World");
    t.field(spec, 1, "f", 20, 20);
    // The format repeats what the placed field has (font, size 12, black), and it is set before
    // the text because it applies to text assigned afterwards. The trace confirms the fonts agree
    // before any pixels are compared.
    t.script(R"(
        this.createTextField("g", 2, 20, 100, 160, 40);
        g.embedFonts = true;
        var n = new TextFormat("DejaVu Sans", 12, 0);
        g.setNewTextFormat(n);
        g.text = "Hello World";
        trace(g.getTextFormat(0, 1).font + " " + f.getTextFormat(0, 1).font + " " + f.getTextFormat(0, 1).size);
    )")
        .frame();
    ClipPlayer p(t.build());
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), "DejaVu Sans DejaVu Sans 12\n");
    const auto px = p.render();
    int ink = 0, differ = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 180; ++x) {
            // Both samples are the same offset into their field, as the tops lie at y = 20 and y =
            // 100; any colour difference counts, not just ink against blank.
            const std::uint32_t a = p.rgb(px, x, 20 + y), b = p.rgb(px, x, 100 + y);
            if ((a & 0xFF) < 128) ++ink;
            if (a != b) ++differ;
        }
    // Without this check two blank blocks would agree and the test would pass with nothing drawn.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differ, 0);
}

}  // namespace

namespace {

// A click on an "asfunction:" link runs the function it names on the field's
// parent clip: one string argument after the first comma, none without one;
// `this` is the object that held the function, or the clip.
TEST(Avm1TextField, AsfunctionLinksCallTheirFunctionOnTheParentClip) {
    TextMovie t(8);
    t.field(avm1_text::embedded_field(2, 150, 30, avm1_text::kHtml), 1, "f");
    // Each show() puts the next link in the field, so every frame offers a different one. The ten
    // letters make the link wide enough to lie under the click at (10, 10).
    t.script(R"(
        function hit(s) { trace("hit " + s + " " + arguments.length + " " + (this == _root)); }
        var o = {m: function(s) { trace("m " + arguments.length + " " + (this == o)); }};
        var notFunction = 5;
        links = ["ASFUNCTION:hit,a,b", "asfunction:o.m", "asfunction:notFunction,x", "asfunction:missing.path,x"];
        next = 0;
        function show() { f.htmlText = '<a href="' + links[next] + '">aaaaaaaaaa</a>'; next++; }
        show();
    )")
        .frame()
        .script("show();")
        .frame()
        .script("show();")
        .frame()
        .script("show(); trace(\"end\");")
        .frame();
    ClipPlayer p(t.build());
    ASSERT_TRUE(p.ok());
    std::string traced;
    // One step per frame, then a full press and release, so each link is clicked once while it is
    // the one shown.
    for (int i = 0; i < 4; ++i) {
        p.step();
        p.press(10, 10);
        p.release(10, 10);
        traced += p.take();
    }
    // The first link is split at its first comma only, which leaves "a,b" as a single argument,
    // and its scheme matches in upper case. The number and the missing path call nothing. "end" is
    // traced before the fourth click, so its being last shows that click left no output.
    EXPECT_EQ(traced, "hit a,b 1 true\nm 0 true\nend\n");
}

}  // namespace

}  // namespace text_field_test
