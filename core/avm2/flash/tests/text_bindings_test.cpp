// The flash.text bindings through the player: haxe programs (tests/haxe)
// run by the harness, their traces compared line by line. The values follow
// the rules of each class: TextFormat's whole-number rule and named values,
// TextField's properties and range tables, StyleSheet's parsing and
// transform, the fonts a movie lists, and the text engine's formats,
// elements and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "built_movie.hpp"
#include "core/loading/tests/headless.hpp"
#include "harness_run.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"
#include "testlib/files/temp_folder.hpp"

namespace text_bindings_test {

namespace {

// Returns nothing because ASSERT_EQ can only be used in a void function. A failed assertion leaves
// this helper and not the calling test, so anything a test puts after the call still runs.
void expect_traces(const std::string& program, const std::vector<std::string>& want) {
    const auto run = flash_test::run_harness(flash_test::program(program), 1);
    // The status is checked before the traces because a run that broke off may still have written
    // the first of them, and its own errors tell more than a difference in lines.
    ASSERT_EQ(run.status, 0) << run.errors;
    // The errors are attached as a message only; output there does not fail a test whose traces
    // match.
    EXPECT_EQ(run.traces, want) << run.errors;
}

// Unset reads null; size 12.5 reads 12, 13.5 reads 14, -0.5 reads 0, out of
// int32 and NaN read -2147483648; colour with bit 31 set reads negative; a
// font of 70 units keeps 64; align and display names (start and end lay a
// field out as left and right); tab stops from holes
// and strings; a valueOf that writes the same format sees the old value and
// a throwing one keeps it.
TEST(FlashTextFormat, NineteenAttributesWithTheirRules) {
    // Halves go to the even neighbour: 12.5 gives 12, while 13.5 gives 14 and 7.5 gives 8. Size
    // 3000000000 lies above 2147483647 and so reads as the lowest int32, but a colour wraps
    // instead: 4294967301 is 2^32 + 5 and reads 5. An unknown align throws and leaves the old
    // value, here null, whereas an unknown display such as "blocky" reads null without an error.
    // The bold lines follow script truth rules, where an empty string and NaN are false and an
    // object is true.
    expect_traces("TextFormats",
                  {
                      "new: set attributes []",
                      "made with size 20: size 20 others []",
                      "size 12.5 reads 12",
                      "size 13.5 reads 14",
                      "size -0.5 reads 0",
                      "size 3000000000 reads -2147483648",
                      "size Infinity reads -2147483648",
                      "size -Infinity reads -2147483648",
                      "size NaN reads -2147483648",
                      "size -3000000000 reads -2147483648",
                      "size 7.5 reads 8",
                      "letterSpacing 1.5 reads 1.5",
                      "letterSpacing NaN reads NaN",
                      "leading 2 indent -2 blockIndent 7 leftMargin 0 rightMargin 2",
                      "color 16711680 reads 16711680",
                      "color -1 reads -1",
                      "color -2147483648 reads -2147483648",
                      "color 4294967301 reads 5",
                      "color 0x123 reads 291",
                      "align Left throws ArgumentError 2008",
                      "align after Left null",
                      "align Start throws ArgumentError 2008",
                      "align left reads left",
                      "align right reads right",
                      "align center reads center",
                      "align justify reads justify",
                      "align start reads start",
                      "align end reads end",
                      "align null reads null",
                      "field align left reads left",
                      "field align start reads start",
                      "field align right reads right",
                      "field align end reads end",
                      "start lays out as left true, end as right true, right past left true",
                      "display block reads block",
                      "display inline reads inline",
                      "display none reads none",
                      "display blocky reads null",
                      "display null throws TypeError 2007",
                      "display after null inline",
                      "font of 70 reads 64 IJKL",
                      "font null reads null",
                      "tabStops read 0,8,2,2,0,-2147483648,-2147483648,10",
                      "tabStops fresh each read true",
                      "tabStops unchanged by the read array 0",
                      "tabStops empty reads []",
                      "bold false reads true",
                      "bold 0 reads false",
                      "bold 1 reads true",
                      "bold  reads false",
                      "bold NaN reads false",
                      "bold {} reads true",
                      "url http://a/b target _blank underline true italic false kerning true bullet true",
                      "valueOf sees size 10",
                      "after valueOf size 40",
                      "size from a throwing valueOf throws Error 42",
                      "size kept 40",
                      "tabStops with a throwing element throws Error 42",
                      "tabStops kept 5",
                  });
}

// A new field and a subclass's at 0,0 and 100x100, dynamic; flags, colours
// (low 24 bits), the String setters' errors, clamps; htmlText written and
// read back; the replace, selection and format range tables; runs; lines,
// characters and paragraphs of an embedded DejaVu Sans field; scrollV and
// maxScrollV after appends; scrollH limits; a field grown by text +=, and
// one grown by htmlText += (and one set a page the script extends) as its
// twin that reads every page whole.
TEST(FlashTextField, PropertiesMethodsAndLineQueries) {
    // Each mask has one letter per character: 3,-1 marks only character 3, and -1,2 marks the
    // first two. Line offsets count the closing \r, so 0 + 11 = 11, 11 + 7 = 18 and 18 + 10 = 28.
    // Height 93 is 4 lines of 23.25 (ascent 18.55 + descent 4.7), and width 90.35 is that of the
    // widest line. With two lines in view, 4 lines give maxScrollV 4 - 2 + 1 = 3 and 8 lines give
    // 7. The trace naming TextFields.hx:258 holds a source line number, so it changes when lines
    // are added above that call.
    expect_traces(
        "TextFields",
        {
            "new 0,0 100x100 type dynamic selectable true text '' length 0 numLines 1 autoSize none scrollV 1 "
            "maxScrollV 1",
            "new 0,0 100x100 type dynamic selectable true text '' length 0 numLines 1 autoSize none scrollV 1 "
            "maxScrollV 1",
            "defaults font Times New Roman size 12 color 0 bold false italic false textColor 0 html ",
            "alwaysShowSelection false -> true",
            "background false -> true",
            "border false -> true",
            "condenseWhite false -> true",
            "displayAsPassword false -> true",
            "embedFonts false -> true",
            "multiline false -> true",
            "wordWrap false -> true",
            "selectable true -> false",
            "backgroundColor 345678 borderColor FFFFFF",
            "autoSize LEFT throws ArgumentError 2008",
            "autoSize null throws TypeError 2007",
            "autoSize left reads left",
            "autoSize center reads center",
            "autoSize right reads right",
            "autoSize none reads none",
            "type null throws TypeError 2007",
            "type Dynamic throws ArgumentError 2008",
            "type input reads input",
            "antiAliasType after sharp advanced",
            "antiAliasType null throws TypeError 2007",
            "gridFitType subpixel reads subpixel",
            "gridFitType after Pixel none",
            "thickness 200 sharpness -400",
            "thickness 1.1 reads 1.100000023841858",
            "maxChars -5",
            "restrict a-z",
            "restrict null reads null",
            "mouseWheelEnabled true",
            "text null throws TypeError 2007",
            "htmlText null shows 'null'",
            "defaultTextFormat null throws TypeError 2007",
            "html text 'bold and itred'",
            "html round trip same true",
            "html <P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
            "KERNING=\"0\"><B>bold</B> and <I>it</I><FONT SIZE=\"20\" COLOR=\"#FF0000\">red</FONT></FONT></P>",
            "append text 'hello' sel 0-0 caret 0",
            "replaceText 2,1 text 'hello' sel 0-0 caret 0",
            "replaceText -1,-1 text 'hello!' sel 0-0 caret 0",
            "replaceText 1,3 text 'hELlo!' sel 0-0 caret 0",
            "replaceText 0,-1 text 'whole' sel 0-0 caret 0",
            "appendText null throws TypeError 2007",
            "setSelection 8,3 text '0123456789' sel 3-8 caret 3 selected '34567'",
            "setSelection -1,-1 text '0123456789' sel 10-10 caret 10",
            "replaceSelectedText over 5,2 text '01ab56789' sel 2-5 caret 2",
            "replaceSelectedText without a selection text '<xyz' sel 0-0 caret 0",
            "setTextFormat on empty -> 0",
            "setTextFormat 0 on empty throws RangeError 2006",
            "getTextFormat on empty font null size null color null bold null italic null",
            "setTextFormat -1,-1 -> iiiiiiii",
            "setTextFormat 3,-1 -> ---i----",
            "setTextFormat -1,2 -> ii------",
            "setTextFormat 5,3 -> --------",
            "setTextFormat -2,-1 throws RangeError 2006",
            "setTextFormat 0,9 throws RangeError 2006",
            "setTextFormat 8,-1 throws RangeError 2006",
            "setTextFormat 7,8 -> -------i",
            "getTextFormat 0,8 bold null 2,4 bold true 5,3 font null size null color null bold null italic null",
            "getTextFormat -2 throws RangeError 2006",
            "runs 0-2 2-4b 4-8",
            "appended keeps default FF0000 before 0",
            "textColor FF00 whole text FF00FF00",
            "defaultTextFormat is a copy 12",
            "lines 4 maxScrollV 3 bottomScrollV 2 textWidth 90.35 textHeight 93",
            "line 0 'first line\\r' offset 0 length 11 x 2 w 81.35 h 23.25 a 18.55 d 4.7 leading 0",
            "line 1 'second\\r' offset 11 length 7 x 2 w 71.15 h 23.25 a 18.55 d 4.7 leading 0",
            "line 2 'third one\\r' offset 18 length 10 x 2 w 90.35 h 23.25 a 18.55 d 4.7 leading 0",
            "line 3 'four' offset 28 length 4 x 2 w 40.05 h 23.25 a 18.55 d 4.7 leading 0",
            "getLineMetrics numLines throws RangeError 2006",
            "getLineMetrics -1 throws RangeError 2006",
            "getLineText -1 throws RangeError 2006",
            "lineOfChar 0 0 11 1 length -1 -1 -1",
            "char 0 (2,2 7x23.25) char 1 (9,2 5.55x23.25)",
            "charAtPoint 0 1 -1 lineAtPoint 1 -1",
            "scrolled 2: scrollV 2 char 0 null char 11 (2,2 10.4x23.25)",
            "scrollV 0 reads 1",
            "scrollV 1000 reads 3 of 3",
            "scroll events 3",
            "after appends numLines 8 maxScrollV 7 scrollV 1",
            "paragraphs first 1 0 first 2 2 length 0 2 length 2 1 length 3 2 length 4 -1",
            "maxScrollH 156",
            "scrollH -30 reads 30",
            "wrapped maxScrollH 0 scrollH 0",
            "scaled textHeight embedded true device true",
            "haxe trace field 'TextFields.hx:258: through haxe' autoSize left selectable false font _sans on stage "
            "true",
            "grown 2590 numLines 301 kept 2590 appended tail replaced LINE 0/tail! then l!? bold false length "
            "2596",
            "htmlText grown alike at 120 of 120 steps, bold true lines past 100 true; a kept page alike at 120 of "
            "120",
        });
}

// Comments, several selectors, dashed names (two dashes keep one, a trailing
// one goes, a space before the colon stays), trailing spaces of values, a
// last rule without its brace, a broken sheet setting nothing, a later rule
// replacing an earlier one, font lists with generic names; transform of
// every property; a field's HTML styled by the sheet, and after clear.
TEST(FlashStyleSheet, ParsedSheetsTransformAndStyledText) {
    // A later rule replaces the whole earlier one and does not merge with it: after p gets a
    // colour and then a weight, only fontWeight is left. Selectors are lower-cased, so H2 is
    // listed as h2. The ranges over "blue red link" exclude their end: 0-4 is blue, 5-8 red and
    // 9-13 link, with the spaces at 4 and 8. With a sheet set, htmlText gives back the markup as
    // written, single quotes included, not the <P ALIGN> form the TextFields program reads.
    // Clearing the sheet empties its names but leaves red and bold on text already formatted.
    expect_traces(
        "StyleSheets",
        {
            "css [p { color: #FF0000; }] -> p {color=[#FF0000]}",
            "css [/* a comment */ h1, H2 {font-size:20px} /* after */] -> h1 {fontSize=[20px]}; h2 {fontSize=[20px]}",
            "css [a{text-decoration:underline;font-family:Arial, sans-serif}] -> a {fontFamily=[Arial, sans-serif] "
            "textDecoration=[underline]}",
            "css [.x { margin-left : 4 ; } .y{text-align:center}] -> .x {marginLeft =[4 ]}; .y {textAlign=[center]}",
            "css [q { font--weight: bold; trailing-: 1; }] -> q {font-weight=[bold] trailing=[1]}",
            "css [last { color: #abc;] -> last {color=[#abc]}",
            "css [broken] -> ",
            "css [p { color: red } p { font-weight: bold }] -> p {fontWeight=[bold ]}",
            "css [b{font-family: mono, serif ,  Serif,,x}] -> b {fontFamily=[mono, serif ,  Serif,,x]}",
            "transform size 24 color FF00 bold true italic true align right letterSpacing 1.5 margins 3,4 indent 5 "
            "leading 6 kerning true font Verdana,_serif display inline underline null",
            "transform empty null null null",
            "transform size 0 null italic null bold false kerning true",
            "getStyle is a copy #00ff00",
            "names .big,.other",
            "removed null",
            "styleSheet kept true",
            "styled text 'blue red link'",
            "range 0-4 color FF bold false underline false",
            "range 5-8 color FF0000 bold true underline false",
            "range 9-13 color FF bold false underline true",
            "styled htmlText <p>blue <span class='red'>red</span> <a href='x'>link</a></p>",
            "after clear color FF0000 bold true names 0",
            "styleSheet null null",
        });
}

// The movie's three embedded fonts by lower-cased name; a linked Font
// answers, a plain one gives null and false; registerFont's errors; a
// registered font is listed twice, as a Font; device fonts are a stub.
TEST(FlashFont, ListedFontsAndRegistering) {
    // "dejavu sans" sorts before "dejavu sans condensed", of which it is a prefix, and both sort
    // before "dejavu serif". Registering SansFont adds one entry to the three, and registering it
    // again adds none, so four are listed. Asking for device fonts as well still gives 4, since
    // none are added. Null and an unsuitable class fail differently, with TypeError 2007 and
    // ArgumentError 1508.
    expect_traces("Fonts", {
                               "listed DejaVu Sans/regular/embedded, DejaVu Sans Condensed/regular/embedded, DejaVu "
                               "Serif/regular/embedded",
                               "linked DejaVu Sans regular embedded glyphs abc true empty true null true CJK false",
                               "plain null null null false",
                               "registerFont null throws TypeError 2007",
                               "registerFont Fonts throws ArgumentError 1508",
                               "registerFont Font throws ArgumentError 1508",
                               "registerFont SansFont ok",
                               "registerFont SansFont again ok",
                               "after registering DejaVu Sans/regular/embedded, DejaVu Sans/regular/embedded, DejaVu "
                               "Sans Condensed/regular/embedded, DejaVu Serif/regular/embedded",
                               "fresh objects true",
                               "with device fonts 4",
                           });
}

// ElementFormat and FontDescription defaults and value rules, TabStop,
// groups (including the refusal of an element whose subtree holds the group
// and of a reversed range), lines over CR, LF, CR LF, U+2028 and U+2029,
// validity, releasing in either order, recreation, content replaced, and
// the null ElementFormat reported without a throw.
TEST(FlashTextEngine, FormatsElementsAndLines) {
    // Lines are written as start+length, and a break belongs to the line it ends: CR gives 0+4
    // then 4+3, while CR LF counts as two characters and gives 0+5 then 5+3. In the chain each
    // line starts where the one before ends, 0, 2, 4 and 6. Releasing the middle two leaves 0+2
    // and 6+1, the latter now invalid as its predecessor is gone. A script may give a line a
    // validity name of its own ("other"), but may not set an invalid line back to valid. Colour
    // 4278190080 is 0xFF000000 read unsigned, unlike TextFormat's signed colours.
    expect_traces("TextEngine",
                  {
                      "format 12 0 1 auto roman useDominantBaseline on en auto default default common default false",
                      "description _serif normal normal device cff horizontalStem",
                      "alpha 2 reads 1",
                      "alpha -1 reads 0",
                      "alpha NaN reads 0",
                      "fontSize -1 throws ArgumentError 2004",
                      "fontSize NaN reads 0",
                      "dominantBaseline useDominantBaseline throws ArgumentError 2008",
                      "alignmentBaseline useDominantBaseline",
                      "format textRotation auto reads auto",
                      "color reads 4278190080 true",
                      "fontWeight BOLD throws ArgumentError 2008",
                      "fontWeight null throws TypeError 2007",
                      "kerning Off throws ArgumentError 2008",
                      "locale null throws TypeError 2007",
                      "locked still changes 20",
                      "clone locked false size 20 same description false name _serif",
                      "metrics emBox 0,-16 20x20 underline 1.8 lineGap 0",
                      "TabStop position -0.5 throws ArgumentError 2004",
                      "TabStop NaN reads NaN alignment start",
                      "new ContentElement throws ArgumentError 2012",
                      "empty group count 0",
                      "getElementAt 0 throws RangeError 2006",
                      "replace 0,0 null null",
                      "replace 0,0 two: removed 0 count 2 text abcd",
                      "replace 1,3 null: took 23 left 145",
                      "replace 0,6 null throws RangeError 2006",
                      "replace 2,1 null throws RangeError 2006",
                      "after 2,1 145",
                      "setElements with null throws ArgumentError 2004",
                      "setElements with itself throws ArgumentError 2004",
                      "group holding its holder throws ArgumentError 2004",
                      "groups unchanged 2 1 text x",
                      "graphic text '' text element null text null",
                      "group texts ab null '' null c",
                      "lines ab 0+2 complete",
                      "lines CR 0+4 4+3 complete",
                      "lines LF 0+4 4+3 complete",
                      "lines CRLF 0+5 5+3 complete",
                      "lines LS 0+4 4+3 complete",
                      "lines PS 0+4 4+4 complete",
                      "lines empty  complete",
                      "no content null result null",
                      "chain [0+2:valid 2+2:valid 4+2:valid 6+1:valid] last true numbers true width 100 block true",
                      "createTextLine width -1 throws ArgumentError 2004",
                      "createTextLine width 1000001 throws ArgumentError 2004",
                      "l4 invalid reads invalid",
                      "l4 back to valid throws ArgumentError 2008",
                      "createTextLine after an invalid line throws ArgumentError 2004",
                      "l1 possiblyInvalid throws ArgumentError 2008",
                      "l1 other reads other",
                      "released l3..l2 swapped [0+2:other 6+1:invalid] l2 invalid block null",
                      "release a line of another block throws ArgumentError 2004",
                      "release null throws TypeError 2007",
                      "recreated true [0+2:valid] width 50",
                      "recreate with null throws ArgumentError 2004",
                      "content replaced [0+2:invalid] first kept true",
                      "static block null",
                      "static to valid throws ArgumentError 2008",
                      "null format line null result null",
                      "lineRotation auto throws ArgumentError 2008",
                      "baselineZero useDominantBaseline throws ArgumentError 2008",
                      "tabStops copy 1 fresh true same stop true",
                      "recreate null content null",
                      "hasTabs true false",
                  });
}

// Every glyph's ink lies inside its getCharBoundaries box (widened by one
// pixel), and every box of a visible character holds ink.
TEST(FlashTextField, GlyphInkInsideCharBoundaries) {
    testlib::TempFolder folder("ink");
    // The harness gets this folder as an argument and writes the rendered frames there; the
    // picture is read back from it below.
    const auto frames = folder.path / "frames";
    // The command is built by hand because this test needs the rendered picture as well as the
    // traces. Single quotes keep paths with spaces in one argument. The log redirection has to
    // come before 2>&1: the other way round, error output would still go to the terminal and be
    // absent from the failure message.
    const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program("TextInk") + "' 1 '" +
                            frames.string() + "' '--trace=" + (folder.path / "traces").string() + "' >'" +
                            (folder.path / "log").string() + "' 2>&1";
    // Waits for the harness to end, so the frame and the trace file are complete before they are
    // read. Any result but 0 ends the test with the log as its message.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testlib::read_file(folder.path / "log");
    std::uint32_t w = 0, h = 0;
    // Fills in w and h, which set the limits of the pixel loops and the row length in the ink
    // lookup. The result can be empty, so it is checked before it is dereferenced.
    const auto pixels = pennon_loading::testing::read_png(frames / "frame_0001.png", w, h);
    ASSERT_TRUE(pixels);
    // The box of one visible character, with its top left corner and size. The numbers are
    // compared with pixel positions as they stand, without scaling, so the program has to trace
    // them in the frame's own coordinates.
    struct Box {
        char c;
        double x, y, width, height;
    };
    std::vector<Box> boxes;
    std::istringstream traces(testlib::read_file(folder.path / "traces"));
    // A line holds a word, an index, the character and then x, y, width and height, parted by
    // spaces.
    for (std::string line; std::getline(traces, line);) {
        std::istringstream in(line);
        std::string word, ch;
        // Read only to step over the number; boxes are told apart by their place in the vector.
        int index = 0;
        in >> word >> index >> ch;
        // Must come before the four numbers are read: a character without a box would otherwise be
        // added with zeros for its position and size.
        if (ch == "none") continue;
        // The zeros stay where a line ends early, since the reads below then fail. An empty ch is
        // harmless too, as index 0 of an empty string gives the null character.
        Box b{ch[0], 0, 0, 0, 0};
        in >> b.x >> b.y >> b.width >> b.height;
        boxes.push_back(b);
    }
    // Guards the loops below against too few boxes. With none at all, the last loop would have
    // nothing to check and an empty picture would pass.
    ASSERT_EQ(boxes.size(), 13u);
    // A pixel takes four bytes, row after row, so in a picture 100 wide pixel (3, 2) starts at
    // byte (2 * 100 + 3) * 4 = 812. The cast comes before the multiplication to keep the sum out
    // of 32 bits. All three colour bytes have to be below 160: 150,150,150 is ink, but 150,150,200
    // and pale edge pixels are not. The fourth byte is ignored.
    auto ink = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = &(*pixels)[(static_cast<std::size_t>(y) * w + x) * 4];
        return p[0] < 160 && p[1] < 160 && p[2] < 160;
    };
    // Parallel to boxes: entry i counts the dark pixels strictly inside box i.
    std::vector<int> inked(boxes.size(), 0);
    // The whole frame is scanned, not just the boxes, because a glyph drawn in the wrong place
    // shows up as ink where no box is.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            if (!ink(x, y)) continue;
            bool inside = false;
            // Goes on after a match, since widened boxes of neighbours overlap and a pixel in the
            // margin of one may be counted for the next.
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const Box& b = boxes[i];
                // The widened test. For a box at x 10 with width 7 it takes columns 9 to 17, as 9
                // + 1 >= 10 and 17 < 18, so an edge pixel that spills over by one is accepted.
                if (x + 1 >= b.x && x < b.x + b.width + 1 && y + 1 >= b.y && y < b.y + b.height + 1) {
                    inside = true;
                    // The exact test, without the margin: the same box takes columns 10 to 16. The
                    // right and bottom edges are left out, so boxes that merely touch never count
                    // the same pixel twice.
                    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) ++inked[i];
                }
            }
            // Does not end the test, so one run reports every stray pixel with its position.
            EXPECT_TRUE(inside) << "ink at " << x << "," << y << " outside every box";
        }
    // At least 21 pixels are needed, so a few that reach in from a neighbouring glyph do not make
    // up for a missing one.
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(inked[i], 20) << "no ink in the box of " << boxes[i].c;
}

// A movie of DejaVu Sans in three font tags (DefineFont3 with and without
// its layout block, DefineFont4) and two static texts, one of glyphs and one
// without records: the texts read back, and only the font with layout is
// listed.
TEST(FlashStaticText, TextOfGlyphsAndListedFonts) {
    // The font is read from the system's own folder, so the test fails at the next line on a
    // machine without this file.
    const auto file = testlib::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(file.empty());
    // A view of the string's bytes, not a copy: file has to stay alive and unchanged until both
    // fonts are built from it.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    swfbuild::FontTagSpec spec;
    spec.name = "DejaVu Sans";
    // The order matters, as the text record below names glyphs by index: 0 is H, 1 is i and 2 is
    // the exclamation mark. It is not the order of the character codes, where the exclamation mark
    // would come first.
    spec.chars = {'H', 'i', '!'};
    // The first argument is the font's id, which rec.font_id has to match.
    const auto font = swfbuild::define_font_from_file(1, bytes, 0, spec);
    // The same spec is used again, so this font keeps the three characters and differs only in its
    // id, name and layout.
    spec.name = "DejaVu No Layout";
    // Without the layout block the font has no advances or line metrics of its own, which is what
    // keeps it out of the listing.
    spec.with_layout = false;
    const auto bare = swfbuild::define_font_from_file(3, bytes, 0, spec);
    auto mb = flash_test::movie_around("StaticTexts");
    // Tag 75 is DefineFont3. Fonts go in ahead of the text, since a SWF character has to be
    // defined before another tag refers to it. Fonts and texts share one set of ids, here 1 to 5,
    // and none may be used twice.
    mb.raw(75, font.body, true).raw(75, bare.body, true);
    // Tag 91 is DefineFont4. It is given no font data, only a name, and that name must not turn up
    // in the list.
    mb.raw(91, swfbuild::define_font_4(4, "DejaVu CFF", false, false, {}), true);
    swfbuild::TextRecordSpec rec;
    rec.font_id = 1;
    // In twips, 20 to a pixel, so the letters are 20 pixels high.
    rec.height = 400;
    rec.color = swfbuild::Rgba{0, 0, 0, 255};
    rec.x_offset = 0;
    // Moves the baseline down by the same 400 twips; at 0 the letters would stand above the text's
    // origin and outside its bounds.
    rec.y_offset = 400;
    // Each glyph moves on by 300 twips, or 15 pixels, so the three take up 900 of the 2000 twips
    // in the bounds. The indexes run in the order of spec.chars, which is why the text reads back
    // as "Hi!".
    for (std::uint32_t i = 0; i < font.glyphs.size(); ++i) rec.glyphs.push_back({i, 300});
    const swfbuild::Rect bounds{0, 2000, 0, 600};
    // Tag 33 is DefineText2, whose colours carry alpha, in keeping with the four-part Rgba above.
    mb.raw(33, swfbuild::define_text(2, 2, bounds, swfbuild::Matrix{}, {rec}), true);
    // The same text tag with an empty record list, so there is no font or glyph to read any
    // characters from.
    mb.raw(33, swfbuild::define_text(2, 5, bounds, swfbuild::Matrix{}, {}), true);
    swfbuild::Place p;
    // Filled once and changed between the two calls; the second placement keeps the matrix of the
    // first.
    p.depth = 1;
    p.id = 2;
    p.matrix = swfbuild::Matrix{};
    mb.place(p);
    // A depth holds one object at a time, so the second text needs its own. The traces number the
    // texts in this order, 0 for depth 1 and 1 for depth 2.
    p.depth = 2;
    p.id = 5;
    // The frame is closed only after both placements; a text placed later would not be on stage in
    // the first frame, when the program looks for it.
    mb.place(p).show_frame();
    testlib::TempFolder folder("static");
    const auto movie = folder.path / "static.swf";
    // The file has to be written before the run, as the harness is handed only its path.
    flash_test::write_movie(mb, movie);
    const auto run = flash_test::run_harness(movie.string(), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The text without records reads null, not an empty string. The last line also shows what is
    // absent: neither "DejaVu No Layout" nor "DejaVu CFF" is listed.
    const std::vector<std::string> want = {"static text 0 Hi!", "static text 1 null", "fonts DejaVu Sans"};
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace text_bindings_test
