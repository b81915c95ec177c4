// String's, TextFormat's and Video's members as a movie in the player sees
// them: the prototypes' for-in order, attributes and kinds, String's missing
// ASnative class, TextFormat's accessors put on the prototype of the first
// format made for it (by the constructor or by a text field), and Video's
// size getters put on Video's prototype of the moment when the timeline
// places the first video object for it, not at start-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_class_census_test {

namespace {

std::string run_in_player(const std::vector<std::uint8_t>& movie, int frames) {
    return avm1_harness::traces(movie, frames);
}

// What the movie of `js` at `version` traces in its first frame.
std::string run_in_player(const std::string& js, int version) {
    auto movie = avm1asm::assemble_movie(".version " + std::to_string(version) + "\n" + avm1_twin::compile(js));
    EXPECT_TRUE(movie) << movie.error().to_string();
    if (!movie) return {};
    return run_in_player(*movie, 1);
}

std::vector<std::uint8_t> script(const std::string& js) {
    auto block = avm1asm::assemble_block(avm1_twin::compile(js) + "\nEnd\n");
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string());
    return block ? *block : std::vector<std::uint8_t>{0};
}

constexpr const char* kKeys = "function keys(o) { var s = ''; for (var k in o) s += k + ','; return s; }\n";

TEST(Avm1ClassCensus, StringsMembersAndASnativeClass) {
    const std::string js = std::string(kKeys) + R"(
        var sp = String.prototype;
        trace(keys(sp) + "|" + keys(String));
        var sa = "";
        for (var i = 0; i < 16; i++) sa += typeof ASnative(251, i) + ",";
        trace(sa);
        ASSetPropFlags(sp, null, 0, 1);
        ASSetPropFlags(String, null, 0, 1);
        var names = keys(sp).split(",");
        names.pop();
        trace(names.join(",") + "|" + keys(String));
        var kinds = "";
        var ro = "";
        var dd = "";
        for (var i = 0; i < names.length; i++) {
            var n = names[i];
            kinds += typeof sp[n] + ",";
            var old = sp[n];
            sp[n] = 1;
            ro += (sp[n] === 1 ? "w" : "r");
            sp[n] = old;
            dd += (delete sp[n] ? "d" : "k");
        }
        trace(kinds);
        trace(ro + " " + dd);
    )";
    const std::string undefined16 =
        "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,"
        "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,\n";
    const std::string want =
        "|\n" + undefined16 +
        "substr,split,substring,slice,lastIndexOf,indexOf,concat,charCodeAt,charAt,toLowerCase,toUpperCase,"
        "toString,valueOf,constructor,__proto__|fromCharCode,__proto__,constructor,prototype,\n"
        "function,function,function,function,function,function,function,function,function,function,function,"
        "function,function,function,object,\n"
        "wwwwwwwwwwwwwww kkkkkkkkkkkkkkk\n";
    for (const int version : {6, 8}) EXPECT_EQ(run_in_player(js, version), want) << "SWF " << version;
}

TEST(Avm1ClassCensus, TextFormatsAccessorsComeWithTheFirstFormatOfAPrototype) {
    const std::string js = std::string(kKeys) + R"(
        var tp = TextFormat.prototype;
        trace(keys(tp) + "|" + tp.hasOwnProperty("font") + " " + typeof tp.getTextExtent + "|" + keys(TextFormat));
        var f = new TextFormat("Serif", 12);
        trace(keys(tp));
        trace(keys(f));
        trace(f.hasOwnProperty("getTextExtent") + " " + f.hasOwnProperty("font") + " " +
              f.isPropertyEnumerable("getTextExtent") + " " + tp.isPropertyEnumerable("font"));
        trace((delete tp.size) + " " + (delete f.getTextExtent) + " " + f.hasOwnProperty("getTextExtent"));
        var f2 = new TextFormat();
        trace(tp.hasOwnProperty("size") + " " + f2.hasOwnProperty("getTextExtent"));
        var p2 = new Object();
        TextFormat.prototype = p2;
        trace(keys(p2));
        _root.createTextField("t", 1, 0, 0, 100, 20);
        var g = _root.t.getTextFormat();
        trace(keys(p2) + "|" + (g.__proto__ == p2));
    )";
    const std::string accessors =
        "letterSpacing,kerning,display,bullet,tabStops,blockIndent,leading,indent,rightMargin,leftMargin,align,"
        "underline,italic,bold,target,url,color,size,font,";
    const std::string want = "|false undefined|\n" + accessors + "\n" + accessors + "getTextExtent,\n" +
                             "true false true true\ntrue true false\nfalse true\n\n" + accessors + "|true\n";
    for (const int version : {6, 8}) EXPECT_EQ(run_in_player(js, version), want) << "SWF " << version;
}

// Each frame places a video object of stream 1 (none in the first) and then
// runs its script.
TEST(Avm1ClassCensus, VideosSizeGettersComeWithTheFirstVideoPlacedForAPrototype) {
    const char* frames[] = {
        R"(
        var vp = Video.prototype;
        trace(keys(vp) + "|" + vp.hasOwnProperty("width") + " " + vp.hasOwnProperty("height") + " " +
              typeof vp.attachVideo);
        new Video();
        trace(vp.hasOwnProperty("width"));
        )",
        R"(
        trace(keys(vp) + "|" + typeof v + " " + (v.__proto__ == vp) + " " + v.width + " " + v.height + " " +
              v.hasOwnProperty("width"));
        trace(vp.isPropertyEnumerable("width") + " " + vp.isPropertyEnumerable("height") + " " + typeof vp.width);
        v.width = 9;
        vp.height = 9;
        trace(v.width + " " + v.hasOwnProperty("width") + " " + vp.height);
        trace((delete vp.height) + " " + vp.hasOwnProperty("height") + " " + keys(vp));
        )",
        // What is deleted stays deleted; a new prototype gets the getters
        // though the video made inherits from the first.
        R"(
        trace(keys(vp) + "|" + w.height);
        var p2 = new Object();
        Video.prototype = p2;
        )",
        R"(
        trace(keys(p2) + "|" + (x.__proto__ == vp) + " " + (x.__proto__ == p2) + " " + x.width);
        Video.prototype = TextFormat.prototype;
        )",
        // One mark a prototype: TextFormat's accessors do not follow Video's.
        R"(
        var tp = TextFormat.prototype;
        trace(keys(tp));
        new TextFormat();
        trace(keys(tp));
        Video.prototype = vp;
        var p3 = new Object();
        _global.Video = {prototype: p3};
        )",
        // The getters go on the prototype of whatever the global Video is.
        R"(
        trace(keys(p3) + "|" + (z.__proto__ == vp));
        _global.Video = undefined;
        )",
        R"(
        trace(typeof u + " " + (u.__proto__ == vp) + " " + u.width);
        stop();
        )",
    };
    for (const int version : {6, 8}) {
        swfbuild::MovieBuilder m(static_cast<std::uint8_t>(version));
        m.stage(64, 48);
        m.define_video_stream(1, 0, 32, 24, 3);
        const char* names[] = {"", "v", "w", "x", "y", "z", "u"};
        for (std::uint16_t i = 0; i < std::size(frames); ++i) {
            if (i > 0) {
                swfbuild::Place p;
                p.depth = i;
                p.id = 1;
                p.name = names[i];
                m.place(p);
            }
            m.do_action(script((i == 0 ? std::string(kKeys) : std::string()) + frames[i])).show_frame();
        }
        m.end();
        // Before 7 undefined reads as "".
        const std::string undefined = version < 7 ? "" : "undefined";
        const std::string lines[] = {"|false false function",
                                     "false",
                                     "height,width,|object true 0 0 false",
                                     "true true undefined",
                                     "0 false " + undefined,
                                     "true false width,",
                                     "width,|" + undefined,
                                     "height,width,|true false 0",
                                     "height,width,",
                                     "height,width,",
                                     "height,width,|true",
                                     "object true 0"};
        std::string want;
        for (const std::string& line : lines) want += line + "\n";
        EXPECT_EQ(run_in_player(m.build(), static_cast<int>(std::size(frames))), want) << "SWF " << version;
    }
}

}  // namespace

}  // namespace avm1_class_census_test
