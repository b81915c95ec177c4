// TextFormat: unset attributes read null, the setters' version rules (even
// rounding from SWF 8, margins, display), the accessors installed once per
// prototype, tab stops read to their length, and getTextExtent's ascent and
// descent against what fontTools reads from DejaVu Sans.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/switches.hpp"
#include "core/avm1/tests/text_movie.hpp"

namespace {

// The source tree: __FILE__ may be relative to the build folder (ccache
// hands the compiler paths relative to the source tree's root).
std::filesystem::path format_sources() {
    // The switch names the root of the source tree. Without it the path is the working directory,
    // so the test then has to be started from that root for the metrics script to be found.
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    return root ? root : ".";
}

using avm1_text::TextMovie;

// With `embed` left false, building the movie reads no font file. The traces come back as lines,
// each ended by a line feed. A movie that fails to load gives an empty text, so the caller's
// comparison fails too.
std::string run_format_script(std::uint8_t version, const std::string& js, bool embed = false) {
    TextMovie t(version, embed);
    t.script(js).frame();
    return avm1_text::run_frames(t.build());
}

TEST(Avm1TextFormat, ANewFormatReadsNullButDisplay) {
    const std::string js = R"(
        var f = new TextFormat();
        var names = ["font", "size", "color", "url", "target", "bold", "italic", "underline", "align", "leftMargin",
                     "rightMargin", "indent", "leading", "blockIndent", "tabStops", "bullet", "kerning", "letterSpacing"];
        var s = "";
        for (var i = 0; i < names.length; i++) s += (f[names[i]] === null ? "n" : "?");
        trace(s + " " + f.display);
        var g = new TextFormat("Arial", 12.7, 0xFF00FF, true, false, null, "u", "_blank", "CENTER", -5, 3, -2, 4);
        trace(g.font + " " + g.size + " " + g.color + " " + g.bold + " " + g.italic + " " + g.underline + " " + g.url + " " +
              g.target + " " + g.align + " " + g.leftMargin + " " + g.rightMargin + " " + g.indent + " " + g.leading);
        trace(typeof TextFormat() + " " + typeof g.getTextExtent);
    )";
    // The constructor cuts 12.7 to 12 and lower-cases CENTER, but keeps a left margin of -5, which
    // the setter raises to 0 in the next test.
    EXPECT_EQ(run_format_script(8, js),
              "nnnnnnnnnnnnnnnnnn block\nArial 12 16711935 true false null u _blank center -5 3 -2 4\n"
              "undefined function\n");
}

TEST(Avm1TextFormat, SetterVersionRules) {
    const std::string js = R"(
        var f = new TextFormat();
        f.size = 12.5; var a = f.size;
        f.size = 13.5; var b = f.size;
        f.size = NaN; var c = f.size;
        trace(a + " " + b + " " + c);
        f.leftMargin = -5; f.indent = -5; trace(f.leftMargin + " " + f.indent);
        f.leftMargin = 3000000000; f.rightMargin = 2.5; trace(f.leftMargin + " " + f.rightMargin);
        f.font = "0123456789012345678901234567890123456789012345678901234567890123456789";
        trace(f.font.length);
        f.align = "center"; f.align = "middle"; trace(f.align);
        f.align = null; trace(f.align);
        f.font = null; trace(f.font);
        f.display = "INLINE"; trace(f.display);
        f.display = "inline"; trace(f.display);
        f.display = undefined; trace(f.display);
        f.color = -1; trace(f.color);
        f.color = 16711680; trace(f.color);
        f.tabStops = [10.5, 20, 11.5]; trace(f.tabStops);
        f.tabStops = "12"; trace(f.tabStops);
        f.tabStops = []; trace(f.tabStops.length);
        var o = new Object(); o.length = 3; o[0] = 1.5; o[1] = "2.5";
        f.tabStops = o; trace(f.tabStops);
        f.letterSpacing = 1.5; trace(f.letterSpacing);
        f.bold = 0; f.kerning = "x"; trace(f.bold + " " + f.kerning);
    )";
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14. NaN and 3000000000 do not fit
    // and give -2147483648, even for a margin, though a plain -5 there becomes 0. Unknown
    // alignments and null leave the last one standing, while an unknown display falls back to
    // block. Tab stops take any object with a length: 1.5 and "2.5" both round to 2 and the unset
    // third element reads as NaN, but a plain string gives null.
    EXPECT_EQ(run_format_script(8, js),
              "12 14 -2147483648\n0 -5\n-2147483648 2\n64\ncenter\ncenter\nnull\nblock\ninline\nblock\n"
              "4294967295\n16711680\n10,20,12\nnull\n0\n2,2,-2147483648\n1.5\nfalse true\n");
    // SWF 7: ToInt32, and the indents kept at 0 or more; strings count by their number value below 7.
    EXPECT_EQ(run_format_script(7, js).substr(0, 16), "12 13 0\n0 0\n0 2\n");
    // In SWF 6 the "x" given to kerning becomes NaN and so false, where SWF 8 takes a text that is
    // not empty as true.
    EXPECT_NE(run_format_script(6, js).find("false false\n"), std::string::npos);
}

// The first construction puts the accessors on the prototype, and a later one does not put back
// what a script deleted. That is why `g.font` reads undefined although the constructor was given
// "Serif".
TEST(Avm1TextFormat, TheAccessorsGoOnAPrototypeOnce) {
    const std::string js = R"(
        var p = TextFormat.prototype;
        trace(p.hasOwnProperty("font"));
        var f = new TextFormat();
        trace(p.hasOwnProperty("font") + " " + f.hasOwnProperty("font") + " " + f.hasOwnProperty("getTextExtent"));
        var keys = "";
        for (var k in f) keys += k + ",";
        trace(keys);
        delete p.font;
        var g = new TextFormat("Serif");
        trace(p.hasOwnProperty("font") + " " + g.font);
    )";
    // The prototype's accessors in their table's order, newest first, then the instance's method.
    EXPECT_EQ(run_format_script(8, js),
              "false\ntrue false true\n"
              "letterSpacing,kerning,display,bullet,tabStops,blockIndent,leading,indent,"
              "rightMargin,leftMargin,align,underline,italic,bold,target,url,color,size,font,getTextExtent,\n"
              "false undefined\n");
}

// What fontTools reads of DejaVu Sans: units per em, ascender, descender.
struct FileMetrics {
    int upem = 0, ascent = 0, descent = 0;
};
// Runs the Python script and picks out its "upem" and "metrics" lines by their first word,
// skipping others. If the script cannot run or prints neither, upem stays 0, which the caller has
// to test for.
FileMetrics dejavu_metrics() {
    const auto oracle = format_sources() / "core/font/tests/font_oracle.py";
    const std::string cmd = "/usr/bin/python3 '" + oracle.string() + "' " + avm1_text::kDejaVuSans + " 0";
    FileMetrics m;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return m;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "upem") in >> m.upem;
        if (key == "metrics") in >> m.ascent >> m.descent;
    }
    pclose(p);
    return m;
}

TEST(Avm1TextFormat, TextExtentAscentAndDescentAreTheFontFilesScaled) {
    const FileMetrics file = dejavu_metrics();
    // Stops here when nothing was read, as the scale below divides by upem.
    ASSERT_GT(file.upem, 0);
    for (const bool embedded : {true, false}) {
        TextMovie t(8, embedded);
        t.script(R"(
            var f = new TextFormat();
            f.font = "DejaVu Sans";
            f.size = 30;
            var e = f.getTextExtent("");
            trace(e.ascent + " " + e.descent);
            var w = f.getTextExtent("abc abc abc", 40);
            var n = f.getTextExtent("abc abc abc");
            var u = f.getTextExtent("abc abc abc", undefined);
            trace((w.height > n.height) + " " + (n.width > w.width) + " " + (u.height == n.height) + " " + n.textFieldWidth);
        )")
            .frame();
        const std::string out = avm1_text::run_frames(t.build());
        // In twips at 600 (30 pixels). The measuring field does not embed
        // fonts, so a movie's own copy of the font changes nothing.
        const double s = 600.0;
        // The product is taken in single precision and cut to whole twips before the division by
        // 20. For a file with 2048 units per em and an ascent of 1901, 1901 * 600 / 2048 is 556.9,
        // cut to 556, so the script traces 27.8.
        const double ascent = std::trunc(static_cast<float>(file.ascent) * static_cast<float>(s / file.upem));
        // Font files give the descent as a negative number below the baseline, while getTextExtent
        // answers with a positive one.
        const double descent =
            std::trunc(static_cast<float>(std::abs(file.descent)) * static_cast<float>(s / file.upem));
        std::ostringstream want;
        want << ascent / 20 << " " << descent / 20 << "\n";
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), want.str()) << (embedded ? "embedded" : "device");
        // The leading line feed ties the match to the second trace: wrapping at 40 makes the text
        // taller and narrower, and an undefined width counts as none. The field width after it is
        // left unchecked.
        EXPECT_NE(out.find("\ntrue true true "), std::string::npos) << out;
    }
}

}  // namespace

#include "core/avm1/tests/machine.hpp"
#include "platform/clock.hpp"

namespace {

TEST(Avm1TextFormat, TabStopsOfAHugeLengthEndOnTheScriptClock) {
    // Two thousand million stops are read one by one on the script clock
    // (already past its limit here), never all at once.
    pennon_platform::ManualClock clock;
    const std::string js = R"(
        var f = new TextFormat();
        f.tabStops = [1, 2];
        var o = new Object();
        o.length = 2000000000;
        trace("before");
        f.tabStops = o;
        trace("after");
    )";
    const auto out = avm1_machine_test::run_program(avm1_twin::compile(js) + "\nEnd\n", 8,
                                                    [&](pennon_core::avm1::Avm1&, pennon_core::avm1::Context& context) {
                                                        context.script_clock = pennon_platform::now;
                                                        // The start has to be taken before the clock moves
                                                        // on. Taken after, no time would seem to have
                                                        // passed, and the two thousand million reads would
                                                        // go on.
                                                        context.run_start = pennon_platform::now();
                                                        clock.advance(std::chrono::seconds(16));
                                                    });
    // "before" still comes out with the time used up, but "after" must not: the script ends inside
    // the tabStops setter.
    EXPECT_EQ(out.joined(), "before\n");
    EXPECT_TRUE(out.halted);
}

}  // namespace
