#pragma once
// Glyphs of fonts: what stands for a character, how far the pen moves, and
// the outline, kept in its cheapest form until it is drawn or hit-tested.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "render/shape_distill.hpp"
#include "render/shape_handle.hpp"
#include "swf/types/shape.hpp"
#include "swf/value_types.hpp"

namespace pennon_font {

using pennon_common::tag_utils::SwfSlice;

// A glyph outline of a font file in font units, y pointing down (one unit is
// one twip), as the font reader walked it.
struct GlyphPath {
    enum class Op : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };
    struct Command {
        Op op = Op::MoveTo;
        // MoveTo/LineTo: p[0]; QuadTo: control p[0], end p[1]; CubicTo: p[0], p[1], end p[2].
        swf::Point<swf::Twips> p[3]{};
    };
    std::vector<Command> commands;
    // Every point the commands name, control points included.
    swf::Rectangle<swf::Twips> bounds{};
};

// The shape of a DefineFont1-3 glyph and a rectangle holding every point
// its records visit.
struct ShapeAndHull {
    const swf::types::Shape* shape = nullptr;
    swf::Rectangle<swf::Twips> hull{};
};

// One SWF glyph on its way from bytes to a drawable shape: Compact (unparsed
// bytes of the movie) to Glyph (records) to Shape, each step on first use.
class SwfGlyphOrShape {
public:
    enum class State : std::uint8_t { Compact, Glyph, Shape };

    static SwfGlyphOrShape compact(SwfSlice bytes);
    static SwfGlyphOrShape parsed(std::vector<swf::types::ShapeRecord> records);

    State state() const noexcept { return state_; }
    // Converts on first use; `record_bounds` are the bounds the glyph record carried.
    ShapeAndHull shape_and_hull(const std::optional<swf::Rectangle<swf::Twips>>& record_bounds);

private:
    State state_ = State::Glyph;
    SwfSlice bytes_;
    std::vector<swf::types::ShapeRecord> records_;
    swf::types::Shape shape_;
    swf::Rectangle<swf::Twips> hull_{};
};

// The rectangle holding `start` and, from a pen at (0, 0), every point the records visit,
// control points included; sums in 64 bits, saturated to the Twips range.
swf::Rectangle<swf::Twips> glyph_hull(const std::vector<swf::types::ShapeRecord>& records,
                                      swf::Rectangle<swf::Twips> start);

struct FittedSizes;
struct FittedKey;
struct FittedAnswer;
class FontAtlas;
struct FontAtlasGlyphData;
// A ready raster on a page of the glyph atlas (atlas.hpp).
using FontAtlasGlyph = std::shared_ptr<const FontAtlasGlyphData>;

// A glyph's fitted rasters by key (fitted.hpp), made at its first fitted
// draw. A copied glyph starts without rasters.
class FittedGlyphs {
public:
    FittedGlyphs();
    ~FittedGlyphs();
    FittedGlyphs(const FittedGlyphs&);
    FittedGlyphs& operator=(const FittedGlyphs&);
    FittedGlyphs(FittedGlyphs&&) noexcept;
    FittedGlyphs& operator=(FittedGlyphs&&) noexcept;

    // The raster for `key`, made on a miss under the cache's policy; `outline`
    // gives the glyph's fill outline when one must be rasterised.
    FittedAnswer get(
        const FittedKey& key, std::uint32_t generation, FontAtlas& atlas, float em,
        const std::function<std::optional<std::vector<std::vector<pennon_render::DrawCommand>>>()>& outline);
    // The release of render data not used lately: keeps the entries used since
    // the last one (clearing their marks); the cache goes when none is left.
    void release_unused();
    // After a full atlas: drops the entries not drawn in `generation`.
    void drop_not_drawn(std::uint32_t generation);
    const FittedSizes* sizes() const noexcept { return sizes_.get(); }

private:
    std::unique_ptr<FittedSizes> sizes_;
};

struct Glyph {
    // None (no outline), an SWF glyph, a font file's outline, or a raster a
    // font renderer placed on the glyph atlas.
    std::variant<std::monostate, std::shared_ptr<SwfGlyphOrShape>, std::shared_ptr<const GlyphPath>, FontAtlasGlyph>
        shape;
    std::int32_t advance = 0;  // font units
    char32_t character = 0;
    // DefineFont1-3: the record's code and bounds.
    std::uint16_t code = 0;
    std::optional<swf::Rectangle<swf::Twips>> bounds;

    // The shape registered with the renderer that drew the glyph last; made
    // again for another renderer or when the renderer asks.
    mutable pennon_render::ShapeHandle render_handle;
    mutable const void* render_owner = nullptr;
    // Rasters of an SWF glyph drawn fitted.
    mutable FittedGlyphs fitted;

    SwfGlyphOrShape* swf_shape() const {
        auto* p = std::get_if<std::shared_ptr<SwfGlyphOrShape>>(&shape);
        return p ? p->get() : nullptr;
    }
    const GlyphPath* path() const {
        auto* p = std::get_if<std::shared_ptr<const GlyphPath>>(&shape);
        return p ? p->get() : nullptr;
    }
    const FontAtlasGlyphData* atlas_glyph() const {
        auto* p = std::get_if<FontAtlasGlyph>(&shape);
        return p ? p->get() : nullptr;
    }
};

// A glyph found by character: borrowed from its font, or shared with a face's cache.
class GlyphRef {
public:
    GlyphRef() = default;
    explicit GlyphRef(const Glyph* g) : glyph_(g) {}
    explicit GlyphRef(std::shared_ptr<const Glyph> g) : glyph_(g.get()), shared_(std::move(g)) {}

    explicit operator bool() const noexcept { return glyph_ != nullptr; }
    const Glyph* operator->() const noexcept { return glyph_; }
    const Glyph& operator*() const noexcept { return *glyph_; }
    const Glyph* get() const noexcept { return glyph_; }
    const std::shared_ptr<const Glyph>& shared() const noexcept { return shared_; }

private:
    const Glyph* glyph_ = nullptr;
    std::shared_ptr<const Glyph> shared_;
};

}  // namespace pennon_font
