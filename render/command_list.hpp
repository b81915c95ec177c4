#pragma once
// A frame (or cache picture, BitmapData.draw, mask or blend group) as a flat
// list of drawing commands that a renderer replays; with exact equality, a hash
// for sharing caches, and a weak copy that doesn't keep bitmaps or shapes alive.
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"
#include "render/matrix.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/shape_handle.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {

enum class PixelSnapping : std::uint8_t { Always, Auto, Never };

enum class BlendMode : std::uint8_t {
    Normal,
    Layer,
    Multiply,
    Screen,
    Lighten,
    Darken,
    Difference,
    Add,
    Subtract,
    Invert,
    Alpha,
    Erase,
    Overlay,
    HardLight
};

// A blend shader: the renderer's compiled kernel, compared by identity.
using pennon_pixel_bender::PixelBenderShaderHandle;

struct RenderBlendMode {
    // Absent shader: a builtin mode.
    BlendMode builtin = BlendMode::Normal;
    PixelBenderShaderHandle shader;
    bool is_shader() const { return shader != nullptr; }
};

class CommandList;
class CommandHandler;

namespace cmd {
struct RenderBitmap {
    BitmapHandle bitmap;
    Transform transform;
    bool smoothing = false;
    PixelSnapping pixel_snapping = PixelSnapping::Auto;
    PixelRegion region;
};
struct RenderStage3D {
    BitmapHandle bitmap;
    Transform transform;
};
struct RenderShape {
    ShapeHandle shape;
    Transform transform;
};
struct RenderAlphaMask {
    std::unique_ptr<CommandList> maskee;
    std::unique_ptr<CommandList> mask;
};
struct DrawRect {
    swf::Color color;
    Matrix matrix;
};
struct DrawLine {
    swf::Color color;
    Matrix matrix;
};
struct DrawLineRect {
    swf::Color color;
    Matrix matrix;
};
struct PushMask {};
struct ActivateMask {};
struct DeactivateMask {};
struct PopMask {};
struct Blend {
    std::unique_ptr<CommandList> commands;
    RenderBlendMode mode;
    swf::Rectangle<swf::Twips> bounds;
};
}  // namespace cmd

// Variant order is the kind index used by hashing.
using Command = std::variant<cmd::RenderBitmap, cmd::RenderStage3D, cmd::RenderShape, cmd::RenderAlphaMask,
                             cmd::DrawRect, cmd::DrawLine, cmd::DrawLineRect, cmd::PushMask, cmd::ActivateMask,
                             cmd::DeactivateMask, cmd::PopMask, cmd::Blend>;

bool commands_equal(const Command& a, const Command& b);
// A copy with nested lists copied deeply; handles are shared.
Command clone_command(const Command& c);

class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual void render_bitmap(BitmapHandle bitmap, const Transform& transform, bool smoothing, PixelSnapping snapping,
                               PixelRegion region) = 0;
    virtual void render_stage3d(BitmapHandle bitmap, const Transform& transform) = 0;
    virtual void render_shape(ShapeHandle shape, const Transform& transform) = 0;
    virtual void render_alpha_mask(CommandList maskee, CommandList mask) = 0;
    virtual void draw_rect(swf::Color color, const Matrix& matrix) = 0;
    virtual void draw_line(swf::Color color, const Matrix& matrix) = 0;
    virtual void draw_line_rect(swf::Color color, const Matrix& matrix) = 0;
    virtual void push_mask() = 0;
    virtual void activate_mask() = 0;
    virtual void deactivate_mask() = 0;
    virtual void pop_mask() = 0;
    virtual void blend(CommandList commands, RenderBlendMode mode, swf::Rectangle<swf::Twips> bounds) = 0;
};

class CommandList final : public CommandHandler {
public:
    CommandList() = default;
    CommandList(CommandList&&) noexcept = default;
    CommandList& operator=(CommandList&&) noexcept = default;
    // Deep copy of nested lists; handles are shared.
    CommandList(const CommandList& other);
    CommandList& operator=(const CommandList& other);

    void render_bitmap(BitmapHandle bitmap, const Transform& transform, bool smoothing, PixelSnapping snapping,
                       PixelRegion region) override;
    void render_stage3d(BitmapHandle bitmap, const Transform& transform) override;
    void render_shape(ShapeHandle shape, const Transform& transform) override;
    void render_alpha_mask(CommandList maskee, CommandList mask) override;
    void draw_rect(swf::Color color, const Matrix& matrix) override;
    void draw_line(swf::Color color, const Matrix& matrix) override;
    void draw_line_rect(swf::Color color, const Matrix& matrix) override;
    void push_mask() override;
    void activate_mask() override;
    void deactivate_mask() override;
    void pop_mask() override;
    void blend(CommandList commands, RenderBlendMode mode, swf::Rectangle<swf::Twips> bounds) override;

    // Replays onto `handler`, consuming the list.
    void execute(CommandHandler& handler) &&;
    void for_each_drawn(const std::function<void(const BitmapHandle&)>& bitmaps,
                        const std::function<void(const ShapeHandle&)>& shapes) const;
    // FNV-1a steps of the list into `hash` (start from kFnvOffset).
    void hash_into(std::uint64_t& hash) const;
    std::uint64_t hash() const;

    const std::vector<Command>& commands() const { return commands_; }
    std::vector<Command>& commands() { return commands_; }
    std::uint32_t maskers_in_progress() const { return maskers_in_progress_; }
    std::uint32_t masks() const { return masks_; }

    friend bool operator==(const CommandList& a, const CommandList& b);

private:
    bool recording() const { return maskers_in_progress_ <= 1; }
    std::vector<Command> commands_;
    std::uint32_t maskers_in_progress_ = 0;
    std::uint32_t masks_ = 0;
};

inline constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;

// A copy of a command list that holds bitmaps and shapes weakly, compared by
// each handle's never-reused id so that a new object at a freed address can't
// pass for the old one.
class WeakCommandList {
public:
    explicit WeakCommandList(const std::vector<Command>& commands);
    bool draws_same_as(const std::vector<Command>& commands) const;

    struct Item;

private:
    std::vector<Item> items_;
};

struct WeakCommandList::Item {
    std::size_t kind = 0;
    std::uint64_t object_id = 0;  // bitmap or shape id
    std::weak_ptr<void> object;
    Transform transform;
    bool smoothing = false;
    PixelSnapping snapping = PixelSnapping::Auto;
    PixelRegion region;
    swf::Color color;
    Matrix matrix;
    bool shader_blend = false;
    BlendMode blend_mode = BlendMode::Normal;
    swf::Rectangle<swf::Twips> bounds;
    std::unique_ptr<WeakCommandList> inner;   // Blend, maskee
    std::unique_ptr<WeakCommandList> inner2;  // mask
};

}  // namespace pennon_render
