// An id freed (FreeCharacter) and defined again in a later frame: each frame
// shows its own definition, a loop back shows the first again, and without
// the free a second definition is a collision that changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace redefinition_test {

namespace {

namespace fs = std::filesystem;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;
using swfbuild::Fill;
using swfbuild::Matrix;
using swfbuild::Rgba;

std::vector<std::uint8_t> zlib(const std::vector<std::uint8_t>& in) {
    uLongf n = compressBound(in.size());
    std::vector<std::uint8_t> out(n);
    compress(out.data(), &n, in.data(), in.size());
    out.resize(n);
    return out;
}

// DefineBitsLossless2: one opaque pixel.
std::vector<std::uint8_t> pixel_body(std::uint16_t id, Rgba c) {
    swfbuild::ByteWriter w;
    w.u16(id).u8(5).u16(1).u16(1).bytes(zlib({255, c.r, c.g, c.b}));
    return w.take();
}

std::vector<std::uint8_t> u16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

constexpr std::uint16_t kBitmap = 5, kShape = 1;
constexpr std::uint16_t kFree = 3, kLossless2 = 36;

// A 20×20 stage covered by shape 1, filled with bitmap 5 stretched; each
// frame removes the shape, (optionally) frees the bitmap, defines it in that
// frame's colour and places the shape again.
std::vector<std::uint8_t> movie(const std::vector<Rgba>& colours, bool free) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(20, 20).frame_rate(10);
    swfbuild::ShapeBuilder shape(1, kShape);
    shape.bounds({0, 400, 0, 400});
    const auto fill = shape.fill(Fill::bitmap(kBitmap, Matrix::scale(400, 400), 0x41));
    shape.move_to(0, 0).fill1(fill).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    mb.define_shape(shape);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (i > 0) {
            mb.remove(1);
            if (free) mb.raw(kFree, u16(kBitmap));
        }
        mb.raw(kLossless2, pixel_body(kBitmap, colours[i]), true);
        swfbuild::Place p;
        p.depth = 1;
        p.id = kShape;
        mb.place(p);
        mb.show_frame();
    }
    mb.end();
    return mb.build();
}

TEST(Redefinition, AFreedIdShowsEachFramesDefinition) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        bool free;
        std::vector<Rgba> shown;  // frames 1, 2, 3, then 1 and 2 again
    };
    const Case cases[] = {
        {true, {red, green, blue, red, green}},
        {false, {red, red, red, red, red}},
    };
    const fs::path dir = fs::temp_directory_path() / ("pennon_redefinition_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& c : cases) {
        const auto path = dir / (c.free ? "free.swf" : "collide.swf");
        const auto bytes = movie({red, green, blue}, c.free);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        HeadlessOptions o;
        o.movie = path;
        auto h = Headless::open(o);
        ASSERT_TRUE(h) << h.error();
        for (std::size_t f = 0; f < c.shown.size(); ++f) {
            (*h)->step();
            EXPECT_EQ((*h)->current_frame(), f % 3 + 1);
            const auto px = (*h)->render();
            const auto& want = c.shown[f];
            const std::size_t mid = (10 * 20 + 10) * 4;
            EXPECT_EQ((std::vector<int>{px[mid], px[mid + 1], px[mid + 2]}), (std::vector<int>{want.r, want.g, want.b}))
                << "free " << c.free << ", step " << f + 1;
        }
    }
    fs::remove_all(dir);
}

}  // namespace

}  // namespace redefinition_test
