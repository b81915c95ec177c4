// Movies the Apache Royale compiler made against the library's public API
// (tests/royale/make.sh) load and run through the whole player: a NetStream
// subclass overriding play2 and publish, a reader of URLStream, the events
// and devices of the library's newer classes and the stage's full-screen
// change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_run.hpp"

namespace royale_movies_test {
namespace {

std::string movie(const std::string& name) { return std::string(AVM2_FLASH_ROYALE) + "/" + name + ".swf"; }

struct Case {
    const char* movie;
    int frames;
    std::vector<std::string> traces;
};

const Case kCases[] = {
    {"NetStreamOverride",
     3,
     {"override play2 clip.flv switch -2 -1", "override publish live null", "bufferTime 2.5 inBufferSeek false fps 0",
      "base play2 returned; info null", "onPeerConnect true", "done"}},
    {"UrlStreamRead",
     10,
     {"connected before false", "connected after load true", "close threw 2029", "progress 60/60",
      "complete available 60 connected false", "magic PNNN int -123456 short 48879", "rest 50 first 7 left 0",
      "ioError ioError connected false"}},
    {"EventsAndDevices",
     2,
     {"[FullScreenEvent type=\"fullScreen\" bubbles=false cancelable=false eventPhase=2 fullScreen=true "
      "interactive=true] true false",
      "sampleData 4096 0", "gestureZoom true update 1 1.5 0.5 false", "camera false null microphone null",
      "morph true sound true", "mouseLeave rightClick true 2 0"}},
    // The stage's full-screen change reaches scripts as a FullScreenEvent.
    {"FullScreenChange",
     5,
     {"event fullScreen is FullScreenEvent true fullScreen true interactive true state fullScreenInteractive",
      "event fullScreen is FullScreenEvent true fullScreen false interactive true state normal"}},
};

TEST(RoyaleMovies, LoadVerifyAndTraceThroughThePlayer) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.movie);
        const flash_test::HarnessRun run = flash_test::run_harness(movie(c.movie), c.frames);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.traces, c.traces) << run.errors;
        EXPECT_EQ(run.errors.find("VerifyError"), std::string::npos) << run.errors;
    }
}

// The members that are not implemented say so, once each, by their names.
TEST(RoyaleMovies, UnimplementedMembersAreLoggedAsStubs) {
    const flash_test::HarnessRun run = flash_test::run_harness(movie("NetStreamOverride"), 3);
    for (const char* stub :
         {"Encountered stub: AVM2 flash.net.NetStream.play2()", "Encountered stub: AVM2 flash.net.NetStream.publish()",
          "Encountered stub: AVM2 flash.net.NetStream.currentFPS getter"}) {
        const auto first = run.errors.find(stub);
        EXPECT_NE(first, std::string::npos) << stub << "\n" << run.errors;
        EXPECT_EQ(run.errors.find(stub, first + 1), std::string::npos) << stub;
    }
    const flash_test::HarnessRun stream = flash_test::run_harness(movie("UrlStreamRead"), 10);
    EXPECT_NE(stream.errors.find("Encountered stub: AVM2 flash.net.URLStream constructor streaming support"),
              std::string::npos)
        << stream.errors;
}

}  // namespace
}  // namespace royale_movies_test
