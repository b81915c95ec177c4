// Assembled movies in the headless player: frame scripts run in frame order,
// initialisation blocks before the frame's scripts, errors halt later frames;
// registered classes of placed clips, their super calls, text field sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "testlib/files/temp_folder.hpp"

namespace player_test {

namespace {

std::string run_movie(std::string_view source, int frames) { return avm1_harness::traces_of_source(source, frames); }

constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

TEST(Avm1Player, FrameScriptsRunInFrameOrderAfterInitBlocks) {
    const std::string movie = std::string(".version 6\n") + "Push \"frame 1\"\n" + kTrace +  //
                              ".init 5\nPush \"init 5\"\n" + kTrace +                        //
                              ".frame\nPush \"frame 2\"\n" + kTrace +                        //
                              ".action\nPush \"frame 2, second block\"\n" + kTrace +         //
                              ".frame\nPush \"frame 3\"\n" + kTrace;
    EXPECT_EQ(run_movie(movie, 4), "init 5\nframe 1\nframe 2\nframe 2, second block\nframe 3\nframe 1\n");
}

TEST(Avm1Player, VariablesOfTheRootLiveAcrossFrames) {
    const std::string step =
        std::string(".frame\nPush \"n\", \"n\"\nGetVariable\nIncrement\nSetVariable\nPush \"n\"\nGetVariable\n") +
        kTrace;
    const std::string movie = std::string(".version 7\n") + "Push \"n\", 10\nSetVariable\n" + step + step;
    EXPECT_EQ(run_movie(movie, 3), "11\n12\n");
}

TEST(Avm1Player, AnUncaughtErrorOtherThanAThrowHaltsLaterFrames) {
    // Frame 2 recurses past the limit; frame 1 throws (reported, not halting).
    const std::string movie = std::string(".version 7\n") + "Push \"one\"\n" + kTrace +
                              "Push \"thrown\"\nThrow\n"
                              ".frame\n"
                              "DefineFunction \"f\" () {\n Push 0, \"f\"\n CallFunction\n}\n"
                              "Push \"two\"\n" +
                              kTrace + "Push 0, \"f\"\nCallFunction\n";
    EXPECT_EQ(run_movie(movie, 5), "one\ntwo\n");
}

TEST(Avm1Player, ARegisteredClassIsConstructedForAPlacedSymbol) {
    // The init block of sprite 5 defines Ball and registers it for the
    // symbol's export name; frame 2 places the symbol; its construct event,
    // then the constructor (on an object whose prototype is Ball's), then its
    // load event run before the frame's script.
    const std::string say = std::string("Push 1, \"trace\"\nCallFunction\nPop\n");
    const std::string movie =
        std::string(".version 6\n") + "Push \"frame 1\"\n" + say +  //
        ".init 5\n"
        "Push \"init 5\"\n" +
        say +
        "Push \"_global\"\nGetVariable\nPush \"Ball\"\n"
        "DefineFunction () {\n"
        " Push \"constructor sees \", \"this\"\n GetVariable\n Push \"kind\"\n GetMember\n Add2\n" +
        say +
        " Push \"_global\"\n GetVariable\n Push \"made\", \"this\"\n GetVariable\n SetMember\n"
        "}\nSetMember\n"
        "Push \"Ball\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"kind\", \"ball\"\nSetMember\n"
        "Push \"Ball\"\nGetVariable\nPush \"ballSymbol\", 2, \"Object\"\nGetVariable\nPush \"registerClass\"\n"
        "CallMethod\n" +
        say +
        ".export 5 ballSymbol\n"
        ".frame\n"
        ".place 5 1 b1\n"
        ".onClipEvent construct\n"
        "Push \"construct event\"\n" +
        say +
        ".onClipEvent load\n"
        "Push \"load event\"\n" +
        say +
        ".action\n"
        "Push \"frame 2\"\n" +
        say + "Push \"made\"\nGetVariable\nPush \"Ball\"\nGetVariable\nInstanceOf\n" + say +
        "Push \"made.kind\"\nGetVariable\n" + say +
        ".frame\n"
        "Push \"frame 3\"\n" +
        say;
    EXPECT_EQ(run_movie(movie, 3),
              "init 5\ntrue\nframe 1\nconstruct event\nconstructor sees ball\nload event\nframe 2\ntrue\nball\n"
              "frame 3\n");
}

std::string js(const std::string& source) { return avm1_twin::compile(source); }

TEST(Avm1Player, ALinkageClassReachesAttachedAndDuplicatedClips) {
    // The symbol's init block registers Box; frame 1 places p1, duplicates it
    // and attaches the symbol, each with an init object the constructor reads.
    const std::string init = js(R"(
        _global.Box = function () { trace("ctor " + this._name + " " + this.k + " " + this.j); };
        Box.prototype = new MovieClip();
        Box.prototype.onLoad = function () { trace("load " + this._name); };
        Object.registerClass("box", Box);
    )");
    const std::string frame = js(R"(
        var d = p1.duplicateMovieClip("d1", 5, {k: 3, j: "x"});
        var b = _root.attachMovie("box", "b1", 6, {k: 7});
        trace("made " + d._name + " " + b._name);
        trace("dup " + (d1 instanceof Box) + " " + d1.k + " " + (d1.__constructor__ == Box));
        trace("attach " + (b1 instanceof Box) + " " + b1.k + " " + (b1.__proto__ == Box.prototype));
        trace("placed " + (p1 instanceof Box));
        stop();
    )");
    for (const int version : {6, 7, 8}) {
        SCOPED_TRACE(version);
        const std::string movie = ".version " + std::to_string(version) + "\n" + frame + ".init 5\n" + init +
                                  ".export 5 box\n.place 5 1 p1\n";
        // Before SWF 7 undefined turns into the empty text.
        const std::string u = version < 7 ? "" : "undefined";
        EXPECT_EQ(run_movie(movie, 3), "ctor p1 " + u + " " + u + "\nctor d1 3 x\nctor b1 7 " + u +
                                           "\nmade d1 b1\ndup true 3 true\nattach true 7 true\nplaced true\n"
                                           "load p1\nload d1\nload b1\n");
    }
}

// A class chain over MovieClip as the authoring tool's components compile
// it (each prototype made by `new` of the class below; constructors that
// keep `this` in no register and call super() through a super register)
// reaches the base constructor for a placed clip, with the clip as `this`;
// a super method call from a clip's method runs the class below's method.
TEST(Avm1Player, SuperCallsOfAPlacedClipsClassReachTheClassesBelow) {
    const std::string say = std::string("Push 1, \"trace\"\nCallFunction\nPop\n");
    // _global[NAME] = function, made by BODY; its prototype a `new` of BELOW.
    auto klass = [&](const std::string& name, const std::string& function, const std::string& below) {
        std::string out = "Push \"_global\"\nGetVariable\nPush \"" + name + "\"\n" + function + "SetMember\n";
        out += "Push \"_global\"\nGetVariable\nPush \"" + name + "\"\nGetMember\nPush \"prototype\", 0, ";
        out += below == "MovieClip" ? "\"MovieClip\"\nNewObject\n"
                                    : "\"_global\"\nGetVariable\nPush \"" + below + "\"\nNewMethod\n";
        return out + "SetMember\n";
    };
    // The base: super(), then this.start() for a clip with a name.
    const std::string base =
        "DefineFunction2 regs=3 flags=PreloadThis|PreloadSuper|SuppressArguments () {\n"
        " Push 0, r:2, undefined\n CallMethod\n Pop\n"
        " Push r:1, \"_name\"\n GetMember\n Push undefined\n Equals2\n If done\n"
        " Push 0, r:1, \"start\"\n CallMethod\n Pop\n"
        "done:\n}\n";
    const std::string no_this =
        "DefineFunction2 regs=2 flags=SuppressThis|SuppressArguments|PreloadSuper () {\n"
        " Push 0, r:1, undefined\n CallMethod\n Pop\n}\n";
    const std::string with_this =
        "DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|PreloadSuper () {\n"
        " Push 0, r:2, undefined\n CallMethod\n Pop\n}\n";
    // Base.prototype.start, and Top.prototype.start calling super.start().
    auto method = [&](const std::string& cls, const std::string& body) {
        return "Push \"_global\"\nGetVariable\nPush \"" + cls + "\"\nGetMember\nPush \"prototype\"\nGetMember\n" +
               "Push \"start\"\nDefineFunction2 regs=3 flags=PreloadThis|PreloadSuper|SuppressArguments () {\n" + body +
               "}\nSetMember\n";
    };
    const std::string base_start = " Push \"Base.start \", r:1, \"_name\"\n GetMember\n Add2\n" + say;
    const std::string top_start = " Push \"Top.start\"\n" + say + " Push 0, r:2, \"start\"\n CallMethod\n Pop\n";
    const std::string frame = "Push \"typeof super \", \"b1\"\nGetVariable\nPush \"seen\"\nGetMember\nAdd2\n" + say;
    // Top's constructor notes what its super register holds.
    const std::string top =
        "DefineFunction2 regs=2 flags=SuppressThis|SuppressArguments|PreloadSuper () {\n"
        " Push \"b1\"\n GetVariable\n Push \"seen\", r:1\n TypeOf\n SetMember\n"
        " Push 0, r:1, undefined\n CallMethod\n Pop\n}\n";
    for (const bool mid_keeps_this : {false, true}) {
        SCOPED_TRACE(mid_keeps_this);
        const std::string movie =
            ".version 7\n" + frame + ".init 5\n" + klass("Base", base, "MovieClip") + method("Base", base_start) +
            klass("Mid", mid_keeps_this ? with_this : no_this, "Base") + klass("Top", top, "Mid") +
            method("Top", top_start) +
            "Push \"_global\"\nGetVariable\nPush \"Top\"\nGetMember\nPush \"sym\", 2, \"Object\"\n"
            "GetVariable\nPush \"registerClass\"\nCallMethod\nPop\n"
            ".export 5 sym\n.place 5 1 b1\n";
        EXPECT_EQ(run_movie(movie, 1), "Top.start\nBase.start b1\ntypeof super object\n");
    }
}

// A text field's _width and _height are its size, not a scale: one made
// 0 x 0 (as components make their labels) takes the size it is given and
// keeps its scale, as does one made with a size.
TEST(Avm1Player, ATextFieldsWidthAndHeightSizeItWithoutScaling) {
    const std::string frame = js(R"(
        _root.createTextField("empty", 1, 0, 0, 0, 0);
        _root.createTextField("sized", 2, 0, 0, 10, 10);
        var fields = [empty, sized];
        for (var i = 0; i < fields.length; i++) {
            var f = fields[i];
            f.text = "Finished";
            f._width = 52;
            f._height = 18;
            trace(f._name + " " + f._width + "x" + f._height + " scale " + f._xscale + "," + f._yscale);
        }
    )");
    EXPECT_EQ(run_movie(".version 7\n" + frame, 1), "empty 52x18 scale 100,100\nsized 52x18 scale 100,100\n");
}

}  // namespace

}  // namespace player_test
