// A writer movie played by the harness frame by frame against cairo drawing
// the same content: fills of every kind, a lossless bitmap and a JPEG with
// alpha, nested sprites under a mask, PlaceObject2 and PlaceObject3 moves,
// RemoveObject2, labels, a morph shape's ratio, and the root looping back.
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/loading/tests/headless.hpp"
#include "strata/cpu/tests/scene_both.hpp"
#include "swfbuild/swf_builder.hpp"

namespace writer_movie_test {

namespace {

namespace fs = std::filesystem;
using swfbuild::Fill;
using swfbuild::Matrix;
using swfbuild::Rgba;

constexpr int W = 240, H = 180;
const fs::path kFixtures = LOADING_FIXTURES;

std::vector<std::uint8_t> zlib(const std::vector<std::uint8_t>& in) {
    uLongf n = compressBound(in.size());
    std::vector<std::uint8_t> out(n);
    compress(out.data(), &n, in.data(), in.size());
    out.resize(n);
    return out;
}

// An outline in twips from a start point, straight edges only, and its
// outline at a morph ratio between two of the same shape.
struct Outline {
    std::vector<std::pair<double, double>> points;
    static Outline rect(double w, double h) { return {{{0, 0}, {w, 0}, {w, h}, {0, h}}}; }
    Outline lerp(const Outline& to, double t) const {
        Outline o;
        for (std::size_t i = 0; i < points.size(); ++i)
            o.points.push_back({points[i].first + (to.points[i].first - points[i].first) * t,
                                points[i].second + (to.points[i].second - points[i].second) * t});
        return o;
    }
};

void edges(swfbuild::ShapeBuilder& s, const Outline& o, std::optional<std::uint32_t> fill) {
    s.move_to(static_cast<std::int32_t>(o.points[0].first), static_cast<std::int32_t>(o.points[0].second));
    if (fill) s.fill1(*fill);
    auto prev = o.points[0];
    for (std::size_t i = 1; i <= o.points.size(); ++i) {
        const auto& p = o.points[i % o.points.size()];
        s.line_to(static_cast<std::int32_t>(p.first - prev.first), static_cast<std::int32_t>(p.second - prev.second));
        prev = p;
    }
}

cairo_matrix_t cairo_of(const Matrix& m) {
    cairo_matrix_t out;
    cairo_matrix_init(&out, m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0, m.tx, m.ty);
    return out;
}

Matrix turn(double degrees, double s, std::int32_t x, std::int32_t y) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * s * 65536.0));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * s * 65536.0));
    m.c = -m.b;
    m.d = m.a;
    m.tx = x;
    m.ty = y;
    return m;
}

// A premultiplied ARGB picture, as cairo and DefineBitsLossless2 both hold it.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
};

// 6×4 pixels, colours and alphas varying (premultiplied).
Picture lossless_picture() {
    Picture p{6, 4, {}};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const std::uint32_t a = 255 - 40 * static_cast<std::uint32_t>(y);
            const std::uint32_t r = (x * 50) * a / 255, g = (200 - y * 40) * a / 255, b = (x * 20 + 80) * a / 255;
            p.argb.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return p;
}

std::vector<std::uint8_t> lossless2_body(std::uint16_t id, const Picture& p) {
    std::vector<std::uint8_t> raw;
    for (std::uint32_t v : p.argb)
        for (int k = 3; k >= 0; --k) raw.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    swfbuild::ByteWriter w;
    w.u16(id).u8(5).u16(static_cast<std::uint16_t>(p.w)).u16(static_cast<std::uint16_t>(p.h));
    w.bytes(zlib(raw));
    return w.take();
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The JPEG's alpha plane: a ramp across.
std::uint8_t jpeg_alpha(int x, int /*y*/) { return static_cast<std::uint8_t>(255 - x * 12); }

std::vector<std::uint8_t> jpeg3_body(std::uint16_t id, const std::vector<std::uint8_t>& jpeg, int w, int h) {
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha.push_back(jpeg_alpha(x, y));
    swfbuild::ByteWriter out;
    out.u16(id).u32(static_cast<std::uint32_t>(jpeg.size())).bytes(jpeg).bytes(zlib(alpha));
    return out.take();
}

// ImageMagick's decode of the JPEG under the alpha plane. The format stores
// colours already premultiplied: a colour above its alpha is clamped to it.
Picture jpeg_picture() {
    std::uint32_t w = 0, h = 0;
    auto rgba = pennon_loading::testing::read_png(kFixtures / "plasma_decoded.png", w, h);
    Picture p{static_cast<int>(w), static_cast<int>(h), {}};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const auto* s = &(*rgba)[(y * w + x) * 4];
            const std::uint32_t a = jpeg_alpha(static_cast<int>(x), static_cast<int>(y));
            auto c = [&](int k) { return std::min<std::uint32_t>(s[k], a); };
            p.argb.push_back(a << 24 | c(0) << 16 | c(1) << 8 | c(2));
        }
    return p;
}

class Cairo {
public:
    Cairo() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H)), cr_(cairo_create(surface_)) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_scale(cr_, 1.0 / 20.0, 1.0 / 20.0);
    }
    ~Cairo() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* cr() { return cr_; }

    void under(const Matrix& m, const std::function<void()>& draw) {
        cairo_save(cr_);
        const cairo_matrix_t cm = cairo_of(m);
        cairo_transform(cr_, &cm);
        draw();
        cairo_restore(cr_);
    }
    void path(const Outline& o) {
        cairo_new_path(cr_);
        cairo_move_to(cr_, o.points[0].first, o.points[0].second);
        for (std::size_t i = 1; i < o.points.size(); ++i) cairo_line_to(cr_, o.points[i].first, o.points[i].second);
        cairo_close_path(cr_);
    }
    void fill(const Outline& o, const Fill& f, const Picture* picture = nullptr) {
        cairo_pattern_t* p = nullptr;
        if (f.type == 0x00) {
            p = cairo_pattern_create_rgba(f.color.r / 255.0, f.color.g / 255.0, f.color.b / 255.0, f.color.a / 255.0);
        } else if (f.type >= 0x40) {
            cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture->w, picture->h);
            cairo_surface_flush(img);
            auto* d = cairo_image_surface_get_data(img);
            const int stride = cairo_image_surface_get_stride(img);
            for (int y = 0; y < picture->h; ++y)
                for (int x = 0; x < picture->w; ++x)
                    reinterpret_cast<std::uint32_t*>(d + y * stride)[x] =
                        picture->argb[static_cast<std::size_t>(y * picture->w + x)];
            cairo_surface_mark_dirty(img);
            p = cairo_pattern_create_for_surface(img);
            cairo_surface_destroy(img);
            const bool repeat = f.type == 0x40 || f.type == 0x42;
            const bool smooth = f.type == 0x40 || f.type == 0x41;
            cairo_pattern_set_extend(p, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(p, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        } else {
            if (f.type == 0x10) p = cairo_pattern_create_linear(-16384, 0, 16384, 0);
            else if (f.type == 0x12) p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
            else p = cairo_pattern_create_radial(f.focal * 16384.0, 0, 0, 0, 0, 16384);
            for (const auto& s : f.stops)
                cairo_pattern_add_color_stop_rgba(p, s.ratio / 255.0, s.color.r / 255.0, s.color.g / 255.0,
                                                  s.color.b / 255.0, s.color.a / 255.0);
            cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        }
        if (f.type != 0x00) {
            cairo_matrix_t m = cairo_of(f.matrix);
            cairo_matrix_invert(&m);
            cairo_pattern_set_matrix(p, &m);
        }
        cairo_set_source(cr_, p);
        path(o);
        cairo_fill(cr_);
        cairo_pattern_destroy(p);
    }
    std::vector<std::uint8_t> pixels() {
        cairo_surface_flush(surface_);
        const auto* d = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        std::vector<std::uint8_t> out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(d + y * stride)[x];
                for (int shift : {16, 8, 0, 24}) out.push_back(static_cast<std::uint8_t>(v >> shift));
            }
        return out;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

swfbuild::Place place(std::uint8_t version, std::uint16_t depth, std::optional<std::uint16_t> id,
                      std::optional<Matrix> m) {
    swfbuild::Place p;
    p.version = version;
    p.depth = depth;
    p.id = id;
    p.move = !id;
    p.matrix = m;
    return p;
}

TEST(WriterMovie, FramesMatchCairo) {
    const Rgba red{210, 30, 40, 255}, green{30, 170, 80, 255}, yellow{250, 220, 30, 255}, blue{40, 90, 200, 255};
    const Outline box = Outline::rect(1600, 1200), wide = Outline::rect(1200, 800), tile = Outline::rect(600, 600);
    const Outline diamond{{{600, 0}, {1200, 600}, {600, 1200}, {0, 600}}};
    const Outline morph_from = Outline::rect(800, 800), morph_to = Outline::rect(1600, 400);
    const Picture lossless = lossless_picture(), jpeg = jpeg_picture();
    ASSERT_FALSE(jpeg.argb.empty());

    struct Piece {
        std::uint16_t id;
        const Outline* outline;
        Fill fill;
        const Picture* picture = nullptr;
    };
    const auto fit_box = Matrix::scale(1600.0 / 32768, 1200.0 / 32768, 800, 600);
    const auto fit_diamond = turn(20, 1200.0 / 32768, 600, 600);
    const std::vector<Piece> pieces{
        {1, &box, Fill::solid({200, 30, 40, 180})},
        {2, &box, Fill::linear({{0, red}, {128, yellow}, {255, green}}, fit_box)},
        {3, &diamond, Fill::radial({{0, yellow}, {255, red}}, fit_diamond)},
        {4, &diamond, Fill::focal_gradient({{0, green}, {255, blue}}, 0.5, fit_diamond)},
        // The lossless bitmap repeating, 5 px per bitmap pixel, not smoothed.
        {5, &wide, Fill::bitmap(10, Matrix::scale(100, 100), 0x42), &lossless},
        // The JPEG clipped and smoothed, turned.
        {6, &wide, Fill::bitmap(11, turn(10, 60, 100, 0), 0x41), &jpeg},
        {7, &tile, Fill::solid({20, 20, 20, 255})},
        // The lossless bitmap smoothed, for the turned sprites (nearest
        // sampling under a turn differs from cairo's at texel borders).
        {9, &wide, Fill::bitmap(10, Matrix::scale(100, 100), 0x40), &lossless},
    };
    const Fill morph_start = Fill::solid({200, 0, 0, 255}), morph_end = Fill::solid({0, 0, 200, 128});

    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H).frame_rate(10).compression(swfbuild::Compression::Zlib);
    mb.background({255, 255, 255, 255});
    mb.raw(36, lossless2_body(10, lossless), true);
    mb.raw(35, jpeg3_body(11, file_bytes(kFixtures / "plasma.jpg"), jpeg.w, jpeg.h), true);
    for (const auto& p : pieces) {
        swfbuild::ShapeBuilder s(4, p.id);
        s.bounds({0, 1600, 0, 1200});
        edges(s, *p.outline, s.fill(p.fill));
        mb.define_shape(s);
    }
    swfbuild::MorphShapeBuilder morph(1, 8);
    morph.bounds({0, 800, 0, 800}, {0, 1600, 0, 400});
    const auto mf = morph.fill(morph_start, morph_end);
    edges(morph.start_edges(), morph_from, mf);
    edges(morph.end_edges(), morph_to, std::nullopt);
    mb.raw(morph.code(), morph.body(), true);
    // Sprite 21: a gradient diamond and a solid box; sprite 20: 21 turned and the lossless tile.
    const auto inner_box = Matrix::scale(0.5, 0.5, 100, 100);
    const auto inner_turn = turn(-25, 0.8, 400, 0);
    const auto outer_tile = Matrix::translate(0, 700);
    swfbuild::TagStream inner;
    inner.place(place(2, 1, 3, Matrix{})).place(place(2, 2, 1, inner_box)).show_frame().end();
    mb.define_sprite(21, inner);
    swfbuild::TagStream outer;
    outer.place(place(2, 1, 21, inner_turn)).place(place(2, 2, 9, outer_tile)).show_frame().end();
    mb.define_sprite(20, outer);

    // What each frame holds, by depth: the piece (or sprite 20, or the morph), its matrix.
    const auto mask_at = turn(15, 2.2, 3300, 1500);
    struct Frame {
        Matrix solid_at, linear_at;
        std::optional<Matrix> focal_at;
        std::uint16_t ratio;
    };
    const Frame frames[] = {
        {Matrix::translate(200, 200), Matrix::translate(2000, 200), Matrix::translate(200, 1700), 0},
        {Matrix::translate(500, 300), turn(30, 0.8, 2200, 300), std::nullopt, 32768},
        {turn(-20, 1.2, 600, 500), turn(30, 0.8, 2200, 300), Matrix::translate(400, 2000), 65535},
    };
    auto mask = place(2, 6, 7, mask_at);
    mask.clip_depth = 7;
    auto morph_place = place(2, 10, 8, Matrix::translate(3200, 200));
    morph_place.ratio = 0;
    mb.frame_label("start")
        .place(place(2, 1, 1, frames[0].solid_at))
        .place(place(3, 2, 2, frames[0].linear_at))
        .place(place(2, 3, 3, Matrix::translate(3400, 2300)))
        .place(place(2, 4, 4, frames[0].focal_at))
        .place(place(2, 5, 5, Matrix::translate(1000, 1700)))
        .place(place(2, 9, 6, Matrix::translate(2500, 2300)))
        .place(mask)
        .place(place(2, 7, 20, Matrix::translate(3000, 1500)))
        .place(place(3, 8, 20, turn(10, 1.1, 200, 1900)))
        .place(morph_place)
        .show_frame();
    auto ratio_move = [](std::uint16_t ratio) {
        auto p = place(2, 10, std::nullopt, std::nullopt);
        p.ratio = ratio;
        return p;
    };
    mb.place(place(2, 1, std::nullopt, frames[1].solid_at))
        .place(place(3, 2, std::nullopt, frames[1].linear_at))
        .remove(4)
        .place(ratio_move(frames[1].ratio))
        .show_frame();
    mb.frame_label("end")
        .place(place(3, 1, std::nullopt, frames[2].solid_at))
        .place(place(2, 4, 4, frames[2].focal_at))
        .place(ratio_move(frames[2].ratio))
        .show_frame();

    const auto dir = fs::temp_directory_path() / ("pennon_writer_movie_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        auto bytes = mb.build();
        std::ofstream(dir / "movie.swf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    pennon_loading::testing::HeadlessOptions o;
    o.movie = dir / "movie.swf";
    auto h = pennon_loading::testing::Headless::open(o);
    fs::remove_all(dir);
    ASSERT_TRUE(h) << h.error();

    auto sprite20 = [&](Cairo& c) {
        c.under(inner_turn, [&] {
            c.fill(diamond, pieces[2].fill);
            c.under(inner_box, [&] { c.fill(box, pieces[0].fill); });
        });
        c.under(outer_tile, [&] { c.fill(wide, pieces[7].fill, &lossless); });
    };
    // Four frames: the three, then the loop back to the first.
    for (int i = 0; i < 4; ++i) {
        const Frame& f = frames[i % 3];
        (*h)->step();
        ASSERT_EQ((*h)->current_frame(), i % 3 + 1);
        const auto ours = (*h)->render();

        Cairo c;
        c.under(f.solid_at, [&] { c.fill(box, pieces[0].fill); });
        c.under(f.linear_at, [&] { c.fill(box, pieces[1].fill); });
        c.under(Matrix::translate(3400, 2300), [&] { c.fill(diamond, pieces[2].fill); });
        if (f.focal_at) c.under(*f.focal_at, [&] { c.fill(diamond, pieces[3].fill); });
        c.under(Matrix::translate(1000, 1700), [&] { c.fill(wide, pieces[4].fill, &lossless); });
        cairo_save(c.cr());
        c.under(mask_at, [&] { c.path(tile); });
        cairo_clip(c.cr());
        c.under(Matrix::translate(3000, 1500), [&] { sprite20(c); });
        cairo_restore(c.cr());
        c.under(turn(10, 1.1, 200, 1900), [&] { sprite20(c); });
        c.under(Matrix::translate(2500, 2300), [&] { c.fill(wide, pieces[5].fill, &jpeg); });
        const double t = f.ratio / 65535.0;
        auto lerp = [&](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(a + (static_cast<int>(b) - a) * t));
        };
        const Fill at_ratio =
            Fill::solid({lerp(morph_start.color.r, morph_end.color.r), lerp(morph_start.color.g, morph_end.color.g),
                         lerp(morph_start.color.b, morph_end.color.b), lerp(morph_start.color.a, morph_end.color.a)});
        c.under(Matrix::translate(3200, 200), [&] { c.fill(morph_from.lerp(morph_to, t), at_ratio); });
        const auto theirs = c.pixels();

        const auto s = scene_test::compare(ours, theirs, W, H);
        if (const char* out = std::getenv("SCENE_DUMP")) {
            scene_test::dump_png(ours, W, H, (std::string(out) + "/writer_" + std::to_string(i) + "_ours.png").c_str());
            scene_test::dump_png(theirs, W, H,
                                 (std::string(out) + "/writer_" + std::to_string(i) + "_cairo.png").c_str());
        }
        if (std::getenv("SCENE_STATS"))
            std::printf("frame %d: interior max %d (%zu px) edge max %d mean %.2f (%zu px)\n", i + 1, s.max_interior,
                        s.interior_pixels, s.max_edge, s.mean_edge, s.edge_pixels);
        // Fills are within 2; the smoothed, translucent JPEG's bilinear
        // sampling of premultiplied texels rounds up to 4 away.
        EXPECT_LE(s.max_interior, 4) << "frame " << i + 1 << ", worst interior pixel at " << s.worst_x << ","
                                     << s.worst_y;
        EXPECT_LE(s.max_edge, 64) << "frame " << i + 1;
        EXPECT_LE(s.mean_edge, 6.0) << "frame " << i + 1;
        EXPECT_GT(s.interior_pixels, std::size_t{W} * H / 2);
    }
}

}  // namespace

}  // namespace writer_movie_test
