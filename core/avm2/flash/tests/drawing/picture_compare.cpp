#include "core/avm2/flash/tests/drawing/picture_compare.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "core/loading/tests/headless.hpp"

namespace pennon_avm2_flash::testing {

namespace {

// Inlined into the loops over every pixel (without the checked indexing).
[[gnu::always_inline]] inline int channel(const Picture& p, int x, int y, int c) {
    return p.rgba.data()[(static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)) * 4 + c];
}

// The largest channel difference of two pixels.
[[gnu::always_inline]] inline int difference(const Picture& a, int ax, int ay, const Picture& b, int bx, int by) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(channel(a, ax, ay, c) - channel(b, bx, by, c)));
    return d;
}

}  // namespace

Picture read_picture(const std::filesystem::path& path) {
    Picture p;
    auto px = pennon_loading::testing::read_png(path, p.width, p.height);
    if (px) p.rgba = std::move(*px);
    return p;
}

// Each pixel's red, green and blue in one word (alpha left out, as the
// differences leave it out).
std::vector<std::uint32_t> rgb_of(const Picture& p) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(p.width) * p.height);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = p.rgba[i * 4] | (p.rgba[i * 4 + 1] << 8) | (std::uint32_t{p.rgba[i * 4 + 2]} << 16);
    return out;
}

// The 5 x 5 squares around each pixel are met a row of 5 at a time: a pixel
// is near an edge when a row of its square holds a step, and in a solid area
// when every row of its square is one colour, its own. The masks are bytes
// written through plain pointers: in the unoptimised test code each access
// to a std::vector<bool> bit was a few calls, most of the pictures tests' time.
Regions regions_of(const Picture& ref) {
    const int w = static_cast<int>(ref.width), h = static_cast<int>(ref.height);
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
    const std::size_t count = static_cast<std::size_t>(w) * h;
    std::vector<std::uint8_t> step_mask(count, 0);
    std::uint8_t* const step = step_mask.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x + 1 < w && difference(ref, x, y, ref, x + 1, y) > 24) step[at(x, y)] = step[at(x + 1, y)] = 1;
            if (y + 1 < h && difference(ref, x, y, ref, x, y + 1) > 24) step[at(x, y)] = step[at(x, y + 1)] = 1;
        }
    }
    const std::vector<std::uint32_t> rgb_words = rgb_of(ref);
    const std::uint32_t* const rgb = rgb_words.data();
    // Per pixel, over the row of 5 centred on it (cut at the picture's sides):
    // whether it holds a step, and whether it is all the pixel's colour.
    std::vector<std::uint8_t> row_step_mask(count, 0), row_one_mask(count, 1);
    std::uint8_t* const row_step = row_step_mask.data();
    std::uint8_t* const row_one = row_one_mask.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int nx = std::max(x - 2, 0); nx <= std::min(x + 2, w - 1); ++nx) {
                if (step[at(nx, y)]) row_step[at(x, y)] = 1;
                if (rgb[at(nx, y)] != rgb[at(x, y)]) row_one[at(x, y)] = 0;
            }
    Regions r{std::vector<std::uint8_t>(count, 0), std::vector<std::uint8_t>(count, 1)};
    std::uint8_t* const edge = r.edge.data();
    std::uint8_t* const solid = r.solid.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ny = std::max(y - 2, 0); ny <= std::min(y + 2, h - 1); ++ny) {
                if (row_step[at(x, ny)]) edge[at(x, y)] = 1;
                if (!row_one[at(x, ny)] || rgb[at(x, ny)] != rgb[at(x, y)]) solid[at(x, y)] = 0;
            }
    return r;
}

std::string judge(const Picture& got, const Picture& ref, const Regions& regions) {
    if (got.width != ref.width || got.height != ref.height)
        return fmt::format("size {}x{}, expected {}x{}", got.width, got.height, ref.width, ref.height);
    const int w = static_cast<int>(ref.width), h = static_cast<int>(ref.height);
    double sum = 0;
    int solid_misses = 0, worst = 0;
    std::string first_solid, worst_at;
    const std::uint8_t* const solid = regions.solid.data();
    const std::uint8_t* const edge = regions.edge.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) sum += std::abs(channel(got, x, y, c) - channel(ref, x, y, c));
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const int d = difference(got, x, y, ref, x, y);
            if (solid[i] && d != 0 && solid_misses++ == 0) first_solid = fmt::format("({}, {}) off by {}", x, y, d);
            if (!edge[i] && d > worst) {
                worst = d;
                worst_at = fmt::format("({}, {})", x, y);
            }
        }
    }
    const double mean = sum / (3.0 * w * h);
    std::string faults;
    if (solid_misses) faults += fmt::format("{} solid pixels differ, first {}; ", solid_misses, first_solid);
    if (worst > 8) faults += fmt::format("off by {} at {} away from edges; ", worst, worst_at);
    if (mean >= 1.0) faults += fmt::format("mean channel difference {:.3f}; ", mean);
    return faults;
}

std::vector<std::string> scene_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::ifstream list(dir / "scenes.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

std::string run_harness(const std::filesystem::path& movie, const std::filesystem::path& out, int frames,
                        const std::string& env, const std::string& flags) {
    const std::string cmd = fmt::format("{}{} '{}' {} '{}'{} 2>&1 >/dev/null", env, HARNESS_EXE, movie.string(), frames,
                                        out.string(), flags);
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    const int status = ::pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += fmt::format(" (status {})", status);
    return said;
}

}  // namespace pennon_avm2_flash::testing
