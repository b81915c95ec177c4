/*
 * Carries one picture show from CPU pixels to a submission. `upload` prepares the device, then
 * hands this object to `upload_picture` as the target to write through. Bands go out either
 * through the queue (`write`, `write_with`) or into belt memory with copies recorded in `encoder_`
 * (`stage`). `submit` closes whatever was recorded, sends it and ends the show by letting go of
 * `encoder_` and `texture_`, so it has to come after the show's last band.
 */
#pragma once
// The member definitions of PresenterWindow<T>, for the sources that
// instantiate it: presenter_window.cpp for PictureTarget, the GUI shell for
// its movie view.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/presenter/presenter_window.hpp"

namespace pennon_render_gpu {

template <class T>
bool PresenterWindow<T>::lost() const {
    // The flag is read through the presenter's current device set on each call, so after a
    // replacement the new device answers.
    return presenter_.descriptors()->lost->load();
}

template <class T>
void PresenterWindow<T>::replace_lost_device() {
    // The belt goes before the device it was made on is replaced; a later `upload` makes another
    // if the strategy asks for one.
    presenter_.belt.reset();
    presenter_.replace_lost_device();
    // Set whatever the call above achieved, so `needs_whole` stays true until `took_whole` clears
    // it.
    presenter_.target_changed = true;
}

template <class T>
pennon_render_software::hybrid::TargetFormat PresenterWindow<T>::format() const {
    switch (presenter_.target().format()) {
        case pennon_webgpu::TextureFormat::Rgba8Unorm: return pennon_render_software::hybrid::TargetFormat::Rgba8;
        case pennon_webgpu::TextureFormat::Bgra8Unorm: return pennon_render_software::hybrid::TargetFormat::Bgra8;
        default: return pennon_render_software::hybrid::TargetFormat::Other;
    }
}

template <class T>
std::string_view PresenterWindow<T>::format_name() const {
    return presenter::format_name(presenter_.target().format());
}

template <class T>
const pennon_webgpu::Texture& PresenterWindow<T>::texture() {
    // Fetched once per show and kept until `submit`, so all bands land in one texture even if the
    // presenter would hand out another for the next show.
    if (!texture_) texture_ = presenter_.target_texture();
    return texture_;
}

template <class T>
void PresenterWindow<T>::write(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                               std::span<const std::uint8_t> bytes) {
    const auto t0 = pennon_platform::now();
    // Rows are packed tightly, `width * 4` bytes apart: queue writes are free of the 256-byte row
    // alignment that buffer copies need.
    presenter_.descriptors()->queue.write_texture({texture(), 0, {x, y, 0}}, bytes, {0, width * 4, rows},
                                                  {width, rows, 1});
    times_.band(pennon_platform::now() - t0, rows, bytes.size());
}

// The queue's path: the rows converted into its staging, one pass over them
// on this thread.
template <class T>
bool PresenterWindow<T>::write_with(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                                    const RowsFill& fill) {
    const auto t0 = pennon_platform::now();
    // `fill` must step by the `row_bytes` it is given, which need not equal `width * 4`; the
    // timing below counts pixel bytes only.
    presenter_.descriptors()->queue.write_texture_with(
        {texture(), 0, {x, y, 0}}, {width, rows, 1},
        [&](std::span<std::uint8_t> out, std::size_t row_bytes) { fill(out.data(), row_bytes); });
    times_.band(pennon_platform::now() - t0, rows, std::uint64_t{width} * 4 * rows);
    return true;
}

template <class T>
pennon_render_software::hybrid::WindowTarget::Staged PresenterWindow<T>::stage(std::uint32_t x, std::uint32_t y,
                                                                               std::uint32_t width,
                                                                               std::uint32_t rows) {
    // An empty result means there is no belt to stage through.
    if (!presenter_.belt) return {};
    const auto t0 = pennon_platform::now();
    // The first staged band opens the encoder and later bands of the show record into the same
    // one.
    if (!encoder_) encoder_ = presenter_.descriptors()->device.create_command_encoder("picture upload");
    auto bytes = presenter_.belt->write_rows(*encoder_, texture(), x, y, width, rows);
    // The clock stops before the caller fills the returned bytes, so filling them is not part of
    // the band's time.
    times_.band(pennon_platform::now() - t0, rows, std::uint64_t{width} * 4 * rows);
    return {bytes, Belt::padded_row(width)};
}

template <class T>
void PresenterWindow<T>::submit() {
    submitted_at_ = pennon_platform::now();
    std::vector<pennon_webgpu::CommandBuffer> buffers;
    // An encoder exists only if `stage` found a belt, so the belt can be used here unchecked. It
    // is finished before the copies that read from it are sent, and recalled only after the send.
    if (encoder_) {
        presenter_.belt->finish();
        buffers.push_back(encoder_->finish());
        encoder_.reset();
    }
    // Without a belt the queue's writes ride in the submission, empty or not.
    presenter_.send(std::move(buffers), std::nullopt);
    if (presenter_.belt) presenter_.belt->recall();
    texture_.reset();
    submit_took_ = pennon_platform::now() - submitted_at_;
}

template <class T>
pennon_render_software::hybrid::UploadStats PresenterWindow<T>::upload(
    std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
    std::span<const pennon_render_software::engine::PixelRect> rects) {
    const auto started = pennon_platform::now();
    auto& d = *presenter_.descriptors();
    d.gave(2);
    times_.start();
    // A show that never reaches `submit` then reports zero submit time, not the previous show's.
    submit_took_ = {};
    d.sync_submits();
    if (!d.lost->load()) {
        // A belt let go of under memory pressure is made again by the next upload.
        if (presenter_.uploads.belt && !presenter_.belt) presenter_.make_belt();
        if (auto rebind = presenter_.rebinder()) (*rebind)();
    }
    const pennon_render_software::engine::PixelRect whole{0, 0, width, height};
    // `whole` is a local that outlives the call below, so the span onto it stays valid.
    if (presenter_.uploads.whole) rects = std::span(&whole, 1);
    // The belt is looked at here, after it may have been remade above, so the settings match what
    // `stage` will find.
    const auto stats = pennon_render_software::hybrid::upload_picture(
        *this, upload_settings(presenter_.uploads, presenter_.belt.has_value(), presenter_.banded), pixels, width,
        height, rects, said_format_);
    // The total runs from the top of `upload`, so the wait in `sync_submits` and the belt's making
    // count towards a slow show.
    times_.finish(pennon_platform::now() - started, submit_took_, width, height);
    return stats;
}

}  // namespace pennon_render_gpu
