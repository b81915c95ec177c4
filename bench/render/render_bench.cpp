// Shape distillation (shapes per second) over a movie's worth of generated
// shapes, tessellation of every glyph of a haxe-compiled movie (filled and
// stroked), and exact hit tests of many points against one complex shape.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "render/hit_test.hpp"
#include "render/shape_distill.hpp"
#include "render/tessellate_fill.hpp"
#include "render/tessellate_mesh.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/font.hpp"

namespace {

namespace sw = swf::types;
using swf::Twips;

// An empty optional leaves its field unset, which in SWF keeps the style in force. That differs
// from 0, which selects no style. Indices count from 1, so 1 is the first entry of the style
// table. A move is absolute in the shape's space, unlike the edges, which are deltas.
sw::ShapeRecord style(std::optional<std::uint32_t> f0, std::optional<std::uint32_t> f1,
                      std::optional<std::uint32_t> line, std::optional<std::pair<int, int>> move) {
    sw::StyleChangeData d;
    d.fill_style_0 = f0;
    d.fill_style_1 = f1;
    d.line_style = line;
    if (move) d.move_to = swf::Point<Twips>{Twips{move->first}, Twips{move->second}};
    sw::StyleChange sc;
    sc.data = sw::Box<sw::StyleChangeData>(std::move(d));
    return sw::ShapeRecord(std::move(sc));
}

// A star-like outline of `points` tips, alternating straight edges and curves,
// with a hole, a second fill and a stroke: the kind of shape an artist's tool writes.
sw::Shape make_shape(std::mt19937& rng, int points) {
    sw::Shape s;
    s.id = 1;
    // The first draw from `rng` picks the winding rule and the later ones jitter the tips, so
    // reordering the draws changes the shapes that a given seed produces.
    s.flags.bits = (rng() & 1) ? sw::ShapeFlag::NON_ZERO_WINDING_RULE : 0;
    s.styles.fill_styles = {sw::FillStyle(sw::Color::rgb(200, 10, 10)), sw::FillStyle(sw::Color::rgb(10, 200, 10))};
    sw::LineStyle l;
    l.width = Twips{40};
    s.styles.line_styles = {l};
    std::uniform_real_distribution<double> jitter(0.7, 1.3);
    const double r = 4000;
    std::vector<std::pair<int, int>> pts;
    for (int i = 0; i < points; ++i) {
        double a = 2 * M_PI * i / points;
        // Odd tips are pulled in to 0.55 of the radius to make the star. With the jitter, even
        // tips lie 2800 to 5200 twips from the centre and odd ones 1540 to 2860.
        double rr = (i % 2 ? 0.55 : 1.0) * r * jitter(rng);
        pts.push_back({int(std::lround(rr * std::cos(a))), int(std::lround(rr * std::sin(a)))});
    }
    s.shape.push_back(style(std::nullopt, 1, 1, pts[0]));
    int x = pts[0].first, y = pts[0].second;
    // Runs to `points` inclusive so that the modulo returns to the first tip and closes the
    // outline: with 8 tips, i = 8 draws the edge back to `pts[0]`.
    for (int i = 1; i <= points; ++i) {
        auto [nx, ny] = pts[i % points];
        if (i % 2) {
            // The control point is the chord's midpoint pushed sideways by a quarter of the chord.
            // From (0, 0) to (400, 0) it is (200, -100), giving the deltas (200, -100) and (200,
            // 100). Both deltas are measured from the same rounded point, so they add up to the
            // exact chord and rounding can't open the outline.
            int cx = (x + nx) / 2 + (ny - y) / 4, cy = (y + ny) / 2 - (nx - x) / 4;
            s.shape.push_back(
                sw::ShapeRecord(sw::CurvedEdge{{Twips{cx - x}, Twips{cy - y}}, {Twips{nx - cx}, Twips{ny - cy}}}));
        } else {
            s.shape.push_back(sw::ShapeRecord(sw::StraightEdge{{Twips{nx - x}, Twips{ny - y}}}));
        }
        // Edges are stored relative to the pen, so the pen has to follow each edge, curved or
        // straight.
        x = nx;
        y = ny;
    }
    // A square hole filled with the second fill.
    s.shape.push_back(style(2, 1, 0, std::pair{-500, -500}));
    // The four deltas sum to zero, so the square ends where it began, at (-500, -500). The style
    // change before them set line style 0, which leaves the square without a stroke.
    for (auto [dx, dy] : {std::pair{0, 1000}, {1000, 0}, {0, -1000}, {-1000, 0}})
        s.shape.push_back(sw::ShapeRecord(sw::StraightEdge{{Twips{dx}, Twips{dy}}}));
    return s;
}

std::vector<sw::Shape> make_movie(int count) {
    // The fixed seed gives the same shapes on each call, which keeps runs comparable. Tip counts
    // range from 8 to 127.
    std::mt19937 rng(1234);
    std::vector<sw::Shape> shapes;
    for (int i = 0; i < count; ++i) shapes.push_back(make_shape(rng, 8 + int(rng() % 120)));
    return shapes;
}

void BM_DistillShapes(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the shapes are then generated once, outside the timed loop.
    static const auto shapes = make_movie(2000);
    for (auto _ : state) {
        for (const auto& s : shapes) {
            auto d = pennon_render::DistilledShape::from(s);
            benchmark::DoNotOptimize(d.paths.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shapes.size()));
}
BENCHMARK(BM_DistillShapes)->Unit(benchmark::kMillisecond);

// Fill tessellation of every fill path of every generated shape.
void BM_TessellateFills(benchmark::State& state) {
    static const auto shapes = make_movie(2000);
    // Distilled before the timed loop, so the figure covers tessellation alone.
    std::vector<pennon_render::DistilledShape> distilled;
    for (const auto& s : shapes) distilled.push_back(pennon_render::DistilledShape::from(s));
    pennon_render::tessellate::FillTessellator t;
    pennon_render::tessellate::FillMesh mesh;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        for (const auto& d : distilled) {
            // The mesh is reused from shape to shape but emptied for each, so the index count read
            // after the last path covers this shape and no earlier one.
            mesh.clear();
            for (const auto& p : d.paths)
                if (p.kind == pennon_render::DistilledPath::Kind::Fill) t.fill(p.commands, p.winding_rule, 0.1f, mesh);
            triangles += static_cast<std::int64_t>(mesh.indices.size() / 3);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shapes.size()));
    // `triangles` adds up over all iterations, hence the division by iterations as well as by
    // shapes.
    state.counters["triangles_per_shape"] = double(triangles) / double(state.iterations() * shapes.size());
}
BENCHMARK(BM_TessellateFills)->Unit(benchmark::kMillisecond);

// Every glyph of the movie's three embedded fonts as a shape: the outline
// filled, and each of its contours stroked (round and mitered in turn).
struct MovieGlyphs {
    // The strokes in `distilled` point at line styles held in here, so this vector must outlive
    // them and must not grow once they are made. Moving the struct keeps those pointers good, but
    // a copy would still point into the original.
    std::vector<sw::Shape> shapes;
    std::vector<pennon_render::DistilledShape> distilled;
};

// Loaded on the first call and shared by the movie benchmarks, which call it before their timed
// loops. It throws when the movie can't be decompressed or yields fewer than 1000 glyphs.
const MovieGlyphs& movie_glyphs() {
    static const MovieGlyphs glyphs = [] {
        std::ifstream in(RENDER_BENCH_MOVIE, std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto buf = swf::read::decompress_swf(file);
        if (!buf) throw std::runtime_error("no movie");
        MovieGlyphs g;
        swf::read::Reader r(buf->data, buf->header.header.version);
        (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
            using swf::tag_utils::ControlFlow;
            if (code == swf::TagCode::DefineFont2 || code == swf::TagCode::DefineFont3) {
                auto font = body.read_define_font_2_inner(code == swf::TagCode::DefineFont3 ? 3 : 2, true);
                if (font) {
                    for (auto& glyph : font->glyphs) {
                        sw::Shape s;
                        // The id is the glyph's index, and its parity later picks the line style.
                        // Narrowing to 16 bits keeps the parity, since 65536 is even.
                        s.id = static_cast<std::uint16_t>(g.shapes.size());
                        s.styles.fill_styles = {sw::FillStyle(sw::Color::rgb(20, 20, 20))};
                        sw::LineStyle round, miter;
                        round.width = Twips{400};
                        round.fill_style = sw::FillStyle(sw::Color::rgb(200, 0, 0));
                        // Copied before the flags change, so both styles share width and colour
                        // and differ in their joins.
                        miter = round;
                        miter.flags.bits = sw::LineStyleFlag::MITER;
                        // 8.8 fixed point: 3 * 256 is a limit of 3.0.
                        miter.miter_limit = swf::Fixed8::from_bits(3 * 256);
                        s.styles.line_styles = {round, miter};
                        s.shape = std::move(glyph.shape_records);
                        g.shapes.push_back(std::move(s));
                    }
                }
            }
            return swf::tag_utils::HandlerResult(code == swf::TagCode::End ? ControlFlow::Exit : ControlFlow::Continue);
        });
        // The tag walk's result is discarded and fonts that fail to parse are skipped, so this
        // count is what stops a benchmark over too little data.
        if (g.shapes.size() < 1000) throw std::runtime_error("too few glyphs in the movie");
        for (const auto& s : g.shapes) {
            auto d = pennon_render::DistilledShape::from(s);
            // Collected apart and appended after the loop, because adding to `d.paths` while
            // iterating over it could invalidate the iteration.
            std::vector<pennon_render::DistilledPath> strokes;
            for (const auto& p : d.paths) {
                for (std::size_t i = 0; i < p.commands.size();) {
                    // Starting at i + 1 steps past the contour's own MoveTo, so a piece is never
                    // empty and the loop always advances. Commands M L L M L split into [0, 3) and
                    // [3, 5).
                    std::size_t j = i + 1;
                    while (j < p.commands.size() && p.commands[j].tag != pennon_render::DrawCommand::Tag::MoveTo) ++j;
                    pennon_render::DistilledPath k;
                    k.kind = pennon_render::DistilledPath::Kind::Stroke;
                    // Even ids get the round style, odd ones the mitered. The address is taken
                    // from the element in `g.shapes`, which is complete by now; a by-value loop
                    // variable would leave it dangling.
                    k.line_style = &s.styles.line_styles[s.id % 2];
                    k.commands.assign(p.commands.begin() + std::ptrdiff_t(i), p.commands.begin() + std::ptrdiff_t(j));
                    // Closed means that the contour's last command ends exactly on its starting
                    // point.
                    k.is_closed = k.commands.front().p[0] == k.commands.back().end();
                    strokes.push_back(std::move(k));
                    i = j;
                }
            }
            for (auto& k : strokes) d.paths.push_back(std::move(k));
            g.distilled.push_back(std::move(d));
        }
        return g;
    }();
    return glyphs;
}

// Glyph outlines are in twentieths of twips: tessellated for about 50-pixel text.
constexpr float GLYPH_SCALE = 0.05f;

void BM_TessellateMovieShapes(benchmark::State& state) {
    const auto& movie = movie_glyphs();
    pennon_render::tessellate::ShapeTessellator t;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        for (const auto& d : movie.distilled) {
            // Preparation is inside the timed loop on purpose of measurement: the figure includes
            // it along with the tessellation of fills and strokes.
            auto prepared = pennon_render::tessellate::PreparedShape::new_(d.paths, {}, GLYPH_SCALE);
            auto mesh = t.tessellate(prepared);
            for (const auto& draw : mesh.draws) triangles += static_cast<std::int64_t>(draw.indices.size() / 3);
            benchmark::DoNotOptimize(mesh.draws.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(movie.distilled.size()));
    state.counters["shapes"] = double(movie.distilled.size());
    state.counters["triangles_per_shape"] = double(triangles) / double(state.iterations() * movie.distilled.size());
}
BENCHMARK(BM_TessellateMovieShapes)->Unit(benchmark::kMillisecond);

// The fills of the same glyphs alone, through the fill tessellator.
void BM_TessellateMovieFills(benchmark::State& state) {
    // The strokes added to each glyph are skipped by the kind test below. The value passed to
    // `fill` is 0.1 / 0.05 = 2 glyph units, which comes back to 0.1 once scaled by GLYPH_SCALE.
    const auto& movie = movie_glyphs();
    pennon_render::tessellate::FillTessellator t;
    pennon_render::tessellate::FillMesh mesh;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        for (const auto& d : movie.distilled) {
            mesh.clear();
            for (const auto& p : d.paths)
                if (p.kind == pennon_render::DistilledPath::Kind::Fill)
                    t.fill(p.commands, p.winding_rule, 0.1f / GLYPH_SCALE, mesh);
            triangles += static_cast<std::int64_t>(mesh.indices.size() / 3);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(movie.distilled.size()));
    state.counters["triangles_per_shape"] = double(triangles) / double(state.iterations() * movie.distilled.size());
}
BENCHMARK(BM_TessellateMovieFills)->Unit(benchmark::kMillisecond);

void BM_HitTestMillionPoints(benchmark::State& state) {
    std::mt19937 rng(99);
    static const sw::Shape shape = make_shape(rng, 400);
    std::vector<swf::Point<std::int32_t>> pts(1000000);
    // Slightly wider than the farthest possible tip, 5200 twips, so the points include some beyond
    // the star as well as in its notches and its body.
    std::uniform_int_distribution<int> coord(-5500, 5500);
    for (auto& p : pts) p = {coord(rng), coord(rng)};
    const auto m = pennon_render::Matrix::identity();
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (const auto& p : pts) hits += pennon_render::shape_hit_test(shape, p, m);
        // Consuming the sum keeps the compiler from dropping the hit tests as unused work.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}
BENCHMARK(BM_HitTestMillionPoints)->Unit(benchmark::kMillisecond);

void BM_FillCommandsMillionPoints(benchmark::State& state) {
    std::mt19937 rng(99);
    static const sw::Shape shape = make_shape(rng, 400);
    // Distilled once before timing, so the loop tests ready draw commands, where
    // BM_HitTestMillionPoints hands over the shape itself. The test uses the first path alone,
    // with the non-zero rule whatever the shape's own flag says.
    auto d = pennon_render::DistilledShape::from(shape);
    std::vector<swf::Point<std::int32_t>> pts(1000000);
    std::uniform_int_distribution<int> coord(-5500, 5500);
    for (auto& p : pts) p = {coord(rng), coord(rng)};
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (const auto& p : pts)
            hits += pennon_render::draw_command_fill_hit_test(d.paths[0].commands, p, pennon_render::FillRule::NonZero);
        benchmark::DoNotOptimize(hits);
    }
    // Items are points here, so the reported rate is points per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}
BENCHMARK(BM_FillCommandsMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace
