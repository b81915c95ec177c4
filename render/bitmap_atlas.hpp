#pragma once
// Many small pictures (the glyphs of fitted text) packed into one page bitmap
// that is registered once with a renderer and updated region by region.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/backend.hpp"
#include "render/bitmap.hpp"

namespace pennon_render {

// Guillotine packing with free rectangles kept in three size classes.
class AtlasAllocator {
public:
    struct Rect {
        std::uint32_t x = 0, y = 0, w = 0, h = 0;
    };
    AtlasAllocator(std::uint32_t width, std::uint32_t height, std::uint32_t small_below, std::uint32_t large_from,
                   std::uint32_t alignment);
    // The allocation id and its rectangle, or none when nothing fits.
    std::optional<std::pair<std::uint32_t, Rect>> allocate(std::uint32_t w, std::uint32_t h);
    void free(std::uint32_t id);
    // No allocation is live: the page is one free rectangle again.
    bool is_empty() const;

private:
    int size_class(std::uint32_t w, std::uint32_t h) const;
    void add_free(Rect r);
    void merge_free();
    std::uint32_t small_below_, large_from_, alignment_;
    std::vector<Rect> free_[3];
    std::vector<std::optional<Rect>> live_;
};

class BitmapAtlas;

class BitmapAtlasRegion {
public:
    BitmapAtlasRegion(std::shared_ptr<BitmapAtlas> atlas, std::uint32_t id, PixelRegion rect)
        : atlas_(std::move(atlas)), id_(id), rect_(rect) {}
    ~BitmapAtlasRegion();
    BitmapAtlasRegion(const BitmapAtlasRegion&) = delete;
    BitmapAtlasRegion& operator=(const BitmapAtlasRegion&) = delete;

    const PixelRegion& rect() const { return rect_; }
    // Copies `source` into the page one pixel inside the region. A source of
    // another format than the page's, or one that doesn't fit, is refused with a
    // warning (false) and nothing is written.
    bool set_region(const Bitmap& source);

private:
    std::shared_ptr<BitmapAtlas> atlas_;
    std::uint32_t id_;
    PixelRegion rect_;
};

class BitmapAtlas : public std::enable_shared_from_this<BitmapAtlas> {
public:
    using Register = std::function<std::expected<BitmapHandle, Error>(const Bitmap& page)>;
    using Update = std::function<std::expected<void, Error>(const BitmapHandle&, const Bitmap& page, PixelRegion)>;

    // Format Rgb or Rgba.
    static std::shared_ptr<BitmapAtlas> create(std::uint32_t width, std::uint32_t height, BitmapFormat format,
                                               std::uint32_t small_below = 32, std::uint32_t large_from = 256,
                                               std::uint32_t alignment = 1);
    std::unique_ptr<BitmapAtlasRegion> allocate(std::uint32_t width, std::uint32_t height);
    std::optional<BitmapHandle> handle_unsynced(const Register& register_page);
    void sync(const Update& update);

    const Bitmap& page() const { return page_; }
    bool is_empty() const { return allocator_.is_empty(); }
    std::optional<PixelRegion> dirty() const { return dirty_; }

private:
    friend class BitmapAtlasRegion;
    BitmapAtlas(Bitmap page, AtlasAllocator allocator) : page_(std::move(page)), allocator_(std::move(allocator)) {}
    void mark_dirty(const PixelRegion& r);
    Bitmap page_;
    AtlasAllocator allocator_;
    std::optional<BitmapHandle> handle_;
    std::optional<PixelRegion> dirty_;
};

}  // namespace pennon_render
