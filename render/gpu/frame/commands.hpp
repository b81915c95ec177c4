#pragma once
// Recording a command list into chunks: draw lists of recorded draws with
// their packed transform records and bitmap vertices, blend groups that let
// non-overlapping blends share one backdrop copy, and batches handed to a
// callback (at the end, or early when layer textures pile up).
#include "render/command_list.hpp"
#include "render/gpu/buffer_writes.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/view_types.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pennon_render_gpu {

class CachePage;
class GlyphAtlas;
class DynamicTransforms;

namespace mesh {
class Mesh;
}

// Target pixels, x_max and y_max exclusive.
struct PixelRect {
    std::uint32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    bool empty() const { return x_min >= x_max || y_min >= y_max; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
// Both non-empty and overlapping strictly (a shared edge is no overlap).
bool rects_meet(const PixelRect& a, const PixelRect& b);
PixelRect rect_union(const PixelRect& a, const PixelRect& b);

// The thin-line rule code of a quality, with pixel snapping on (written into every draw's record).
float thin_line_code(pennon_render::StageQuality quality);

inline constexpr std::size_t kTransformRecordBytes = 96;
inline constexpr std::size_t kVertexBytes = 20;  // x, y, u, v, w

enum class DrawKind : std::uint8_t {
    Bitmap,
    LayerDraw,
    BlendedLayerDraw,
    AlphaMask,
    Shape,
    Rect,
    Line,
    LineRect,
    PushMask,
    ActivateMask,
    DeactivateMask,
    PopMask
};
const char* draw_kind_name(DrawKind kind);

// One recorded draw or stencil step.
struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    std::uint32_t transform = 0;
    // Byte offset of its own vertices in the list's vertex bytes; none: a shared unit mesh.
    std::optional<std::uint32_t> vertices;
    std::uint32_t vertex_count = 0;
    pennon_render::BitmapHandle bitmap;  // kept alive until drawn
    pennon_render::ShapeHandle shape;
    const mesh::Mesh* mesh = nullptr;
    // Shapes under more than one miter limit: the run of the mesh's draws this command draws.
    std::optional<std::uint32_t> miter_run;
    // Layer draws: the layer; alpha masks: the maskee, then the mask. They go back to the pool once drawn.
    pennon_webgpu::Texture texture, second;
    pennon_webgpu::BindGroup binds;
    // The cache page a page-held bitmap is sampled from, kept alive until drawn.
    std::shared_ptr<const CachePage> page;
    std::uint8_t blend_way = 0, blend_index = 0;
    bool smooth = false, stage3d = false, covers_target = false, low_quality = false;
    // A shape with strokes that may paint translucently: each stroke covers each sample once.
    bool stroke_once = false;
    bool see_through = false;
    // A layer whose pixels were drawn only within this rectangle (the layer covering the target).
    std::optional<PixelRect> reach;
    // Shapes: the bind groups of gradients whose ramps take the colour transform, by gradient index.
    std::vector<std::pair<std::uint32_t, pennon_webgpu::BindGroup>> gradient_binds;
};

// An open run of draws that one render pass draws in order.
class DrawList {
public:
    DrawList() : transforms(0, 0), vertices(0, 0) {}
    explicit DrawList(const DynamicTransforms& dt);
    DrawList(DrawList&&) noexcept = default;
    DrawList& operator=(DrawList&&) noexcept = default;

    std::vector<DrawCommand> commands;
    std::vector<std::uint8_t> hints;
    BufferBuilder transforms;
    BufferBuilder vertices;
    std::optional<PixelRect> bounds;

    // Puts reusable vectors from the spare lists in place of its own (a fresh list's).
    void take_spares(DynamicTransforms& dt);
    // Its vectors back to the spare lists (under their lock).
    void give_back(DynamicTransforms& dt);
    // The same, with the spares' lock held by the caller.
    void give_back_locked(DynamicTransforms& dt);
};

struct Chunk;
struct LayerAtlas;

// A complex blend of a layer that waits for a copy of what is under it.
struct GroupedBlend {
    pennon_webgpu::Texture layer;
    PixelRect rect;
    std::uint8_t mode = 0;  // ComplexBlend
    std::uint8_t hint = 255;
    // The pixels the blend may change (within its layer): it is copied and drawn there only, so that
    // the layers of one group, larger than what they hold, leave one another's pixels alone.
    std::optional<PixelRect> within;
};

struct BlendGroup {
    explicit BlendGroup(const DynamicTransforms& dt) : content(dt), after(dt) {}
    std::vector<GroupedBlend> blends;
    std::vector<PixelRect> content_rects;
    DrawList content;
    std::vector<Chunk> content_chunks;
    DrawList after;
    std::vector<Chunk> after_chunks;
    std::vector<PixelRect> covered;
    std::optional<PixelRect> bounds;
    bool content_stencil = false;
    bool after_stencil = false;

    static constexpr std::size_t kMostCovered = 256;
    void cover(const PixelRect& rect);
    bool meets(const PixelRect& rect) const;
};

struct Chunk {
    Chunk() = default;
    Chunk(Chunk&&) noexcept = default;
    Chunk& operator=(Chunk&&) noexcept = default;
    enum class Kind : std::uint8_t { Draw, Blend, Blends };
    Kind kind = Kind::Draw;
    // Draw
    DrawList list;
    bool needs_stencil = false;
    // Blend: one layer blended over a copy of what is under it, at once (by a
    // Pixel Bender shader when it has one).
    GroupedBlend blend;
    pennon_render::PixelBenderShaderHandle shader;
    bool in_mask = false;
    // Blends: a closed group.
    std::vector<GroupedBlend> blends;
    std::vector<PixelRect> content_rects;
    std::vector<Chunk> content_chunks;
};

// What recording needs from the drawing side: offscreen layers and their bind groups.
class LayerSource {
public:
    virtual ~LayerSource() = default;
    // Draws `commands` into a transparent layer of these target pixels (its size, placed there); the layer,
    // or none without memory.
    virtual pennon_webgpu::Texture draw_layer(pennon_render::CommandList commands, const PixelRect& rect) = 0;
    virtual pennon_webgpu::BindGroup bitmap_binds(const pennon_webgpu::Texture& texture, bool linear) = 0;
    // A cache page as a bitmap (clamped); none where pages cannot be sampled.
    virtual pennon_webgpu::BindGroup page_binds(const CachePage&, bool /*linear*/) { return {}; }
    // A gradient of a shape with its ramp under the colour transform; none where none can be made.
    virtual pennon_webgpu::BindGroup gradient_binds(const mesh::Mesh&, std::uint32_t /*gradient*/,
                                                    const swf::ColorTransform&) {
        return {};
    }
    virtual pennon_webgpu::BindGroup mask_binds(const pennon_webgpu::Texture& maskee,
                                                const pennon_webgpu::Texture& mask) = 0;
    // The texture pool's bound on layer bytes held by undrawn chunks.
    virtual std::uint64_t transient_limit() const = 0;
    // A layer atlas page of `page.size` (its texture and bind group); false without one.
    virtual bool make_atlas_page(LayerAtlas&) { return false; }
    // Draws the layers placed in the page into it.
    virtual void draw_atlas_page(LayerAtlas&) {}
    // The page's texture back to the pool once the chunks drawing its slots are drawn.
    virtual void release_atlas_page(LayerAtlas&) {}
};

// Where Alpha and Erase blends read what is under them: nowhere in a frame,
// which has no alpha of its own to change (they are dropped), else the target
// drawn into.
enum class BackdropSource { None, ThisTarget };

// The settings of one recording run.
struct RecordingSetup {
    std::uint32_t width = 1, height = 1;
    std::uint32_t origin_x = 0, origin_y = 0;
    pennon_render::StageQuality quality = pennon_render::StageQuality::High;
    bool opaque_target = false;
    // The target can be copied for complex blends (a backdrop exists).
    bool backdrops = false;
    // Test switch: every complex blend gets a group of its own.
    bool group_each_blend = false;
    std::span<const std::uint8_t> hints;
    bool has_hints = false;
    BlendFacts facts;
    // Pixel Bender blends can be run; without, they are laid over as Normal.
    bool shader_blends = false;
    BackdropSource backdrop_source = BackdropSource::ThisTarget;
    // Small flat outlines drawn as the CPU draws them; none: from their triangles.
    GlyphAtlas* glyphs = nullptr;
};

using DrawBatch = std::function<void(std::vector<Chunk>& chunks, bool last)>;

class GpuCommandHandler final : public pennon_render::CommandHandler {
public:
    static constexpr std::size_t kMostGroups = 16;

    GpuCommandHandler(const RecordingSetup& setup, DynamicTransforms& dt, LayerSource* layers, DrawBatch draw);
    ~GpuCommandHandler() override;

    // One run: every command in order with its hint, then the last batch.
    void run(pennon_render::CommandList commands);

    void render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform, bool smoothing,
                       pennon_render::PixelSnapping, pennon_render::PixelRegion region) override;
    void render_stage3d(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform) override;
    void render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) override;
    void render_alpha_mask(pennon_render::CommandList maskee, pennon_render::CommandList mask) override;
    void draw_rect(swf::Color color, const pennon_render::Matrix& m) override;
    void draw_line(swf::Color color, const pennon_render::Matrix& m) override;
    void draw_line_rect(swf::Color color, const pennon_render::Matrix& m) override;
    void push_mask() override;
    void activate_mask() override;
    void deactivate_mask() override;
    void pop_mask() override;
    void blend(pennon_render::CommandList commands, pennon_render::RenderBlendMode mode,
               swf::Rectangle<swf::Twips> bounds) override;

    // A rectangle of exactly this colour (premultiplied) over the whole target, drawn everywhere.
    void clear_rect(const pennon_webgpu::Color& clear);

    // Draws everything recorded so far as one batch.
    void draw_chunks(bool last);
    void flush_current();
    // The index (from the oldest open group) of the group a blend covering `rect` joins.
    std::size_t group_for(const std::optional<PixelRect>& rect);
    void close_oldest_group();
    // Adds layer bytes held by undrawn chunks; over the pool's limit the chunks so far are drawn.
    void add_transient(std::uint64_t bytes);
    // A slot of w x h in the newest atlas page, opening a page when needed; none without pages.
    std::optional<PixelRect> atlas_slot(std::uint32_t w, std::uint32_t h);
    const std::vector<LayerAtlas>& atlases() const { return atlases_; }
    // The pixels a blend of this reach may change, with a pixel around; the whole target for an invalid one.
    std::optional<PixelRect> covered_pixels(const swf::Rectangle<swf::Twips>& reach) const {
        return pixel_bounds(reach, true);
    }

    std::int32_t mask_depth() const { return mask_depth_; }
    bool needs_stencil() const { return needs_stencil_; }
    std::size_t open_groups() const { return groups_.size(); }
    const BlendGroup& group(std::size_t i) const { return groups_.at(i); }
    const DrawList& current() const { return current_; }
    std::uint64_t transient_bytes() const { return transient_bytes_; }
    // Pixel bounds of a draw of the unit square under a matrix (twips), or of a twips rectangle.
    std::optional<PixelRect> pixel_bounds(const swf::Rectangle<swf::Twips>& twips, bool flat) const;
    std::optional<PixelRect> unit_square_bounds(const pennon_render::Matrix& m, bool flat) const;

private:
    struct Record {
        float f[24];
    };
    Record standard_record(float a, float b, float c, float d, double tx, double ty, double tz) const;
    void set_color_transform(Record& r, const swf::ColorTransform& ct) const;
    void add_to_current(DrawCommand&& command, const Record& record, const std::optional<PixelRect>& bounds,
                        std::span<const std::uint8_t> vertex_bytes = {});
    void add_mask_command(DrawKind kind);
    void push_colored(DrawKind kind, swf::Color color, const pennon_render::Matrix& m, std::int32_t shift);
    // Routes a blend's draw through a group of draws that read the backdrop snapshot.
    void backdrop_draws(const std::optional<PixelRect>& covered, const std::function<void()>& make);
    // The layer (its own texture, or a slot of an atlas page) laid over its rectangle with a blend.
    void add_layer_draw(BlendWay way, std::uint8_t member, const PixelRect& rect, pennon_webgpu::Texture texture,
                        pennon_webgpu::BindGroup binds, const std::optional<PixelRect>& slot, std::uint32_t page_size);
    void push_blend_chunk(GroupedBlend blend, pennon_render::PixelBenderShaderHandle shader, bool in_mask);
    // Records the commands with these blend bytes on every draw.
    void execute_blended(pennon_render::CommandList commands, BlendWay way, std::uint8_t member);
    void give_back_pages();
    // Masks of small upright outlines are drawn by coverage: the masked commands in a layer of the
    // mask's pixels, multiplied by the mask drawn from the glyph atlas (the CPU's own edges), rather
    // than through the stencil's samples. A mask is gathered from its push to the matching pop.
    struct GatheredMask {
        std::vector<pennon_render::Command> commands;
        std::vector<std::uint8_t> hints;
        std::int32_t depth = 0;
    };
    bool starts_gathering() const;
    // Takes the command into the mask being gathered, if any; at the matching pop the mask is drawn.
    bool gather(pennon_render::Command command);
    void draw_gathered(GatheredMask mask);
    // The pixels a mask of these commands covers when they are all outlines of one opaque colour
    // (an empty rectangle: none of the target), and whether they are painted into a picture of their
    // own rather than drawn from the atlas (some turned or larger than its tiles); none for any other.
    struct CoverageMask {
        PixelRect rect;
        bool painted = false;
    };
    std::optional<CoverageMask> coverage_mask(std::span<const pennon_render::Command> mask) const;

    RecordingSetup setup_;
    DynamicTransforms& dt_;
    LayerSource* layers_;
    DrawBatch draw_;
    std::optional<std::size_t> destination_;  // a group's content, while a blend's draw is made
    std::vector<Chunk> chunks_;
    DrawList current_;
    bool needs_stencil_ = false;
    // Oldest first, at most kMostGroups: a vector, which a recording without blends never allocates.
    std::vector<BlendGroup> groups_;
    std::uint64_t transient_bytes_ = 0;
    float lines_;
    std::int32_t mask_depth_ = 0;
    // Masks being drawn (into the stencil), where outlines keep their triangles.
    std::int32_t drawing_masks_ = 0;
    std::uint8_t hint_ = 255;
    std::uint8_t blend_way_ = 0, blend_index_ = 0;
    std::vector<LayerAtlas> atlases_;
    std::optional<GatheredMask> gathered_;
    bool replaying_ = false;  // a gathered mask drawn through the stencil after all
};

}  // namespace pennon_render_gpu
