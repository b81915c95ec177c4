/*
 * Draws a shown picture into a 16 x 9 texture, copies that into a mappable buffer and hands the
 * colours out later, so the render thread need not wait for the GPU. A reading begins with start,
 * is asked for with take until it gives something other than NotReady, or is dropped with give_up.
 * One shared state cell links these to the map callback, and its presence marks a reading as
 * pending. There is one buffer, so one reading at a time can use it.
 */
#include "render/gpu/presenter/picture_probe.hpp"

#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/reports.hpp"

#include "picture_probe_frag.spv.h"
#include "picture_probe_vert.spv.h"

#include <cstring>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
template <std::size_t N>
ShaderModule probe_module(const Device& device, const std::uint32_t (&words)[N]) {
    return device.create_shader_module(std::span<const std::uint32_t>(words, N));
}
}  // namespace

// Holds 9 rows of 256 bytes, 2304 in all. A row of cells needs just 64, but WebGPU wants copied
// rows at a multiple of 256.
Buffer PictureProbe::new_buffer(const Device& device) {
    return device.create_buffer({"picture probe", kBufferBytes, BufferMapRead | BufferCopyDst, false});
}

PictureProbe::PictureProbe(const Device& device) {
    const BindGroupLayoutEntry entry{0, StageFragment, BindingType::SampledTexture};
    layout_ = device.create_bind_group_layout(std::span(&entry, 1));
    RenderPipelineDescriptor desc;
    desc.layout = device.create_pipeline_layout(std::span(&layout_, 1));
    desc.vertex = probe_module(device, picture_probe_vert);
    desc.fragment = probe_module(device, picture_probe_frag);
    desc.color_format = TextureFormat::Rgba8Unorm;
    desc.blend = BlendMode::Replace;
    pipeline_ = device.create_render_pipeline(desc);
    target_ = device.create_texture({"picture probe cells",
                                     {picture_probe::kColumns, picture_probe::kRows, 1},
                                     1,
                                     1,
                                     TextureFormat::Rgba8Unorm,
                                     TextureCopySrc | TextureRenderAttachment});
    buffer_ = new_buffer(device);
}

// The memory check is passed over on the browser's WebGPU, so null comes only from the other
// backends. There a failed check also drops the probe that was built during it.
std::unique_ptr<PictureProbe> PictureProbe::try_new(Descriptors& d) {
    std::unique_ptr<PictureProbe> probe;
    if (d.backend == Api::BrowserWebGpu) return std::make_unique<PictureProbe>(d.device);
    if (!d.check_memory([&] { probe = std::make_unique<PictureProbe>(d.device); })) {
        probe.reset();
        admission::say_once(admission::kPictureProbe, "couldn't be made, the GPU out of memory",
                            "this read of the picture is skipped");
        return nullptr;
    }
    return probe;
}

void PictureProbe::start(const Device& device, const Queue& queue, const pennon_webgpu::Texture& picture) {
    auto cell = std::make_shared<std::atomic<std::uint8_t>>(0);
    // A buffer still mapped or being mapped for an earlier reading cannot take
    // another copy: this reading fails at once.
    if (pending_ && pending_->load() != 2) {
        // The earlier reading is given up as well: its cell goes, so its callback has nothing left
        // to write to. The next take sees 2, reports Failed and makes a new buffer, after which
        // start works again.
        cell->store(2);
        pending_ = std::move(cell);
        return;
    }
    BindGroupEntry entry;
    entry.texture = picture;
    auto group = device.create_bind_group(layout_, std::span(&entry, 1));
    auto encoder = device.create_command_encoder("picture probe");
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    {
        RenderPassDescriptor pass;
        pass.label = "picture probe";
        pass.color_attachments.push_back({target_, nullptr, LoadOp::Clear, {}, true});
        auto rp = encoder.begin_render_pass(pass);
        rp.set_pipeline(pipeline_);
        rp.set_bind_group(0, group);
        // No vertex buffer is bound, so the vertex shader has to make its three positions by
        // itself.
        rp.draw(3, 1);
        rp.end();
    }
    encoder.copy_texture_to_buffer({target_, 0, {}}, {buffer_, {0, kRowBytes, picture_probe::kRows}},
                                   {picture_probe::kColumns, picture_probe::kRows, 1});
    queue.submit({encoder.finish()});
    std::weak_ptr<std::atomic<std::uint8_t>> weak = cell;
    // Mapping is asked for after the submit, because WebGPU refuses a submit that uses a buffer
    // being mapped. The callback holds the cell weakly, so it does nothing if the reading was
    // dropped or the probe destroyed first.
    buffer_map_async(buffer_, MapMode::Read, 0, kBufferBytes, [weak](MapResult result) {
        if (auto c = weak.lock()) c->store(result == MapResult::Success ? 1 : 2);
    });
    pending_ = std::move(cell);
}

PictureProbe::Reading PictureProbe::take(const Device& device) {
    if (!pending_) return NotReady{};
    if (pending_->load() == 0) {
        // Polling without waiting lets finished map callbacks run, so the state is looked at a
        // second time before giving NotReady.
        device.poll(false);
        if (pending_->load() == 0) return NotReady{};
    }
    if (pending_->load() == 2) {
        pending_.reset();
        // After a refused start the old buffer may still be mapped or about to be, so it is
        // replaced and not reused.
        buffer_ = new_buffer(device);
        return Failed{};
    }
    pending_.reset();
    auto bytes = buffer_mapped_range(buffer_, 0, kBufferBytes);
    if (bytes.empty()) return Failed{};
    std::vector<Cell> cells;
    cells.reserve(picture_probe::kColumns * picture_probe::kRows);
    for (std::uint32_t row = 0; row < picture_probe::kRows; ++row)
        for (std::uint32_t column = 0; column < picture_probe::kColumns; ++column) {
            // Row 2, column 3 starts at byte 2 * 256 + 3 * 4 = 524. Alpha is left out.
            const std::uint8_t* texel = bytes.data() + row * kRowBytes + column * 4;
            cells.push_back({texel[0], texel[1], texel[2]});
        }
    // The mapped bytes are gone after this, so the cells are copied out first. Without the unmap
    // the next start could not copy into the buffer.
    buffer_unmap(buffer_);
    return cells;
}

// Ends a reading without waiting for it. The new buffer lets start run again at once, even while
// the old mapping is under way.
void PictureProbe::give_up(const Device& device) {
    if (!pending_) return;
    pending_.reset();
    // The old buffer goes once its mapping ends.
    buffer_ = new_buffer(device);
}

}  // namespace pennon_render_gpu
