#pragma once
// Command lists drawn through the path-rasteriser handler, and what the tests
// of it share: reading pixels, and the strip-rasterizer handler's picture of
// the same list to compare with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/software/path/draw.hpp"
#include "render/software/tests/sdraw_support.hpp"

namespace draw_test {

using namespace sdraw_test;
namespace raster = prs::raster;

struct PathOptions {
    bool anti_alias = true;
    raster::DrawTally* tally = nullptr;
    std::set<std::string>* warned = nullptr;
    // Premultiplied RGBA the target starts with; transparent when empty.
    std::vector<std::uint8_t> start = {};
};

// Draws a list through a fresh Draw over a w × h target; premultiplied RGBA bytes.
inline std::vector<std::uint8_t> draw_path(pr::CommandList list, int w, int h, PathOptions o = {}) {
    std::set<std::string> own;
    auto target =
        o.start.empty()
            ? raster::Surface::zeroed(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h))
            : raster::Surface::from_bytes(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), o.start);
    raster::Draw d(std::move(*target), o.warned ? *o.warned : own, o.tally, o.anti_alias);
    std::move(list).execute(d);
    EXPECT_EQ(d.layers.size(), 1u);
    const raster::Surface out = std::move(d).finish();
    return {out.data().begin(), out.data().end()};
}

inline std::array<int, 4> px(const std::vector<std::uint8_t>& p, int w, int x, int y) {
    const auto* q = &p[(static_cast<std::size_t>(y) * w + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

// Every channel within `tol` of `want`.
inline ::testing::AssertionResult near_px(const std::vector<std::uint8_t>& p, int w, int x, int y,
                                          std::array<int, 4> want, int tol = 0) {
    const auto got = px(p, w, x, y);
    for (int c = 0; c < 4; ++c)
        if (std::abs(got[c] - want[c]) > tol)
            return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << got[0] << "," << got[1]
                                                 << "," << got[2] << "," << got[3] << "), wanted (" << want[0] << ","
                                                 << want[1] << "," << want[2] << "," << want[3] << ") within " << tol;
    return ::testing::AssertionSuccess();
}

struct Limits {
    int interior;      // largest difference away from edges
    int edge;          // largest difference on edges
    double edge_mean;  // mean difference on edges
};

// Draws the list through both handlers and compares the pictures.
inline void expect_like_sdraw(const pr::CommandList& list, int w, int h, Limits lim, const std::string& what,
                              bool anti_alias = true) {
    pr::CommandList a = list, b = list;
    const auto ours = draw_path(std::move(a), w, h, {anti_alias});
    const auto theirs = draw(std::move(b), w, h, {sc::simd::detect(), static_cast<std::uint8_t>(anti_alias ? 2 : 0)});
    const scene_test::DiffStats s = scene_test::compare(ours, theirs, w, h);
    if (std::getenv("SCENE_STATS"))
        std::printf("%-28s interior max %3d (%zu px)  edge max %3d mean %5.2f (%zu px)\n", what.c_str(), s.max_interior,
                    s.interior_pixels, s.max_edge, s.mean_edge, s.edge_pixels);
    if (const char* dir = std::getenv("SCENE_DUMP")) {
        scene_test::dump_png(ours, w, h, (std::string(dir) + "/" + what + "_draw.png").c_str());
        scene_test::dump_png(theirs, w, h, (std::string(dir) + "/" + what + "_sdraw.png").c_str());
    }
    EXPECT_LE(s.max_interior, lim.interior) << what << " worst interior pixel at " << s.worst_x << "," << s.worst_y;
    EXPECT_LE(s.max_edge, lim.edge) << what;
    EXPECT_LE(s.mean_edge, lim.edge_mean) << what;
    EXPECT_GT(s.interior_pixels, static_cast<std::size_t>(w * h / 4)) << what;
}

inline pr::RenderBlendMode builtin(pr::BlendMode m) {
    pr::RenderBlendMode r;
    r.builtin = m;
    return r;
}

// Twips bounds of a pixel rectangle.
inline swf::Rectangle<swf::Twips> twips_box(double x0, double y0, double x1, double y1) {
    return {swf::Twips{static_cast<std::int32_t>(x0 * 20)}, swf::Twips{static_cast<std::int32_t>(x1 * 20)},
            swf::Twips{static_cast<std::int32_t>(y0 * 20)}, swf::Twips{static_cast<std::int32_t>(y1 * 20)}};
}

inline pr::CommandList solid_rect(swf::Color c, double x0, double y0, double x1, double y1) {
    pr::CommandList l;
    l.draw_rect(c, matrix(static_cast<float>(x1 - x0), 0, 0, static_cast<float>(y1 - y0), x0, y0));
    return l;
}

}  // namespace draw_test
