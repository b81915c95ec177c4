// Clips driven by scripts in a headless player: onEnterFrame against the
// pixels, gotos, clip management, display properties, references, bounds,
// point mapping, buttons and drags through the player's input entry.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/tests/clip_player.hpp"
#include "testlib/logs/log_lines.hpp"

namespace clip_test {

namespace {

using avm1_clips::ClipPlayer;
using avm1_clips::script;

// A white 100x100 stage with a red 20x20 square in sprite 2 placed as "c" at (20, 50).
swfbuild::MovieBuilder square_movie(std::uint8_t version) {
    // The builder is returned still open: a caller adds its own tags and scripts, then must call
    // show_frame and end before build.
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    avm1_clips::define_square(m, 1, 10, {255, 0, 0, 255});
    avm1_clips::define_sprite_of(m, 2, 1);
    // Timeline depth 1 is what scripts see as depth -16383, since getDepth and its relatives count
    // 16384 lower than the place tag does.
    m.place(avm1_clips::place(2, 1, "c", 20, 50));
    return m;
}

// Reads space-separated numbers until the first token that is not one, so "26 undefined 92" gives
// a single value. Callers check the size before indexing, which turns a bad trace into a clear
// failure.
std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> out;
    double d;
    while (in >> d) out.push_back(d);
    return out;
}

TEST(Avm1Clips, OnEnterFrameMovesTurnsAndFadesAClipAsItsPixelsShow) {
    auto m = square_movie(8);
    // The handler reads each property back right after setting it, so the trace holds the values
    // the clip really kept, rounding and wrapping included, not the ones the script asked for.
    m.do_action(script(R"(
        c.onEnterFrame = function () {
            this._x += 6; this._rotation += 30; this._alpha -= 8;
            trace(this._x + " " + this._rotation + " " + this._alpha);
        };
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    // The first step runs the frame script, which only installs the handler. The first call comes
    // with the next frame, so nothing is traced yet and pass f = 0 below sees the first change.
    EXPECT_EQ(p.take(), "");
    // A rotation is read back within -180 to 180: 180 itself stays, and the next turn to 210 reads
    // as -150.
    const double rotations[] = {30, 60, 90, 120, 150, 180, -150, -120, -90, -60};
    for (int f = 0; f < 10; ++f) {
        p.step();
        const std::string line = p.take();
        const auto v = numbers(line);
        ASSERT_EQ(v.size(), 3u) << line;
        EXPECT_EQ(v[0], 26 + 6 * f) << line;
        EXPECT_EQ(v[1], rotations[f]) << line;
        // The alpha multiplier is kept in 8.8: each step loses what truncation drops.
        if (f == 0) {
            // 100 - 8 = 92 percent is 235.52 / 256, kept as 235 / 256, which reads back as
            // 91.796875. The next step subtracts 8 from that value, not from 92.
            EXPECT_EQ(line, "26 30 91.796875\n");
        }
        const auto px = p.render();
        const int x = static_cast<int>(v[0]);
        // The square's centre shows red at the traced alpha over white.
        const uint32_t centre = p.rgb(px, x, 50);
        // Red over white leaves the red channel at 255 and lets white through in green and blue by
        // the missing alpha: at 91.796875 percent that is 255 * 0.082, about 21. The tolerance of
        // 3 below leaves room for rounding in the blend.
        const double expected_gb = 255.0 * (1.0 - v[2] / 100.0);
        EXPECT_EQ(centre >> 16, 255u) << f;
        EXPECT_NEAR(static_cast<double>((centre >> 8) & 0xFF), expected_gb, 3.0) << f;
        // Turned off the axes its side reaches past 10 pixels; square to them it ends at 10.
        const bool square_to_axes = std::fmod(std::fabs(v[1]), 90.0) == 0;
        // At rotation 0 the square covers x - 10 up to x + 10, so the pixel starting at x + 10 is
        // white. Turned by 30 degrees its edge on this row lies 10 / cos 30, about 11.5 pixels
        // from the centre, and colours that pixel.
        EXPECT_EQ(p.rgb(px, x + 10, 50) == 0xFFFFFF, square_to_axes) << "frame " << f << " rotation " << v[1];
        // The clip moves 6 pixels a frame and is at least 10 wide on each side, so x - 16 lay
        // under it one frame earlier. White here shows that the former picture was cleared; the
        // turned square itself reaches only about 11.5 pixels on this row.
        EXPECT_EQ(p.rgb(px, x - 16, 50), 0xFFFFFFu);
    }
}

}  // namespace

namespace {

// Keeps the compiled script as assembler text, so that it can be joined with handwritten actions
// and assembled as one block.
std::string asm_of(const std::string& js) { return avm1_twin::compile(js); }
// The assembling helper appends the closing End itself, so the text passed here must come without
// one.
std::vector<std::uint8_t> block(const std::string& text) { return avm1_clips::assembled(text); }

// Five frames labelled one to five; frame 1 runs `code` once.
std::vector<std::uint8_t> five_frames(std::uint8_t version, const std::string& code) {
    swfbuild::MovieBuilder m(version);
    m.stage(40, 40).frame_rate(24);
    const char* labels[] = {"one", "two", "three", "four", "five"};
    for (int f = 0; f < 5; ++f) {
        m.frame_label(labels[f]);
        // Only the first frame gets actions. The other frames carry just a label, so whatever a
        // test traces comes from this one block.
        if (f == 0) m.do_action(block(code));
        m.show_frame();
    }
    m.end();
    return m.build();
}

TEST(Avm1Clips, TheGotoFamilyOverFiveFrames) {
    // Appended after each handwritten goto action, to report the frame that the action led to
    // before the next one runs.
    const std::string kFrame = asm_of("trace(this._currentframe);");
    // Each goto takes effect at once, so the trace after it already reads the new frame. Most
    // steps start where the previous one ended: a target that is not found shows up as a repeated
    // number, and reordering the steps changes the expected list.
    const std::string code = asm_of(R"(
        this.stop();
        this.gotoAndStop(3); trace(this._currentframe);
        this.nextFrame(); trace(this._currentframe);
        this.prevFrame(); this.prevFrame(); trace(this._currentframe);
        this.gotoAndStop("five"); trace(this._currentframe);
        this.gotoAndStop("nowhere"); trace(this._currentframe);
        this.gotoAndStop(" 2"); trace(this._currentframe);
        this.gotoAndStop("2.5"); trace(this._currentframe);
        this.gotoAndStop(0); this.gotoAndStop(-3); trace(this._currentframe);
        this.gotoAndStop(65540); trace(this._currentframe);
        this.gotoAndStop("_root:four"); trace(this._currentframe);
    )") + "Push 1\nGotoFrame2 stop scene 2\n" +
                             kFrame +  // frame 1 biased by 2
                             "Push \"five\"\nGotoFrame2 stop\n" + kFrame + "GotoFrame 1\n" + kFrame +
                             "GotoLabel \"four\"\n" + kFrame + "GotoLabel \"gone\"\n" + kFrame +
                             "Push \"2\"\nGotoFrame2 play\n" + kFrame + asm_of("this.gotoAndStop(2);");
    ClipPlayer p(five_frames(8, code));
    ASSERT_TRUE(p.ok());
    p.step();
    // An unknown label, "2.5", 0 and -3 leave the playhead where it was, while " 2" counts as
    // frame 2. 65540 wraps at 65536 to frame 4. In the actions, 1 with a bias of 2 gives frame 3,
    // and GotoFrame 1 counts from zero and so lands on frame 2.
    EXPECT_EQ(p.take(), "3\n4\n2\n5\n5\n2\n2\n2\n4\n4\n3\n5\n2\n4\n4\n2\n");
    p.step(2);
    // Frames 2 to 5 have no script, so a line here would mean that frame 1 was entered again and
    // ran its block a second time.
    EXPECT_EQ(p.take(), "");
}

TEST(Avm1Clips, AMissingLabelIsLoggedAtMostEightTimesAProcess) {
    // The capture has to exist before the movie runs, and it asks for all levels so that the
    // message is caught whatever level it is logged at.
    pennon::testing::LogLines log("pennon_core::avm1::globals::movie_clip", pennon::testing::LogLines::AllLevels);
    // The counter belongs to the process, so other tests in the same binary may already have
    // raised it. The expectations below are therefore relative to this value.
    const uint32_t before = pennon_core::avm1::globals::movie_clip::missing_frame_labels_met();
    ClipPlayer p(five_frames(8, asm_of("this.stop(); for (var i = 0; i < 12; i++) this.gotoAndStop(\"nope\");"
                                       "trace(this._currentframe);")));
    ASSERT_TRUE(p.ok());
    p.step();
    // The playhead stays on frame 1 through all twelve failed gotos, and the script carries on
    // after them.
    EXPECT_EQ(p.take(), "1\n");
    const auto lines = log.starting("Frame label \"nope\" not found in _level0");
    // With 2 misses counted before, 8 - 2 = 6 of the twelve are logged. The test for 8 or more
    // comes first because the subtraction is unsigned and would wrap to a huge number.
    EXPECT_EQ(lines.size(), before >= 8 ? 0u : std::min<size_t>(12, 8 - before));
    // The count goes on rising after the logging has stopped, so it can be checked exactly.
    EXPECT_EQ(pennon_core::avm1::globals::movie_clip::missing_frame_labels_met(), before + 12);
}

}  // namespace

namespace {

// The square movie with sprite 2 exported as "sq" and a bare shape at depth 2.
swfbuild::MovieBuilder exported_square_movie(std::uint8_t version) {
    auto m = square_movie(version);
    swfbuild::ByteWriter w;
    // The body of an ExportAssets tag (56): a count of one, then the character id and its linkage
    // name. attachMovie finds the sprite by this name.
    w.u16(1).u16(2).str("sq");
    m.raw(56, w.data());
    swfbuild::Place shape;
    shape.depth = 2;
    shape.id = 1;
    // -400 twips is -20 pixels, which puts the square at -30 to -10 on both axes, outside the
    // stage. It occupies a depth for the scripts without touching a pixel that the tests read.
    shape.matrix = swfbuild::Matrix::translate(-400, -400);
    m.place(shape);
    return m;
}

TEST(Avm1Clips, AttachDuplicateRemoveAndReorderByDepth) {
    pennon::testing::LogLines log("pennon_core::avm1::globals::movie_clip");
    auto m = exported_square_movie(8);
    // Later lines rely on the depths left by earlier ones: a goes from 5 to 7 and back while b
    // takes the other depth. The variable named gone lives on the root, so this.gone still finds
    // it after the clip is removed.
    m.do_action(script(R"(
        var a = this.attachMovie("sq", "a", 5);
        a._x = 70; a._y = 20;
        trace(a._name + " " + a.getDepth() + " " + this.getNextHighestDepth());
        var b = a.duplicateMovieClip("b", 7);
        trace(b._name + " " + b.getDepth() + " " + b._x + " " + b._y);
        b._y = 80;
        a.swapDepths(7);
        trace(a.getDepth() + " " + b.getDepth() + " " + this.getInstanceAtDepth(7)._name);
        a.swapDepths(b);
        trace(a.getDepth() + " " + b.getDepth());
        trace(this.getInstanceAtDepth(-16382) == this);
        trace(this.getInstanceAtDepth(-16383)._name);
        trace(this.getInstanceAtDepth(40));
        var e = this.createEmptyMovieClip("e", 20);
        trace(e._name + " " + e.getDepth() + " " + this.getNextHighestDepth());
        trace(this.attachMovie("none", "x", 3));
        trace(this.attachMovie("sq", "low", -16385));
        trace(this.attachMovie("sq", "lowest", -16384).getDepth());
        a.duplicateMovieClip("d");
        trace(this.getInstanceAtDepth(0)._name + " " + d._x);
        var gone = this.attachMovie("sq", "gone", 30);
        gone._x = 50; gone._y = 80;
        gone.removeMovieClip();
        trace(gone._name + " " + this.gone + " " + this.getInstanceAtDepth(30));
        c.removeMovieClip();
        trace(c._name);
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    // The bare shape at -16382 answers with its parent, as it is no script object itself. -16385
    // is refused and -16384 is the lowest depth accepted. A duplicate without a depth goes to 0.
    // The two spaces in "undefined  undefined" surround the removed clip's reference, which prints
    // as an empty string.
    EXPECT_EQ(p.take(),
              "a 5 6\n"
              "b 7 70 20\n"
              "7 5 a\n"
              "5 7\n"
              "true\n"
              "c\n"
              "undefined\n"
              "e 20 21\n"
              "undefined\n"
              "undefined\n"
              "-16384\n"
              "d 70\n"
              "undefined  undefined\n"
              "c\n");
    // The message names the linkage name, so the refused depth of "low", which asks for the
    // existing "sq", does not count here.
    EXPECT_EQ(log.starting("Unable to attach 'none'").size(), 1u);
    const auto px = p.render();
    EXPECT_EQ(p.rgb(px, 70, 20), 0xFF0000u);  // a
    EXPECT_EQ(p.rgb(px, 70, 80), 0xFF0000u);  // b
    EXPECT_EQ(p.rgb(px, 20, 50), 0xFF0000u);  // c stays: the timeline placed it
    // The removed clip stood at (50, 80) and covered rows 70 to 90, so row 85 would be red if it
    // were still drawn.
    EXPECT_EQ(p.rgb(px, 50, 85), 0xFFFFFFu);  // the removed one
}

}  // namespace

namespace {

// One script over the square movie with a second clip named "Clip" and one
// named "_x"; the lines that differ between versions come from `by_version`.
std::string property_lines(std::uint8_t version) {
    auto m = square_movie(version);
    // Differs from the name this.clip, used in the script, only in case: SWF 6 finds this clip
    // through it and SWF 7 does not.
    m.place(avm1_clips::place(2, 2, "Clip", 80, 80));
    // A child bearing a property's name: the member access this._x finds the child, while
    // GetProperty with index 0 still reads the root's position.
    m.place(avm1_clips::place(2, 3, "_x", 80, 10));
    // These actions run after the script and find the clip by the path "c", which is why the
    // script puts the name back at its end. The renaming here is undone for the same reason,
    // before the scale is restored.
    const std::string by_index =
        "Push \"c\", 0\nGetProperty\nTrace\n"  // _x by index
        "Push \"c\", 2, 50\nSetProperty\n"     // _xscale = 50
        "Push \"c\", 2\nGetProperty\nTrace\n"  // 50
        "Push \"c\", 8\nGetProperty\nTrace\n"  // _width: 10
        "Push \"\", 0\nGetProperty\nTrace\n"   // the root's _x, a child named _x aside
        "Push \"nothing\", 0\nGetProperty\nTrace\n"
        "Push \"c\", 22\nGetProperty\nTrace\n"  // past the table
        "Push \"c\", 13, \"renamed\"\nSetProperty\n"
        "Push \"renamed\", 13\nGetProperty\nTrace\n"
        "Push \"renamed\", 13, \"c\"\nSetProperty\n"
        "Push \"c\", 2, 100\nSetProperty\n";
    // Out-of-range and non-numeric values are set on purpose, and each property is put back to a
    // plain value before a later step depends on it: _width = 40 leaves _xscale at 200, for
    // instance, so the scale is reset to 100.
    m.do_action(block(asm_of(R"(
        c._x = 1.234; trace(c._x);
        c._x = -1.234; trace(c._x);
        c._x = 1 / 0; trace(c._x);
        c._x = -1 / 0; trace(c._x);
        c._x = 20;
        trace(c._X);
        c._alpha = 150; trace(c._alpha);
        c._alpha = 200000; trace(c._alpha);
        c._alpha = 33; trace(c._alpha);
        c._alpha = 100;
        c._rotation = 270; trace(c._rotation);
        c._rotation = -540; trace(c._rotation);
        c._rotation = 0;
        c._width = -5; trace(c._width);
        c._width = 0 / 0; trace(c._width);
        c._width = 40; trace(c._width + " " + c._xscale);
        c._xscale = 100;
        c._visible = "true"; trace(c._visible);
        c._visible = false; c._visible = "true"; trace(c._visible);
        c._visible = true; trace(c._visible);
        trace(c._currentframe + " " + c._totalframes + " " + c._framesloaded);
        trace(c._target + " " + this._target + " " + Clip._target);
        trace(c._droptarget + "|" + typeof c._droptarget);
        trace(c._url == this._url);
        c._highquality = 0.5; trace(c._highquality + " " + c._quality);
        c._highquality = 2; trace(c._highquality + " " + c._quality);
        c._highquality = -1; trace(c._highquality);
        c._quality = "16x16linear"; trace(c._quality + " " + c._highquality);
        c._quality = "nonsense"; trace(c._quality);
        c._quality = "high";
        trace(typeof this.clip);
        trace(typeof this._x);
        var k = c;
        c._name = 0 / 0;
        trace(k._name);
        k._name = "c";
    )") + by_index));
    m.show_frame().end();
    return avm1_clips::first_frame_traces(m.build());
}

TEST(Avm1Clips, DisplayPropertiesByNameAndIndex) {
    // Positions are whole twips cut towards zero: 1.234 * 20 = 24.68 becomes 24, or 1.2. Both
    // infinities end at -2147483648 twips, -107374182.4 pixels. Alpha stops at 32767 / 256,
    // 12799.609375 percent, and 33 becomes 84 / 256, 32.8125. A width of -5 or NaN is ignored, as
    // is a string given to _visible.
    const std::string common_head =
        "1.2\n-1.2\n-107374182.4\n-107374182.4\n20\n150\n12799.609375\n32.8125\n-90\n-180\n20\n20\n40 200\n"
        "true\nfalse\ntrue\n1 1 1\n/c / /Clip\n";
    // _highquality settles on whole steps: 0.5 and -1 both read 1. An unknown _quality word
    // changes nothing, so the setting from the line before it is traced again.
    const std::string common_quality = "true\n1 HIGH\n2 BEST\n1\n16X16 0\n16X16\n";
    // In order: c's _x, its _xscale of 50, the 20 pixel square at half width, the root's _x, an
    // unknown path, an index past the table, and the new name.
    const std::string by_index = "20\n50\n10\n0\nundefined\nundefined\nrenamed\n";
    // The versions differ in two of these lines: whether this.clip matches "Clip", and what the
    // name reads after NaN was assigned to it.
    EXPECT_EQ(property_lines(6), common_head + "|string\n" + common_quality + "movieclip\nmovieclip\nNaN\n" + by_index);
    EXPECT_EQ(property_lines(7), common_head + "|string\n" + common_quality + "undefined\nmovieclip\n0\n" + by_index);
    // Below 6 an empty drop target reads undefined.
    const std::string v5 = property_lines(5);
    // Only the part around the drop target is compared, so other differences of SWF 5 do not
    // matter here.
    EXPECT_NE(v5.find("/c / /Clip\n|undefined\ntrue\n"), std::string::npos) << v5;
}

}  // namespace

namespace {

std::string reference_lines(std::uint8_t version) {
    auto m = square_movie(version);
    // r is taken once and never assigned again, so each later trace of it shows what the old
    // reference finds now. Both the clip and its parent are removed, and the parent is renamed and
    // named back, to break and restore the path it follows.
    m.do_action(script(R"(
        var a = this.createEmptyMovieClip("a", 1);
        var b = a.createEmptyMovieClip("b", 1);
        b._x = 5;
        var r = a.b;
        trace(r + " " + r._x);
        b.removeMovieClip();
        trace(r + "|" + typeof r._x);
        var nb = a.createEmptyMovieClip("b", 2);
        nb._x = 9;
        trace(r + " " + r._x + " " + (r == nb));
        a._name = "moved";
        trace(moved.b._x + " " + typeof r._x);
        moved._name = "a";
        trace(r._x);
        a.removeMovieClip();
        trace(r + "|" + typeof r._x);
        trace((_level0 == this) + " " + (this._flash0 == this) + " " + typeof _level7 + " " + (_level00 == this));
        trace(typeof this._parent + " " + (c._parent == this) + " " + (c._root == this));
        trace((c._ROOT == this) + " " + (c._Parent == this) + " " + typeof c._global);
        trace((c._level0abc == this) + " " + typeof c._levelabc);
    )"));
    m.show_frame().end();
    return avm1_clips::first_frame_traces(m.build());
}

TEST(Avm1Clips, ReferencesFollowThePathAndPathPropertiesFollowTheVersion) {
    // A reference whose path leads nowhere prints as an empty string, and its properties are
    // undefined. It comes alive again with a new clip at the same path, even one at another depth:
    // r then reads 9 and equals nb.
    const std::string common =
        "_level0.a.b 5\n"
        "|undefined\n"
        "_level0.a.b 9 true\n"
        "9 undefined\n"
        "9\n"
        "|undefined\n"
        "true true undefined true\n"
        "undefined true true\n";
    // SWF 6 accepts _ROOT and _Parent in any case, SWF 7 only as _root and _parent. In both, a
    // level name is read up to its first non-digit, so _level0abc is level 0, and _levelabc
    // without digits still names a clip.
    EXPECT_EQ(reference_lines(6), common + "true true object\ntrue movieclip\n");
    EXPECT_EQ(reference_lines(7), common + "false false object\ntrue movieclip\n");
    // SWF 5 knows no _global.
    const std::string v5 = reference_lines(5);
    EXPECT_NE(v5.find("true true undefined\n"), std::string::npos) << v5;
}

TEST(Avm1Clips, TargetPathNamesDisplayObjectsOnly) {
    // o is assigned without var but still lands on the timeline, where the GetVariable actions
    // below look it up.
    const std::string code = asm_of(R"(
        this.createEmptyMovieClip("d", 5);
        d.createEmptyMovieClip("e", 1);
        o = new Object();
    )") + "Push \"d\"\nGetVariable\nTargetPath\nTrace\n"
          "Push \"d\"\nGetVariable\nPush \"e\"\nGetMember\nTargetPath\nTrace\n"
          "Push \"o\"\nGetVariable\nTargetPath\nTrace\n"
          "Push 5\nTargetPath\nTrace\n";
    swfbuild::MovieBuilder m(8);
    m.stage(40, 40).frame_rate(24);
    m.do_action(block(code));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    // An ordinary object and a number have no path, so the action answers undefined for both
    // instead of the text of the value.
    EXPECT_EQ(p.take(), "_level0.d\n_level0.d.e\nundefined\nundefined\n");
}

TEST(Avm1Clips, ScrollRectScale9GridCacheAsBitmapAndTextSnapshot) {
    auto m = square_movie(8);
    // Fractions are dropped when a rectangle is set: 1.9 and 10.5 read back as 1 and 10. An object
    // lacking one of the four fields leaves the former rectangle in place, while 0 or null clears
    // it. getTextSnapshot constructs whatever TextSnapshot names at the time of the call, passing
    // the clip, and gives undefined when that is no function.
    m.do_action(script(R"(
        function box(r) { return r.x + " " + r.y + " " + r.width + " " + r.height; }
        this.createEmptyMovieClip("d", 5);
        trace(d.scrollRect);
        d.scrollRect = {x: 1.9, y: 0, width: 10.5, height: 10};
        trace(box(d.scrollRect));
        d.scrollRect = {x: 5, y: 5, width: 3};
        trace(box(d.scrollRect));
        d.scrollRect = 0;
        trace(d.scrollRect);
        trace(d.scale9Grid);
        d.scale9Grid = {x: 2, y: 3, width: 4, height: 5};
        trace(box(d.scale9Grid));
        d.scale9Grid = {x: 1};
        trace(box(d.scale9Grid));
        d.scale9Grid = null;
        trace(d.scale9Grid);
        trace(c.cacheAsBitmap);
        c.cacheAsBitmap = true;
        trace(c.cacheAsBitmap);
        c.cacheAsBitmap = false;
        trace(c.cacheAsBitmap);
        TextSnapshot = function (clip) { this.of = clip._name; };
        trace(d.getTextSnapshot().of);
        TextSnapshot = 5;
        trace(d.getTextSnapshot());
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(),
              "undefined\n1 0 10 10\n1 0 10 10\nundefined\nundefined\n2 3 4 5\n2 3 4 5\nundefined\n"
              "false\ntrue\nfalse\nd\nundefined\n");
}

TEST(Avm1Clips, ATransformFollowsItsClipByPath) {
    auto m = square_movie(8);
    // Both transforms are made once and kept while d is removed and created again at another
    // depth. They read undefined in between and then follow the new d, as they look the clip up by
    // its path on each access.
    m.do_action(script(R"(
        this.createEmptyMovieClip("d", 5); d._x = 7;
        var t = new flash.geom.Transform(d);
        var own = d.transform;
        trace(t.matrix.tx + " " + own.matrix.tx);
        d.removeMovieClip();
        trace(t.matrix + " " + own.matrix);
        this.createEmptyMovieClip("d", 6); d._x = 9;
        trace(t.matrix.tx + " " + own.matrix.tx);
        d._x = 3;
        trace(t.matrix.tx);
        var none = new flash.geom.Transform({});
        trace(none.matrix);
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), "7 7\nundefined undefined\n9 9\n3\nundefined\n");
}

TEST(Avm1Clips, TransformNativesAnswerByIndex) {
    auto m = square_movie(8);
    // Calls the numbered functions behind Transform directly, with the object passed as this. 101
    // reads the matrix and 102 sets it, which moves d to 12. Function 0 is the constructor:
    // without a clip it gives undefined, and with one it returns the object, which 101 then
    // accepts.
    m.do_action(script(R"(
        this.createEmptyMovieClip("d", 5); d._x = 7;
        var t = new flash.geom.Transform(d);
        trace(ASnative(1106, 101).call(t).tx);
        ASnative(1106, 102).call(t, new flash.geom.Matrix(1, 0, 0, 1, 12, 0));
        trace(d._x + " " + ASnative(1106, 103).call(t).tx);
        trace(ASnative(1106, 105).call(t).redMultiplier + " " + ASnative(1106, 109).call(t).width);
        trace(ASnative(1106, 104).call(t) + " " + ASnative(1106, 101).call({}));
        var o = {};
        trace(ASnative(1106, 0).call(o) + " " + (ASnative(1106, 0).call(o, d) == o) + " " + ASnative(1106, 101).call(o).tx);
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    // The width of 0 comes from d being an empty clip. An object that was never constructed as a
    // transform has no matrix, hence the second undefined of that line.
    EXPECT_EQ(p.take(), "7\n12 12\n1 0\nundefined undefined\nundefined true 12\n");
}

}  // namespace

namespace {

std::string geometry_lines(std::uint8_t version) {
    // The movie with the export is needed because the script attaches a second copy of the square
    // as "sq".
    auto m = exported_square_movie(version);
    // At 45 degrees the point (28, 58) lies 8 * 1.414 = 11.3 pixels from the centre towards a side
    // only 10 away, so it misses the shape, yet it is inside the bounding box, which reaches 14.1.
    // The string path in hitTest starts at c, so "s" finds nothing and "_parent.s" does.
    m.do_action(script(R"(
        function box(b) { return b.xMin + " " + b.xMax + " " + b.yMin + " " + b.yMax; }
        trace(box(c.getBounds(this)) + " / " + box(c.getBounds()) + " / " + box(c.getBounds("_parent")));
        var e = this.createEmptyMovieClip("e", 5);
        trace(box(e.getBounds()));
        var far = e.getBounds(this);
        trace(far.xMin == 6710886.4);
        trace(typeof c.getRect);
        var pt = {x: 5, y: 5};
        c.localToGlobal(pt);
        trace(pt.x + " " + pt.y);
        c._rotation = 90;
        pt = {x: 5, y: 0};
        c.localToGlobal(pt);
        trace(pt.x + " " + pt.y);
        c.globalToLocal(pt);
        trace(pt.x + " " + pt.y);
        c._rotation = 0;
        c._xscale = 0;
        pt = {x: 7, y: 8};
        c.globalToLocal(pt);
        trace(pt.x + " " + pt.y);
        c._xscale = 100;
        pt = {x: "1", y: 2};
        c.localToGlobal(pt);
        trace(pt.x + " " + pt.y);
        trace(c.hitTest(20, 50) + " " + c.hitTest(31, 50) + " " + c.hitTest(0 / 0, 50) + " " + c.hitTest());
        c._rotation = 45;
        trace(c.hitTest(28, 58, false) + " " + c.hitTest(28, 58, true) + " " + c.hitTest(20, 50, true));
        c._rotation = 0;
        var s = this.attachMovie("sq", "s", 6);
        s._x = 40; s._y = 50;
        trace(c.hitTest(s) + " " + c.hitTest("_parent.s") + " " + c.hitTest("s"));
        s._x = 41;
        trace(c.hitTest(s));
    )"));
    m.show_frame().end();
    return avm1_clips::first_frame_traces(m.build());
}

TEST(Avm1Clips, BoundsPointMappingAndHitTests) {
    const std::string v8 = geometry_lines(8);
    // With an _xscale of 0 the matrix cannot be inverted, and globalToLocal leaves the point at 7
    // 8. A point with a string coordinate is left alone as well. Boxes that only touch do count as
    // a hit: c ends at 30 where s begins, and at 31 the answer turns false.
    const std::string tail =
        "25 55\n"
        "20 55\n"
        "5 0\n"
        "7 8\n"
        "1 2\n"
        "true false false false\n"
        "true false true\n"
        "true true false\n"
        "false\n";
    // An empty clip's own bounds are all 134217727 twips, 6710886.35 pixels. Mapped into another
    // clip's space in SWF 8 they come out one twip higher, at 6710886.4, which the true below
    // checks.
    EXPECT_EQ(v8,
              "10 30 40 60 / -10 10 -10 10 / 10 30 40 60\n"
              "6710886.35 6710886.35 6710886.35 6710886.35\n"
              "true\n"
              "function\n" +
                  tail);
    // Without the SWF 8 flag the empty clip's rectangle is mapped as it is;
    // getRect is a SWF 8 member.
    const std::string v7 = geometry_lines(7);
    EXPECT_EQ(v7,
              "10 30 40 60 / -10 10 -10 10 / 10 30 40 60\n"
              "6710886.35 6710886.35 6710886.35 6710886.35\n"
              "false\n"
              "undefined\n" +
                  tail);
}

}  // namespace

namespace {

// A button (id 3) whose up, over and down pictures are red, green and blue
// squares, placed as "btn" at (70, 20), with on(press), on(release) and
// on(rollOver) actions; the clip "c" gets onPress and onRelease.
std::vector<std::uint8_t> button_movie() {
    auto m = square_movie(8);
    avm1_clips::define_square(m, 4, 10, {0, 255, 0, 255});
    avm1_clips::define_square(m, 5, 10, {0, 0, 255, 255});
    std::vector<swfbuild::ButtonRecordSpec> records(4);
    // The state bits are up 1, over 2, down 4 and hit 8. The hit record is not drawn; its shape is
    // the area that answers the mouse, here the same square as the up picture.
    const std::pair<std::uint8_t, std::uint16_t> states[] = {{0x01, 1}, {0x02, 4}, {0x04, 5}, {0x08, 1}};
    for (size_t i = 0; i < 4; ++i) {
        records[i].states = states[i].first;
        records[i].id = states[i].second;
        records[i].depth = static_cast<std::uint16_t>(i + 1);
    }
    // The condition bits name changes of state: 0x01 the pointer coming over the button, 0x04 the
    // press while over it, and 0x08 the release while still over it.
    const std::pair<std::uint16_t, const char*> actions[] = {{0x04, "trace(\"button press\");"},
                                                             {0x08, "trace(\"button release\");"},
                                                             {0x01, "trace(\"button rollOver\");"}};
    std::vector<swfbuild::ButtonActionSpec> specs;
    for (const auto& [cond, js] : actions) specs.push_back({cond, script(js)});
    m.define_button_2(3, records, specs);
    m.place(avm1_clips::place(3, 4, "btn", 70, 20));
    m.do_action(script(R"(
        c.onPress = function () { trace("clip press " + this._name); };
        c.onRelease = function () { trace("clip release " + this._name); };
    )"));
    m.show_frame().end();
    return m.build();
}

TEST(Avm1Clips, ButtonAndClipHandlersAnswerSyntheticMouseInput) {
    ClipPlayer p(button_movie());
    ASSERT_TRUE(p.ok());
    p.step();
    // The pointer has not been moved yet, so the button shows its up picture.
    EXPECT_EQ(p.rgb(p.render(), 70, 20), 0xFF0000u);
    p.move(70, 20);
    p.step();
    EXPECT_EQ(p.take(), "button rollOver\n");
    EXPECT_EQ(p.rgb(p.render(), 70, 20), 0x00FF00u);
    p.press(70, 20);
    p.step();
    EXPECT_EQ(p.take(), "button press\n");
    EXPECT_EQ(p.rgb(p.render(), 70, 20), 0x0000FFu);
    p.release(70, 20);
    p.step();
    EXPECT_EQ(p.take(), "button release\n");
    // After the release the pointer is still over the button, so the picture returns to over, not
    // to up.
    EXPECT_EQ(p.rgb(p.render(), 70, 20), 0x00FF00u);
    // Three events are sent before a single step, and both clip handlers must still run in order.
    // Moving to c also leaves the button, which has no action for that and so adds no line, but
    // goes back to its red up picture.
    p.move(20, 50);
    p.press(20, 50);
    p.release(20, 50);
    p.step();
    EXPECT_EQ(p.take(), "clip press c\nclip release c\n");
    EXPECT_EQ(p.rgb(p.render(), 70, 20), 0xFF0000u);
}

std::vector<std::uint8_t> drag_movie(const std::string& start) {
    auto m = square_movie(8);
    // The start text goes first in the same block, so the drag is already active when the handler
    // begins to trace the clip's position on each frame.
    m.do_action(block(start + asm_of(R"(
        this.onEnterFrame = function () { trace(c._x + " " + c._y); };
    )")));
    m.show_frame().end();
    return m.build();
}

void drag_follows_within(ClipPlayer& p) {
    // The first frame starts the drag and installs the handler. Its traces are dropped, so that
    // each move below accounts for exactly one line.
    p.step();
    p.take();
    // The first and last moves lie inside the limits and are followed exactly. The other two pass
    // them on both axes and are held at the corners (60, 45) and (10, 40).
    const std::pair<std::pair<double, double>, const char*> moves[] = {
        {{30, 42}, "30 42\n"}, {{95, 90}, "60 45\n"}, {{0, 0}, "10 40\n"}, {{50, 44}, "50 44\n"}};
    for (const auto& [to, expected] : moves) {
        p.move(to.first, to.second);
        p.step();
        EXPECT_EQ(p.take(), expected) << to.first << " " << to.second;
    }
}

TEST(Avm1Clips, StartDragFollowsTheMouseWithinItsConstraint) {
    // The edges are given reversed, with left 60 beyond right 10 and top 45 below bottom 40. The
    // drag must sort them, so that the clip still moves within 10 to 60 and 40 to 45.
    ClipPlayer method(drag_movie(asm_of("c.startDrag(true, 60, 45, 10, 40);")));
    ASSERT_TRUE(method.ok());
    drag_follows_within(method);
    // The action pops the bottom edge first.
    ClipPlayer action(drag_movie("Push 10, 40, 60, 45, 1, 1, \"c\"\nStartDrag\n"));
    ASSERT_TRUE(action.ok());
    drag_follows_within(action);
    // stopDrag on any clip ends the drag, after one more step towards the
    // mouse (at the origin: the constraint's corner).
    ClipPlayer stopped(drag_movie(asm_of("c.startDrag(true, 60, 45, 10, 40); this.stopDrag();")));
    ASSERT_TRUE(stopped.ok());
    stopped.step();
    stopped.take();
    // The drag has ended by now, so the clip must stay in its corner, although (30, 42) lies
    // within the limits and would be followed by an active drag.
    stopped.move(30, 42);
    stopped.step();
    EXPECT_EQ(stopped.take(), "10 40\n");
}

TEST(Avm1Clips, MouseMoveHandlersSeeThePositionOfTheirMove) {
    // A custom cursor: a Mouse listener puts c under the pointer and says
    // where the pointer is; c's own mouseMove event says it too.
    for (const std::uint8_t version : {6, 8}) {
        // The version is turned into an int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int(version));
        auto m = square_movie(version);
        m.do_action(block(asm_of(R"(
            var cursor = new Object();
            cursor.onMouseMove = function () {
                c._x = _root._xmouse;
                c._y = _root._ymouse;
                trace("listener " + _root._xmouse + " " + _root._ymouse + " " + c._x + " " + c._y);
            };
            Mouse.addListener(cursor);
            c.onMouseMove = function () { trace("clip " + _root._xmouse + " " + _root._ymouse); };
            stop();
        )")));
        m.show_frame().end();
        ClipPlayer p(m.build());
        ASSERT_TRUE(p.ok());
        p.step();
        // Drops whatever the setup traced, so that the loop compares only the lines of its own
        // moves.
        p.take();
        for (int i = 0; i < 32; ++i) {
            // The pointer goes from (3, 90) to (96, 28) in whole pixels, all on the stage, and no
            // two moves share a position, so a handler that saw the one before would be noticed.
            const int x = 3 + 3 * i, y = 90 - 2 * i;
            p.move(x, y);
            const std::string at = std::to_string(x) + " " + std::to_string(y);
            // No step is made between the move and this check: the handlers run while the event is
            // handled. The clip's own event comes before the listener, and the listener already
            // reads back the position it has just given c.
            EXPECT_EQ(p.take(), "clip " + at + "\nlistener " + at + " " + at + "\n") << "move " << i;
        }
    }
}

}  // namespace

}  // namespace clip_test
