/*
 * Packs small pictures into one page bitmap and keeps a renderer's copy of that page current.
 * BitmapAtlas::allocate takes a rectangle from AtlasAllocator, clears it and hands out a
 * BitmapAtlasRegion, whose set_region writes pixels and whose destruction gives the rectangle
 * back. Changes gather in one dirty rectangle on the atlas. A caller first gets a handle from
 * handle_unsynced, which registers the whole page if needed, then calls sync to send the dirty
 * part.
 */
#include "render/bitmap_atlas.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/log.hpp"

namespace pennon_render {

namespace {
constexpr const char* kBitmapAtlasTarget = "render::bitmap";
std::size_t bytes_per_pixel(BitmapFormat f) { return f == BitmapFormat::Rgb ? 3 : 4; }
}  // namespace

// An alignment of 0 becomes 1, since allocate divides by it.
AtlasAllocator::AtlasAllocator(std::uint32_t width, std::uint32_t height, std::uint32_t small_below,
                               std::uint32_t large_from, std::uint32_t alignment)
    : small_below_(small_below), large_from_(large_from), alignment_(std::max<std::uint32_t>(alignment, 1)) {
    // A page with a zero side gets no free rectangle, so nothing can be allocated from it.
    if (width > 0 && height > 0) add_free({0, 0, width, height});
}

// Judged by the longer side: with limits 32 and 256, 31x10 is class 0, 32x10 class 1 and 256x1
// class 2. A rectangle that holds another is never in a lower class, which lets allocate skip the
// smaller lists.
int AtlasAllocator::size_class(std::uint32_t w, std::uint32_t h) const {
    std::uint32_t m = std::max(w, h);
    return m < small_below_ ? 0 : m >= large_from_ ? 2 : 1;
}

void AtlasAllocator::add_free(Rect r) {
    // Splits in allocate can leave pieces with a zero side; they are dropped here so the callers
    // needn't check.
    if (r.w == 0 || r.h == 0) return;
    free_[size_class(r.w, r.h)].push_back(r);
}

std::optional<std::pair<std::uint32_t, AtlasAllocator::Rect>> AtlasAllocator::allocate(std::uint32_t w,
                                                                                       std::uint32_t h) {
    if (w == 0 || h == 0 || w > std::uint32_t{INT32_MAX} || h > std::uint32_t{INT32_MAX}) return std::nullopt;
    // Rounds up in 64 bits, so a side near the 32-bit limit can't wrap. With alignment 4, 10
    // becomes 12.
    auto align = [&](std::uint32_t v) -> std::uint64_t {
        return (std::uint64_t{v} + alignment_ - 1) / alignment_ * alignment_;
    };
    std::uint64_t aw = align(w), ah = align(h);
    // Free rectangles of the request's class and larger can hold it; smaller classes can't.
    int best_class = -1;
    std::size_t best = 0;
    std::uint64_t best_left = std::numeric_limits<std::uint64_t>::max();
    // Stops at the first class with a fit, so a large rectangle is cut only when the smaller
    // classes can't serve. Within a class a matching side wins at once; otherwise the smallest
    // leftover on either side does.
    for (int c = size_class(w, h); c < 3 && best_class < 0; ++c) {
        for (std::size_t i = 0; i < free_[c].size(); ++i) {
            const Rect& r = free_[c][i];
            if (r.w < aw || r.h < ah) continue;
            if (r.w == aw || r.h == ah) {
                best_class = c;
                best = i;
                best_left = 0;
                break;
            }
            std::uint64_t left = std::min(r.w - aw, r.h - ah);
            if (left < best_left) {
                best_left = left;
                best = i;
                best_class = c;
            }
        }
    }
    if (best_class < 0) {
        // A smaller class may still hold it once merged.
        return std::nullopt;
    }
    Rect r = free_[best_class][best];
    // The order inside a class doesn't matter, so the last entry fills the hole.
    free_[best_class][best] = free_[best_class].back();
    free_[best_class].pop_back();
    Rect out{r.x, r.y, static_cast<std::uint32_t>(aw), static_cast<std::uint32_t>(ah)};
    // Split along the shorter leftover so the larger piece stays whole.
    if (r.w - aw < r.h - ah) {
        // 90x20 out of 100x100 leaves 10 beside and 80 below: the pieces are 10x20 and 100x80.
        add_free({r.x + out.w, r.y, r.w - out.w, out.h});
        add_free({r.x, r.y + out.h, r.w, r.h - out.h});
    } else {
        // 20x90 out of 100x100 leaves pieces of 80x100 and 20x10.
        add_free({r.x + out.w, r.y, r.w - out.w, r.h});
        add_free({r.x, r.y + out.h, out.w, r.h - out.h});
    }
    // The lowest unused id is taken again, so an id names an allocation only until it is freed.
    std::uint32_t id = 0;
    while (id < live_.size() && live_[id]) ++id;
    if (id == live_.size()) live_.emplace_back();
    live_[id] = out;
    return std::pair{id, out};
}

void AtlasAllocator::free(std::uint32_t id) {
    // An unknown or already freed id is ignored; otherwise the same rectangle could enter the free
    // lists twice.
    if (id >= live_.size() || !live_[id]) return;
    add_free(*live_[id]);
    live_[id].reset();
    merge_free();
}

bool AtlasAllocator::is_empty() const {
    return std::none_of(live_.begin(), live_.end(), [](const auto& r) { return r.has_value(); });
}

// Pools the free rectangles of all classes, joins pairs that share a whole edge until none is
// left, then files them again, since a joined one may belong to a larger class.
void AtlasAllocator::merge_free() {
    std::vector<Rect> all;
    for (auto& c : free_) {
        all.insert(all.end(), c.begin(), c.end());
        c.clear();
    }
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < all.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < all.size() && !merged; ++j) {
                Rect& a = all[i];
                const Rect& b = all[j];
                // 10x20 at x 0 and 5x20 at x 10 in the same row become 15x20 at x 0.
                if (a.y == b.y && a.h == b.h && (a.x + a.w == b.x || b.x + b.w == a.x)) {
                    a = {std::min(a.x, b.x), a.y, a.w + b.w, a.h};
                    merged = true;
                } else if (a.x == b.x && a.w == b.w && (a.y + a.h == b.y || b.y + b.h == a.y)) {
                    a = {a.x, std::min(a.y, b.y), a.w, a.h + b.h};
                    merged = true;
                }
                if (merged) {
                    // j is above i, so filling its slot from the back leaves the joined rectangle
                    // in place. The search then restarts, as the joined one may now fit a
                    // neighbour already passed over.
                    all[j] = all.back();
                    all.pop_back();
                }
            }
    }
    for (const auto& r : all) add_free(r);
}

std::shared_ptr<BitmapAtlas> BitmapAtlas::create(std::uint32_t width, std::uint32_t height, BitmapFormat format,
                                                 std::uint32_t small_below, std::uint32_t large_from,
                                                 std::uint32_t alignment) {
    Bitmap page{std::vector<std::uint8_t>(std::size_t{width} * height * bytes_per_pixel(format)), width, height,
                format};
    return std::shared_ptr<BitmapAtlas>(
        new BitmapAtlas(std::move(page), AtlasAllocator(width, height, small_below, large_from, alignment)));
}

void BitmapAtlas::mark_dirty(const PixelRegion& r) {
    if (dirty_) dirty_->union_with(r);
    else dirty_ = r;
}

std::unique_ptr<BitmapAtlasRegion> BitmapAtlas::allocate(std::uint32_t width, std::uint32_t height) {
    auto a = allocator_.allocate(width, height);
    if (!a) return nullptr;
    const auto& r = a->second;
    std::size_t bpp = bytes_per_pixel(page_.format);
    // A freed region's pixels stay in the page, so they are cleared before the space is used
    // again.
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y)
        std::memset(&page_.data[(std::size_t{y} * page_.width + r.x) * bpp], 0, std::size_t{r.w} * bpp);
    PixelRegion rect{r.x, r.y, r.x + r.w, r.y + r.h};
    mark_dirty(rect);
    return std::make_unique<BitmapAtlasRegion>(shared_from_this(), a->first, rect);
}

// The region shares ownership of the atlas, so the allocator still exists here.
BitmapAtlasRegion::~BitmapAtlasRegion() { atlas_->allocator_.free(id_); }

bool BitmapAtlasRegion::set_region(const Bitmap& src) {
    Bitmap& page = atlas_->page_;
    std::size_t bpp = bytes_per_pixel(page.format);
    // In 64 bits, so the sums below can't wrap. A region 10 wide takes a source up to 9 wide, in
    // its columns 1 to 9.
    std::uint64_t x = std::uint64_t{rect_.x_min} + 1, y = std::uint64_t{rect_.y_min} + 1;
    bool format_ok = src.format == page.format &&
                     (page.format == BitmapFormat::Rgb || page.format == BitmapFormat::Rgba) &&
                     src.data.size() >= std::size_t{src.width} * src.height * bpp;
    bool fits = x + src.width <= rect_.x_max && y + src.height <= rect_.y_max && rect_.x_max <= page.width &&
                rect_.y_max <= page.height;
    if (!format_ok || !fits) {
        PENNON_WARN(kBitmapAtlasTarget, "Refused a {}x{} {} picture for an atlas region {}x{} of a {} page", src.width,
                    src.height, bitmap_format_name(src.format), rect_.width(), rect_.height(),
                    bitmap_format_name(page.format));
        return false;
    }
    for (std::uint32_t row = 0; row < src.height; ++row)
        std::memcpy(&page.data[((y + row) * page.width + x) * bpp], &src.data[std::size_t{row} * src.width * bpp],
                    std::size_t{src.width} * bpp);
    atlas_->mark_dirty(rect_);
    return true;
}

std::optional<BitmapHandle> BitmapAtlas::handle_unsynced(const Register& register_page) {
    if (!handle_ || (*handle_)->is_lost()) {
        // Cleared first, so a failed registration leaves no handle and the next call tries again.
        handle_.reset();
        auto h = register_page(page_);
        if (!h) {
            PENNON_WARN(kBitmapAtlasTarget, "Failed to register a bitmap atlas: {}", h.error().display());
            return std::nullopt;
        }
        handle_ = *h;
        // Registration was given the whole page, so no change is pending.
        dirty_.reset();
    }
    return handle_;
}

void BitmapAtlas::sync(const Update& update) {
    // Without a handle the dirty rectangle is kept.
    if (!handle_ || !dirty_) return;
    PixelRegion r = *dirty_;
    dirty_.reset();
    auto res = update(*handle_, page_, r);
    if (!res) PENNON_WARN(kBitmapAtlasTarget, "Failed to update atlas texture: {}", res.error().display());
}

}  // namespace pennon_render
