#pragma once
// How a blend is drawn: the device facts that decide it and the way one draw
// is blended straight onto the target (pipeline blend state, framebuffer
// fetch, a backdrop snapshot or the advanced blend equations).
#include "render/command_list.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <atomic>
#include <cstdint>
#include <optional>

namespace pennon_render_gpu {

class Descriptors;

// The value a draw's blend-way byte holds.
using BlendWay = BlendMethod;

// What the device offers for blends, read when a picture is recorded.
struct BlendFacts {
    bool fetch_usable = false;
    bool backdrop_allowed = false;
    bool advanced_usable = false;
    // Small layers of plain draws share atlas pages.
    bool layer_atlas = true;
    std::uint32_t max_texture_side = 8192;
    // Raised for every blend drawn with the advanced equations (the device's count).
    std::atomic<std::uint64_t>* advanced_draws = nullptr;
    bool direct_exists() const { return fetch_usable || backdrop_allowed; }
};

// The facts of a device: fetch, backdrop draws and advanced equations only
// where this renderer has their programs too.
BlendFacts blend_facts(Descriptors& descriptors);
// The usage that lets a target be read by framebuffer fetch where fetch draws are made: added to
// every colour texture a picture may be drawn into (0 where fetch is not usable).
std::uint32_t fetch_usage(const Descriptors& descriptors);

// What a blend mode is on a target: a pipeline blend, a blend that reads
// what is under it, or a Pixel Bender shader.
struct BlendType {
    enum class Kind : std::uint8_t { Trivial, Complex, Shader };
    Kind kind = Kind::Trivial;
    std::uint8_t member = 0;  // TrivialBlend or ComplexBlend
    friend bool operator==(const BlendType&, const BlendType&) = default;
};
BlendType blend_type_of(const pennon_render::RenderBlendMode& mode, bool opaque_target);

// How one draw of this type is blended straight onto the target; none: it needs a layer.
std::optional<BlendWay> direct_draw_blend(const BlendFacts& facts, const BlendType& type, bool opaque_target);

// Whether the command can leave a colour channel above its alpha (not a premultiplied colour).
bool may_hold_color_above_alpha(const pennon_render::Command& command);

// PENNON_LAYER_ATLAS, read once: on unless exactly "0".
bool layer_atlas_switch();
// PENNON_LAYER_ATLAS_PART, read once: on unless exactly "0".
bool layer_atlas_part_switch();

}  // namespace pennon_render_gpu
