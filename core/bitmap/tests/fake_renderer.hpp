/*
 * Tests set the public fields to choose the renderer's answers about memory and read-back, run
 * bitmap code against it, then read the counters and regions. Nothing is drawn, and updated pixels
 * are dropped with just their region kept.
 */
#pragma once
// A renderer that records texture registrations, region updates and read-backs,
// and hands back pixels it was told to hold for a pending GPU draw.
#include <cstdint>
#include <vector>

#include "render/backend.hpp"

namespace pennon_bitmap_test {

// The test fills in `rows` and the matching `stride` before the read-back; the default stride is
// 0.
struct FakeSync final : pennon_render::SyncHandle {
    std::vector<std::uint8_t> rows;
    std::uint32_t stride = 0;
};

class RecordingRenderer final : public pennon_render::NullRenderer {
public:
    RecordingRenderer() : NullRenderer({1, 1, 1.0}) {}

    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap(
        pennon_render::Bitmap bitmap) override {
        ++registered;
        // Read before the move below, which may leave the bitmap's data empty.
        last_registered_bytes = bitmap.data.size();
        return NullRenderer::register_bitmap(std::move(bitmap));
    }
    std::expected<void, pennon_render::Error> update_texture(const pennon_render::BitmapHandle&, pennon_render::Bitmap,
                                                             pennon_render::PixelRegion region) override {
        updates.push_back(region);
        return {};
    }
    std::expected<void, pennon_render::Error> resolve_sync_handle(std::unique_ptr<pennon_render::SyncHandle> handle,
                                                                  pennon_render::PixelReadback readback) override {
        // Counted before the failure check, so failed attempts count too.
        ++readbacks;
        if (fail_readback) return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::DeviceLost));
        // The cast is unchecked: each handle that gets here must be a FakeSync.
        auto* s = static_cast<FakeSync*>(handle.get());
        readback(s->rows, s->stride);
        return {};
    }

    bool is_short_of_memory() const override { return short_of_memory; }
    bool memory_is_tight() const override { return tight; }
    std::pair<bool, float> memory_saving() const override { return {saving, saving ? 0.5f : 1.0f}; }

    bool short_of_memory = false;
    bool tight = false;
    bool saving = false;
    int registered = 0;
    std::size_t last_registered_bytes = 0;
    std::vector<pennon_render::PixelRegion> updates;
    int readbacks = 0;
    bool fail_readback = false;
};

}  // namespace pennon_bitmap_test
