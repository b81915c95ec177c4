// The root movie's load end to end: files that are not movies give the load
// error the host is shown (through the harness executable too), and ffmpeg's
// SWF muxer movie plays at its header's rate with ffmpeg's own pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "swfbuild/swf_builder.hpp"

namespace root_load_test {

namespace {

namespace fs = std::filesystem;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;

// The build passes the folder in as a macro. As a path it can be joined to file names with `/`.
const fs::path kFixtures = LOADING_FIXTURES;

// A folder of its own for the running test, removed again when the test ends, also when an ASSERT
// returns early. It must be created inside a test, because its name is made from the current
// test's name and the process id.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("pennon_root_load_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when its path is returned.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return dir / name;
    }
};

// Runs the harness; its exit status and what it wrote to stderr.
std::pair<int, std::string> run_harness(const fs::path& movie, const fs::path& out, int frames) {
    // The order of the redirections matters: stderr is first pointed at the pipe, then stdout is
    // thrown away. The other way round both would be lost.
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie.string() + "' " + std::to_string(frames) + " '" +
                            out.string() + "' 2>&1 >/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    const int status = ::pclose(p);
    // A harness that was ended by a signal has no exit status and gives -1, which matches neither
    // of the expected values 0 and 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

TEST(RootLoad, FilesThatAreNotMoviesGiveTheirLoadError) {
    TempDir t;
    swfbuild::MovieBuilder mb(10);
    mb.stage(100, 100).show_frame();
    auto whole = mb.compression(swfbuild::Compression::Zlib).build();
    // Six bytes end inside the header's length field, so the signature is good and the read runs
    // short.
    const auto truncated = t.write("cut.swf", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 6));
    // Ten bytes are enough for the eight fixed header bytes, so this file fails by its signature
    // and not by its length.
    const auto html = t.write("page.swf", std::vector<std::uint8_t>{'<', 'h', 't', 'm', 'l', '>', 'x', 'y', 'z', '!'});
    struct Case {
        fs::path movie;
        std::string text;
    };
    const Case cases[] = {
        {t.dir / "missing.swf", R"(Could not fetch: "No such file or directory")"},
        {truncated, "Invalid SWF: failed to fill whole buffer"},
        {html, "Invalid SWF: Invalid data: Invalid SWF"},
        {"/dev/zero", R"(Could not fetch: "not a regular file")"},
    };
    // The library and the harness must report the same text. The harness adds a newline, exits
    // with 1 and does not create its output folder.
    for (const auto& c : cases) {
        HeadlessOptions o;
        o.movie = c.movie;
        auto h = Headless::open(o);
        ASSERT_FALSE(h) << c.movie;
        EXPECT_EQ(h.error(), c.text) << c.movie;
        auto [status, said] = run_harness(c.movie, t.dir / "out", 3);
        EXPECT_EQ(status, 1) << c.movie;
        EXPECT_EQ(said, c.text + "\n");
        EXPECT_FALSE(fs::exists(t.dir / "out"));
    }
}

TEST(RootLoad, InstallingTheRootSetsTheMovieSizeAndRate) {
    TempDir t;
    swfbuild::MovieBuilder mb(10);
    mb.stage(320, 240).frame_rate(15).background({10, 20, 30, 255});
    mb.show_frame().show_frame();
    HeadlessOptions o;
    o.movie = t.write("m.swf", mb.build());
    auto h = Headless::open(o);
    ASSERT_TRUE(h) << h.error();
    EXPECT_EQ((*h)->frame_rate(), 15);
    EXPECT_EQ((*h)->movie_width(), 320u);
    EXPECT_EQ((*h)->movie_height(), 240u);
    (*h)->step();
    const auto px = (*h)->render();
    // Four bytes for each pixel, 320 × 240 × 4 = 307200. The movie places nothing, so the first
    // pixel shows the background colour.
    ASSERT_EQ(px.size(), 320u * 240 * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 4)), (std::vector<std::uint8_t>{10, 20, 30, 255}));
}

// Mean absolute difference of the colour channels. {10, 20, 30, 255} against {11, 20, 32, 255}
// gives (1 + 0 + 2) / 3 = 1. `b` must be at least as long as `a`.
double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;  // alpha: both opaque
        sum += std::abs(int(a[i]) - int(b[i]));
        ++n;
    }
    // Empty pictures count as 255, the largest difference, so they cannot pass as equal.
    return n ? sum / n : 255;
}

// Compares `frames` harness frames of ffmpeg's movie with ffmpeg's decode.
void compare_with_ffmpeg(int frames) {
    TempDir t;
    const auto movie = kFixtures / "testsrc.swf";
    // The harness leaves its pictures in the temporary folder as frame_0001.png and so on, to be
    // read back below.
    auto [status, said] = run_harness(movie, t.dir, frames);
    ASSERT_EQ(status, 0) << said;
    HeadlessOptions o;
    o.movie = movie;
    auto h = Headless::open(o);
    ASSERT_TRUE(h) << h.error();
    // The muxer writes the rate and leaves the header's frame count at 0.
    EXPECT_EQ((*h)->frame_rate(), 5);
    EXPECT_EQ((*h)->header_frames(), 0);
    for (int i = 1; i <= frames; ++i) {
        (*h)->step();
        // Frames count from 1, like the numbers in the picture names.
        EXPECT_EQ((*h)->current_frame(), i);
        std::uint32_t w = 0, hh = 0, w2 = 0, h2 = 0;
        char name[32];
        std::snprintf(name, sizeof name, "ffmpeg_%04d.png", i);
        auto theirs = pennon_loading::testing::read_png(kFixtures / name, w, hh);
        std::snprintf(name, sizeof name, "frame_%04d.png", i);
        auto written = pennon_loading::testing::read_png(t.dir / name, w2, h2);
        ASSERT_TRUE(theirs && written);
        ASSERT_EQ(w, 160u);
        ASSERT_EQ(hh, 120u);
        // The sizes must agree before the pixels are compared, because mean_difference walks both
        // pictures by one index.
        ASSERT_EQ(w2, w);
        ASSERT_EQ(h2, hh);
        const auto ours = (*h)->render();
        // Harness and player run the same code, so their pictures must be identical.
        EXPECT_EQ(ours, *written) << "the harness wrote what the player drew, frame " << i;
        const double d = mean_difference(ours, *theirs);
        // ffmpeg decodes the picture its own way, so a mean of less than 1.5 levels out of 255 is
        // allowed.
        EXPECT_LT(d, 1.5) << "frame " << i;
        // The measured differences are printed only when SCENE_STATS is set in the environment.
        if (std::getenv("SCENE_STATS")) std::printf("frame %d mean difference %.3f\n", i, d);
    }
}

TEST(RootLoad, FfmpegsMoviesFirstFrameMatchesFfmpegsDecode) { compare_with_ffmpeg(1); }

// The muxer frees its bitmap's id (FreeCharacter) after every frame and
// defines it again with the next JPEG, which each frame shows.
TEST(RootLoad, EveryFrameOfFfmpegsMovieMatchesFfmpegsDecode) { compare_with_ffmpeg(5); }

}  // namespace

}  // namespace root_load_test
