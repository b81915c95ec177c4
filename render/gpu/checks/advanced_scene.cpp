/*
 * Builds the check's geometry and tells where each case is judged. All quads go into one vertex
 * list, and each group of draws remembers its range of vertex indices there, which the recording
 * code passes to its draw calls. The quads' rows and columns and the judged pixels follow the same
 * grid, so a change to one needs the other changed too.
 */
#include "render/gpu/checks/advanced_scene.hpp"

namespace pennon_render_gpu::advanced_check {

namespace {

// Pixel columns and rows [x0, x1) x [y0, y1) as two triangles in clip space.
void advanced_quad(std::vector<float>& out, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                   Rgba c, float u, float v) {
    // Half the image is 12 columns by 16 rows. Clip space has y pointing up, so rows are flipped:
    // column 4 becomes -2/3 and row 12 becomes 0.25.
    const float left = x0 / 12.0f - 1, right = x1 / 12.0f - 1;
    const float top = 1 - y0 / 16.0f, bottom = 1 - y1 / 16.0f;
    const float corners[6][2] = {{left, top},    {right, top}, {left, bottom},
                                 {left, bottom}, {right, top}, {right, bottom}};
    for (const auto& p : corners) out.insert(out.end(), {p[0], p[1], c.r, c.g, c.b, c.a, u, v});
}

}  // namespace

std::string_view case_name(Case c) {
    // Indexed by the enum's value, so the order must match Case.
    static constexpr std::string_view kNames[kCases] = {"Opaque",      "HalfBackdrop", "NoBackdrop",
                                                        "Textured",    "NormalAfter",  "NormalNextPass",
                                                        "WithStencil", "Masked",       "MaskedOut"};
    return kNames[static_cast<std::size_t>(c)];
}

CheckVertices vertices() {
    CheckVertices s;
    // Counts vertices, not floats: after the eight backdrop quads it gives 384 / 8 = 48, where the
    // first pair starts.
    auto at = [&] { return static_cast<std::uint32_t>(s.vertices.size() / kFloatsPerVertex); };
    auto pairs = [&](std::array<Range, 6>& out, std::uint32_t y0, std::uint32_t y1) {
        for (std::uint32_t d = 0; d < 6; ++d) {
            out[d].start = at();
            // The two quads of a pair must stay adjacent, since the second is drawn from start +
            // 6. In the two-texel source texture, u 0.25 and 0.75 are the centres of the first and
            // second texel.
            advanced_quad(s.vertices, 4 * d, y0, 4 * d + 4, y1, kFirstSource, 0.25f, 0.5f);
            advanced_quad(s.vertices, 4 * d, y0, 4 * d + 4, y1, kSecondSource, 0.75f, 0.5f);
            out[d].end = at();
        }
    };
    s.backdrops.start = at();
    for (std::uint32_t band = 0; band < 8; ++band)
        advanced_quad(s.vertices, 0, 4 * band, kWidth, 4 * band + 4,
                      band == 1   ? kHalfBackdrop
                      : band == 2 ? kEmptyBackdrop
                                  : kOpaqueBackdrop,
                      0, 0);
    s.backdrops.end = at();
    pairs(s.pairs_top, 0, 12);
    pairs(s.pairs_textured, 12, 16);
    pairs(s.pairs_stencil, 24, 28);
    pairs(s.pairs_masked, 28, 32);
    s.normal_after.start = at();
    advanced_quad(s.vertices, 0, 16, kWidth, 20, kFirstSource, 0, 0);
    s.normal_after.end = s.normal_next_pass.start = at();
    advanced_quad(s.vertices, 0, 20, kWidth, 24, kFirstSource, 0, 0);
    s.normal_next_pass.end = s.masks.start = at();
    for (std::uint32_t d = 0; d < 6; ++d) advanced_quad(s.vertices, 4 * d, 28, 4 * d + 2, 32, kEmptyBackdrop, 0, 0);
    s.masks.end = at();
    return s;
}

std::pair<std::uint32_t, std::uint32_t> judged_pixel(Case c, std::size_t mode_index) {
    const auto d = static_cast<std::uint32_t>(mode_index);
    // The mask covers the left two of a column's four pixels, so offset 1 lies inside it and
    // offset 3 outside. MaskedOut can't use the general formula: 4 * 8 + 2 is row 34, below the
    // image.
    if (c == Case::Masked) return {4 * d + 1, 30};
    if (c == Case::MaskedOut) return {4 * d + 3, 30};
    return {4 * d + 2, 4 * static_cast<std::uint32_t>(c) + 2};
}

}  // namespace pennon_render_gpu::advanced_check
