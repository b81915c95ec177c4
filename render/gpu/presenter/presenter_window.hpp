#pragma once
// The window target the hybrid renderer's uploads write through: the
// presenter's target texture, written through its staging belt when it has
// one and by the queue otherwise, submitted with the presenter's `send`.
#include "render/gpu/presenter/presenter.hpp"
#include "render/gpu/presenter/show_times.hpp"
#include "render/software/window/window_upload.hpp"

#include <optional>
#include <span>
#include <vector>

namespace pennon_render_gpu {

// The upload settings of a strategy: whole rectangles unless bands are asked
// for without a belt, the last row apart when split, writes capped in pieces.
pennon_render_software::hybrid::UploadSettings upload_settings(const Uploads& uploads, bool has_belt, bool banded);

template <class T>
class PresenterWindow final : public pennon_render_software::hybrid::WindowTarget {
public:
    explicit PresenterWindow(Presenter<T>& presenter) : presenter_(presenter) {}

    // Uploads the changed rectangles of a CPU picture (RGBA words, red in the
    // low byte) as the presenter's strategy says, and submits them.
    pennon_render_software::hybrid::UploadStats upload(
        std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
        std::span<const pennon_render_software::engine::PixelRect> rects);
    ShowTimes& times() { return times_; }

    // --- WindowTarget ---
    bool lost() const override;
    void replace_lost_device() override;
    bool needs_whole() const override { return presenter_.target_changed; }
    void took_whole() override { presenter_.target_changed = false; }
    std::uint32_t width() const override { return presenter_.target_size.first; }
    std::uint32_t height() const override { return presenter_.target_size.second; }
    pennon_render_software::hybrid::TargetFormat format() const override;
    std::string_view format_name() const override;
    void write(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
               std::span<const std::uint8_t> bytes) override;
    Staged stage(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows) override;
    bool write_with(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                    const RowsFill& fill) override;
    void submit() override;

private:
    const pennon_webgpu::Texture& texture();
    Presenter<T>& presenter_;
    ShowTimes times_;
    bool said_format_ = false;
    pennon_webgpu::Texture texture_;  // of the show under way
    std::optional<pennon_webgpu::CommandEncoder> encoder_;
    pennon_platform::Instant submitted_at_{};
    pennon_platform::Duration submit_took_{0};
};

}  // namespace pennon_render_gpu
