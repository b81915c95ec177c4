/*
 * Gives the damage tests a renderer that draws nothing: fake bitmaps and shapes hold plain facts,
 * and two views read them through the CPU and GPU interfaces. Tests build commands with the pixel
 * helpers, join them with `list_of` and record them against one of the views. Versions and extents
 * can be changed through the shared handle between two recordings.
 */
#pragma once
// Bitmaps and shapes of a pretend renderer, both renderers' views of them, and
// short ways to write commands in pixels.
#include <memory>
#include <ostream>
#include <vector>

#include "render/command_list.hpp"
#include "render/damage/drawn_bounds.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/damage/soft_bounds.hpp"

namespace pennon_render::damage {
// Stands in the namespace of `Rect` because GoogleTest finds it by argument-dependent lookup, so
// failed checks print readable coordinates.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x_min << ", " << r.y_min << ", " << r.x_max << ", " << r.y_max << ")";
}
}  // namespace pennon_render::damage

namespace pennon_render::damage::testing {

// The cast drops any part of a twip toward zero: 0.99 pixels are 19.8 twips and become 19.
inline swf::Twips px(double pixels) { return swf::Twips{static_cast<std::int32_t>(pixels * 20)}; }
// Takes the corners as x, y, x, y, but `TwipsRect` is filled with both x values first, then both y
// values.
inline TwipsRect twips(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return {swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}
inline TwipsRect pixels(double x0, double y0, double x1, double y1) { return {px(x0), px(x1), px(y0), px(y1)}; }

struct FakeBitmap final : BitmapHandleImpl {
    FakeBitmap(std::uint32_t w, std::uint32_t h, std::uint64_t v = 1) : width(w), height(h), version(v) {}
    std::uint32_t width, height;
    std::uint64_t version;
};

// Another renderer's bitmap.
struct ForeignBitmap final : BitmapHandleImpl {};

struct FakeShape final : ShapeHandleImpl {
    // Both views start from the same bounds, and the mesh counts as built. After that `bounds`
    // serves the CPU view and `extent` the GPU view, so changing one leaves the other alone.
    explicit FakeShape(TwipsRect b) : bounds(b) {
        extent.bounds = b;
        extent.built = true;
    }
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
    TwipsRect bounds;
    std::vector<BitmapHandle> fills;
    ShapeExtent extent;  // as the GPU mesh sees it
    Work work{3, 120, false};
};

struct ForeignShape final : ShapeHandleImpl {
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
};

// The pointer casts turn another renderer's handle into nullopt or a count of 0. `fill_bitmap` is
// stricter: a foreign shape or an index past the end throws, and the reference it returns points
// into the shape's own vector.
struct Soft final : SoftDrawables {
    std::optional<SoftBitmapFacts> bitmap(const BitmapHandle& b) const override {
        auto* f = dynamic_cast<const FakeBitmap*>(b.get());
        if (!f) return std::nullopt;
        return SoftBitmapFacts{f->version, f->width, f->height};
    }
    std::optional<TwipsRect> shape_bounds(const ShapeHandle& s) const override {
        auto* f = dynamic_cast<const FakeShape*>(s.get());
        if (!f) return std::nullopt;
        return f->bounds;
    }
    std::size_t fill_bitmap_count(const ShapeHandle& s) const override {
        auto* f = dynamic_cast<const FakeShape*>(s.get());
        return f ? f->fills.size() : 0;
    }
    const BitmapHandle& fill_bitmap(const ShapeHandle& s, std::size_t i) const override {
        return dynamic_cast<const FakeShape&>(*s).fills.at(i);
    }
};

// Unlike the CPU view, this one casts by reference, so a foreign handle throws std::bad_cast.
struct Gpu final : GpuDrawables {
    ShapeExtent extent(const ShapeHandle& s) const override { return dynamic_cast<const FakeShape&>(*s).extent; }
    Work mesh_work(const ShapeHandle& s) const override { return dynamic_cast<const FakeShape&>(*s).work; }
    std::uint64_t mesh_bitmap_versions(const ShapeHandle& s) const override {
        std::uint64_t sum = 0;
        for (const auto& b : dynamic_cast<const FakeShape&>(*s).fills) sum += texture_version(b);
        return sum;
    }
    std::uint64_t texture_version(const BitmapHandle& b) const override {
        return dynamic_cast<const FakeBitmap&>(*b).version;
    }
    std::array<std::uint32_t, 2> texture_size(const BitmapHandle& b) const override {
        const auto& f = dynamic_cast<const FakeBitmap&>(*b);
        return {f.width, f.height};
    }
};

// The scale also serves as a size, since `rect` draws a unit square through this matrix: a scale
// of 5 makes it 5 pixels wide.
inline Matrix at(double x, double y, float sx = 1, float sy = 1) {
    Matrix m;
    m.a = sx;
    m.d = sy;
    m.tx = px(x);
    m.ty = px(y);
    return m;
}

inline Transform transform_at(double x, double y) {
    Transform t;
    t.matrix = at(x, y);
    return t;
}

inline std::shared_ptr<FakeBitmap> bitmap(std::uint32_t w, std::uint32_t h, std::uint64_t version = 1) {
    return std::make_shared<FakeBitmap>(w, h, version);
}

inline std::shared_ptr<FakeShape> shape(double x0, double y0, double x1, double y1) {
    return std::make_shared<FakeShape>(pixels(x0, y0, x1, y1));
}

// The whole bitmap drawn with its top-left corner at (x, y) pixels.
inline Command draw_bitmap(const BitmapHandle& b, double x, double y, PixelSnapping snapping = PixelSnapping::Never) {
    const auto& f = dynamic_cast<const FakeBitmap&>(*b);
    return cmd::RenderBitmap{b, transform_at(x, y), false, snapping, PixelRegion::for_whole_size(f.width, f.height)};
}

inline Command draw_shape(const ShapeHandle& s, double x, double y) { return cmd::RenderShape{s, transform_at(x, y)}; }

// A w × h rectangle at (x, y) pixels.
inline Command rect(double x, double y, float w, float h, swf::Color color = swf::Color::rgb(255, 0, 0)) {
    return cmd::DrawRect{color, at(x, y, w, h)};
}

// The comma fold pushes the commands from left to right, so the arguments stand in drawing order.
// A command passed by name is copied, a temporary is moved.
template <class... C>
CommandList list_of(C&&... commands) {
    CommandList list;
    (list.commands().push_back(Command{std::forward<C>(commands)}), ...);
    return list;
}

// `bounds` is not worked out from the children, so a test can make the two disagree.
inline Command blend(CommandList commands, BlendMode mode, TwipsRect bounds) {
    return cmd::Blend{std::make_unique<CommandList>(std::move(commands)), RenderBlendMode{mode, nullptr}, bounds};
}

// The shader is empty; what matters is that the pointer is set, which makes this a shader blend
// although its mode is Normal.
inline Command shader_blend(CommandList commands, TwipsRect bounds) {
    return cmd::Blend{std::make_unique<CommandList>(std::move(commands)),
                      RenderBlendMode{BlendMode::Normal, std::make_shared<pennon_pixel_bender::ParsedShader>(
                                                             pennon_pixel_bender::PixelBenderShader{})},
                      bounds};
}

inline Command alpha_mask(CommandList maskee, CommandList mask) {
    return cmd::RenderAlphaMask{std::make_unique<CommandList>(std::move(maskee)),
                                std::make_unique<CommandList>(std::move(mask))};
}

// A stencil group runs push, mask draws, activate, maskee, deactivate, the mask draws again, pop.
// The helpers don't check this, so tests can also write lists that do not nest.
inline Command push() { return cmd::PushMask{}; }
inline Command activate() { return cmd::ActivateMask{}; }
inline Command deactivate() { return cmd::DeactivateMask{}; }
inline Command pop() { return cmd::PopMask{}; }

}  // namespace pennon_render::damage::testing
