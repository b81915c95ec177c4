/*
 * Rewrites what the CPU side recorded into what the GPU side can draw, by swapping CPU bitmaps and
 * shapes for their twins and copying the rest. Lists are walked recursively through masks and
 * blends, and the input is left unchanged. A caller can run `prepare` first to make missing twins
 * within a time limit; to_gpu makes those still missing, whatever they cost. Where a twin can't be
 * had, a list loses that one command, while a filter or an argument set is refused whole.
 */
#include "render/software/hybrid/twins/to_gpu.hpp"

#include <algorithm>
#include <atomic>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/twins/shape_twin.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

namespace {

namespace cmd = pennon_render::cmd;
using pennon_render::CommandList;

constexpr std::string_view kToGpuTarget = "pennon_render_software::hybrid";
// Shared by the whole process, so the displacement message is logged once per run and not once per
// side.
std::atomic<bool> TOLD_DISPLACEMENT{false};

// Declared ahead because this function and nested_to_gpu call each other.
CommandList walk_to_gpu(GpuSide& side, const CommandList& commands, bool* holds_gpu, BitmapsSeen& seen);

// A null list becomes an empty one, so the masks and blends built here hold no null lists.
std::unique_ptr<CommandList> nested_to_gpu(GpuSide& side, const std::unique_ptr<CommandList>& list, bool* holds_gpu,
                                           BitmapsSeen& seen) {
    return std::make_unique<CommandList>(list ? walk_to_gpu(side, *list, holds_gpu, seen) : CommandList{});
}

// How far ahead of the walk each step of a shape twin's memory is asked: the
// list's shapes are mostly distinct and their records cold, so each lookup
// would otherwise wait on three misses in turn.
constexpr std::size_t kWarmShapeAhead = 12, kWarmRecordAhead = 8, kWarmGpuAhead = 4;

const pennon_render::ShapeHandleImpl* warm_shape_at(const std::vector<pennon_render::Command>& list, std::size_t i) {
    // Past the end is an ordinary case: the walk looks ahead right up to its last command. Null
    // goes to warm_shape_twin, which ignores it.
    if (i >= list.size()) return nullptr;
    const auto* s = std::get_if<cmd::RenderShape>(&list[i]);
    return s ? s->shape.get() : nullptr;
}

CommandList walk_to_gpu(GpuSide& side, const CommandList& commands, bool* holds_gpu, BitmapsSeen& seen) {
    CommandList out;
    auto& dst = out.commands();
    const auto& src = commands.commands();
    dst.reserve(src.size());
    // The loop below starts asking at index 12, so the first twelve shapes are asked here.
    for (std::size_t i = 0; i < std::min(src.size(), kWarmShapeAhead); ++i)
        warm_shape_twin(warm_shape_at(src, i), WarmStep::Shape);
    for (std::size_t i = 0; i < src.size(); ++i) {
        warm_shape_twin(warm_shape_at(src, i + kWarmShapeAhead), WarmStep::Shape);
        warm_shape_twin(warm_shape_at(src, i + kWarmRecordAhead), WarmStep::Record);
        warm_shape_twin(warm_shape_at(src, i + kWarmGpuAhead), WarmStep::Gpu);
        const auto& c = src[i];
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            // Not a CPU bitmap, so there is nothing to swap: the command keeps its handle. A null
            // handle is copied too but doesn't count as a GPU object.
            if (as_soft_bitmap(b->bitmap) == nullptr) {
                if (holds_gpu && b->bitmap) *holds_gpu = true;
                dst.push_back(pennon_render::clone_command(c));
            } else if (auto twin = twin_bitmap(side, b->bitmap)) {
                dst.emplace_back(std::in_place_type<cmd::RenderBitmap>, std::move(*twin), b->transform, b->smoothing,
                                 b->pixel_snapping, b->region);
            }
        } else if (const auto* s = std::get_if<cmd::RenderShape>(&c)) {
            // Without a twin the command is skipped and the walk goes on; the commands around it
            // keep their order.
            if (auto twin = twin_shape(side, s->shape, &seen))
                dst.emplace_back(std::in_place_type<cmd::RenderShape>, std::move(*twin), s->transform);
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            dst.emplace_back(cmd::RenderAlphaMask{nested_to_gpu(side, m->maskee, holds_gpu, seen),
                                                  nested_to_gpu(side, m->mask, holds_gpu, seen)});
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            // The flag is raised and not lowered, so one find at any depth holds for the whole
            // list. The caller sets its starting value.
            if (holds_gpu && bl->mode.is_shader()) *holds_gpu = true;
            dst.emplace_back(cmd::Blend{nested_to_gpu(side, bl->commands, holds_gpu, seen), bl->mode, bl->bounds});
        } else {
            if (holds_gpu && std::holds_alternative<cmd::RenderStage3D>(c)) *holds_gpu = true;
            dst.push_back(pennon_render::clone_command(c));
        }
    }
    return out;
}

}  // namespace

CommandList to_gpu(GpuSide& side, const CommandList& commands, bool* holds_gpu) {
    // One memory for the whole call, nested lists included, so a bitmap that fills shapes inside
    // and outside a mask is found again.
    BitmapsSeen seen;
    return walk_to_gpu(side, commands, holds_gpu, seen);
}

// The clock is read only when a twin is missing, so a complete list answers true even past the
// deadline. The last twin begun may overrun it. After a false, calling again walks from the start
// and passes quickly over the twins already made. A twin that can't be made doesn't turn the
// answer false.
bool prepare(GpuSide& side, const CommandList& commands, pennon_platform::Instant deadline) {
    for (const auto& c : commands.commands()) {
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            // Asks for presence and not for the version: a bitmap twin with old pixels is left for
            // to_gpu to refresh.
            if (twin_bitmap_missing(b->bitmap, side.side_id)) {
                if (pennon_platform::now() >= deadline) return false;
                twin_bitmap(side, b->bitmap);
            }
        } else if (const auto* s = std::get_if<cmd::RenderShape>(&c)) {
            if (twin_shape_missing(s->shape, side.side_id)) {
                if (pennon_platform::now() >= deadline) return false;
                if (twin_shape(side, s->shape)) side.renderer->tessellate_pending_shapes();
            }
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if (m->maskee && !prepare(side, *m->maskee, deadline)) return false;
            if (m->mask && !prepare(side, *m->mask, deadline)) return false;
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            if (bl->commands && !prepare(side, *bl->commands, deadline)) return false;
        }
    }
    return true;
}

// Stops at the first find. A blend counts for what its list holds; its shader is not looked at,
// while to_gpu does set `holds_gpu` for one.
bool draws_gpu_textures(const CommandList& commands) {
    for (const auto& c : commands.commands()) {
        if (std::holds_alternative<cmd::RenderStage3D>(c)) return true;
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            if (b->bitmap && as_soft_bitmap(b->bitmap) == nullptr) return true;
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if ((m->maskee && draws_gpu_textures(*m->maskee)) || (m->mask && draws_gpu_textures(*m->mask))) return true;
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            if (bl->commands && draws_gpu_textures(*bl->commands)) return true;
        }
    }
    return false;
}

std::optional<pennon_render::Filter> filter_to_gpu(GpuSide& side, const pennon_render::Filter& filter) {
    if (const auto* s = std::get_if<pennon_render::ShaderFilter>(&filter.value)) {
        // The kernel is the GPU side's own (the CPU side's never reach here);
        // its bitmap inputs take their twins.
        auto args = args_to_gpu(side, s->shader_args);
        if (!args) return std::nullopt;
        // The filter is copied whole and then its arguments are replaced, so the other fields
        // carry over.
        pennon_render::Filter out = filter;
        std::get<pennon_render::ShaderFilter>(out.value).shader_args = std::move(*args);
        return out;
    }
    const auto* d = std::get_if<pennon_render::DisplacementMapFilter>(&filter.value);
    if (d == nullptr) return filter;
    pennon_render::Filter out = filter;
    auto& map = std::get<pennon_render::DisplacementMapFilter>(out.value);
    // A map that is absent or already a GPU bitmap stays as copied.
    if (d->map_bitmap && as_soft_bitmap(d->map_bitmap) != nullptr) {
        auto twin = twin_bitmap(side, d->map_bitmap);
        if (!twin) return std::nullopt;
        map.map_bitmap = *twin;
    }
    // The exchange lets exactly one caller see false, even when two threads arrive together.
    if (!TOLD_DISPLACEMENT.exchange(true)) {
        const auto& info = side.descriptors->info;
        PENNON_INFO(kToGpuTarget, "Displacement maps are drawn on the GPU side ({} {}, first this run; KX-159)",
                    info.name, pennon_webgpu::api_name(info.backend));
    }
    return out;
}

// The result has the same arguments in the same order. One failing bitmap gives up the whole set,
// so a shader isn't run with an input left out.
std::optional<std::vector<pennon_render::PixelBenderShaderArgument>> args_to_gpu(
    GpuSide& side, std::span<const pennon_render::PixelBenderShaderArgument> args) {
    std::vector<pennon_render::PixelBenderShaderArgument> out;
    out.reserve(args.size());
    for (const auto& a : args) {
        const auto* image = std::get_if<pennon_render::ImageInput>(&a);
        // Null for an argument that isn't an image, an image without a texture, or a texture that
        // isn't a bitmap handle. The test below relies on this and copies all three as they are.
        const pennon_render::BitmapHandle* bitmap =
            image && image->texture ? std::get_if<pennon_render::BitmapHandle>(&*image->texture) : nullptr;
        if (bitmap == nullptr || as_soft_bitmap(*bitmap) == nullptr) {
            out.push_back(a);
            continue;
        }
        auto twin = twin_bitmap(side, *bitmap);
        if (!twin) return std::nullopt;
        pennon_render::ImageInput copy{image->index, image->channels, image->name,
                                       pennon_render::ImageInputTexture{*twin}};
        out.emplace_back(std::move(copy));
    }
    return out;
}

namespace gpu_only {

// Searches depth first in list order, a mask's maskee before its mask. The answers are string
// literals, so they stay valid after the list is gone.
std::optional<std::string_view> list(
    const CommandList& commands,
    const std::function<bool(const pennon_pixel_bender::PixelBenderShaderHandle&)>& cpu_shader) {
    for (const auto& c : commands.commands()) {
        if (std::holds_alternative<cmd::RenderStage3D>(c)) return "Stage3D";
        if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if (m->maskee)
                if (auto f = list(*m->maskee, cpu_shader)) return f;
            if (m->mask)
                if (auto f = list(*m->mask, cpu_shader)) return f;
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            // The blend's own shader is tested before its nested list, so it is the one named when
            // both need the GPU. `cpu_shader` is asked for shader blends alone.
            if (bl->mode.is_shader() && !cpu_shader(bl->mode.shader)) return "a Pixel Bender blend";
            if (bl->commands)
                if (auto f = list(*bl->commands, cpu_shader)) return f;
        }
    }
    return std::nullopt;
}

}  // namespace gpu_only

}  // namespace pennon_render_software::hybrid
