/*
 * Takes the place of a real renderer in tests: it counts bitmap registrations and texture updates,
 * keeps the latest bitmap from either, and hands out handles that a test can mark as needing to be
 * remade. The renderer and its callers share those handles, so a flag set through the list is seen
 * by whoever holds the handle.
 */
#pragma once
// Test support: a renderer that records bitmap registrations and updates.
#include <memory>
#include <vector>

#include "render/backend.hpp"

namespace video_test {

class FlagHandle final : public pennon_render::BitmapHandleImpl {
public:
    bool needs_remaking() const override { return remake; }
    bool remake = false;
};

class RecordingRenderer final : public pennon_render::NullRenderer {
public:
    RecordingRenderer() : NullRenderer(pennon_render::ViewportSize{}) {}

    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap(
        pennon_render::Bitmap bitmap) override {
        // The failure is used up by one call, which counts nothing and leaves the last bitmap
        // alone.
        if (fail_next) {
            fail_next = false;
            return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::TooLarge));
        }
        ++registrations;
        last = std::move(bitmap);
        auto h = std::make_shared<FlagHandle>();
        handles.push_back(h);
        return h;
    }
    std::expected<void, pennon_render::Error> update_texture(const pennon_render::BitmapHandle& handle,
                                                             pennon_render::Bitmap bitmap,
                                                             pennon_render::PixelRegion region) override {
        // The handle is not looked at, and updates always succeed.
        ++updates;
        last_region = region;
        last = std::move(bitmap);
        return {};
    }

    int registrations = 0;
    int updates = 0;
    bool fail_next = false;
    pennon_render::Bitmap last;
    pennon_render::PixelRegion last_region;
    // In order of registration; shared ownership keeps them alive with the renderer.
    std::vector<std::shared_ptr<FlagHandle>> handles;
};

}  // namespace video_test
