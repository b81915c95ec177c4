#pragma once
// Small flat-coloured outlines (glyphs above all) drawn from a coverage atlas
// rather than from their triangles: each is painted once per scale, subpixel
// offset and quality by the CPU renderer, so that its edges on the GPU are
// the CPU's own, and drawn as a bitmap at a whole pixel.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"
#include "render/command_list.hpp"
#include "render/matrix.hpp"
#include "render/shape_distill.hpp"
#include "render/shape_handle.hpp"
#include "render/view_types.hpp"
#include "swf/types/shape.hpp"

namespace pennon_render_gpu {

// A small shape kept for the painter: glyphs (one solid fill), and fills and strokes of
// colours and gradients.
struct GlyphOutline {
    pennon_render::DistilledShape shape;  // its paths' styles are `fills` and `lines`
    std::deque<swf::types::FillStyle> fills;
    std::deque<swf::types::LineStyle> lines;
    pennon_render::ShapeHandle painted;                       // the painter's registration, made on first use
    std::int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // every point's bounds, twips
    bool flat = false;                                        // one fill of a solid colour
    // The widest stroke (twips), whether one keeps its width however scaled, and how far past
    // half its width a join or cap may reach (in half widths).
    std::int32_t stroke_width = 0;
    bool stroke_unscaled = false;
    float stroke_reach = 0;

    GlyphOutline() = default;
    GlyphOutline(const GlyphOutline&) = delete;
    GlyphOutline& operator=(const GlyphOutline&) = delete;

    // Whether a tile painted without the colour transform, then drawn under it, is the shape
    // drawn under it: an added alpha would tint a tile's clear pixels; a flat fill whose colour the
    // transform replaces is drawn by the CPU in a layer summing its edges; the layers of several
    // paths under a changed alpha, and gradients under a changed colour, are mixed otherwise.
    bool takes(const swf::ColorTransform& ct) const;
};

// The shape as the atlas keeps it: fills and strokes of solid colours and gradients, at most
// `kMostGlyphCommands` drawing commands in all; none for any other shape.
inline constexpr std::size_t kMostGlyphCommands = 1024;
std::shared_ptr<GlyphOutline> glyph_outline_of(const pennon_render::DistilledShape& shape);

// Draws outlines on the CPU: every one of `items` into a transparent `width` x `height`
// picture, premultiplied RGBA rows of `width` * 4 bytes; none when it could not. As a mask,
// the picture is opaque white where the items as one mask cover it (by the CPU's mask rules:
// fills of any paint, their overlaps covered, strokes left out) and clear elsewhere.
class GlyphPainter {
public:
    struct Item {
        GlyphOutline* outline = nullptr;
        pennon_render::Matrix matrix;  // into the picture
        std::uint64_t id = 0;          // the outline's shape: a kept picture is found by it
    };
    enum class PaintAs : std::uint8_t { Outlines, Mask };
    virtual ~GlyphPainter() = default;
    virtual std::optional<std::vector<std::uint8_t>> paint(std::span<const Item> items, std::uint32_t width,
                                                           std::uint32_t height, pennon_render::StageQuality quality,
                                                           PaintAs as) = 0;
};

// The painter on a CPU renderer of its own, made on first use.
std::unique_ptr<GlyphPainter> cpu_glyph_painter();

class GlyphAtlas {
public:
    static constexpr std::uint32_t kPageSide = 1024;
    static constexpr std::uint32_t kMostPages = 4;
    // A tile's largest side in pixels: larger outlines keep their triangles.
    static constexpr std::uint32_t kLargestTile = 160;
    // New tiles' pixels a frame may paint; past them, new outlines keep their triangles until the next.
    static constexpr std::uint64_t kNewPixelsPerFrame = 2u << 20;
    // Pictures' new pixels a frame may paint (four masks of a 1920 x 1080 stage), and the pixels of
    // pictures kept for the frames after.
    static constexpr std::uint64_t kPicturePixelsPerFrame = 8u << 20;
    static constexpr std::uint64_t kMostKeptPicturePixels = 16u << 20;

    struct Hooks {
        // A transparent page texture.
        std::function<std::optional<pennon_render::BitmapHandle>(std::uint32_t, std::uint32_t)> make_page;
        // Regions of the page, each within `area`, from a picture of `area` in rows of `stride` bytes: at
        // once, so that a frame's new tiles cost a page one upload.
        std::function<void(const pennon_render::BitmapHandle&, std::span<const pennon_render::PixelRegion> regions,
                           pennon_render::PixelRegion area, std::span<const std::uint8_t>, std::uint32_t stride)>
            write;
    };

    // Where an outline's tile is drawn: its page's region at whole pixel (x, y) of the target.
    struct Placed {
        pennon_render::BitmapHandle page;
        pennon_render::PixelRegion region;
        std::int32_t x = 0, y = 0;
    };

    GlyphAtlas(Hooks hooks, std::unique_ptr<GlyphPainter> painter);
    ~GlyphAtlas();

    // The tile of `outline` (of shape `id`) under `matrix` (turned, skewed or mirrored too), placed and
    // queued for painting when new; none when the tile is too large, a new one would miss the
    // target's pixels `target` (left to the triangles, which cost nothing there), the frame has
    // painted its share or the pages are full.
    std::optional<Placed> place(std::uint64_t id, const std::shared_ptr<GlyphOutline>& outline,
                                const pennon_render::Matrix& matrix, pennon_render::StageQuality quality,
                                pennon_render::PixelRegion target);
    // A turned, skewed or mirrored outline too large for a tile as a picture of its own (its pixels
    // within `target`, painted out of the frame's share of pictures' pixels, kept while drawn);
    // none when it is upright or fits a tile, or past the share.
    std::optional<Placed> place_picture(std::uint64_t id, const std::shared_ptr<GlyphOutline>& outline,
                                        const pennon_render::Matrix& matrix, pennon_render::StageQuality quality,
                                        pennon_render::PixelRegion target);
    // Paints the queued tiles into their pages: before any draw placed since is submitted.
    void paint_pending();
    // The items painted by the CPU into a transparent `width` x `height` bitmap of their own (outside
    // the pages), out of the frame's share of new pictures' pixels; none past the share or when it
    // could not be made or painted. A picture drawn last frame or this one of the same shapes under
    // the same matrices, size, quality and kind is that one again, painted no more.
    std::optional<pennon_render::BitmapHandle> paint_picture(std::span<const GlyphPainter::Item> items,
                                                             std::uint32_t width, std::uint32_t height,
                                                             pennon_render::StageQuality quality,
                                                             GlyphPainter::PaintAs as);
    // Between frames: when the pages filled, the one drawn from longest ago starts over; pages of a
    // lost device are all let go of.
    void begin_frame();
    // Forgets every tile (a new device).
    void reset();

    std::size_t tiles() const { return tiles_.size(); }
    std::size_t pages() const { return pages_.size(); }
    std::size_t kept_pictures() const { return pictures_.size(); }

private:
    struct Key {
        std::uint64_t id;
        std::uint32_t a, b, c, d;  // the matrix's bits
        std::uint8_t fx, fy;       // twips past the whole pixel
        std::uint8_t quality;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Tile {
        std::uint32_t page = 0;
        pennon_render::PixelRegion region;
        std::int32_t ox = 0, oy = 0;  // the tile's corner from the outline's whole pixel
    };
    struct Shelf {
        std::uint32_t y = 0, height = 0, x = 0;
    };
    struct Page {
        pennon_render::BitmapHandle texture;
        std::vector<Shelf> shelves;
        std::uint32_t bottom = 0;
        std::uint64_t used = 0;  // the last frame drawing from it
    };
    struct Pending {
        Tile tile;
        std::shared_ptr<GlyphOutline> outline;
        pennon_render::Matrix matrix;  // scale and subpixel offset
        pennon_render::StageQuality quality;
    };

    struct KeptPicture {
        std::vector<std::uint64_t> key;  // size, quality and kind, then each item's shape and matrix
        std::uint64_t hash = 0;
        std::uint64_t pixels = 0;
        pennon_render::BitmapHandle picture;
        std::uint64_t used = 0;  // the last frame drawing it
    };

    std::optional<Tile> allocate(std::uint32_t w, std::uint32_t h);
    void keep_picture(KeptPicture kept);

    Hooks hooks_;
    std::unique_ptr<GlyphPainter> painter_;
    std::unordered_map<Key, Tile, KeyHash> tiles_;
    std::vector<Page> pages_;
    std::vector<Pending> pending_;
    bool full_ = false;
    std::uint64_t new_pixels_ = 0;      // this frame's
    std::uint64_t picture_pixels_ = 0;  // this frame's
    std::vector<KeptPicture> pictures_;
    std::uint64_t kept_pixels_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace pennon_render_gpu
