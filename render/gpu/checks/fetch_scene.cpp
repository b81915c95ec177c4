/*
 * Appends every quad of the test picture to one vertex list and records each draw as a vertex
 * range in it. The base comes first, then the three bands, which the submit step replays one per
 * pass. Order within a band matters, because a fetch draw blends with what the draws before it
 * left there.
 */
#include "render/gpu/checks/fetch_scene.hpp"

namespace pennon_render_gpu::fetch_check {

namespace {

struct FetchRgba {
    float r, g, b, a;
};
constexpr FetchRgba kFetchGreen{40 / 255.0f, 150 / 255.0f, 90 / 255.0f, 1.0f};
constexpr FetchRgba kFetchClear{0.4f, 0.0f, 0.0f, 1.0f};
constexpr FetchRgba kFetchWhite{1, 1, 1, 1};
constexpr FetchRgba kFetchGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr FetchRgba kFetchNone{0, 0, 0, 0};

// Pixel columns and rows [x0, x1) x [y0, y1) as two triangles in clip space.
void fetch_quad(std::vector<float>& out, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                FetchRgba c) {
    // 128 and 48 are half of kWidth and kHeight and must change with them; x = 256 gives 1, and y
    // is flipped, so row 0 gives 1 and row 96 gives -1.
    const float left = x0 / 128.0f - 1, right = x1 / 128.0f - 1;
    const float top = 1 - y0 / 48.0f, bottom = 1 - y1 / 48.0f;
    const float corners[6][2] = {{left, top},    {right, top}, {left, bottom},
                                 {left, bottom}, {right, top}, {right, bottom}};
    for (const auto& p : corners) out.insert(out.end(), {p[0], p[1], c.r, c.g, c.b, c.a});
}

}  // namespace

Scene vertices() {
    Scene s;
    // Counts vertices, not floats: after the base quad's 36 floats it answers 6.
    auto at = [&] { return static_cast<std::uint32_t>(s.vertices.size() / kFloatsPerVertex); };
    auto draw = [&](std::vector<CheckDraw>& list, std::uint8_t kind, auto&& emit) {
        const std::uint32_t start = at();
        emit();
        list.push_back({kind, start, at()});
    };
    s.base_start = at();
    fetch_quad(s.vertices, 0, 0, kWidth, kHeight, kFetchGreen);
    s.base_end = at();
    for (std::uint32_t f = 0; f < 3; ++f) {
        const std::uint32_t y0 = kBandRows * f, y1 = y0 + kBandRows;
        auto& band = s.bands[f];
        auto full = [&](FetchRgba c) { return [&s, y0, y1, c] { fetch_quad(s.vertices, 0, y0, kWidth, y1, c); }; };
        // The last band goes back to the clear colour before turning green, so a fetch that misses
        // the second draw finds the clear colour.
        if (f == 2) {
            draw(band, kPlain, full(kFetchClear));
            draw(band, kPlain, full(kFetchGreen));
        }
        for (std::uint32_t w = 0; w < 8; ++w) {
            draw(band, kFetchMultiply, full(kFetchWhite));
            draw(band, kFetchOverlay, [&] {
                // 4 rows of 16 quads, each 16 x 8, cover the band in one draw; adding w swaps grey
                // and transparent on every round.
                for (std::uint32_t j = 0; j < 4; ++j)
                    for (std::uint32_t k = 0; k < 16; ++k)
                        fetch_quad(s.vertices, k * 16, y0 + j * 8, k * 16 + 16, y0 + j * 8 + 8,
                                   (k + w + j) % 2 == 0 ? kFetchGrey : kFetchNone);
            });
            // The square stays inside its band: x ends at 29 * 7 + 8 = 211, and a row offset below
            // 24 leaves room for 8 rows.
            const std::uint32_t x = 29 * w, y = y0 + (5 * w) % 24;
            draw(band, kPlain, [&] { fetch_quad(s.vertices, x, y, x + 8, y + 8, kFetchGreen); });
            draw(band, kFetchOverlay, full(kFetchGrey));
        }
    }
    return s;
}

}  // namespace pennon_render_gpu::fetch_check
