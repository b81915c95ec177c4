/*
 * Decides how blends reach the target. Device state and switches are gathered into BlendFacts, a
 * blend mode is sorted into a BlendType, and direct_draw_blend combines the two into a way of
 * drawing or none. Fetch support is judged in one helper, so the usage flags given to textures and
 * the recorded facts follow the same rule. A separate recursive walk looks for commands that may
 * leave colour above alpha.
 */
#include "render/gpu/frame/blend_ways.hpp"

#include "base/switches.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <cstdlib>
#include <cstring>

namespace pennon_render_gpu {

using pennon_render::BlendMode;

namespace {
// An unset switch counts as on, and so does any value other than exactly "0", such as "00" or
// "off".
bool blend_switch_on(const char* name) {
    const char* v = pennon::read_switch(name);
    return !v || std::strcmp(v, "0") != 0;
}
}  // namespace

bool layer_atlas_switch() {
    static const bool on = blend_switch_on("PENNON_LAYER_ATLAS");
    return on;
}

bool layer_atlas_part_switch() {
    static const bool on = blend_switch_on("PENNON_LAYER_ATLAS_PART");
    return on;
}

namespace {
// Bit 4 of the caution mask turns fetch off by itself; other bits leave it on. The atomics can
// change while running, so a later call may answer differently.
bool fetch_usable_on(const Descriptors& d) {
    return kFetchPrograms && d.fetch_supported && !d.fetch_failed.load() && !(d.draw_caution.load() & 4);
}
}  // namespace

std::uint32_t fetch_usage(const Descriptors& d) {
    return fetch_usable_on(d) ? std::uint32_t{pennon_webgpu::TextureInputAttachment} : 0u;
}

BlendFacts blend_facts(Descriptors& d) {
    BlendFacts f;
    const std::uint8_t caution = d.draw_caution.load();
    f.fetch_usable = fetch_usable_on(d);
    f.backdrop_allowed = kBackdropPrograms && d.backdrop_draws();
    const bool offered = d.device && (d.device.features() & pennon_webgpu::FeatureAdvancedBlend) != 0;
    // Stricter than fetch: any caution bit rules the advanced equations out, and they are a
    // fallback for devices where fetch isn't usable.
    f.advanced_usable = kAdvancedPrograms && offered && d.advanced_blends_on.load() && caution == 0 && !f.fetch_usable;
    f.layer_atlas = layer_atlas_switch();
    // A limit of 0 counts as not reported and becomes 8192.
    f.max_texture_side = d.limits.max_texture_dimension_2d ? d.limits.max_texture_dimension_2d : 8192;
    f.advanced_draws = &d.advanced_blends;
    return f;
}

BlendType blend_type_of(const pennon_render::RenderBlendMode& mode, bool opaque_target) {
    using K = BlendType::Kind;
    if (mode.is_shader()) return {K::Shader, 0};
    auto trivial = [](TrivialBlend t) { return BlendType{K::Trivial, static_cast<std::uint8_t>(t)}; };
    auto complex = [](ComplexBlend c) { return BlendType{K::Complex, static_cast<std::uint8_t>(c)}; };
    switch (mode.builtin) {
        case BlendMode::Normal:
        case BlendMode::Layer: return trivial(TrivialBlend::Normal);
        case BlendMode::Add: return trivial(TrivialBlend::Add);
        case BlendMode::Subtract: return trivial(TrivialBlend::Subtract);
        case BlendMode::Screen: return trivial(TrivialBlend::Screen);
        case BlendMode::Multiply:
            // Premultiplied multiply is s*d + s*(1 - da) + d*(1 - sa). On an opaque target da is 1
            // and the middle term vanishes, leaving a sum that fixed blend factors can express;
            // otherwise the blend has to read the target.
            return opaque_target ? trivial(TrivialBlend::Multiply) : complex(ComplexBlend::Multiply);
        case BlendMode::Lighten: return complex(ComplexBlend::Lighten);
        case BlendMode::Darken: return complex(ComplexBlend::Darken);
        case BlendMode::Difference: return complex(ComplexBlend::Difference);
        case BlendMode::Invert: return complex(ComplexBlend::Invert);
        case BlendMode::Alpha: return complex(ComplexBlend::Alpha);
        case BlendMode::Erase: return complex(ComplexBlend::Erase);
        case BlendMode::Overlay: return complex(ComplexBlend::Overlay);
        case BlendMode::HardLight: return complex(ComplexBlend::HardLight);
    }
    // Reached for a mode value outside the cases above, which is drawn as Normal.
    return trivial(TrivialBlend::Normal);
}

// The order of the tests is the order of preference: fetch, advanced equations, backdrop. Alpha
// and Erase are turned away before any device fact is looked at.
std::optional<BlendWay> direct_draw_blend(const BlendFacts& f, const BlendType& type, bool opaque_target) {
    switch (type.kind) {
        case BlendType::Kind::Trivial: return BlendWay::Trivial;
        case BlendType::Kind::Shader: return std::nullopt;
        case BlendType::Kind::Complex: break;
    }
    const auto member = static_cast<ComplexBlend>(type.member);
    if (member == ComplexBlend::Alpha || member == ComplexBlend::Erase) return std::nullopt;
    if (f.fetch_usable) return BlendWay::Fetch;
    // Invert is left out here, so without fetch it goes to the backdrop way or to none.
    if (f.advanced_usable && opaque_target && member != ComplexBlend::Invert) return BlendWay::Advanced;
    if (f.backdrop_allowed) return BlendWay::Backdrop;
    return std::nullopt;
}

// Errs towards true: a shader or Add blend answers yes whatever it contains, and other blends and
// masks answer for their nested lists. A null list counts as empty.
bool may_hold_color_above_alpha(const pennon_render::Command& command) {
    namespace cmd = pennon_render::cmd;
    auto any_of = [](const std::unique_ptr<pennon_render::CommandList>& list) {
        if (!list) return false;
        for (const auto& c : list->commands())
            if (may_hold_color_above_alpha(c)) return true;
        return false;
    };
    if (std::holds_alternative<cmd::RenderStage3D>(command)) return true;
    if (const auto* b = std::get_if<cmd::Blend>(&command))
        return b->mode.is_shader() || b->mode.builtin == BlendMode::Add || any_of(b->commands);
    if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&command)) return any_of(m->maskee) || any_of(m->mask);
    return false;
}

}  // namespace pennon_render_gpu
