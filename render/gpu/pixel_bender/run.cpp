/*
 * Turns a kernel's arguments into one draw on the caller's encoder. plan_run checks the arguments
 * and works out which bytes go to which buffer and which image to which binding, without touching
 * the device; check_run_arguments stops there. run_pixelbender_shader_impl then picks a shader
 * that lives on the current device, copies the planned bytes through that shader's staging belt,
 * builds the bind group and draws. The plan points into the caller's arguments, so they must stay
 * alive while it is used. The encoder is neither finished nor submitted here: that is left to the
 * caller.
 */
#include "render/gpu/pixel_bender/run.hpp"

#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/pixelbender_ir/shader_builder.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstring>
#include <map>

#include "base/try.hpp"

namespace pennon_gpu_pixel_bender {

namespace wgpu = pennon_webgpu;
namespace pb = pennon_pixel_bender;

namespace {

std::unexpected<PixelBenderError> run_refused(std::string message) {
    return std::unexpected(PixelBenderError{std::move(message)});
}

// A 3x3 matrix takes a slot per column, so 3, and a 4x4 takes 4; a string takes none, and anything
// else shares a single slot.
std::size_t value_slot_count(const pb::PixelBenderType& v) {
    using T = pb::PixelBenderTypeCode;
    switch (pb::type_code(v)) {
        case T::TFloat3x3: return 3;
        case T::TFloat4x4: return 4;
        case T::TString: return 0;
        default: return 1;
    }
}

// Relies on the order of the type codes: the float kinds must stay at or below TFloat4x4 and the
// others above it.
bool value_is_float(const pb::PixelBenderType& v) { return pb::type_code(v) <= pb::PixelBenderTypeCode::TFloat4x4; }

// The value's 16-byte slots, as the kernel's parameter arrays read them.
std::vector<std::uint8_t> value_slots(const pb::PixelBenderType& v) {
    // Zeros fill the components a value lacks, so a lone float 0.75 becomes the slot (0.75, 0, 0,
    // 0).
    std::vector<std::uint8_t> out(16 * value_slot_count(v), 0);
    std::visit(
        [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, pb::TString>) {
                return;
            } else if constexpr (std::is_same_v<X, pb::TFloat3x3>) {
                // Columns are 12 bytes in the value but 16 apart in the buffer: 1 to 9 become
                // (1,2,3,0), (4,5,6,0), (7,8,9,0). One straight copy would shift the second and
                // third columns.
                for (int c = 0; c < 3; ++c) std::memcpy(out.data() + 16 * c, &x.v[3 * c], 12);
            } else if constexpr (std::is_same_v<decltype(x.v[0]), const float&>) {
                std::memcpy(out.data(), x.v.data(), x.v.size() * 4);
            } else {
                for (std::size_t i = 0; i < x.v.size(); ++i) {
                    // Every integer component is stored as 32 bits, so component i sits at byte 4
                    // * i and a negative value keeps its sign.
                    std::int32_t wide = x.v[i];
                    std::memcpy(out.data() + 4 * i, &wide, 4);
                }
            }
        },
        v);
    return out;
}

// The enumerators' own values are the float counts, so a new layout must be numbered by its floats
// per pixel.
std::size_t floats_per_pixel(FloatPixelLayout layout) { return std::size_t(layout); }

// Checked before anything is recorded; nothing is read past the data.
std::optional<std::string> float_input_fault(const FloatPixels& f, std::uint32_t limit) {
    // The height check also guards the row size in image_input_as_texture, which divides by the
    // height.
    if (f.width == 0 || f.height == 0) return fmt::format("A float input of {}x{} pixels", f.width, f.height);
    if (f.width > limit || f.height > limit)
        return fmt::format("A float input of {}x{} pixels past the device's {}", f.width, f.height, limit);
    // The count must match exactly, so surplus floats are refused as well: 2x2 Rgba needs 16, and
    // 15 or 17 both fail. The product is taken in size_t so that it isn't cut to 32 bits.
    if (f.data.size() != std::size_t(f.width) * f.height * floats_per_pixel(f.layout))
        return fmt::format("A float input of {}x{} pixels with {} floats", f.width, f.height, f.data.size());
    return std::nullopt;
}

// Null both for an empty handle and for a bitmap that isn't this renderer's texture type.
const pennon_render_gpu::Texture* gpu_texture_of(const pennon_render::BitmapHandle& b) {
    return dynamic_cast<const pennon_render_gpu::Texture*>(b.get());
}

// The exchange lets just the first caller in the process print; later foreign inputs are still
// refused, but quietly.
void log_foreign_input_once() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) fmt::print(stderr, "A Pixel Bender input isn't a texture of this GPU: not run\n");
}

}  // namespace

// Expects an input plan_run has accepted. A foreign bitmap gives a null texture here rather than
// an error, and float pixels are uploaded without their size being checked again.
wgpu::Texture image_input_as_texture(const wgpu::Device& device, const wgpu::Queue& queue,
                                     const ImageInputTexture& input) {
    if (const auto* b = std::get_if<pennon_render::BitmapHandle>(&input)) {
        const auto* t = gpu_texture_of(*b);
        return t ? t->texture : nullptr;
    }
    if (const auto* t = std::get_if<std::shared_ptr<const pennon_render::RawTexture>>(&input))
        return raw_texture_of(*t);
    const auto& f = std::get<FloatPixels>(input);
    const wgpu::TextureFormat format = f.layout == FloatPixelLayout::R    ? wgpu::TextureFormat::R32Float
                                       : f.layout == FloatPixelLayout::Rg ? wgpu::TextureFormat::Rg32Float
                                                                          : wgpu::TextureFormat::Rgba32Float;
    auto texture = device.create_texture({"Temporary PixelBender output texture",
                                          {f.width, f.height, 1},
                                          1,
                                          1,
                                          format,
                                          wgpu::TextureCopyDst | wgpu::TextureBinding});
    std::vector<float> widened;
    const std::vector<float>* data = &f.data;
    if (f.layout == FloatPixelLayout::Rgb) {
        widened.reserve(std::size_t(f.width) * f.height * 4);
        // There is no three-channel float format, so each triple gains a fourth float: 1,2,3,4,5,6
        // becomes 1,2,3,0,4,5,6,0.
        for (std::size_t i = 0; i + 2 < f.data.size(); i += 3)
            widened.insert(widened.end(), {f.data[i], f.data[i + 1], f.data[i + 2], 0.0f});
        data = &widened;
    }
    const std::size_t bytes = data->size() * 4;
    // Rows are tightly packed, so the row size is the total over the height: 2x1 Rgb widens to 8
    // floats, 32 bytes in its one row. Texture writes through the queue don't need rows padded to
    // 256 bytes.
    queue.write_texture({texture, 0, {}}, {reinterpret_cast<const std::uint8_t*>(data->data()), bytes},
                        {0, std::uint32_t(bytes / f.height), f.height}, {f.width, f.height, 1});
    return texture;
}

namespace {

// Bytes bound for one of the two parameter buffers, chosen by is_float; the offset is in bytes and
// a multiple of 16.
struct ValueWrite {
    bool is_float;
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
};

// The image pointers refer into the argument span. Two values for one parameter both stay in
// writes, in argument order.
struct RunPlan {
    std::vector<ValueWrite> writes;
    std::map<std::uint32_t, const ImageInput*> images;  // binding -> input; a later one replaces
};

std::expected<RunPlan, PixelBenderError> plan_run(const pb::PixelBenderShader& parsed,
                                                  std::span<const PixelBenderShaderArgument> args,
                                                  std::uint32_t limit) {
    // A lost or foreign image fails the run before any work.
    for (const auto& a : args) {
        // This pass covers all the arguments before the next loop starts, so a lost device is
        // reported ahead of any other fault, even one in an earlier argument.
        const auto* image = std::get_if<ImageInput>(&a);
        if (!image || !image->texture) continue;
        if (const auto* b = std::get_if<pennon_render::BitmapHandle>(&*image->texture);
            b && *b && (*b)->needs_remaking())
            return run_refused("A Pixel Bender input's device was lost");
    }
    for (const auto& a : args) {
        const auto* image = std::get_if<ImageInput>(&a);
        if (!image) continue;
        // An input with no texture counts as foreign from the start; float pixels never do, as
        // neither branch below matches them.
        bool foreign = !image->texture;
        if (image->texture) {
            if (const auto* b = std::get_if<pennon_render::BitmapHandle>(&*image->texture))
                foreign = !*b || !gpu_texture_of(*b);
            else if (const auto* t = std::get_if<std::shared_ptr<const pennon_render::RawTexture>>(&*image->texture))
                foreign = !raw_texture_of(*t);
        }
        if (foreign) {
            log_foreign_input_once();
            return run_refused("A Pixel Bender input isn't a texture of this GPU");
        }
        // The dereference needs the return above, which has already dealt with an input that has
        // no texture.
        if (const auto* f = std::get_if<FloatPixels>(&*image->texture))
            if (auto fault = float_input_fault(*f, limit)) return run_refused(*fault);
    }

    // Where each argument goes: a value to the slots of the parameter its
    // index names, an image to its texture input's binding.
    std::vector<std::size_t> value_params, texture_params;
    // Both lists hold positions in parsed.params. For dst, a, _OutCoord, m, b, i the value list is
    // 1, 3, 4, 5, so value index 2 means b. A string parameter keeps its place in the count,
    // though its value is dropped further down.
    for (std::size_t i = 0; i < parsed.params.size(); ++i) {
        if (std::holds_alternative<pb::TextureParam>(parsed.params[i])) {
            texture_params.push_back(i);
            continue;
        }
        const auto& n = std::get<pb::NormalParam>(parsed.params[i]);
        if (n.name != "_OutCoord" && n.qualifier != pb::PixelBenderParamQualifier::Output) value_params.push_back(i);
    }
    const auto slots = pennon_pixelbender_ir::parameter_slots(parsed);
    RunPlan plan;
    for (const auto& a : args) {
        if (const auto* image = std::get_if<ImageInput>(&a)) {
            if (image->index >= texture_params.size())
                return run_refused(fmt::format("Image input {} names no texture input", image->index));
            // Bindings 0 to 5 belong to the samplers and buffers. The image's index counts texture
            // inputs in declaration order, while the binding uses the index the kernel gave that
            // input: texture index 3 lands at 9.
            plan.images[6u + std::get<pb::TextureParam>(parsed.params[texture_params[image->index]]).index] = image;
            continue;
        }
        const auto& value = std::get<ValueInput>(a);
        if (value.index >= value_params.size())
            return run_refused(fmt::format("Value input {} names no parameter", value.index));
        const std::size_t param = value_params[value.index];
        const auto slot =
            std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.param_index == param; });
        if (slot == slots.end()) continue;  // a string parameter has no slot
        // A value may be smaller than its parameter but not larger: a 4x4 matrix (4 slots) can't
        // go to a float (1 slot), where it would overwrite the parameters that follow.
        if (pb::type_code(value.value) == pb::PixelBenderTypeCode::TString ||
            value_is_float(value.value) != slot->is_float || value_slot_count(value.value) > slot->slots)
            return run_refused(fmt::format("Value input {} doesn't fit its parameter's slots", value.index));
        plan.writes.push_back({slot->is_float, 16 * slot->slot, value_slots(value.value)});
    }
    // Each texture input needs an entry, or the bind group wouldn't match its layout. A parameter
    // left without a value is allowed and simply gets no write.
    for (std::size_t t : texture_params) {
        const std::uint32_t binding = 6u + std::get<pb::TextureParam>(parsed.params[t]).index;
        if (!plan.images.contains(binding))
            return run_refused(fmt::format("Texture input at binding {} has no image", binding));
    }
    return plan;
}

}  // namespace

std::expected<void, PixelBenderError> check_run_arguments(const pb::PixelBenderShader& shader,
                                                          std::span<const PixelBenderShaderArgument> args,
                                                          std::uint32_t texture_limit) {
    auto plan = plan_run(shader, args, texture_limit);
    PENNON_TRY_VOID(plan);
    return {};
}

std::expected<void, PixelBenderError> run_pixelbender_shader_impl(
    pennon_render_gpu::Descriptors& descriptors, const pb::PixelBenderShaderHandle& handle, bool zeroed_out_of_range,
    std::span<const PixelBenderShaderArgument> args, wgpu::CommandEncoder& encoder, const RunTarget& target) {
    if (!handle) return run_refused("No Pixel Bender shader");
    auto planned = plan_run(handle->parsed_shader(), args, descriptors.limits.max_texture_dimension_2d);
    PENNON_TRY_VOID(planned);
    const RunPlan& plan = *planned;

    // The shader, or its replacement on the current device.
    auto base = std::const_pointer_cast<pb::PixelBenderShaderImpl>(handle);
    auto shader = std::dynamic_pointer_cast<PixelBenderGpuShader>(base);
    if (!shader) return run_refused("The Pixel Bender shader isn't this renderer's");
    if (shader->is_lost()) {
        if (shader->replacement && !shader->replacement->is_lost()) {
            shader = shader->replacement;
        } else if (descriptors.lost->load()) {
            return run_refused("The Pixel Bender shader's device and the current one are lost");
        } else {
            auto made = PixelBenderGpuShader::make(descriptors, shader->shader);
            PENNON_TRY_VOID(made);
            // Stored on the original shader before the local pointer moves on, so the next run
            // through the same handle finds it and doesn't compile again.
            shader->replacement = *made;
            shader = *made;
        }
    }

    // Recording starts here.
    const auto& samplers = descriptors.bitmap_samplers();
    auto& belt = *shader->staging_belt;
    // Takes back staging memory from earlier runs whose submissions are done, for reuse by the
    // writes below.
    belt.recall();
    auto mode = belt.write_buffer(encoder, shader->zeroed_out_of_range_mode, 0, 16);
    if (mode.size() < 16) return run_refused("No staging memory for a Pixel Bender run");
    const float flag = zeroed_out_of_range ? 1.0f : 0.0f;
    // The flag fills all four floats of the 16-byte buffer.
    for (int i = 0; i < 4; ++i) std::memcpy(mode.data() + 4 * i, &flag, 4);
    for (const auto& w : plan.writes) {
        const auto& buffer = w.is_float ? shader->float_parameters_buffer : shader->int_parameters_buffer;
        auto bytes = belt.write_buffer(encoder, buffer, w.offset, w.bytes.size());
        if (bytes.size() < w.bytes.size()) return run_refused("No staging memory for a Pixel Bender run");
        std::memcpy(bytes.data(), w.bytes.data(), w.bytes.size());
    }

    std::vector<wgpu::BindGroupEntry> entries(6);
    for (std::uint32_t i = 0; i < 6; ++i) entries[i].binding = i;
    entries[0].sampler = samplers.clamped_nearest;
    entries[1].sampler = samplers.clamped_linear;
    entries[2].sampler = samplers.clamped_linear;
    entries[3].buffer = shader->float_parameters_buffer;
    entries[4].buffer = shader->int_parameters_buffer;
    entries[5].buffer = shader->zeroed_out_of_range_mode;
    entries[5].size = 16;
    wgpu::Texture target_clone;
    for (const auto& [binding, image] : plan.images) {
        wgpu::Texture texture = image_input_as_texture(descriptors.device, descriptors.queue, *image->texture);
        // A texture can't be sampled and drawn to in the same pass. The copy is recorded ahead of
        // the pass, so it holds the target as it was before any clear. The target must allow being
        // copied from.
        if (target.texture && wgpu::texture_id(texture) == wgpu::texture_id(target.texture)) {
            // Never sample the texture being drawn: one copy per run serves every such input.
            if (!target_clone) {
                const auto& desc = wgpu::texture_descriptor(target.texture);
                target_clone =
                    descriptors.device.create_texture({"PixelBenderShader target clone", desc.size, 1, 1, desc.format,
                                                       wgpu::TextureCopyDst | wgpu::TextureBinding});
                encoder.copy_texture_to_texture({target.texture, 0, {}}, {target_clone, 0, {}}, desc.size);
            }
            texture = target_clone;
        }
        wgpu::BindGroupEntry e;
        e.binding = binding;
        e.texture = texture;
        entries.push_back(e);
    }
    auto group = descriptors.device.create_bind_group(shader->bind_group_layout, entries);
    // Closes the staging memory, which must happen before the encoder is submitted; no belt write
    // may follow.
    belt.finish();

    // One triangle over the whole target, in texture space (0,0 top-left).
    const float triangle[] = {0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 0, 2};
    auto vertices = descriptors.device.create_buffer(
        {"PixelBender vertices", sizeof triangle, wgpu::BufferVertex | wgpu::BufferCopyDst, false});
    descriptors.queue.write_buffer(vertices, 0, {reinterpret_cast<const std::uint8_t*>(triangle), sizeof triangle});
    // Cached by sample count and format, so repeated runs on like targets share one pipeline.
    auto pipeline = shader->pipeline(target.sample_count, target.format);

    auto pass = encoder.begin_render_pass({"PixelBender render pass", {target.attachment}});
    pass.set_bind_group(0, group);
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, vertices);
    pass.draw(3);
    pass.end();
    return {};
}

}  // namespace pennon_gpu_pixel_bender
