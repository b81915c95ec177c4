// Loader and LoaderInfo through a haxe program: a haxe AS3 movie and
// ImageMagick's PNG, JPEG and GIF loaded by file URL, the movie's own bytes
// through loadBytes, then unloadAndStop of the movie while its setTimeout
// still fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "harness_run.hpp"

namespace loader_events_test {

namespace {

std::ptrdiff_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : it - lines.begin();
}

// The top-left pixel of a program's picture as ImageMagick decodes it, in hex.
std::string magick_pixel(const std::string& file) {
    const std::string cmd =
        "convert '" + std::string(AVM2_FLASH_PROGRAMS) + "/" + file + "' -format '%[hex:p{0,0}]' info:";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[64];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// Each name's events in the order open, progress, init, complete.
void expect_event_order(const std::vector<std::string>& lines, const std::string& name, const std::string& complete) {
    const auto open = index_of(lines, name + " open");
    const auto progress = index_of(lines, name + " progress");
    const auto init = index_of(lines, name + " init");
    const auto done = index_of(lines, name + " " + complete);
    EXPECT_GE(open, 0) << name;
    EXPECT_LT(open, progress) << name;
    EXPECT_LT(progress, init) << name;
    EXPECT_LT(init, done) << name;
}

class FlashLoader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new flash_test::HarnessRun(flash_test::run_harness(flash_test::program("LoaderEvents"), 60));
    }
    static void TearDownTestSuite() { delete run_; }
    static const std::vector<std::string>& lines() { return run_->traces; }
    static flash_test::HarnessRun* run_;
};
flash_test::HarnessRun* FlashLoader::run_ = nullptr;

TEST_F(FlashLoader, AFreshLoaderHasNothingAndRefusesTheLoadedOnlyFields) {
    ASSERT_EQ(run_->status, 0) << run_->errors;
    const std::vector<std::string> want = {"fresh loaded 0 total 0 url null content null type null loader true",
                                           "swfVersion #2099",
                                           "frameRate #2099",
                                           "width #2099",
                                           "height #2099",
                                           "actionScriptVersion #2099",
                                           "sameDomain #2099",
                                           "addChild #2069",
                                           "load null #2007",
                                           "load returned"};
    ASSERT_GE(lines().size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines().begin(), lines().begin() + want.size()), want);
}

TEST_F(FlashLoader, MoviesAndPicturesArriveOpenProgressInitComplete) {
    expect_event_order(lines(), "child",
                       "complete type application/x-shockwave-flash loaded true total true content true child true");
    for (const auto& [file, type] : std::vector<std::pair<std::string, std::string>>{
             {"pic.png", "image/png"}, {"pic.jpg", "image/jpeg"}, {"pic.gif", "image/gif"}}) {
        expect_event_order(lines(), file, "complete type " + type + " loaded true total true content true child true");
        EXPECT_GE(index_of(lines(), file + " bitmap true 5x4"), 0) << file;
        // Its pixels are a BitmapData of the script's, the same object on every
        // read, the first pixel as ImageMagick decodes it; a cleared bitmap has none.
        EXPECT_GE(index_of(lines(), file + " bitmapData true 5x4 kept true pixel FF" + magick_pixel(file)), 0) << file;
        EXPECT_GE(index_of(lines(), file + " cleared null 0x0"), 0) << file;
        // A loaded picture is the script's own Bitmap: it may leave its Loader.
        EXPECT_GE(index_of(lines(), file + " content moved true"), 0) << file;
    }
    EXPECT_GE(index_of(lines(),
                       "bytes complete type application/x-shockwave-flash loaded true total true content "
                       "true child true"),
              0);
    EXPECT_GE(index_of(lines(), "bytes url ends true"), 0);
    // The same pictures from the movie's own bytes.
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"png", "image/png"}, {"jpg", "image/jpeg"}, {"gif", "image/gif"}}) {
        EXPECT_GE(index_of(lines(),
                           name + " bytes complete type " + type + " loaded true total true content true child true"),
                  index_of(lines(), name + " bytes init"))
            << name;
        EXPECT_GE(index_of(lines(), name + " bytes bitmap true 5x4"), 0) << name;
    }
    EXPECT_GE(index_of(lines(), "child loaderInfo is the Loader's true"), 0);
    // A closed load and an empty Loader's unloads say nothing.
    for (const auto& l : lines()) EXPECT_TRUE(l.rfind("closed ", 0) != 0 && l.rfind("empty ", 0) != 0) << l;
    // The child's own script ran inside the Loader on the stage.
    EXPECT_LT(index_of(lines(), "child main"), index_of(lines(),
                                                        "child complete type application/x-shockwave-flash "
                                                        "loaded true total true content true child true"));
}

// Loaders, their LoaderInfos and the loads in flight live through a full
// collection after every frame.
TEST_F(FlashLoader, ACollectionAfterEveryFrameChangesNothing) {
    const auto collected = flash_test::run_harness(flash_test::program("LoaderEvents"), 60, true);
    ASSERT_EQ(collected.status, 0) << collected.errors;
    EXPECT_EQ(collected.traces, lines());
}

TEST_F(FlashLoader, BytesAreAnUncompressedSwfWhoseLengthFieldIsItsLength) {
    EXPECT_GE(index_of(lines(), "child bytes FWS version 10 length true swfVersion 10 as 3 size 400x300"), 0);
}

// The movie's enterFrame listener, its stage listener and its Timer stop;
// its setTimeout still fires.
TEST_F(FlashLoader, UnloadAndStopStopsTheMovieButNotItsTimeout) {
    const auto stop = index_of(lines(), "child unloadAndStop");
    ASSERT_GE(stop, 0);
    EXPECT_LT(index_of(lines(), "bytes unload"), stop);
    EXPECT_EQ(lines()[stop - 1], "child timer running true");
    EXPECT_EQ(lines()[stop + 1], "child unload");
    EXPECT_EQ(lines()[stop + 2], "child timer running false");
    EXPECT_EQ(lines()[stop + 3], "child after 0 null null");
    for (const std::string prefix : {"child tick", "child stage tick", "child timer"}) {
        const auto starts = [&](const std::string& l) {
            return l.rfind(prefix, 0) == 0 && l.find("running") == l.npos;
        };
        EXPECT_GT(std::count_if(lines().begin(), lines().begin() + stop, starts), 0) << prefix;
        EXPECT_EQ(std::count_if(lines().begin() + stop, lines().end(), starts), 0) << prefix;
    }
    EXPECT_GT(index_of(lines(), "child timeout fired"), stop);
}

}  // namespace

namespace {

// The walk of unloadAndStop keeps its own stack: content two hundred
// thousand levels deep is stopped to its deepest clip. What is checked is
// the walk, not how fast the script builds the tree: a loaded machine or the
// sanitizers' build took it past the 15 s script limit.
TEST(FlashLoaderDeep, UnloadAndStopReachesTheBottomOfADeepTree) {
    const auto r = flash_test::run_harness(flash_test::program("LoaderDeep"), 4, false, "--script-timeout=240");
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto& l = r.traces;
    EXPECT_NE(std::find(l.begin(), l.end(), "deep before true"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "deep after false content null"), l.end());
}

}  // namespace

namespace {

std::string frame_file(const std::filesystem::path& dir, int n) {
    return testlib::read_file(dir / fmt::format("frame_{:04}.png", n));
}

// A movie shown through a Loader draws as it does as the root, from the
// frame after its load on.
TEST(FlashLoaderShow, FramesEqualTheMovieLoadedAsTheRoot) {
    testlib::TempFolder out("flash-loader-show");
    for (const char* name : {"LoaderShow", "LoaderChild"}) {
        const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program(name) + "' 6 '" +
                                (out.path / name).string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    }
    for (int n = 2; n <= 6; ++n) {
        const auto shown = frame_file(out.path / "LoaderShow", n);
        ASSERT_FALSE(shown.empty()) << n;
        EXPECT_EQ(shown, frame_file(out.path / "LoaderChild", n)) << n;
    }
}

}  // namespace

namespace {

// ffmpeg's SWF, an ActionScript 1/2 movie, arrives as an AVM1Movie with the
// header's fields.
TEST(FlashLoaderFfmpeg, AnActionScript2MovieArrivesAsAnAvm1Movie) {
    const auto r = flash_test::run_harness(flash_test::program("LoaderFfmpeg"), 8);
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::string> events;
    for (const auto& l : r.traces)
        if (events.empty() || events.back() != l) events.push_back(l);
    const std::vector<std::string> want = {
        "open", "progress", "init",
        "complete application/x-shockwave-flash as 2 version 4 size 160x120 rate 5 loaded true content "
        "flash.display::AVM1Movie"};
    EXPECT_EQ(events, want);
}

}  // namespace

}  // namespace loader_events_test
