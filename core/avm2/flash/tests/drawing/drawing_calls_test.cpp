// The drawing scenes applied straight to a clip's drawing through the
// functions the Graphics natives use, drawn by the CPU renderer, against the
// pictures cairo draws from the same calls: the styles, paths and the
// renderer checked without a script machine.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/avm2/flash/display/graphics_paths.hpp"
#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/swfbuild/swf_builder.hpp"

namespace pennon_avm2_flash::testing::drawing_calls_test {
namespace {

namespace fs = std::filesystem;
using pennon_display::Drawing;
using pennon_wstr::WStr;

// Each scene's .calls file is read into a list of method names with typed arguments, and apply()
// turns each one into the matching operation on the root clip's drawing. The player then renders
// that drawing and the pixels are judged against the scene's .png. The calls run in file order on
// one Drawing, so fills and line styles set by one call are there for the next.
const fs::path kScenes = PICTURE_FIXTURES;
// Stands for a number that was null or left out, so that it can be told from a real 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Holds the place of a null argument, so the ones after it keep their index.
struct Null {};
// A type of its own, so a matrix is not taken for a list of six numbers.
struct Matrix6 {
    double v[6];
};
using Arg = std::variant<Null, double, std::string, std::vector<double>, Matrix6>;

struct Call {
    std::string method;
    std::vector<Arg> args;

    // Null, an omitted argument and one of another type all give the fallback.
    double number(std::size_t i, double fallback) const {
        return i < args.size() && std::holds_alternative<double>(args[i]) ? std::get<double>(args[i]) : fallback;
    }
    // A string argument; none for null and for an omitted one.
    std::optional<std::string> text(std::size_t i) const {
        if (i < args.size() && std::holds_alternative<std::string>(args[i])) return std::get<std::string>(args[i]);
        return std::nullopt;
    }
    // Points into args, so it is good only while this Call lives and its arguments are unchanged.
    const std::vector<double>* list(std::size_t i) const {
        return i < args.size() ? std::get_if<std::vector<double>>(&args[i]) : nullptr;
    }
    std::optional<pennon_render::Matrix> matrix(std::size_t i) const {
        if (i >= args.size() || !std::holds_alternative<Matrix6>(args[i])) return std::nullopt;
        const auto& m = std::get<Matrix6>(args[i]).v;
        return matrix_from_numbers(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
};

// The token's prefix picks the type: "s:round" is the string "round", "m:1,0,0,1,5,6" a matrix,
// "[255,0]" a list and "[]" an empty one. Whatever is left must be a number, since std::stod
// throws on other text; a boolean is therefore written as 0 or 1.
Arg parse_arg(const std::string& t) {
    if (t == "null") return Null{};
    if (t.starts_with("s:")) return t.substr(2);
    auto numbers = [](std::string body) {
        std::vector<double> out;
        std::stringstream in(body);
        for (std::string n; std::getline(in, n, ',');) out.push_back(std::stod(n));
        return out;
    };
    if (t.starts_with("m:")) {
        auto v = numbers(t.substr(2));
        Matrix6 m{};
        // Six numbers are read whatever the token held, so a matrix must give at least six;
        // further ones are ignored.
        std::copy_n(v.begin(), 6, m.v);
        return m;
    }
    if (t.starts_with("[")) return numbers(t.substr(1, t.size() - 2));
    return std::stod(t);
}

// Words are split at white space, so an argument, a string included, can't contain a space. A
// blank line becomes a call with an empty name, which apply() reports as a failure.
std::vector<Call> read_calls(const fs::path& path) {
    std::vector<Call> calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::stringstream words(line);
        Call c;
        words >> c.method;
        for (std::string t; words >> t;) c.args.push_back(parse_arg(t));
        calls.push_back(std::move(c));
    }
    return calls;
}

// Goes through a signed 64-bit integer so that a negative value wraps: -1 becomes 0xFFFFFFFF,
// where a direct conversion from double would be undefined.
std::uint32_t to_u32(double v) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(v)); }

// Serves both the gradient fill and the gradient line, which take the same arguments in the same
// order. The kind and the colours must be present, as they are dereferenced unchecked; alphas,
// ratios and everything after them may be null or omitted.
swf::types::FillStyle gradient_of(const Call& c) {
    GradientArgs g;
    g.kind = *gradient_kind_from_name(WStr::from_latin1(*c.text(0)));
    const auto* colors = c.list(1);
    const auto* alphas = c.list(2);
    const auto* ratios = c.list(3);
    std::size_t n = gradient_record_count(colors->size(), alphas ? std::optional(alphas->size()) : std::nullopt,
                                          ratios ? std::optional(ratios->size()) : std::nullopt);
    // The readers index the parsed lists directly and always return a value, so int is only there
    // to fill the error type.
    g.records = *build_gradient_records<int>(
        n, alphas != nullptr, ratios != nullptr,
        [&](std::size_t i) -> std::expected<std::uint32_t, int> { return to_u32((*colors)[i]); },
        [&](std::size_t i) -> std::expected<double, int> { return (*alphas)[i]; },
        [&](std::size_t i) -> std::expected<std::uint32_t, int> { return to_u32((*ratios)[i]); });
    g.matrix = c.matrix(4);
    g.spread = spread_from_name(WStr::from_latin1(c.text(5).value_or("pad")));
    g.interpolation = interpolation_from_name(WStr::from_latin1(c.text(6).value_or("rgb")));
    g.focal_point_ratio = c.number(7, 0.0);
    return gradient_fill(std::move(g));
}

void apply(Drawing& d, const Call& c) {
    const auto& m = c.method;
    auto n = [&](std::size_t i) { return c.number(i, kNaN); };
    auto name = [&](std::size_t i) -> std::optional<WStr> {
        // The text is kept in a slot per argument index, because the local string ends with the
        // lambda. Separate slots keep the names of one call from overwriting each other; lineStyle
        // uses 4, 5 and 6, and an index must stay below 8.
        static thread_local std::string keep[8];
        auto t = c.text(i);
        if (!t) return std::nullopt;
        keep[i] = *t;
        return WStr::from_latin1(keep[i]);
    };
    if (m == "beginFill") d.new_fill(solid_fill(to_u32(n(0)), c.number(1, 1.0)), std::nullopt);
    else if (m == "beginGradientFill") d.new_fill(gradient_of(c), std::nullopt);
    else if (m == "endFill") d.new_fill(std::nullopt, std::nullopt);
    else if (m == "lineStyle") {
        // A lineStyle without a thickness, or with null, takes the line style away; a thickness of
        // 0 still sets one.
        if (std::isnan(n(0))) {
            d.set_line_style(std::nullopt);
            return;
        }
        LineStyleArgs a;
        a.thickness = n(0);
        a.color = to_u32(c.number(1, 0));
        a.alpha = c.number(2, 1.0);
        a.pixel_hinting = c.number(3, 0) != 0;
        a.scale = scale_mode_to_allow_scale_bits(name(4).value_or(WStr::from_latin1("normal")));
        a.caps = caps_from_name(name(5));
        a.join = joints_to_join_style(name(6), c.number(7, 3));
        d.set_line_style(line_style(a));
    } else if (m == "lineGradientStyle") d.set_line_fill_style(gradient_of(c));
    else if (m == "moveTo") move_to(d, n(0), n(1));
    else if (m == "lineTo") line_to(d, n(0), n(1));
    else if (m == "curveTo") curve_to(d, n(0), n(1), n(2), n(3));
    else if (m == "cubicCurveTo") cubic_curve_to(d, n(0), n(1), n(2), n(3), n(4), n(5));
    else if (m == "drawRect") draw_rect(d, n(0), n(1), n(2), n(3));
    else if (m == "drawRoundRect") draw_round_rect(d, n(0), n(1), n(2), n(3), n(4), n(5));
    else if (m == "drawRoundRectComplex") draw_round_rect_complex(d, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7));
    else if (m == "drawCircle") draw_circle(d, n(0), n(1), n(2));
    else if (m == "drawEllipse") draw_ellipse(d, n(0), n(1), n(2), n(3));
    else if (m == "clear") d.clear();
    else ADD_FAILURE() << "no such call: " << m;
}

TEST(GraphicsPictures, TheScenesDrawnStraightIntoADrawingMatchCairo) {
    const auto names = scene_names(kScenes);
    ASSERT_FALSE(names.empty());
    // An empty white movie of the scenes' size; its root clip holds the drawing.
    swfbuild::MovieBuilder mb(10);
    // judge() compares sizes before pixels, so the stage has to be as large as the reference
    // pictures.
    mb.stage(400, 300).background({255, 255, 255, 255}).show_frame();
    const testlib::TempFolder tmp("graphics-calls");
    const fs::path movie = tmp.path / "stage.swf";
    {
        auto bytes = mb.build();
        // The stream is a temporary, closed at the end of this statement, so the movie is fully
        // written before a player opens it.
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (const auto& scene : names) {
        SCOPED_TRACE(scene);
        const Picture ref = read_picture(kScenes / (scene + ".png"));
        ASSERT_FALSE(ref.rgba.empty());
        // A new player for each scene, so nothing drawn by the scene before is left in the root
        // clip.
        auto opened = pennon_loading::testing::Headless::open({.movie = movie});
        ASSERT_TRUE(opened) << opened.error();
        auto& h = **opened;
        h.step();
        const auto calls = read_calls(kScenes / (scene + ".calls"));
        // An ASSERT inside the lambda returns from the lambda only; the test still goes on to
        // render and judge.
        h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            auto root = pennon_display::root_clip_timeline(ctx);
            ASSERT_TRUE(root);
            Drawing* d = pennon_display::as_drawing(*root);
            ASSERT_NE(d, nullptr);
            for (const auto& c : calls) apply(*d, c);
            // The drawing was changed behind the display object's back, so its cached bitmap is
            // dropped before rendering.
            pennon_display::invalidate_cached_bitmap(*root);
        });
        Picture got{h.width(), h.height(), h.render()};
        EXPECT_EQ(judge(got, ref, regions_of(ref)), "");
        // Asks about the whole test so far, so once one scene has failed, the later ones write
        // their pictures as well. They go to gtest's temporary directory, not to this run's own
        // folder.
        if (::testing::Test::HasFailure()) {
            pennon_loading::testing::write_png(fs::path(::testing::TempDir()) / (scene + "_got.png"), got.rgba,
                                               got.width, got.height);
        }
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::testing::drawing_calls_test
