// Seam codes: for each edge a fill shares with a later opaque fill of the same
// shape, the later fill's thickness, so the drawing can push the edge under it.
#include <cmath>
#include <optional>

#include "render/lines.hpp"
#include "render/software/path/shape_data.hpp"

namespace pennon_render_software::seam_push {

namespace {

using pennon_render::DistilledPath;
using Tag = pennon_render::DrawCommand::Tag;

swf::Point<swf::Twips> twips(swf::Point<std::int32_t> p) { return {swf::Twips{p.x}, swf::Twips{p.y}}; }

bool is_opaque(const swf::types::FillStyle& style) {
    using namespace swf::types;
    auto all_opaque = [](const Gradient& g) {
        for (const auto& r : g.records)
            if (r.color.a != 255) return false;
        return true;
    };
    if (const auto* c = style.get_if<Color>()) return c->a == 255;
    if (const auto* g = style.get_if<LinearGradient>()) return all_opaque(g->gradient);
    if (const auto* g = style.get_if<RadialGradient>()) return all_opaque(g->gradient);
    if (const auto* g = style.get_if<FocalGradient>()) return all_opaque(g->gradient);
    return false;  // bitmaps may hold transparent pixels
}

struct FillFacts {
    bool opaque = false;
    float thickness = 0;  // area / outline length, pixels; 0 when not positive
};

std::uint8_t code_of(float thickness) {
    const float k = std::floor(16.0f * std::log2(thickness) + 128.0f);
    if (!(k >= 1.0f)) return 1;
    if (k >= 255.0f) return 255;
    return static_cast<std::uint8_t>(k);
}

}  // namespace

std::vector<SeamCodes> find(std::span<const DistilledPath> paths) {
    std::vector<SeamCodes> out(paths.size());
    std::vector<std::optional<FillFacts>> facts(paths.size());
    pennon_render::seam_push::MeasureState state;
    bool any_thick = false;
    for (std::size_t p = 0; p < paths.size(); ++p) {
        const DistilledPath& path = paths[p];
        if (path.kind != DistilledPath::Kind::Fill || !path.fill_style) continue;
        state.area = 0;
        state.length = 0;
        state.path_index = p;
        swf::Point<std::int32_t> at{};
        for (const auto& c : path.commands) {
            switch (c.tag) {
                case Tag::MoveTo: break;
                case Tag::LineTo:
                    pennon_render::seam_push::measure_edge(state, {twips(at), std::nullopt, twips(c.p[0])});
                    break;
                case Tag::QuadraticCurveTo:
                    pennon_render::seam_push::measure_edge(state, {twips(at), twips(c.p[0]), twips(c.p[1])});
                    break;
                case Tag::CubicCurveTo: break;
            }
            at = c.end();
        }
        FillFacts f{is_opaque(*path.fill_style), 0.0f};
        if (state.area > 0 && state.length > 0) f.thickness = static_cast<float>(state.area / state.length);
        any_thick = any_thick || f.thickness > 0;
        facts[p] = f;
    }
    if (!any_thick) return out;

    for (std::size_t p = 0; p < paths.size(); ++p) {
        if (!facts[p] || !(facts[p]->thickness > 0)) continue;
        const auto& commands = paths[p].commands;
        std::vector<std::uint8_t> codes(commands.size(), 0);
        bool any = false;
        swf::Point<std::int32_t> at{};
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const auto& c = commands[i];
            const swf::Point<std::int32_t> end = c.end();
            if (c.tag == Tag::LineTo || c.tag == Tag::QuadraticCurveTo) {
                const bool curve = c.tag == Tag::QuadraticCurveTo;
                // The same edge walked the other way.
                const pennon_render::seam_push::EdgeKey back{
                    end.x, end.y, at.x, at.y, curve ? c.p[0].x : 0, curve ? c.p[0].y : 0, curve};
                const auto found = state.edge_paths.find(back);
                if (found != state.edge_paths.end() && found->second > p) {
                    const auto& other = facts[found->second];
                    if (other && other->opaque && other->thickness > 0) {
                        codes[i] = code_of(other->thickness);
                        any = true;
                    }
                }
            }
            at = end;
        }
        if (any) out[p] = std::make_shared<const std::vector<std::uint8_t>>(std::move(codes));
    }
    return out;
}

}  // namespace pennon_render_software::seam_push
