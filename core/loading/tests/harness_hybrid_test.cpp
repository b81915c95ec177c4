// pennon_harness --renderer hybrid against the CPU and GPU renderers, frame by
// frame, on a movie the SWF-building library writes (moving shapes, a bitmap
// fill, alpha): pinned to the CPU (PENNON_ROUTE=cpu) it draws the CPU
// renderer's pictures; pinned to the GPU over a device described as an
// integrated GPU (--gpu-as-integrated) the GPU renderer's; and on lavapipe
// as it is, a software adapter, frames stay on the CPU even when pinned there.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace harness_hybrid_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pennon_loading::testing::read_png;

// The directory lives as long as the object, so a failed ASSERT, which returns from the test,
// still removes it. With HYBRID_KEEP set, to whatever value, the pictures and logs stay for a
// look.
struct HybridTempDir {
    fs::path dir;
    HybridTempDir() {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pennon-hybrid-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~HybridTempDir() {
        if (!std::getenv("HYBRID_KEEP")) fs::remove_all(dir);
    }
};

// The shell runs the line: env goes in front as variable assignments for this run alone, and args
// stays unquoted so that it splits into several options. Standard output and error both land in
// OUT.log beside the picture directory. Returns the status of std::system, 0 when the harness
// exited with 0.
int run_hybrid_harness(const fs::path& movie, const fs::path& out, int frames, const std::string& args,
                       const std::string& env = "") {
    const std::string cmd = env + " " + std::string(HARNESS_EXE) + " '" + movie.string() + "' " +
                            std::to_string(frames) + " '" + out.string() + "' " + args + " >'" + out.string() +
                            ".log' 2>&1";
    return std::system(cmd.c_str());
}

// Sizes are in twips, 20 to a pixel: 4000 by 1200 is 200 by 60 pixels. The line_to steps are
// relative, and the four add up to zero, which closes the outline.
void hybrid_rect(swfbuild::MovieBuilder& m, std::uint16_t id, swfbuild::Fill fill, std::int32_t w, std::int32_t h) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({0, w, 0, h});
    const auto f = s.fill(std::move(fill));
    s.move_to(0, 0).fill1(f).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    m.define_shape(s);
}

// DefineBitsLossless2 of an 8 x 8 checker, premultiplied ARGB.
void hybrid_checker(swfbuild::MovieBuilder& m, std::uint16_t id) {
    Bytes argb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squares are two pixels wide: x 0 and 1 give 0, x 2 and 3 give 1, and an even sum is
            // the opaque red.
            const bool on = ((x / 2) + (y / 2)) % 2 == 0;
            // Premultiplied, a colour can't exceed its alpha: 128, 0, 0, 128 is full blue at half
            // opacity.
            const Bytes px = on ? Bytes{255, 230, 40, 40} : Bytes{128, 0, 0, 128};
            argb.insert(argb.end(), px.begin(), px.end());
        }
    // compressBound gives the worst case for the 256 bytes of pixels; compress then sets size to
    // what it wrote, and the buffer is cut to that.
    uLongf size = compressBound(argb.size());
    Bytes packed(size);
    compress(packed.data(), &size, argb.data(), argb.size());
    packed.resize(size);
    // The tag's head, low bytes first: the id, format 5 (32-bit pixels), width 8 and height 8. The
    // zlib data follows it.
    Bytes body{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 5, 8, 0, 8, 0};
    body.insert(body.end(), packed.begin(), packed.end());
    m.raw(36, body, true);
}

// The first frame puts character id at the depth; later ones leave the id out and set move, so the
// object already there only gets a new matrix.
swfbuild::Place hybrid_placed(std::uint16_t depth, std::uint16_t id, std::int32_t x, std::int32_t y, bool first) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    if (first) p.id = id;
    p.move = !first;
    p.matrix = swfbuild::Matrix::translate(x, y);
    return p;
}

Bytes hybrid_movie() {
    swfbuild::MovieBuilder m(8);
    m.stage(200, 150).frame_rate(10).background({250, 250, 250, 255});
    hybrid_checker(m, 1);
    swfbuild::Matrix scale;
    // Matrix scales are 16.16 fixed point, so this is 20.0, the twips in a pixel.
    scale.a = scale.d = 20 * 65536;  // one bitmap pixel a pixel
    hybrid_rect(m, 2, swfbuild::Fill::bitmap(1, scale), 1600, 1600);
    hybrid_rect(m, 3, swfbuild::Fill::solid({40, 90, 200, 255}), 4000, 1200);
    hybrid_rect(m, 4, swfbuild::Fill::solid({230, 120, 40, 160}), 900, 700);
    // The checker goes right 5 pixels a frame from x 10, the translucent rectangle left 6 from x
    // 120. The checker is 80 wide, so they overlap in the last two frames: at f = 3 it ends at 105
    // and the other starts at 102. Alpha is thus blended over both the background and the bitmap.
    for (int f = 0; f < 5; ++f) {
        const bool first = f == 0;
        m.place(hybrid_placed(1, 3, 0, 1600, first));
        m.place(hybrid_placed(2, 2, 200 + f * 100, 200, first));
        m.place(hybrid_placed(3, 4, 2400 - f * 120, 800 + f * 40, first));
        m.show_frame();
    }
    m.end();
    return m.build();
}

// A picture that can't be read becomes an empty entry, which keeps index f at frame f + 1.
std::vector<Bytes> frames_of(const fs::path& dir, int frames) {
    std::vector<Bytes> out;
    for (int f = 1; f <= frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", f);
        std::uint32_t w = 0, h = 0;
        auto px = read_png(dir / name, w, h);
        out.push_back(px ? *px : Bytes{});
    }
    return out;
}

TEST(HarnessHybrid, EachPinDrawsThatSidesPictures) {
    constexpr int kFrames = 5;
    HybridTempDir t;
    const fs::path movie = t.dir / "hybrid.swf";
    {
        const Bytes b = hybrid_movie();
        // The temporary stream closes at the end of this statement, so the movie is wholly on disk
        // before the harness opens it.
        std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    ASSERT_EQ(run_hybrid_harness(movie, t.dir / "cpu", kFrames, "--renderer cpu"), 0);
    ASSERT_EQ(run_hybrid_harness(movie, t.dir / "gpu", kFrames, "--renderer gpu"), 0);
    ASSERT_EQ(run_hybrid_harness(movie, t.dir / "on_cpu", kFrames, "--renderer hybrid --gpu-as-integrated",
                                 "PENNON_ROUTE=cpu"),
              0);
    ASSERT_EQ(run_hybrid_harness(movie, t.dir / "on_gpu", kFrames, "--renderer hybrid --gpu-as-integrated",
                                 "PENNON_ROUTE=gpu"),
              0);
    // Pinned to the GPU like the run before, but without --gpu-as-integrated: only the device's
    // description differs.
    ASSERT_EQ(run_hybrid_harness(movie, t.dir / "software", kFrames, "--renderer hybrid", "PENNON_ROUTE=gpu"), 0);
    const auto cpu = frames_of(t.dir / "cpu", kFrames);
    const auto gpu = frames_of(t.dir / "gpu", kFrames);
    const auto on_cpu = frames_of(t.dir / "on_cpu", kFrames);
    const auto on_gpu = frames_of(t.dir / "on_gpu", kFrames);
    const auto software = frames_of(t.dir / "software", kFrames);
    for (int f = 0; f < kFrames; ++f) {
        // Two missing pictures would compare equal, so both references must exist first.
        ASSERT_FALSE(cpu[f].empty());
        ASSERT_FALSE(gpu[f].empty());
        // If the two renderers drew alike, the comparisons below couldn't tell which side a hybrid
        // frame came from.
        EXPECT_NE(cpu[f], gpu[f]) << "frame " << f + 1 << ": the renderers' edges differ, or the test shows nothing";
        EXPECT_EQ(on_cpu[f], cpu[f]) << "frame " << f + 1;
        EXPECT_EQ(on_gpu[f], gpu[f]) << "frame " << f + 1;
        EXPECT_EQ(software[f], cpu[f]) << "frame " << f + 1;
    }
    // Matching pictures alone don't tell why the frames stayed on the CPU; the log must give the
    // reason.
    std::ifstream log(t.dir / "software.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PENNON_ROUTE=gpu, but frames stay on the CPU: a software adapter"), std::string::npos);
}

}  // namespace

}  // namespace harness_hybrid_test
