#pragma once
// The renderer's bitmaps and textures: registering pixels, blank and frame
// textures, and replacing a region of one.
#include <cstdint>
#include <expected>
#include <span>

#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"
#include "render/render_error.hpp"

namespace pennon_render {

class BitmapBackend {
public:
    virtual ~BitmapBackend() = default;

    // A blank (transparent) texture of this size; fails when too large or when
    // memory is refused.
    virtual std::expected<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) = 0;
    // A temporary target of BitmapData.draw; fails as create_empty_texture.
    virtual std::expected<BitmapHandle, Error> create_texture_for_draw(std::uint32_t width, std::uint32_t height) {
        return create_empty_texture(width, height);
    }
    // A texture a frame is drawn into; fails as create_empty_texture.
    virtual std::expected<BitmapHandle, Error> create_frame_texture(std::uint32_t width, std::uint32_t height) = 0;
    // Takes the pixels over; fails when too large, on a lost device or without memory.
    virtual std::expected<BitmapHandle, Error> register_bitmap(Bitmap bitmap) = 0;
    // A glyph or text picture; as register_bitmap.
    virtual std::expected<BitmapHandle, Error> register_text_bitmap(Bitmap bitmap) = 0;
    // Pixels the player never reads back; as register_bitmap.
    virtual std::expected<BitmapHandle, Error> register_bitmap_drawn_only(Bitmap bitmap) = 0;
    // Replaces the `region` of a registered bitmap with the new pixels (taken
    // over); on failure the bitmap keeps its old pixels.
    virtual std::expected<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap,
                                                      PixelRegion region) = 0;
    // The same from straight RGBA rows of `width` x `height` that stay the
    // caller's. A backend that can read just the region's rows saves a copy
    // of the whole picture at each small change of a large bitmap.
    virtual std::expected<void, Error> update_texture_rows(const BitmapHandle& handle,
                                                           std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                           std::uint32_t height, PixelRegion region) {
        return update_texture(handle, Bitmap::make(width, height, BitmapFormat::Rgba, {rgba.begin(), rgba.end()}),
                              region);
    }
};

}  // namespace pennon_render
