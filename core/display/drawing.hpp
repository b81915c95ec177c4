#pragma once
// The vector picture that scripts draw (Graphics, the AS2 drawing methods) and
// device-font glyph outlines: styled fills and lines in drawing order, their
// bounds kept as commands arrive, point tests, and the registered shape kept
// until the next change.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/bitmap/bitmap_data.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/matrix.hpp"
#include "render/nine_slice.hpp"
#include "render/shape_distill.hpp"
#include "swf/types/shape.hpp"

namespace pennon_display {

using DrawPoint = swf::Point<std::int32_t>;

struct DrawingFill {
    swf::types::FillStyle style;
    pennon_render::FillRule rule = pennon_render::FillRule::EvenOdd;
    std::vector<pennon_render::DrawCommand> commands;
};

struct DrawingLine {
    swf::types::LineStyle style;
    std::vector<pennon_render::DrawCommand> commands;
    // The line ends where its sub-path began.
    bool is_closed = false;
};

using DrawingPath = std::variant<DrawingFill, DrawingLine>;

struct BitmapInfo {
    pennon_render::BitmapHandle handle;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The BitmapData the texture belongs to: changes to its pixels after the
    // fill was set are brought into the texture before each draw.
    std::weak_ptr<pennon_bitmap::BitmapRawData> pixels;
};

// The cut shape of the last nine-slice draw and what it was cut for.
struct SlicedEntry {
    pennon_render::NineSlice grid;
    pennon_render::Matrix matrix;
    float scale = 1.0f;
    pennon_render::ShapeHandle handle;
};

// The command buffers of a cleared drawing, kept for the fills and lines drawn
// next: a shape cleared and redrawn every frame allocates none of them again.
// Copies of a drawing start without any.
class SpareCommands {
public:
    SpareCommands() = default;
    SpareCommands(const SpareCommands&) {}
    SpareCommands& operator=(const SpareCommands&) { return *this; }
    SpareCommands(SpareCommands&&) = default;
    SpareCommands& operator=(SpareCommands&&) = default;

    // An empty buffer, with room from an earlier drawing when one is kept.
    std::vector<pennon_render::DrawCommand> take();
    // Keeps `commands`' room, emptied.
    void give(std::vector<pennon_render::DrawCommand>&& commands);
    void drop() { kept_.clear(); }

private:
    std::vector<std::vector<pennon_render::DrawCommand>> kept_;
};

using RegisterShape = std::function<pennon_render::ShapeHandle(
    pennon_render::RenderBackend&, const pennon_render::DistilledShape&, pennon_render::BitmapSource&)>;

// Copies share the registered shapes until either side changes.
class Drawing final : public pennon_render::BitmapSource {
public:
    using Rect = swf::Rectangle<swf::Twips>;
    // Bitmap ids are 16-bit: a drawing names at most this many bitmaps.
    static constexpr std::size_t kMaxBitmaps = 65536;

    Drawing();
    Drawing(const Drawing&) = default;
    Drawing& operator=(const Drawing&) = default;

    // Ends the current fill and starts `style` (or none) at the pen; endFill
    // is new_fill with neither.
    void new_fill(std::optional<swf::types::FillStyle> style, std::optional<pennon_render::FillRule> rule);
    // Ends the current line and starts `style` (or none) at the pen.
    void set_line_style(std::optional<swf::types::LineStyle> style);
    // A gradient or bitmap paint for the current line; nothing without one.
    void set_line_fill_style(swf::types::FillStyle fill);
    void draw_command(const pennon_render::DrawCommand& command);
    // The commands in turn, as draw_command each.
    void draw_commands(std::span<const pennon_render::DrawCommand> commands);
    // Room for `more` commands in the current fill and line, for a figure
    // drawn whole (a circle is 13).
    void reserve_commands(std::size_t more);
    // Closes the current fill's sub-path back to where it began.
    void close_path();
    void clear();
    // The id a bitmap fill or bitmap line style of this drawing names the
    // bitmap by; none (with a log line) once every 16-bit id is taken, so a
    // further fill can't wrap round onto another fill's bitmap.
    std::optional<std::uint16_t> add_bitmap(BitmapInfo bitmap);

    // `point` in the drawing's space; `local` maps stage space into it (its
    // linear part widens thin strokes to a pixel).
    bool hit_test(DrawPoint point, const pennon_render::Matrix& local) const;
    // Borrows this drawing's styles: must not outlive it or its next change.
    pennon_render::DistilledShape distilled() const;
    // The registered shape, registering it first after a change; none while empty.
    std::optional<pennon_render::ShapeHandle> register_or_replace(pennon_render::RenderBackend& backend,
                                                                  const RegisterShape& register_shape);
    // Records the drawing under the top transform.
    void render(pennon_render::RenderBackend& backend, pennon_render::CommandList& commands,
                const pennon_render::TransformStack& transforms);
    // Records the drawing cut by `grid` for `matrix`; the cut shape is kept
    // while the drawing, the grid and the matrix stay and the drawn scale moves
    // within a factor of two.
    void render_sliced(pennon_render::RenderBackend& backend, pennon_render::CommandList& commands,
                       const pennon_render::TransformStack& transforms, const pennon_render::NineSlice& grid,
                       const pennon_render::Matrix& matrix);

    std::optional<pennon_render::BitmapExtent> bitmap_size(std::uint16_t id) override;
    std::optional<pennon_render::BitmapHandle> bitmap_handle(std::uint16_t id,
                                                             pennon_render::BitmapBackend& backend) override;

    const Rect& shape_bounds() const { return shape_bounds_; }
    const Rect& edge_bounds() const { return edge_bounds_; }
    bool is_empty() const { return is_empty_; }
    const std::vector<DrawingPath>& paths() const { return paths_; }
    const std::vector<DrawingLine>& pending_lines() const { return pending_lines_; }
    const std::optional<DrawingFill>& current_fill() const { return current_fill_; }
    const std::optional<DrawingLine>& current_line() const { return current_line_; }
    const std::vector<BitmapInfo>& bitmaps() const { return bitmaps_; }
    DrawPoint cursor() const { return cursor_; }
    DrawPoint fill_start() const { return fill_start_; }

private:
    void changed();
    // Brings changed pixels of the listed BitmapData into their textures; a
    // bitmap given a new texture since is drawn with that one.
    void refresh_bitmaps(pennon_render::BitmapBackend& backend);
    // draw_commands without a stroke's half width to widen the bounds by.
    void draw_thin_commands(std::span<const pennon_render::DrawCommand> commands);
    // Appends a run of commands to the current fill and line.
    void append_commands(std::span<const pennon_render::DrawCommand> run);
    // A buffer holding the one command `first`.
    std::vector<pennon_render::DrawCommand> commands_from(const pennon_render::DrawCommand& first);
    // The stroke path of an open or pending line as it draws now.
    void open_line_path(const DrawingLine& line, pennon_render::DistilledPath& out) const;
    // distilled() into `shape`, whose paths' buffers are reused.
    void distill_into(pennon_render::DistilledShape& shape) const;

    std::optional<pennon_render::ShapeHandle> render_handle_;
    std::optional<SlicedEntry> sliced_handle_;
    // Registrations in a row that made a new shape (none drew the last one
    // again): from kTransientAfter on, the shape is registered as transient.
    std::uint8_t remade_in_a_row_ = 0;
    static constexpr std::uint8_t kTransientAfter = 3;
    Rect shape_bounds_;
    Rect edge_bounds_;
    std::vector<DrawingPath> paths_;
    std::vector<BitmapInfo> bitmaps_;
    std::optional<DrawingFill> current_fill_;
    std::optional<DrawingLine> current_line_;
    std::vector<DrawingLine> pending_lines_;
    DrawPoint cursor_{0, 0};
    DrawPoint fill_start_{0, 0};
    SpareCommands spare_;
    pennon_render::FillRule default_winding_rule_ = pennon_render::FillRule::EvenOdd;
    bool is_empty_ = true;
};

// The bounds of a cubic segment from `start`, grown by half `stroke_width`:
// the curve's true extremes, truncated toward zero twips.
swf::Rectangle<swf::Twips> cubic_curve_bounds(DrawPoint start, std::int32_t stroke_width, DrawPoint control_a,
                                              DrawPoint control_b, DrawPoint anchor);

}  // namespace pennon_display
