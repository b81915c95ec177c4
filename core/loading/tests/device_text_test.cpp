// Text fields of device fonts drawn by the headless player, which takes the
// system's fonts through fontconfig: "_sans" (the desktop's Sans defaults,
// "Arial" first) and "Arial" both draw Liberation Sans, "DejaVu Sans" its own
// face, and an unknown name fontconfig's best match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"

namespace device_text_test {

namespace {

namespace fs = std::filesystem;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;

constexpr int W = 400, H = 200;
const char* const kNames[] = {"_sans", "Arial", "DejaVu Sans", "No Such Font"};

struct Ink {
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    bool empty() const { return x1 < 0; }
};

TEST(HeadlessDeviceText, FieldsOfSystemFontsShowTheirText) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H).frame_rate(10).background({255, 255, 255, 255});
    for (int i = 0; i < 4; ++i) {
        swfbuild::EditTextSpec spec;
        spec.id = static_cast<std::uint16_t>(10 + i);
        spec.bounds = {0, W * 20, 0, 40 * 20};
        spec.flags = 0x0008 /* read only */ | 0x1000 /* no select */;
        spec.font_class = kNames[i];
        spec.height = 20 * 20;
        spec.color = swfbuild::Rgba{0, 0, 0, 255};
        spec.initial_text = "Hamburgefonstiv";
        mb.raw(37, swfbuild::define_edit_text(spec), true);
        swfbuild::Place p;
        p.depth = static_cast<std::uint16_t>(1 + i);
        p.id = spec.id;
        p.matrix = swfbuild::Matrix::translate(0, i * 45 * 20);
        mb.place(p);
    }
    mb.show_frame();
    mb.end();
    const fs::path path = fs::temp_directory_path() / ("pennon_device_text_" + std::to_string(::getpid()) + ".swf");
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    HeadlessOptions o;
    o.movie = path;
    auto h = Headless::open(o);
    ASSERT_TRUE(h) << h.error();
    (*h)->step();
    const auto px = (*h)->render();
    fs::remove(path);
    Ink ink[4];
    for (int i = 0; i < 4; ++i)
        for (int y = i * 45; y < i * 45 + 40; ++y)
            for (int x = 0; x < W; ++x)
                if (px[(std::size_t(y) * W + x) * 4 + 1] < 128) {
                    ink[i].x0 = std::min(ink[i].x0, x);
                    ink[i].x1 = std::max(ink[i].x1, x);
                    ink[i].y0 = std::min(ink[i].y0, y);
                    ink[i].y1 = std::max(ink[i].y1, y);
                }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kNames[i]);
        ASSERT_FALSE(ink[i].empty());
        // 15 characters at 20 px, from the field's 2-pixel gutter on.
        EXPECT_GE(ink[i].x0, 2);
        EXPECT_LE(ink[i].x0, 4);
        EXPECT_GT(ink[i].x1 - ink[i].x0, 120);
        EXPECT_LT(ink[i].x1 - ink[i].x0, 200);
    }
    auto same = [&](int a, int b) {
        return ink[a].x0 == ink[b].x0 && ink[a].x1 == ink[b].x1 && ink[a].y0 - a * 45 == ink[b].y0 - b * 45 &&
               ink[a].y1 - a * 45 == ink[b].y1 - b * 45;
    };
    EXPECT_TRUE(same(0, 1));
    EXPECT_FALSE(same(1, 2));
    // DejaVu Sans is the wider face.
    EXPECT_GT(ink[2].x1, ink[1].x1 + 10);
}

}  // namespace

}  // namespace device_text_test
