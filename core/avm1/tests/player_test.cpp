// Assembled movies in the headless player: frame scripts run in frame order,
// initialisation blocks before the frame's scripts, errors halt later frames.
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

}  // namespace

}  // namespace player_test
