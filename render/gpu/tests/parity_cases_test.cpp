// Known answers of the parity cases on both renderers, at 550 x 400: where a
// bitmap region lands, linear-RGB gradient colours, a translucent stroke over
// itself, hairline corners, a large fill without pinholes, clipped miters.
#include "render/gpu/tests/parity_cases.hpp"

namespace pennon_render_gpu::parity::parity_cases_test {
namespace {

constexpr std::uint32_t W = 550, H = 400;

struct Pixels {
    std::vector<std::uint8_t> px;
    std::array<int, 4> at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
};

int off(std::array<int, 4> a, std::array<int, 4> b) {
    int worst = 0;
    for (std::size_t k = 0; k < 4; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
    return worst;
}

std::string text(std::array<int, 4> c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

class ParityCases : public ::testing::Test {
protected:
    void SetUp() override {
        gpu_ = make_gpu(W, H);
        ASSERT_TRUE(gpu_);
        cpu_ = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
        auto gb = gpu_->register_bitmap(scene::texture());
        auto cb = cpu_->register_bitmap(scene::texture());
        ASSERT_TRUE(gb && cb);
        gk_ = std::make_unique<Kit>(Kit{*gpu_, *gb, {}, {}, {}});
        ck_ = std::make_unique<Kit>(Kit{*cpu_, *cb, {}, {}, {}});
    }
    // The named case drawn by both: GPU first.
    std::array<Pixels, 2> both(const std::string& name) {
        for (const Picture& p : cases(1))
            if (p.name == name)
                return {Pixels{draw(*gpu_, commands_of(p, *gk_), W, H)},
                        Pixels{draw(*cpu_, commands_of(p, *ck_), W, H)}};
        ADD_FAILURE() << "no case " << name;
        return {};
    }
    std::unique_ptr<Backend> gpu_;
    std::unique_ptr<pennon_render_software::SoftwareRenderBackend> cpu_;
    std::unique_ptr<Kit> gk_, ck_;
};

TEST_F(ParityCases, BitmapRegionsPutTheirCornerOnTheMatrixOrigin) {
    const auto texture = scene::texture();
    auto texel = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * 64 + std::size_t(x)) * 4;
        const auto& d = texture.data;
        return std::array<int, 4>{d[i], d[i + 1], d[i + 2], d[i + 3]};
    };
    const auto pics = both("bitmap regions");
    for (const auto& [which, p] : {std::pair{"GPU", &pics[0]}, std::pair{"CPU", &pics[1]}}) {
        ASSERT_EQ(p->px.size(), std::size_t{W} * H * 4);
        int worst = 0;
        // The region (16, 8)-(48, 40) 1:1 at (20, 20); (5, 30)-(37, 62) three times over at (80, 20).
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                worst = std::max(worst, off(p->at(20 + x, 20 + y), texel(16 + x, 8 + y)));
                worst = std::max(worst, off(p->at(80 + 3 * x + 1, 20 + 3 * y + 1), texel(5 + x, 30 + y)));
            }
        EXPECT_LE(worst, 1) << which;
        // Nothing of the region beside it.
        EXPECT_EQ(p->at(19, 30), (std::array<int, 4>{255, 255, 255, 255})) << which;
        EXPECT_EQ(p->at(52, 30), (std::array<int, 4>{255, 255, 255, 255})) << which;
    }
}

double decode(int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}
double encode(double x) { return 255 * (x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055); }

TEST_F(ParityCases, LinearRgbGradientsKeepDarkStopsAndTranslucentColours) {
    const auto pics = both("linear-RGB gradients");
    for (const auto& [which, p] : {std::pair{"GPU", &pics[0]}, std::pair{"CPU", &pics[1]}}) {
        for (int x = 24; x < 256; x += 7) {
            // Flat dark: no steps lost to 8-bit linear light.
            EXPECT_LE(off(p->at(x, 130), {20, 40, 12, 255}), 1) << which << " at " << x << ": " << text(p->at(x, 130));
            // Flat translucent: the straight colour kept, premultiplied once (over white).
            EXPECT_LE(off(p->at(x, 210), {227, 177, 152, 255}), 1)
                << which << " at " << x << ": " << text(p->at(x, 210));
            // Opaque magenta to a quarter-opaque green, mixed in linear light, straight
            // (away from the ends, where one step of the ramp moves the colour by several levels).
            if (x < 44 || x > 236) continue;
            const double t = (x + 0.5 - 20) / 240;
            const double a = (255 + t * (64 - 255)) / 255;
            const double r = encode(decode(255) * (1 - t)) * a + 255 * (1 - a);
            const double g = encode(decode(255) * t) * a + 255 * (1 - a);
            const std::array<int, 4> want{int(std::lround(r)), int(std::lround(g)), int(std::lround(r)), 255};
            EXPECT_LE(off(p->at(x, 50), want), 2) << which << " at " << x << ": " << text(p->at(x, 50));
        }
    }
}

TEST_F(ParityCases, TranslucentStrokesCoverEachPixelOnce) {
    const auto pics = both("translucent strokes over themselves");
    for (const auto& [which, p] : {std::pair{"GPU", &pics[0]}, std::pair{"CPU", &pics[1]}}) {
        // Where the bow's two diagonals cross, and along its sharp-joined corners.
        for (auto [x, y] : {std::pair{120, 100}, std::pair{120, 96}, std::pair{196, 150}, std::pair{44, 150}})
            EXPECT_LE(off(p->at(x, y), {255, 127, 127, 255}), 2)
                << which << " at " << x << "," << y << ": " << text(p->at(x, y));
        // The zigzag drawn at 100/256 of its alpha, where it crosses itself.
        const auto z = p->at(124, 271);
        EXPECT_LE(off(z, {155, 155, 233, 255}), 3) << which << ": " << text(z);
    }
}

TEST_F(ParityCases, HairlineRectanglesKeepEveryCorner) {
    const auto pics = both("hairline rectangles");
    for (const auto& [which, p] : {std::pair{"GPU", &pics[0]}, std::pair{"CPU", &pics[1]}}) {
        for (auto [x, y] : {std::pair{20, 20}, std::pair{120, 20}, std::pair{120, 80}, std::pair{20, 80}})
            EXPECT_LE(off(p->at(x, y), {0, 0, 0, 255}), 20)
                << which << " corner " << x << "," << y << ": " << text(p->at(x, y));
        // Edges between the corners, once each.
        EXPECT_EQ(p->at(70, 20), (std::array<int, 4>{0, 0, 0, 255})) << which;
        EXPECT_LE(off(p->at(130, 150), {127, 127, 187, 255}), 2) << which << ": " << text(p->at(130, 150));
    }
}

// Interior pixels of the large fill (it and its 8 neighbours exactly the fill
// colour on the CPU renderer) where the GPU's picture differs.
std::uint64_t pinholes(const Pixels& gpu, const Pixels& cpu, std::array<int, 4> fill) {
    std::uint64_t n = 0;
    for (int y = 1; y + 1 < int(H); ++y)
        for (int x = 1; x + 1 < int(W); ++x) {
            bool interior = true;
            for (int dy = -1; dy <= 1 && interior; ++dy)
                for (int dx = -1; dx <= 1 && interior; ++dx) interior = cpu.at(x + dx, y + dy) == fill;
            if (interior && gpu.at(x, y) != fill) {
                ++n;
                std::printf("pinhole at %d,%d: %s\n", x, y, text(gpu.at(x, y)).c_str());
            }
        }
    return n;
}

TEST_F(ParityCases, LargeCurvedFillsHaveNoPinholes) {
    const std::array<int, 4> fill{51, 153, 77, 255};
    const auto pics = both("large curved fill");
    EXPECT_EQ(pinholes(pics[0], pics[1], fill), 0u);
    // Turned and stretched, where the fill's triangles meet at angles.
    for (const Picture& p : cases(1)) {
        if (p.name != "large curved fill") continue;
        for (double turn : {0.3, 1.1, 2.5}) {
            auto under = [&](Kit& k) {
                CommandList all = commands_of(p, k);
                for (auto& c : all.commands())
                    if (auto* shape = std::get_if<cmd::RenderShape>(&c)) {
                        Matrix m;
                        m.a = float(0.9 * std::cos(turn));
                        m.b = float(0.9 * std::sin(turn));
                        m.c = float(-0.7 * std::sin(turn));
                        m.d = float(0.7 * std::cos(turn));
                        const double cx = 275, cy = 200;
                        m.tx = swf::Twips{scene::tw(cx - (m.a * cx + m.c * cy))};
                        m.ty = swf::Twips{scene::tw(cy - (m.b * cx + m.d * cy))};
                        shape->transform.matrix = m;
                    }
                return all;
            };
            const Pixels g{draw(*gpu_, under(*gk_), W, H)}, c{draw(*cpu_, under(*ck_), W, H)};
            EXPECT_EQ(pinholes(g, c, fill), 0u) << "turned by " << turn;
        }
    }
}

TEST_F(ParityCases, MitersPastTheirLimitAreCutOffAtIt) {
    const auto pics = both("miter joins");
    const std::array<int, 4> blue{20, 40, 200, 255}, white{255, 255, 255, 255};
    for (const auto& [which, p] : {std::pair{"GPU", &pics[0]}, std::pair{"CPU", &pics[1]}}) {
        // A turn of 164 degrees, half width 5: the miter (35 px) is past a limit of 3,
        // cut off 15 px out from the corner; a bevel would end 1 px out.
        EXPECT_EQ(p->at(170, 60), blue) << which << ": " << text(p->at(170, 60));
        EXPECT_EQ(p->at(177, 60), white) << which << ": " << text(p->at(177, 60));
        // Limit 1: cut off 5 px out.
        EXPECT_EQ(p->at(162, 180), blue) << which << ": " << text(p->at(162, 180));
        EXPECT_EQ(p->at(167, 180), white) << which << ": " << text(p->at(167, 180));
        // Limit 10: the whole miter.
        EXPECT_EQ(p->at(185, 300), blue) << which << ": " << text(p->at(185, 300));
    }
}

}  // namespace
}  // namespace pennon_render_gpu::parity::parity_cases_test
