// The blank-frame self-check joined to the frames: the GPU's picture probed
// after GPU frames, the CPU's frame asked for and compared when it came out
// blank, and the caution stepped down (kept in "gpu-step") when the CPU keeps
// showing a picture where the GPU's stay blank.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/presenter/picture_cells.hpp"
#include "render/gpu/presenter/picture_probe.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"

namespace pennon_render_software::hybrid {

namespace blank_check = ::pennon_render_software::self_check;

namespace {

constexpr std::string_view kBlankJoinTarget = "pennon_render_software::hybrid";
namespace wgpu = pennon_webgpu;

// The GPU's picture read back into cells through the device set's probe pass.
class GpuPictureProbe final : public blank_check::Probe {
public:
    GpuPictureProbe(std::shared_ptr<pennon_render_gpu::Descriptors> d,
                    std::unique_ptr<pennon_render_gpu::PictureProbe> probe)
        : d_(std::move(d)), probe_(std::move(probe)) {}
    // The kept texture is held as an untyped pointer. The cast relies on
    // keep_gpu_picture_for_check having stored a wgpu::Texture there, so the two must change
    // together. With a null or empty texture no probe is started.
    void start(const blank_check::KeptTexture& kept) override {
        const auto* texture = static_cast<const wgpu::Texture*>(kept.texture.get());
        if (texture != nullptr && *texture) probe_->start(d_->device, d_->queue, *texture);
    }
    // Translates the device probe's three outcomes into the self-check's own: not ready yet,
    // failed, or the cells read.
    Taken take() override {
        auto reading = probe_->take(d_->device);
        if (std::holds_alternative<pennon_render_gpu::PictureProbe::NotReady>(reading)) return NotReady{};
        if (std::holds_alternative<pennon_render_gpu::PictureProbe::Failed>(reading)) return Failed{};
        return std::get<std::vector<pennon_render_gpu::Cell>>(std::move(reading));
    }
    void give_up() override { probe_->give_up(d_->device); }

private:
    // Declared before the probe so that it is destroyed after it: the device set outlives the
    // probe made from it.
    std::shared_ptr<pennon_render_gpu::Descriptors> d_;
    std::unique_ptr<pennon_render_gpu::PictureProbe> probe_;
};

// Close means that each channel differs by at most 8: 100 against 108 passes, 100 against 109
// doesn't.
bool blank_join_close(const blank_check::Rgb& a, const blank_check::Rgb& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int{a[i]} - int{b[i]}) > 8) return false;
    return true;
}

}  // namespace

void HybridRenderBackend::keep_gpu_picture_for_check(const pennon_webgpu::Texture& picture, std::uint32_t width,
                                                     std::uint32_t height) {
    auto& check = memory_->self_check();
    if (!check || !picture) return;
    blank_check::KeptTexture kept;
    kept.width = width;
    kept.height = height;
    // Records whether the picture's usage allows it to be bound as a texture.
    kept.bindable = (wgpu::texture_descriptor(picture).usage & wgpu::TextureBinding) != 0;
    kept.texture = std::make_shared<wgpu::Texture>(picture);
    check->kept_texture = std::move(kept);
}

void HybridRenderBackend::compare_cpu_cells(std::span<const std::uint32_t> pixels, std::uint32_t width,
                                            std::uint32_t height) {
    auto& check = memory_->self_check();
    // Only a frame that was asked for is compared, and clearing the ask first means each ask is
    // answered by one CPU frame.
    if (!check || check->ask != 2) return;
    check->ask = 0;
    // RGBA words with red in the low byte: the bytes are in RGBA order here.
    const auto cells = pennon_render_gpu::picture_probe::cells_of(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()), width,
        height);
    const auto now = pennon_platform::now();
    bool differs = false;
    // One cell away from the GPU's blank colour is enough to say that the CPU shows a picture.
    for (const auto& c : cells) differs = differs || !blank_join_close(c, check->gpu_colour);
    if (differs) {
        // Stops at the largest value instead of wrapping to 0, which would lose the evidence
        // gathered.
        if (check->mismatches != UINT32_MAX) ++check->mismatches;
        PENNON_INFO(kBlankJoinTarget, "Self-check: the CPU's frame shows a picture, the GPU's didn't ({} of {})",
                    check->mismatches, 3);
        check->next_check = now + std::chrono::seconds(1);
        // The third mismatch asks for the next step, capped at 3: from step 1 it asks for 2, and
        // from step 3 it stays at 3. The step is only recorded here; step_self_check_down gets the
        // check in blank_check_after_frame.
        if (check->mismatches > 2)
            check->next_caution_step = static_cast<std::uint8_t>(std::min(check->caution_step + 1, 3));
    } else {
        const auto& g = check->gpu_colour;
        PENNON_INFO(kBlankJoinTarget, "Self-check: the CPU's frame is [{}, {}, {}] too: a blank scene", g[0], g[1],
                    g[2]);
        // A matching frame clears the count, so mismatches on either side of it don't add up. The
        // next look is then 5 s away rather than the 1 s used after a mismatch.
        check->mismatches = 0;
        check->next_check = now + std::chrono::seconds(5);
    }
}

void HybridRenderBackend::blank_check_after_frame(swf::Color clear) {
    auto& check = memory_->self_check();
    if (!check) return;
    blank_check::FrameFacts facts;
    facts.now = pennon_platform::now();
    facts.moves = router_.moves();
    facts.drew_on_gpu = frame_.drew_on_gpu;
    facts.clear = {clear.r, clear.g, clear.b};
    // The size after the draw scale, which can differ from the backend's own width and height.
    const auto [w, h] = drawn_size(width_, height_, draw_scale_);
    facts.drawn_width = w;
    facts.drawn_height = h;
    // A shared copy taken before anything below can release the GPU side, so the callbacks keep
    // using the device set this frame had. It may be null, which both users of it check.
    const auto device = gpu_.device;
    const blank_check::ProbeMaker make_probe = [device]() -> std::unique_ptr<blank_check::Probe> {
        if (!device) return nullptr;
        auto probe = pennon_render_gpu::PictureProbe::try_new(*device);
        if (!probe) return nullptr;
        return std::make_unique<GpuPictureProbe>(device, std::move(probe));
    };
    // The CPU's record of what it last drew is dropped along with the caches.
    if (check->after_frame(facts, make_probe).lose_caches) {
        lose_caches();
        cpu_->forget_last_drawn();
    }

    blank_check::StepDownReach reach;
    // Copied out so that the note writer doesn't read through the check, which is itself handed to
    // step_self_check_down by reference.
    const std::string step_key = check->step_key;
    const auto note_path = check->note_path;
    reach.write_note = [step_key, note_path](std::uint8_t step) -> std::expected<void, NoteError> {
        GpuNote note;
        note.gpu = step_key;
        note.saved = unix_seconds_now();
        note.step = step;
        // A failed write is returned as a NoteError with its message, leaving step_self_check_down
        // to decide what follows.
        if (auto wrote = note.write(note_path); !wrote) return std::unexpected(NoteError{wrote.error().message()});
        return {};
    };
    reach.publish_change = [this](std::uint8_t step) {
        changes_.publish(RendererChange{RendererChange::SelfCheck{step}});
    };
    reach.release_gpu_now = [this](std::string_view why) { release_gpu_now(why); };
    reach.set_draw_caution = [device](const std::array<bool, 3>& f) {
        if (device) device->set_draw_caution(f[0], f[1], f[2]);
    };
    reach.stop_warm_up = [this] { stop_warm_up(); };
    blank_check::step_self_check_down(check, raster_off_, reach);
}

}  // namespace pennon_render_software::hybrid
