// A large zlib movie under each load behaviour: every frame plays in order
// and shows its own picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace streaming_test {

namespace {

namespace fs = std::filesystem;
using pennon_core::LoadBehavior;

// The width leaves room for the last bar: frame 120 puts it at x = 240, and it is 2 px wide, so it
// ends inside the 260 px stage.
constexpr int kFrames = 120, W = 260, H = 40;

// Frame n shows a black bar at x = 2n px, defined in that frame; between
// frames, incompressible binary data makes the file large.
std::vector<std::uint8_t> large_movie() {
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H).frame_rate(30).compression(swfbuild::Compression::Zlib);
    mb.background({255, 255, 255, 255});
    // A fixed seed, so each run builds the same movie.
    std::mt19937 noise(30);
    for (int n = 1; n <= kFrames; ++n) {
        const auto id = static_cast<std::uint16_t>(n);
        swfbuild::ShapeBuilder s(1, id);
        // Shape coordinates are twips, 20 to a pixel: 40 is 2 px wide, and H * 20 is the full
        // height of the stage.
        s.bounds({0, 40, 0, H * 20});
        auto f = s.fill(swfbuild::Fill::solid({0, 0, 0, 255}));
        // Each line_to is an offset from the last point. The four add up to zero, which closes the
        // outline.
        s.move_to(0, 0).fill1(f).line_to(40, 0).line_to(0, H * 20).line_to(-40, 0).line_to(0, -H * 20);
        mb.define_shape(s);
        swfbuild::ByteWriter data;
        // Ids from 1001 up keep the data clear of the shapes, which use 1 to 120.
        data.u16(static_cast<std::uint16_t>(1000 + n)).u32(0);
        // 120 frames of 32 KiB make 3.75 MiB, and noise hardly shrinks under zlib, so the file
        // stays above the 3 MiB the test asks for.
        for (int i = 0; i < 32 * 1024; ++i) data.u8(static_cast<std::uint8_t>(noise()));
        mb.raw(87, data.take(), true);  // DefineBinaryData
        // Frame 1 finds depth 1 empty. Later frames must clear the previous bar before placing
        // their own there.
        if (n > 1) mb.remove(1);
        swfbuild::Place p;
        p.depth = 1;
        p.id = id;
        p.matrix = swfbuild::Matrix::translate(n * 40, 0);
        mb.place(p).show_frame();
    }
    return mb.build();
}

// The left edge of the black bar, in px; -1 when none.
int bar_at(const std::vector<std::uint8_t>& px) {
    // Reads row 20, halfway down, and just the first of each pixel's four bytes. The background
    // gives 255 and the bar 0, so 128 tells them apart.
    for (int x = 0; x < W; ++x)
        if (px[static_cast<std::size_t>(20 * W + x) * 4] < 128) return x;
    return -1;
}

TEST(Streaming, ALargeZlibMoviePlaysInOrderUnderEveryLoadBehaviour) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = fs::temp_directory_path() / ("pennon_streaming_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto bytes = large_movie();
    ASSERT_GT(bytes.size(), std::size_t{3} << 20);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a player opens it.
    std::ofstream(dir / "large.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (auto behavior : {LoadBehavior::Streaming, LoadBehavior::Delayed, LoadBehavior::Blocking}) {
        pennon_loading::testing::HeadlessOptions o;
        o.movie = dir / "large.swf";
        o.behavior = behavior;
        auto h = pennon_loading::testing::Headless::open(o);
        ASSERT_TRUE(h) << h.error();
        std::vector<int> order, bars;
        for (int i = 0; i < kFrames + 2; ++i) {
            (*h)->step();
            order.push_back((*h)->current_frame());
            bars.push_back(bar_at((*h)->render()));
        }
        for (int i = 0; i < kFrames + 2; ++i) {
            // Two steps more than there are frames check the loop: step 120 gives 120 % 120 + 1 =
            // 1, so the movie is back at frame 1 with its bar at x = 2.
            const int frame = i % kFrames + 1;
            ASSERT_EQ(order[i], frame) << "behaviour " << int(behavior) << ", step " << i;
            ASSERT_EQ(bars[i], frame * 2) << "behaviour " << int(behavior) << ", step " << i;
        }
    }
    fs::remove_all(dir);
}

}  // namespace

}  // namespace streaming_test
