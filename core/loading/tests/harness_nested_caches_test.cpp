// pennon_harness under PENNON_TEST_RAM_MB=512 on a movie whose clip places
// itself, cached, with eight cached squares (plain, or with a glow), so that
// the first frames nest to the placement limit with about 2,300 caches. The
// caches' textures were admitted at their drawing's size while they are made
// in whole 64 pixels and grown by their filters, and refused ones each had a
// frame texture: 900-940 MiB in the first frame. Now the run stays about the
// ceiling, ends on its own and its pictures show the square.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/memory/resident_bound.hpp"

namespace harness_nested_caches_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct NestedTempDir {
    fs::path dir;
    NestedTempDir() {
        char tmpl[] = "/tmp/pennon-nested-caches-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~NestedTempDir() { fs::remove_all(dir); }
};

constexpr swfbuild::Rgba kSquare{30, 140, 60, 255};
constexpr swfbuild::Rgba kStroke{200, 30, 30, 40};
// The ceiling of a 512 MB device, and what the resident set holds beside the
// anonymous memory the ceiling weighs (the program's own pages) and the
// drawing's working memory.
constexpr long kCeilingKib = 768L * 1024;
constexpr long kBesideKib = 64L * 1024;

// Sprite 3 is a 300 px square. Sprite 2 places eight of them, cached (and
// filtered when asked), and then itself, cached: the first frames nest to
// the placement limit with nine caches a level.
// `strokes` shapes of 400 wide translucent strokes lie under the clip: drawn
// outside any cache, each frame's drawing takes 100-200 MiB of its own.
Bytes self_placing_movie(const std::vector<Bytes>& filters, bool moving = false, int strokes = 0) {
    swfbuild::MovieBuilder m(10);
    m.file_attributes(0x08);
    m.stage(400, 400).frame_rate(30).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder s(3, 1);
    s.bounds({0, 6000, 0, 6000});
    const auto fill = s.fill(swfbuild::Fill::solid(kSquare));
    s.move_to(0, 0).fill1(fill).line_to(6000, 0).line_to(0, 6000).line_to(-6000, 0).line_to(0, -6000);
    m.define_shape(s);
    swfbuild::ShapeBuilder zigzag(3, 4);
    zigzag.bounds({0, 8000, 0, 8000});
    const auto line = zigzag.line({400, kStroke});
    zigzag.move_to(0, 0).line_style(line);
    for (int i = 0; i < 400; ++i) zigzag.line_to(i % 2 ? -7900 : 7900, 19);
    m.define_shape(zigzag);
    swfbuild::Place square;
    square.depth = 1;
    square.id = 1;
    square.matrix = swfbuild::Matrix::translate(0, 0);
    swfbuild::TagStream square_sprite;
    square_sprite.place(square).show_frame();
    if (moving) {
        // Every cache holding a square is drawn again each frame.
        swfbuild::Place moved;
        moved.depth = 1;
        moved.move = true;
        moved.matrix = swfbuild::Matrix::translate(200, 0);
        square_sprite.place(moved).show_frame();
    }
    square_sprite.end();
    m.define_sprite(3, square_sprite);
    swfbuild::TagStream sprite;
    for (std::uint16_t d = 1; d <= 8; ++d) {
        swfbuild::Place p;
        p.version = 3;
        p.depth = d;
        p.id = 3;
        p.matrix = swfbuild::Matrix::translate(0, 0);
        p.cache_as_bitmap = 1;
        p.filters = filters;
        sprite.place(p);
    }
    swfbuild::Place self;
    self.version = 3;
    self.depth = 10;
    self.id = 2;
    self.matrix = swfbuild::Matrix::translate(0, 0);
    self.cache_as_bitmap = 1;
    sprite.place(self).show_frame().end();
    m.define_sprite(2, sprite);
    swfbuild::Place top = self;
    top.depth = 1000;
    top.matrix = swfbuild::Matrix::translate(1000, 1000);
    for (int i = 0; i < strokes; ++i) {
        swfbuild::Place p;
        p.depth = static_cast<std::uint16_t>(1 + i);
        p.id = 4;
        p.matrix = swfbuild::Matrix::translate(0, 0);
        m.place(p);
    }
    m.place(top).show_frame().show_frame().show_frame().end();
    return m.build();
}

struct NestedRun {
    int status = -1;
    long peak_kib = 0;
    std::string log;
    // The log's end, for failure messages.
    std::string tail() const { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }
};

// How a run draws: with the player's own raster threads, or with `threads`
// of them all on one CPU, where each is put off it in the middle of its band.
struct Raster {
    int threads = 0;  // 0: the player's choice
    bool one_cpu = false;
    // glibc's malloc gives each thread an arena of its own, which keeps what
    // that thread freed: with one, threads' peaks compare by what they hold.
    bool one_arena = false;
};

NestedRun run_harness(const fs::path& movie, const fs::path& out, int frames, Raster raster = {}) {
    const fs::path log = out.string() + ".log";
    std::string threads =
        raster.threads > 0 ? "PENNON_RASTER_THREADS=" + std::to_string(raster.threads) + " " : std::string();
    if (raster.one_arena) threads += "MALLOC_ARENA_MAX=1 ";
    const std::string cmd = "exec env PENNON_TEST_RAM_MB=512 " + threads + std::string(HARNESS_EXE) + " '" +
                            movie.string() + "' " + std::to_string(frames) + " '" + out.string() + "' >'" +
                            log.string() + "' 2>&1";
    // The CPU this suite runs on, for a run pinned to one.
    cpu_set_t one;
    CPU_ZERO(&one);
    const int cpu = sched_getcpu();
    CPU_SET(cpu < 0 ? 0 : cpu, &one);
    // The run's own peak (a child of this suite would start from the suite's).
    NestedRun r;
    const pid_t child = fork();
    if (child < 0) return r;
    if (child == 0) {
        if (raster.one_cpu && sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peak_kib = usage.ru_maxrss;
    std::ifstream in(log);
    r.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

Bytes glow() { return swfbuild::glow_filter({255, 40, 120, 255}, 4, 4, 1.0, 0x20 | 1); }

// Writes the movie into `dir` and plays `frames` frames of it, the pictures
// going to `dir`/out.
NestedRun play(const Bytes& bytes, const fs::path& dir, int frames, Raster raster = {}) {
    const fs::path movie = dir / "nested.swf";
    {
        std::ofstream f(movie, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return run_harness(movie, dir / "out", frames, raster);
}

// The frame picture `name` the run wrote, if it is the stage's 400 x 400.
std::optional<std::vector<std::uint8_t>> read_frame(const fs::path& out, const char* name) {
    std::uint32_t w = 0, h = 0;
    auto px = pennon_loading::testing::read_png(out / name, w, h);
    if (!px || w != 400 || h != 400) return std::nullopt;
    return px;
}

// Where the pixel (x, y) of a frame picture starts.
constexpr std::size_t at(std::size_t x, std::size_t y) { return (y * 400 + x) * 4; }

// Runs `check` on the first and the third frame's pictures.
template <class Check>
void check_first_frames(const fs::path& out, const Check& check) {
    for (const char* name : {"frame_0001.png", "frame_0003.png"}) {
        SCOPED_TRACE(name);
        const auto px = read_frame(out, name);
        ASSERT_TRUE(px);
        check(*px);
    }
}

void expect_caches_reach_ceiling(const NestedRun& r) {
    EXPECT_NE(r.log.find("Memory ceiling: a bitmap cache of"), std::string::npos)
        << "the caches must reach the ceiling\n"
        << r.tail();
}

void expect_under_ceiling(const NestedRun& r) {
    EXPECT_LT(r.peak_kib, testlib::resident_bound_kib(kCeilingKib + kBesideKib))
        << "peak resident set " << r.peak_kib / 1024 << " MiB";
}

}  // namespace

TEST(HarnessNestedCaches, AClipThatPlacesItselfStaysUnderTheCeilingAndIsDrawn) {
    struct Case {
        const char* what;
        std::vector<Bytes> filters;
        // How a refused cache is drawn.
        const char* said;
    };
    const Case cases[] = {
        {"plain caches", {}, "drawn directly into the frame at its cache's place"},
        {"caches with a glow", {glow()}, "Memory ceiling: no frame texture of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestedTempDir tmp;
        const NestedRun r = play(self_placing_movie(c.filters), tmp.dir, 3);
        const std::string tail = r.tail();
        ASSERT_EQ(r.status, 0) << tail;
        expect_caches_reach_ceiling(r);
        EXPECT_NE(r.log.find(c.said), std::string::npos) << tail;
        expect_under_ceiling(r);
        check_first_frames(tmp.dir / "out", [](const std::vector<std::uint8_t>& px) {
            // Inside the square, and outside it.
            const std::size_t in = at(200, 200), off = at(20, 20);
            EXPECT_NEAR(px[in + 0], kSquare.r, 2);
            EXPECT_NEAR(px[in + 1], kSquare.g, 2);
            EXPECT_NEAR(px[in + 2], kSquare.b, 2);
            EXPECT_EQ(px[off + 0], 255);
        });
    }
}

// The squares move, so every cache is drawn again each frame. Past the
// ceiling the caches the first frames made were kept frame after frame, and
// what the drawing freed stayed in the allocator, where the footprint counts
// it. Now kept caches are let go of until what was over is covered, and the
// freed memory is handed back at the frame's start.
TEST(HarnessNestedCaches, PastTheCeilingKeptCachesGoAndFreedMemoryIsHandedBack) {
    NestedTempDir tmp;
    const NestedRun r = play(self_placing_movie({glow()}, true), tmp.dir, 40);
    const fs::path out = tmp.dir / "out";
    const std::string tail = r.tail();
    ASSERT_EQ(r.status, 0) << tail;
    EXPECT_NE(r.log.find("with the drawing's working memory"), std::string::npos) << tail;
    EXPECT_NE(r.log.find("kept bitmap caches of"), std::string::npos) << tail;
    EXPECT_NE(r.log.find("Gave freed memory back to the system (past the ceiling at a frame's start)"),
              std::string::npos)
        << tail;
    expect_under_ceiling(r);
    const auto px = read_frame(out, "frame_0040.png");
    ASSERT_TRUE(px);
    EXPECT_NEAR((*px)[at(200, 200) + 1], kSquare.g, 2);
}

// The first frame's caches and frame textures were admitted up to the
// ceiling before any frame's drawing had been measured, and the drawing came
// on top: 940-970 MiB. Now they leave room for it below the ceiling.
TEST(HarnessNestedCaches, AFirstFrameLeavesItsDrawingRoomUnderTheCeiling) {
    struct Case {
        const char* what;
        std::vector<Bytes> filters;
    };
    const Case cases[] = {
        {"plain caches", {}},
        {"caches with a glow", {glow()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestedTempDir tmp;
        const NestedRun r = play(self_placing_movie(c.filters, false, 150), tmp.dir, 3);
        const std::string tail = r.tail();
        ASSERT_EQ(r.status, 0) << tail;
        expect_caches_reach_ceiling(r);
        expect_under_ceiling(r);
        check_first_frames(tmp.dir / "out", [](const std::vector<std::uint8_t>& px) {
            // The square over the strokes, and the strokes beside it.
            const std::size_t in = at(200, 200), off = at(20, 20);
            EXPECT_NEAR(px[in + 1], kSquare.g, 2);
            EXPECT_GT(px[off + 0], 150);
            EXPECT_LT(px[off + 1], 100) << "the strokes are drawn";
        });
    }
}

// Each raster thread held its band's working memory on top of the caches:
// one thread peaked at 633-658 MiB, eight on one CPU (each put off it
// mid-band) at 739-794, past the ceiling. Eight on one CPU must peak where
// one thread does, give or take the bands' own strips. Both run with one
// malloc arena: eight arenas of their own keep another 25-41 MiB of what the
// bands freed, by how the scheduler interleaves the threads.
TEST(HarnessNestedCaches, EightRasterThreadsOnOneCpuTakeNoMoreRoomThanOne) {
    constexpr long kBesideOneThreadKib = 40L * 1024;
    const Bytes movie = self_placing_movie({}, false, 150);
    long peak[2] = {0, 0};
    const Raster rasters[2] = {{1, false, true}, {8, true, true}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rasters[i].threads);
        NestedTempDir tmp;
        const NestedRun r = play(movie, tmp.dir, 1, rasters[i]);
        ASSERT_EQ(r.status, 0) << r.tail();
        expect_caches_reach_ceiling(r);
        peak[i] = r.peak_kib;
    }
    const long beside = testlib::resident_bound_kib(kBesideOneThreadKib) - testlib::resident_bound_kib(0);
    EXPECT_LT(peak[1], peak[0] + beside) << "one thread " << peak[0] / 1024 << " MiB, eight on one CPU "
                                         << peak[1] / 1024 << " MiB";
    EXPECT_LT(peak[1], testlib::resident_bound_kib(kCeilingKib)) << "eight on one CPU " << peak[1] / 1024 << " MiB";
}

}  // namespace harness_nested_caches_test
