/*
 * Turns a command list into chunks for the GPU: plain draw lists, groups of blends, and single
 * blends that keep their place. Each command method builds a record of floats and perhaps
 * vertices, and add_to_current picks the list they join; draw_chunks then hands the batch to the
 * callback. The finished chunks paint first, then the open list, then the blend groups from oldest
 * to newest, so groups are closed from the front. A draw that touches no open group may slip in
 * before them, which lets separate blends share one group.
 */
#include "render/gpu/frame/commands.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/damage/blend_geometry.hpp"
#include "render/gpu/drawables.hpp"
#include "render/gpu/frame/atlas.hpp"
#include "render/gpu/frame/copy_out.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace pennon_render_gpu {

using pennon_render::StageQuality;

namespace {
constexpr const char* kCommandsTarget = "pennon_render_gpu::surface::commands";
// A rectangle whose x_min has this value has no known bounds; pixel_bounds and render_shape then
// take the whole target instead of computing with it.
constexpr std::int32_t kInvalidTwips = 134217727;

}  // namespace

// Gives 7 for Low, 5 for Medium and 6 for the other qualities. The constructor keeps the result in
// lines_, and standard_record writes it into the ninth float of the records it makes.
float thin_line_code(StageQuality quality) {
    switch (quality) {
        case StageQuality::Low: return 3 + 4;
        case StageQuality::Medium: return 1 + 4;
        default: return 2 + 4;
    }
}

// Edges are half open: 0..10 and 10..20 share an edge but no pixel, so they do not meet. An empty
// rectangle meets nothing, even when its position lies inside the other.
bool rects_meet(const PixelRect& a, const PixelRect& b) {
    return !a.empty() && !b.empty() && a.x_min < b.x_max && b.x_min < a.x_max && a.y_min < b.y_max && b.y_min < a.y_max;
}

// The smallest rectangle around both. Empty input is not skipped: {0, 0, 0, 0} with {10, 10, 20,
// 20} gives {0, 0, 20, 20}.
PixelRect rect_union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x_min, b.x_min), std::min(a.y_min, b.y_min), std::max(a.x_max, b.x_max),
            std::max(a.y_max, b.y_max)};
}

const char* draw_kind_name(DrawKind kind) {
    switch (kind) {
        case DrawKind::Bitmap: return "render bitmap";
        case DrawKind::LayerDraw: return "render texture";
        case DrawKind::BlendedLayerDraw: return "render complex blend";
        case DrawKind::AlphaMask: return "render alpha mask";
        case DrawKind::Shape: return "render shape";
        case DrawKind::Rect: return "draw rect";
        case DrawKind::Line: return "draw line";
        case DrawKind::LineRect: return "draw line rect";
        case DrawKind::PushMask: return "push mask";
        case DrawKind::ActivateMask: return "activate mask";
        case DrawKind::DeactivateMask: return "deactivate mask";
        case DrawKind::PopMask: return "pop mask";
    }
    // The switch has no default, so a compiler that checks enum switches can point at a kind
    // without a name; this line answers for a value outside the listed kinds.
    return "draw";
}

// ---- draw lists ----

DrawList::DrawList(const DynamicTransforms& dt)
    : transforms(0, dt.transforms_size()), vertices(0, dt.vertices_size()) {}

// Fills the list's four stores from the shared spares, under their lock, so a new list can start
// with memory an earlier one used. It overwrites what the list holds, so it belongs before the
// first command is added.
void DrawList::take_spares(DynamicTransforms& dt) {
    auto guard = dt.lock_spares();
    SpareLists& s = dt.spares();
    commands = s.commands.take();
    hints = s.hints.take();
    transforms.adopt(s.transforms.take());
    vertices.adopt(s.vertices.take());
}

// For callers that do not hold the spares lock; give_back_locked does the same work for one that
// already has it.
void DrawList::give_back(DynamicTransforms& dt) {
    auto guard = dt.lock_spares();
    give_back_locked(dt);
}

// The caller must hold the spares lock. Commands, hints and bounds are left empty, so the list no
// longer describes any draw once its stores have moved to the spares.
void DrawList::give_back_locked(DynamicTransforms& dt) {
    dt.spares().give_draws(std::move(commands), std::move(hints), transforms.release(), vertices.release());
    commands = {};
    hints = {};
    bounds.reset();
}

namespace {
// Appends one draw to `list`; a full buffer first closes the list into `chunks`.
void add_draw(DrawList& list, std::vector<Chunk>& chunks, bool stencil, DynamicTransforms& dt,
              std::span<const std::uint8_t> record, std::uint8_t hint, const std::optional<PixelRect>& bounds,
              std::span<const std::uint8_t> vertex_bytes, DrawCommand&& command) {
    // Lists are made without buffers and take them with their first command; a capacity of 0 marks
    // one that has not done so yet.
    if (list.commands.capacity() == 0) list.take_spares(dt);
    // Finds room for the record and, when there are vertices, for them too. It yields both byte
    // offsets or nothing, so a draw is never half placed.
    auto reserve = [&]() -> std::optional<std::pair<std::size_t, std::optional<std::size_t>>> {
        auto at = list.transforms.start_pos(record.size());
        if (!at) return std::nullopt;
        std::optional<std::size_t> v;
        if (!vertex_bytes.empty()) {
            auto vat = list.vertices.start_pos(vertex_bytes.size());
            if (!vat) {
                // The record's room is given up when the vertices do not fit; otherwise the list
                // about to be closed would end in a record that no command uses.
                list.transforms.truncate(*at);
                return std::nullopt;
            }
            v = *vat;
        }
        return std::pair{*at, v};
    };
    auto place = reserve();
    if (!place) {
        // The full list goes into `chunks` ahead of the list that replaces it, which keeps the
        // paint order across the split. The stencil flag is copied and not cleared, so the list
        // that goes on still carries it.
        DrawList full = std::move(list);
        list = DrawList(dt);
        if (!full.commands.empty()) {
            Chunk c;
            c.kind = Chunk::Kind::Draw;
            c.list = std::move(full);
            c.needs_stencil = stencil;
            chunks.push_back(std::move(c));
        } else {
            // A list without commands would make a chunk that draws nothing, so just its stores go
            // back.
            full.give_back(dt);
        }
        list.take_spares(dt);
        place = reserve();
        // Failing again on a fresh list means this one draw is larger than a buffer, and no
        // further split could help.
        if (!place) pennon::panic("Buffer must be able to fit a new thing, it was just emptied");
    }
    std::memcpy(list.transforms.bytes().data() + place->first, record.data(), record.size());
    // `transform` counts records while `vertices` below stays a byte offset: a record placed at 3
    // * kTransformRecordBytes gets index 3.
    command.transform = static_cast<std::uint32_t>(place->first / kTransformRecordBytes);
    if (place->second) {
        std::memcpy(list.vertices.bytes().data() + *place->second, vertex_bytes.data(), vertex_bytes.size());
        command.vertices = static_cast<std::uint32_t>(*place->second);
        command.vertex_count = static_cast<std::uint32_t>(vertex_bytes.size() / kVertexBytes);
    }
    list.commands.push_back(std::move(command));
    // Hints run parallel to commands, one for one. add_mask_command keeps the same pairing, and a
    // command pushed without a hint would shift the hints of those after it.
    list.hints.push_back(hint);
    // A draw without bounds is still recorded but does not widen the list's bounds.
    if (bounds) list.bounds = list.bounds ? rect_union(*list.bounds, *bounds) : *bounds;
}

Chunk draw_chunk(DrawList list, bool stencil) {
    Chunk c;
    c.kind = Chunk::Kind::Draw;
    c.list = std::move(list);
    c.needs_stencil = stencil;
    return c;
}
}  // namespace

// ---- blend groups ----

void BlendGroup::cover(const PixelRect& rect) {
    // Keeps two views of the painted area: one rectangle around everything for a quick no, and a
    // short list of single rectangles for the finer test in meets().
    bounds = bounds ? rect_union(*bounds, rect) : rect;
    if (covered.size() < kMostCovered) {
        covered.push_back(rect);
        return;
    }
    // With the list full, its rectangles and the new one melt into a single rectangle. That can
    // only enlarge the area: a later meets() may say yes for a gap between them, which costs some
    // grouping, but it cannot miss a real overlap.
    PixelRect all = rect;
    for (const PixelRect& r : covered) all = rect_union(all, r);
    covered.clear();
    covered.push_back(all);
}

// Tests the outer bounds first, then the single rectangles. With 0..10 and 90..100 covered on the
// same rows, a draw at 40..50 lies inside the bounds but meets neither, so the answer is no.
bool BlendGroup::meets(const PixelRect& rect) const {
    if (!bounds || !rects_meet(*bounds, rect)) return false;
    return std::any_of(covered.begin(), covered.end(), [&](const PixelRect& r) { return rects_meet(r, rect); });
}

// Picks the group for something that reads the target and covers `rect`, and marks it as covered
// there. It has to come after the newest group it overlaps, so it takes the one behind that: with
// groups 0, 1 and 2, a rectangle that meets 1 but not 2 goes to group 2. Meeting none, it goes to
// group 0, and with no rectangle too. What lands in a group by its rectangle therefore did not
// overlap what the group already covered.
std::size_t GpuCommandHandler::group_for(const std::optional<PixelRect>& rect) {
    // With this switch no group stays open, so the code below starts a new one for each call.
    if (setup_.group_each_blend)
        while (!groups_.empty()) close_oldest_group();
    std::size_t candidate = 0;
    if (rect)
        for (std::size_t i = groups_.size(); i-- > 0;)
            if (groups_[i].meets(*rect)) {
                candidate = i + 1;
                break;
            }
    if (candidate == groups_.size()) {
        // At the limit the oldest group is closed first. The others move down by one, so the new
        // group's index is kMostGroups - 1 and not the old size.
        if (groups_.size() == kMostGroups) {
            close_oldest_group();
            candidate = kMostGroups - 1;
        }
        groups_.emplace_back(dt_);
    }
    if (rect) groups_[candidate].cover(*rect);
    return candidate;
}

// Moves the oldest group into the finished chunks in paint order: the open list, the group's
// content and blends as one chunk, then what was drawn after them. The group's unfinished `after`
// list becomes the open list, since it comes before the groups that remain.
void GpuCommandHandler::close_oldest_group() {
    if (groups_.empty()) return;
    BlendGroup group = std::move(groups_.front());
    groups_.erase(groups_.begin());
    // The open list was recorded to paint beneath the group, so it has to be flushed before the
    // blends chunk is pushed.
    flush_current();
    if (!group.content.commands.empty())
        group.content_chunks.push_back(draw_chunk(std::move(group.content), group.content_stencil));
    else group.content.give_back(dt_);
    Chunk blends;
    blends.kind = Chunk::Kind::Blends;
    blends.blends = std::move(group.blends);
    blends.content_rects = std::move(group.content_rects);
    blends.content_chunks = std::move(group.content_chunks);
    chunks_.push_back(std::move(blends));
    for (Chunk& c : group.after_chunks) chunks_.push_back(std::move(c));
    // flush_current left a new list here; its stores are returned before the group's list takes
    // its place.
    current_.give_back(dt_);
    current_ = std::move(group.after);
    // The stencil flag belongs to the open list, so it is replaced together with it.
    needs_stencil_ = group.after_stencil;
}

// ---- the handler ----

GpuCommandHandler::GpuCommandHandler(const RecordingSetup& setup, DynamicTransforms& dt, LayerSource* layers,
                                     DrawBatch draw)
    : setup_(setup),
      dt_(dt),
      layers_(layers),
      draw_(std::move(draw)),
      current_(dt),
      lines_(thin_line_code(setup.quality)) {}

// Returns pages still held when the handler goes away without a last draw_chunks. After a finished
// run there are none left and nothing happens.
GpuCommandHandler::~GpuCommandHandler() { give_back_pages(); }

namespace {
// Gives each top-level command its hint before the handler takes it; nested
// lists reach the handler directly and keep their command's hint.
class HintingHandler final : public pennon_render::CommandHandler {
public:
    // Keeps references to the next handler, the hint and the setup, so all three must outlive it;
    // run() creates it for the length of one execute.
    HintingHandler(pennon_render::CommandHandler& next, std::uint8_t& hint, const RecordingSetup& setup)
        : next_(next), hint_(hint), setup_(setup) {}
    void render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform, bool smoothing,
                       pennon_render::PixelSnapping snapping, pennon_render::PixelRegion region) override {
        step().render_bitmap(std::move(bitmap), transform, smoothing, snapping, region);
    }
    void render_stage3d(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform) override {
        step().render_stage3d(std::move(bitmap), transform);
    }
    void render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) override {
        step().render_shape(std::move(shape), transform);
    }
    void render_alpha_mask(pennon_render::CommandList maskee, pennon_render::CommandList mask) override {
        step().render_alpha_mask(std::move(maskee), std::move(mask));
    }
    void draw_rect(swf::Color color, const pennon_render::Matrix& m) override { step().draw_rect(color, m); }
    void draw_line(swf::Color color, const pennon_render::Matrix& m) override { step().draw_line(color, m); }
    void draw_line_rect(swf::Color color, const pennon_render::Matrix& m) override { step().draw_line_rect(color, m); }
    void push_mask() override { step().push_mask(); }
    void activate_mask() override { step().activate_mask(); }
    void deactivate_mask() override { step().deactivate_mask(); }
    void pop_mask() override { step().pop_mask(); }
    void blend(pennon_render::CommandList commands, pennon_render::RenderBlendMode mode,
               swf::Rectangle<swf::Twips> bounds) override {
        step().blend(std::move(commands), std::move(mode), bounds);
    }

private:
    // Runs once per forwarded command, before that command, so at_ is the command's index in the
    // top-level list. With two hints and three commands the third finds at_ = 2, past the end, and
    // gets 255.
    pennon_render::CommandHandler& step() {
        // A list longer than its hints draws the rest everywhere.
        hint_ = setup_.has_hints && at_ < setup_.hints.size() ? setup_.hints[at_] : 255;
        ++at_;
        return next_;
    }
    pennon_render::CommandHandler& next_;
    std::uint8_t& hint_;
    const RecordingSetup& setup_;
    std::size_t at_ = 0;
};
}  // namespace

// Records the whole list and draws what is left as the last batch. The hint goes back to 255
// first, so the last command's hint does not stick to later draws.
void GpuCommandHandler::run(pennon_render::CommandList commands) {
    HintingHandler hinting(*this, hint_, setup_);
    std::move(commands).execute(hinting);
    hint_ = 255;
    draw_chunks(true);
}

// Closes the open list into a chunk, or returns its stores if it holds no commands, and starts a
// new one. needs_stencil_ is left as it was: close_oldest_group and push_blend_chunk set it for
// the list that follows.
void GpuCommandHandler::flush_current() {
    if (current_.commands.empty()) {
        current_.give_back(dt_);
    } else {
        // Moved once, into its place: a cache's recording ends with one such list.
        Chunk& c = chunks_.emplace_back();
        c.kind = Chunk::Kind::Draw;
        c.list = std::move(current_);
        c.needs_stencil = needs_stencil_;
    }
    current_ = DrawList(dt_);
}

// Ends a batch. The groups are closed oldest first and the open list last, because closing a group
// turns its `after` list into the open one; the callback then gets the chunks in paint order.
// `last` is false when memory use ended the batch early, and recording goes on afterwards with no
// groups, no pages and a count of 0.
void GpuCommandHandler::draw_chunks(bool last) {
    // Tiles placed by this batch's draws are painted before the batch can be submitted.
    if (setup_.glyphs) setup_.glyphs->paint_pending();
    while (!groups_.empty()) close_oldest_group();
    flush_current();
    // The chunks are moved out and the callback gets them by reference, so it may take them over,
    // as the nested handler in blend() does.
    std::vector<Chunk> batch = std::move(chunks_);
    chunks_.clear();
    // Every slot holds its layer before the draws that lay it back.
    if (layers_)
        for (LayerAtlas& page : atlases_)
            if (!page.layers.empty()) layers_->draw_atlas_page(page);
    if (draw_) draw_(batch, last);
    // Pages are returned only after the callback, since the batch's draws sample them.
    give_back_pages();
    transient_bytes_ = 0;
}

// Adds up the layer memory of a batch and draws early once it passes the limit. With a limit of
// 10,000,000 bytes, two layers of 1000 x 1000 (4,000,000 each) stay, and a third makes 12,000,000
// and ends the batch. Reaching the limit exactly does not. Callers must expect that groups and
// pages are gone afterwards.
void GpuCommandHandler::add_transient(std::uint64_t bytes) {
    transient_bytes_ += bytes;
    if (layers_ && transient_bytes_ > layers_->transient_limit()) draw_chunks(false);
}

// Builds the floats for one draw: four columns of a matrix, then color factors of 1 and color
// offsets of 0. A flat matrix leaves the third column free, so it carries the line code and the
// origin. The translation turns from twips into pixels of this target: tx = 250 with origin 2
// gives 250 / 20 - 2 = 10.5.
GpuCommandHandler::Record GpuCommandHandler::standard_record(float a, float b, float c, float d, double tx, double ty,
                                                             double tz) const {
    const float ox = static_cast<float>(setup_.origin_x), oy = static_cast<float>(setup_.origin_y);
    Record r{{a,
              b,
              0,
              0,
              c,
              d,
              0,
              0,
              lines_,
              ox,
              1,
              oy,
              static_cast<float>(tx / swf::Twips::kTwipsPerPixel - setup_.origin_x),
              static_cast<float>(ty / swf::Twips::kTwipsPerPixel - setup_.origin_y),
              static_cast<float>(tz),
              1,
              1,
              1,
              1,
              1,
              0,
              0,
              0,
              0}};
    return r;
}

// Overwrites the neutral color part of a record: factors in 16 to 19, offsets in 20 to 23. Offsets
// are scaled from 255 steps to 1, so an r_add of 51 becomes 0.2 and -255 becomes -1.
void GpuCommandHandler::set_color_transform(Record& r, const swf::ColorTransform& ct) const {
    r.f[16] = ct.r_multiply.to_f32();
    r.f[17] = ct.g_multiply.to_f32();
    r.f[18] = ct.b_multiply.to_f32();
    r.f[19] = ct.a_multiply.to_f32();
    r.f[20] = ct.r_add / 255.0f;
    r.f[21] = ct.g_add / 255.0f;
    r.f[22] = ct.b_add / 255.0f;
    r.f[23] = ct.a_add / 255.0f;
}

namespace {
// Whole pixels below and above a twips value: integer division, the same as flooring the quotient
// (a quotient of whole twips by 20 is never within rounding of a whole pixel it is not on).
double pixels_below(std::int32_t twips) {
    // Widened to 64 bits so that negating the smallest 32-bit value does not overflow. Division
    // cuts toward zero, so negative values are negated and rounded up: 19 gives 0, -1 gives -1,
    // and -20 gives -(39 / 20) = -1.
    const std::int64_t v = twips;
    return static_cast<double>(v >= 0 ? v / swf::Twips::kTwipsPerPixel : -((-v + 19) / swf::Twips::kTwipsPerPixel));
}
double pixels_above(std::int32_t twips) {
    const std::int64_t v = twips;
    // The mirror of pixels_below: 1 gives (1 + 19) / 20 = 1, 20 gives 1, -1 gives 0, and -21 gives
    // -1.
    return static_cast<double>(v >= 0 ? (v + 19) / swf::Twips::kTwipsPerPixel : -(-v / swf::Twips::kTwipsPerPixel));
}
}  // namespace

// Turns twips into the target's pixels, rounded outward, with one pixel of slack on each side,
// then cut to the target. For x from 45 to 105 twips at origin 0, that is 2 - 1 = 1 to 6 + 1 = 7.
// Nothing comes back when the rest is empty. Bounds that are unknown or not flat count as the
// whole target, so overlap tests stay on the cautious side.
std::optional<PixelRect> GpuCommandHandler::pixel_bounds(const swf::Rectangle<swf::Twips>& t, bool flat) const {
    const double w = setup_.width, h = setup_.height;
    if (!flat || t.x_min.get() == kInvalidTwips) return PixelRect{0, 0, setup_.width, setup_.height};
    const double x0 = std::max(pixels_below(t.x_min.get()) - 1 - setup_.origin_x, 0.0);
    const double y0 = std::max(pixels_below(t.y_min.get()) - 1 - setup_.origin_y, 0.0);
    const double x1 = std::min(pixels_above(t.x_max.get()) + 1 - setup_.origin_x, w);
    const double y1 = std::min(pixels_above(t.y_max.get()) + 1 - setup_.origin_y, h);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    // The cuts above leave values from 0 to the target's size, so the conversion to unsigned
    // cannot wrap.
    return PixelRect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1),
                     static_cast<std::uint32_t>(y1)};
}

// Bounds of the square from 0 to 20 twips, one pixel a side, under the matrix. Offsets are rounded
// to whole twips before the translation is added, in both paths, so the shortcut below agrees with
// the general way.
std::optional<PixelRect> GpuCommandHandler::unit_square_bounds(const pennon_render::Matrix& m, bool flat) const {
    std::int32_t xs[4], ys[4];
    // Unturned (most draws): the corners' offsets are 0 and the two scaled sides, rounded once each.
    if (m.b == 0 && m.c == 0 && std::isfinite(m.a) && std::isfinite(m.d)) {
        const float w = std::nearbyint(m.a * swf::Twips::kTwipsPerPixel),
                    h = std::nearbyint(m.d * swf::Twips::kTwipsPerPixel);
        // Adds in double, as a float cannot hold every large twips value, and clamps before the
        // cast, because converting an out-of-range double to an integer is undefined. An offset
        // that is not finite gives position 0.
        auto place = [](float offset, std::int32_t at) {
            const double v = std::isfinite(offset) ? double(offset) + at : 0;
            return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        };
        const std::int32_t x0 = place(0, m.tx.get()), x1 = place(w, m.tx.get());
        const std::int32_t y0 = place(0, m.ty.get()), y1 = place(h, m.ty.get());
        // A negative scale swaps the sides, so min and max sort them: a = -2 at tx = 100 gives w =
        // -40 and the range 60 to 100.
        swf::Rectangle<swf::Twips> r{swf::Twips{std::min(x0, x1)}, swf::Twips{std::max(x0, x1)},
                                     swf::Twips{std::min(y0, y1)}, swf::Twips{std::max(y0, y1)}};
        return pixel_bounds(r, flat);
    }
    // A turned or skewed square has no fixed leftmost corner, so all four are moved and the
    // extremes taken.
    const float corners[4][2] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
    for (int i = 0; i < 4; ++i) {
        const float x = std::nearbyint(m.a * corners[i][0] + m.c * corners[i][1]);
        const float y = std::nearbyint(m.b * corners[i][0] + m.d * corners[i][1]);
        const double sx = std::isfinite(x) ? double(x) + m.tx.get() : 0;
        const double sy = std::isfinite(y) ? double(y) + m.ty.get() : 0;
        xs[i] = static_cast<std::int32_t>(std::clamp(sx, -2147483648.0, 2147483647.0));
        ys[i] = static_cast<std::int32_t>(std::clamp(sy, -2147483648.0, 2147483647.0));
    }
    swf::Rectangle<swf::Twips> r{swf::Twips{*std::min_element(xs, xs + 4)}, swf::Twips{*std::max_element(xs, xs + 4)},
                                 swf::Twips{*std::min_element(ys, ys + 4)}, swf::Twips{*std::max_element(ys, ys + 4)}};
    return pixel_bounds(r, flat);
}

// Chooses where a draw goes. With destination_ set it joins that group's content; inside masks it
// follows the mask commands; otherwise it goes behind the newest group it overlaps, or into the
// open list, which paints before the groups. With group 0 over x 0..100 and group 1 over 200..300,
// a draw at 50..60 goes after group 0, and one at 150..160 joins the open list.
void GpuCommandHandler::add_to_current(DrawCommand&& command, const Record& record,
                                       const std::optional<PixelRect>& bounds,
                                       std::span<const std::uint8_t> vertex_bytes) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(record.f), sizeof(record.f));
    if (destination_) {
        if (*destination_ >= groups_.size()) pennon::panic("Out of bounds access");
        BlendGroup& g = groups_[*destination_];
        // A rectangle equal to the last one is not listed again, as when a shape with several
        // miter runs adds its draws with the same bounds.
        if (bounds && (g.content_rects.empty() || !(g.content_rects.back() == *bounds)))
            g.content_rects.push_back(*bounds);
        add_draw(g.content, g.content_chunks, g.content_stencil, dt_, bytes, hint_, bounds, vertex_bytes,
                 std::move(command));
        return;
    }
    // Push, activate, draws and pop must stay in one sequence, or the stencil would not match.
    // add_mask_command writes behind the newest group, so masked draws go there too, whatever they
    // overlap.
    if (mask_depth_ > 0) {
        if (!groups_.empty()) {
            BlendGroup& g = groups_.back();
            if (bounds) g.cover(*bounds);
            add_draw(g.after, g.after_chunks, g.after_stencil, dt_, bytes, hint_, bounds, vertex_bytes,
                     std::move(command));
            return;
        }
    } else if (bounds && !bounds->empty()) {
        // Newest first, because a draw must come after the last blend it overlaps, not the first.
        for (std::size_t i = groups_.size(); i-- > 0;) {
            BlendGroup& g = groups_[i];
            if (!g.meets(*bounds)) continue;
            // The draw now counts as part of the group's area, so a later blend or draw over it is
            // placed behind it, even where no blend of the group reached.
            g.cover(*bounds);
            add_draw(g.after, g.after_chunks, g.after_stencil, dt_, bytes, hint_, bounds, vertex_bytes,
                     std::move(command));
            return;
        }
    }
    add_draw(current_, chunks_, needs_stencil_, dt_, bytes, hint_, bounds, vertex_bytes, std::move(command));
}

// Adds a mask step to the list that masked draws use: the newest group's `after` list, or the open
// list when there are no groups. It has no record, vertices or bounds, and its hint of 255 keeps
// the hints in line with the commands. That list is marked as needing the stencil.
void GpuCommandHandler::add_mask_command(DrawKind kind) {
    DrawCommand step;
    step.kind = kind;
    DrawList& list = groups_.empty() ? current_ : groups_.back().after;
    if (list.commands.capacity() == 0) list.take_spares(dt_);
    list.commands.push_back(std::move(step));
    list.hints.push_back(255);
    if (groups_.empty()) needs_stencil_ = true;
    else groups_.back().after_stencil = true;
}

// While commands are gathered, a mask step goes to gather() first and is drawn here only if that
// answers false. mask_depth_ counts open masks. drawing_masks_ counts those whose own shapes are
// being drawn, so it is raised by push and deactivate and lowered by activate and pop. After push,
// activate, deactivate and pop both are back where they started.
void GpuCommandHandler::push_mask() {
    if (gathered_ && gather(pennon_render::cmd::PushMask{})) return;
    if (starts_gathering()) {
        gathered_.emplace();
        gather(pennon_render::cmd::PushMask{});
        return;
    }
    add_mask_command(DrawKind::PushMask);
    ++mask_depth_;
    ++drawing_masks_;
}
void GpuCommandHandler::activate_mask() {
    if (gathered_ && gather(pennon_render::cmd::ActivateMask{})) return;
    add_mask_command(DrawKind::ActivateMask);
    --drawing_masks_;
}
void GpuCommandHandler::deactivate_mask() {
    if (gathered_ && gather(pennon_render::cmd::DeactivateMask{})) return;
    add_mask_command(DrawKind::DeactivateMask);
    ++drawing_masks_;
}
void GpuCommandHandler::pop_mask() {
    if (gathered_ && gather(pennon_render::cmd::PopMask{})) return;
    add_mask_command(DrawKind::PopMask);
    --mask_depth_;
    --drawing_masks_;
}

// Draws a region of a bitmap as a textured unit square. The matrix is scaled by the region's size,
// and the region's place in the texture goes into the vertices. A texture that has to be remade is
// skipped without a draw.
void GpuCommandHandler::render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform,
                                      bool smoothing, pennon_render::PixelSnapping snapping,
                                      pennon_render::PixelRegion region) {
    // The handle is copied into the gathered command, because a false answer lets the draw go on
    // with it below.
    if (gathered_ && gather(pennon_render::cmd::RenderBitmap{bitmap, transform, smoothing, snapping, region})) return;
    auto* texture = gpu_texture_of(bitmap.get());
    if (!texture) pennon::panic("A bitmap drawn by the GPU renderer is not one of its textures");
    if (texture->needs_remaking()) return;
    // Snapped to whole pixels as the command asks, as the CPU draws it.
    const pennon_render::Matrix m = pennon_render::damage::snapped_matrix(transform.matrix, snapping);
    const float rw = static_cast<float>(region.width()), rh = static_cast<float>(region.height());
    // The unit square onto the region's pixels as drawn.
    pennon_render::Matrix drawn = m;
    drawn.a = m.a * rw;
    drawn.b = m.b * rw;
    drawn.c = m.c * rh;
    drawn.d = m.d * rh;
    const double tx = m.tx.value, ty = m.ty.value;
    const auto& extent = pennon_webgpu::texture_descriptor(texture->texture).size;
    const Residency* resident = texture->resident ? &*texture->resident : nullptr;
    if (resident && !draws_pixel_for_pixel(transform, snapping, region)) {
        static std::once_flag said;
        std::call_once(said,
                       [] { PENNON_WARN(kCommandsTarget, "A cache held in an atlas page is drawn turned or scaled"); });
    }
    // A page-held cache is sampled at its place on the page.
    float sw = static_cast<float>(texture->size.first ? texture->size.first : 1);
    float sh = static_cast<float>(texture->size.second ? texture->size.second : 1);
    float px = 0, py = 0;
    if (resident) {
        sw = static_cast<float>(resident->page->size().first);
        sh = static_cast<float>(resident->page->size().second);
        px = static_cast<float>(resident->x0);
        py = static_cast<float>(resident->y0);
    }
    // For a page-held cache the region is moved by its place first: 0..64 at x0 = 128 on a page
    // 1024 wide gives u0 = 0.125 and u1 = 0.1875.
    const float u0 = (region.x_min + px) / sw, v0 = (region.y_min + py) / sh, u1 = (region.x_max + px) / sw,
                v1 = (region.y_max + py) / sh;
    const bool resized = texture->size.first != extent.width || texture->size.second != extent.height;
    // A texture whose real size differs from the bitmap's is stretched when drawn, so it is
    // sampled linearly even where smoothing is off or the quality is Low.
    const bool linear = (smoothing && setup_.quality != StageQuality::Low) || resized;
    DrawCommand draw;
    draw.kind = DrawKind::Bitmap;
    Record record = standard_record(drawn.a, drawn.b, drawn.c, drawn.d, tx, ty, transform.tz);
    set_color_transform(record, transform.color_transform);
    if (resident) {
        draw.page = resident->page;
        if (layers_) draw.binds = layers_->page_binds(*resident->page, linear);
    } else {
        // A reference into the texture's own slots, one per sampler kind: the bind group made by
        // the first draw is kept there and used again by later ones.
        auto& binds = texture->binds[sampler_index(false, linear)];
        if (!binds && layers_) binds = layers_->bitmap_binds(texture->texture, linear);
        draw.binds = binds;
    }
    draw.smooth = linear;
    draw.blend_way = blend_way_;
    draw.blend_index = blend_index_;
    const double x0 = tx / swf::Twips::kTwipsPerPixel, y0 = ty / swf::Twips::kTwipsPerPixel;
    const double ox = setup_.origin_x, oy = setup_.origin_y;
    // True when the unturned rectangle reaches the target's edges on all four sides; min and max
    // allow for mirrored matrices.
    draw.covers_target = drawn.b == 0 && drawn.c == 0 && std::min(x0, x0 + drawn.a) <= ox &&
                         std::max(x0, x0 + drawn.a) >= ox + setup_.width && std::min(y0, y0 + drawn.d) <= oy &&
                         std::max(y0, y0 + drawn.d) >= oy + setup_.height;
    float v[4 * 5];
    std::size_t n;
    if (draw.covers_target) {
        // One triangle with legs twice the square's side holds the whole square. Its far part
        // falls outside the target, which is why this form needs covers_target. Texture
        // coordinates run on at the same rate: at x = 2 the value is 2 * u1 - u0, so x = 1 still
        // gets u1.
        const float tri[15] = {0, 0, u0, v0, 1, 2, 0, 2 * u1 - u0, v0, 1, 0, 2, u0, 2 * v1 - v0, 1};
        std::memcpy(v, tri, sizeof(tri));
        n = 15;
    } else {
        const float quad[20] = {0, 0, u0, v0, 1, 1, 0, u1, v0, 1, 1, 1, u1, v1, 1, 0, 1, u0, v1, 1};
        std::memcpy(v, quad, sizeof(quad));
        n = 20;
    }
    draw.bitmap = std::move(bitmap);
    const auto bounds = unit_square_bounds(drawn, transform.tz == 0);
    add_to_current(std::move(draw), record, bounds,
                   std::span(reinterpret_cast<const std::uint8_t*>(v), n * sizeof(float)));
}

// Like render_bitmap without its choices: the whole texture, no snapping, no blend way, and the
// record's neutral colors, so the transform's color part is not used.
void GpuCommandHandler::render_stage3d(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform) {
    if (gathered_ && gather(pennon_render::cmd::RenderStage3D{bitmap, transform})) return;
    auto* texture = gpu_texture_of(bitmap.get());
    if (!texture) pennon::panic("A Stage3D picture drawn by the GPU renderer is not one of its textures");
    if (texture->needs_remaking()) return;
    // The back buffer's pixels, one to one under the transform: unsmoothed,
    // whole, in the normal blend.
    const auto& m = transform.matrix;
    const auto& extent = pennon_webgpu::texture_descriptor(texture->texture).size;
    pennon_render::Matrix drawn = m;
    drawn.a = m.a * static_cast<float>(extent.width);
    drawn.b = m.b * static_cast<float>(extent.width);
    drawn.c = m.c * static_cast<float>(extent.height);
    drawn.d = m.d * static_cast<float>(extent.height);
    DrawCommand draw;
    draw.kind = DrawKind::Bitmap;
    Record record = standard_record(drawn.a, drawn.b, drawn.c, drawn.d, m.tx.value, m.ty.value, transform.tz);
    auto& binds = texture->binds[sampler_index(false, false)];
    if (!binds && layers_) binds = layers_->bitmap_binds(texture->texture, false);
    draw.binds = binds;
    draw.stage3d = true;
    draw.bitmap = std::move(bitmap);
    const float quad[20] = {0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1};
    const auto bounds = unit_square_bounds(drawn, transform.tz == 0);
    add_to_current(std::move(draw), record, bounds,
                   std::span(reinterpret_cast<const std::uint8_t*>(quad), sizeof(quad)));
}

// Draws a mesh, or a ready tile from the glyph atlas when the shape has an outline the atlas
// takes. A mesh marked as lost draws nothing.
void GpuCommandHandler::render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) {
    if (gathered_ && gather(pennon_render::cmd::RenderShape{shape, transform})) return;
    auto* m = dynamic_cast<mesh::Mesh*>(shape.get());
    if (!m) pennon::panic("A shape drawn by the GPU renderer is not one of its meshes");
    if (m->lost && m->lost->load()) return;
    // Tiles are for flat shapes outside perspective whose outline accepts the color transform.
    // Shapes that form a mask are kept as geometry.
    if (m->outline && setup_.glyphs && drawing_masks_ <= 0 && transform.tz == 0 && !transform.perspective_projection &&
        m->outline->takes(transform.color_transform)) {
        const pennon_render::PixelRegion target{setup_.origin_x, setup_.origin_y, setup_.origin_x + setup_.width,
                                                setup_.origin_y + setup_.height};
        auto placed = setup_.glyphs->place(m->id(), m->outline, transform.matrix, setup_.quality, target);
        if (!placed)
            placed = setup_.glyphs->place_picture(m->id(), m->outline, transform.matrix, setup_.quality, target);
        if (placed) {
            // The tile at its whole pixel, pixel for pixel.
            pennon_render::Transform at;
            // Back to twips, as render_bitmap expects: a tile at pixel 12 gets tx = 240. The
            // matrix keeps its unit scale.
            at.matrix.tx = swf::Twips{placed->x * swf::Twips::kTwipsPerPixel};
            at.matrix.ty = swf::Twips{placed->y * swf::Twips::kTwipsPerPixel};
            at.color_transform = transform.color_transform;
            render_bitmap(std::move(placed->page), at, false, pennon_render::PixelSnapping::Always, placed->region);
            return;
        }
    }
    const auto& t = transform.matrix;
    DrawCommand draw;
    draw.kind = DrawKind::Shape;
    Record record = standard_record(t.a, t.b, t.c, t.d, t.tx.value, t.ty.value, transform.tz);
    // Column 2's third entry carries the miter limit to the stroke shader.
    if (!m->miter_limits.empty()) record.f[10] = m->miter_limits.front();
    set_color_transform(record, transform.color_transform);
    draw.mesh = m;
    draw.low_quality = setup_.quality == StageQuality::Low;
    draw.blend_way = blend_way_;
    draw.blend_index = blend_index_;
    const auto& ct = transform.color_transform;
    // Alpha can fall below the mesh's own by a factor under 1 or a negative offset; either one
    // makes strokes count as see-through below.
    draw.see_through = ct.a_multiply.to_f32() < 1.0f || ct.a_add < 0;
    // Gradients whose ramp takes the color transform get a bind group made for this transform. It
    // is stored with the gradient's index, so gradients without an entry keep the mesh's own
    // binding.
    if (m->buffers && layers_ && !ct.is_identity())
        for (std::uint32_t i = 0; i < m->buffers->gradients.size(); ++i)
            if (ramp_takes_transform(m->buffers->gradients[i], ct))
                if (auto binds = layers_->gradient_binds(*m, i, ct)) draw.gradient_binds.emplace_back(i, binds);
    // A see-through stroke that overlaps itself would blend the shared pixels more than once, so
    // one such stroke in the mesh is enough to ask for the single drawing. Opaque strokes do not
    // need it.
    if (m->buffers)
        for (const auto& d : m->buffers->draws)
            if (!d.stroke_ranges.empty() && (draw.see_through || !d.opaque_strokes)) draw.stroke_once = true;
    // Drawing a stroke once takes the stencil buffer.
    if (draw.stroke_once) {
        if (destination_ && *destination_ < groups_.size()) groups_[*destination_].content_stencil = true;
        else if (mask_depth_ > 0 && !groups_.empty()) groups_.back().after_stencil = true;
        else needs_stencil_ = true;
    }
    // What the shape may touch: its bounds (and its vertices') under the matrix, a stroke's reach around.
    std::optional<PixelRect> bounds;
    if (transform.tz != 0) {
        bounds = PixelRect{0, 0, setup_.width, setup_.height};
    } else {
        swf::Rectangle<swf::Twips> local = m->bounds;
        // The mesh's stated bounds and those of its vertices may differ, so the two are joined; if
        // just one is known, it is used alone.
        if (m->vertex_bounds && m->vertex_bounds->x_min.get() != kInvalidTwips) {
            const auto& vb = *m->vertex_bounds;
            if (local.x_min.get() == kInvalidTwips) local = vb;
            else
                local = {swf::Twips{std::min(local.x_min.get(), vb.x_min.get())},
                         swf::Twips{std::max(local.x_max.get(), vb.x_max.get())},
                         swf::Twips{std::min(local.y_min.get(), vb.y_min.get())},
                         swf::Twips{std::max(local.y_max.get(), vb.y_max.get())}};
        }
        // Without usable bounds the shape counts as covering the whole target, which costs
        // grouping but keeps the paint order right.
        if (local.x_min.get() == kInvalidTwips || local.x_max.get() < local.x_min.get()) {
            bounds = PixelRect{0, 0, setup_.width, setup_.height};
        } else {
            auto r = t * local;
            // Hairlines and thin strokes are drawn at least a pixel wide.
            r.x_min = swf::Twips{r.x_min.get() - 40};
            r.y_min = swf::Twips{r.y_min.get() - 40};
            r.x_max = swf::Twips{r.x_max.get() + 40};
            r.y_max = swf::Twips{r.y_max.get() + 40};
            bounds = pixel_bounds(r, true);
        }
    }
    draw.shape = std::move(shape);
    if (m->miter_limits.size() <= 1) {
        add_to_current(std::move(draw), record, bounds);
        return;
    }
    // Under several limits each run of the mesh's draws is a command of its own, in order.
    for (std::uint32_t run = 0; run < m->miter_limits.size(); ++run) {
        // Copied and not moved, as the next run starts from the same draw. The runs differ in
        // miter_run and the miter limit in their record.
        DrawCommand part = draw;
        part.miter_run = run;
        Record own = record;
        own.f[10] = m->miter_limits[run];
        add_to_current(std::move(part), own, bounds);
    }
}

// Shared by rectangles and lines: the color goes into the record's factors and the offsets stay 0.
// `shift` moves the record and the bounds alike, so overlap tests see the place that is drawn.
void GpuCommandHandler::push_colored(DrawKind kind, swf::Color color, const pennon_render::Matrix& m,
                                     std::int32_t shift) {
    // Rounds a color byte down to a multiple of 1/256: 255 gives exactly 1, and 128 gives 128.5,
    // cut to 128, so 0.5.
    auto channel = [](std::uint8_t v) {
        return static_cast<float>(std::trunc(std::clamp(v / 255.0 * 256.0, -32768.0, 32767.0)) / 256.0);
    };
    Record record = standard_record(m.a, m.b, m.c, m.d, m.tx.value + shift, m.ty.value + shift, 0);
    record.f[16] = channel(color.r);
    record.f[17] = channel(color.g);
    record.f[18] = channel(color.b);
    record.f[19] = channel(color.a);
    DrawCommand draw;
    draw.kind = kind;
    draw.blend_way = blend_way_;
    draw.blend_index = blend_index_;
    pennon_render::Matrix moved = m;
    moved.tx = swf::Twips{m.tx.get() + shift};
    moved.ty = swf::Twips{m.ty.get() + shift};
    add_to_current(std::move(draw), record, unit_square_bounds(moved, true));
}

void GpuCommandHandler::draw_rect(swf::Color color, const pennon_render::Matrix& m) {
    if (gathered_ && gather(pennon_render::cmd::DrawRect{color, m})) return;
    push_colored(DrawKind::Rect, color, m, 0);
}
void GpuCommandHandler::draw_line(swf::Color color, const pennon_render::Matrix& m) {
    if (gathered_ && gather(pennon_render::cmd::DrawLine{color, m})) return;
    // 10 twips are half a pixel, which puts a line given at whole pixels through pixel centers;
    // draw_line_rect does the same.
    push_colored(DrawKind::Line, color, m, 10);
}
void GpuCommandHandler::draw_line_rect(swf::Color color, const pennon_render::Matrix& m) {
    if (gathered_ && gather(pennon_render::cmd::DrawLineRect{color, m})) return;
    push_colored(DrawKind::LineRect, color, m, 10);
}

// Fills the target with a draw instead of a clear. The origin is passed in twips because
// standard_record takes it away again: 30 * 20 / 20 - 30 = 0.
void GpuCommandHandler::clear_rect(const pennon_webgpu::Color& clear) {
    Record record = standard_record(static_cast<float>(setup_.width), 0, 0, static_cast<float>(setup_.height),
                                    static_cast<double>(setup_.origin_x) * swf::Twips::kTwipsPerPixel,
                                    static_cast<double>(setup_.origin_y) * swf::Twips::kTwipsPerPixel, 0);
    // The color comes multiplied by alpha and the record wants it plain: r = 0.25 at a = 0.5 gives
    // 0.5. With alpha 0 the divisor is 1, so there is no division by zero.
    const double a = clear.a > 0 ? clear.a : 1;
    record.f[16] = static_cast<float>(clear.r / a);
    record.f[17] = static_cast<float>(clear.g / a);
    record.f[18] = static_cast<float>(clear.b / a);
    record.f[19] = static_cast<float>(clear.a);
    DrawCommand draw;
    draw.kind = DrawKind::Rect;
    const std::uint8_t hint = hint_;
    // The fill must reach everything whatever the running command's hint is, so it is drawn under
    // 255 and the hint put back afterwards.
    hint_ = 255;
    add_to_current(std::move(draw), record, PixelRect{0, 0, setup_.width, setup_.height});
    hint_ = hint;
}

// Draws maskee and mask into two layers the size of the target and then combines them in one draw.
// While gathering, both lists are moved into the gathered command, so the method returns without
// asking what gather() answered.
void GpuCommandHandler::render_alpha_mask(pennon_render::CommandList maskee, pennon_render::CommandList mask) {
    if (gathered_) {
        gather(pennon_render::cmd::RenderAlphaMask{std::make_unique<pennon_render::CommandList>(std::move(maskee)),
                                                   std::make_unique<pennon_render::CommandList>(std::move(mask))});
        return;
    }
    // Widened before multiplying, so a large target does not overflow 32 bits: 800 x 600 gives
    // 1,920,000 bytes for one layer.
    const std::uint64_t bytes = std::uint64_t{setup_.width} * setup_.height * 4;
    // Hint 0 draws nothing but still counts both layers, which may end the batch.
    if (hint_ == 0) {
        add_transient(bytes);
        add_transient(bytes);
        return;
    }
    const PixelRect whole{0, 0, setup_.width, setup_.height};
    pennon_webgpu::Texture content = layers_ ? layers_->draw_layer(std::move(maskee), whole) : nullptr;
    pennon_webgpu::Texture alpha = content ? layers_->draw_layer(std::move(mask), whole) : nullptr;
    if (!content || !alpha) {
        // Without room for the layers the maskee shows unmasked.
        std::move(maskee).execute(*this);
        return;
    }
    DrawCommand draw;
    draw.kind = DrawKind::AlphaMask;
    Record record = standard_record(static_cast<float>(setup_.width), 0, 0, static_cast<float>(setup_.height),
                                    static_cast<double>(setup_.origin_x) * swf::Twips::kTwipsPerPixel,
                                    static_cast<double>(setup_.origin_y) * swf::Twips::kTwipsPerPixel, 0);
    draw.binds = layers_->mask_binds(content, alpha);
    // The draw keeps both textures, because it is only run later, when the batch is drawn.
    draw.texture = std::move(content);
    draw.second = std::move(alpha);
    add_to_current(std::move(draw), record, PixelRect{0, 0, setup_.width, setup_.height});
}

// Runs the commands with a blend way and member that the draw methods copy into each bitmap,
// shape, rectangle or line they record. The end sets both to 0 and not to their earlier values, so
// calls must not be nested.
void GpuCommandHandler::execute_blended(pennon_render::CommandList commands, BlendWay way, std::uint8_t member) {
    blend_way_ = static_cast<std::uint8_t>(way);
    blend_index_ = member;
    std::move(commands).execute(*this);
    blend_way_ = 0;
    blend_index_ = 0;
}

// Runs `make` so that its draws land in a group's content and not in the normal order. Nothing
// covered means nothing is made. `make` must not close groups, since destination_ is an index into
// them.
void GpuCommandHandler::backdrop_draws(const std::optional<PixelRect>& covered, const std::function<void()>& make) {
    if (!covered) return;
    if (mask_depth_ < 1) {
        destination_ = group_for(covered);
        make();
        destination_.reset();
        return;
    }
    // Inside masks the draws keep their place: a group of their own, closed around them.
    while (!groups_.empty()) close_oldest_group();
    // The groups were just emptied, so the new one has index 0. Closing it right after `make` pins
    // its draws between what came before and what follows.
    groups_.emplace_back(dt_);
    groups_.back().cover(*covered);
    destination_ = 0;
    make();
    destination_.reset();
    while (!groups_.empty()) close_oldest_group();
    // Closing the group took over its own stencil flag, but the surrounding mask is still active
    // for the draws that follow.
    needs_stencil_ = true;
}

// Lays a finished layer back over the pixels it was taken from. With `slot` it samples a part of
// an atlas page, otherwise the whole texture. The record scales the unit square to the layer's
// size, so one texel meets one pixel.
void GpuCommandHandler::add_layer_draw(BlendWay way, std::uint8_t member, const PixelRect& rect,
                                       pennon_webgpu::Texture texture, pennon_webgpu::BindGroup binds,
                                       const std::optional<PixelRect>& slot, std::uint32_t page_size) {
    const std::uint32_t lw = rect.x_max - rect.x_min, lh = rect.y_max - rect.y_min;
    DrawCommand draw;
    draw.kind = way == BlendWay::Trivial ? DrawKind::LayerDraw : DrawKind::BlendedLayerDraw;
    // The unit square onto the layer's pixels, 1:1.
    Record record = standard_record(
        static_cast<float>(lw), 0, 0, static_cast<float>(lh),
        std::clamp((setup_.origin_x + double(rect.x_min)) * swf::Twips::kTwipsPerPixel, -2147483648.0, 2147483647.0),
        std::clamp((setup_.origin_y + double(rect.y_min)) * swf::Twips::kTwipsPerPixel, -2147483648.0, 2147483647.0),
        0);
    draw.binds = std::move(binds);
    draw.texture = std::move(texture);
    draw.blend_way = static_cast<std::uint8_t>(way);
    draw.blend_index = member;
    draw.covers_target = !slot && rect == PixelRect{0, 0, setup_.width, setup_.height};
    if (slot) {
        const float p = static_cast<float>(page_size);
        // Page pixels to texture coordinates: a slot from 256 to 320 on a page of 1024 gives 0.25
        // to 0.3125.
        const float u0 = slot->x_min / p, v0 = slot->y_min / p, u1 = slot->x_max / p, v1 = slot->y_max / p;
        const float quad[20] = {0, 0, u0, v0, 1, 1, 0, u1, v0, 1, 1, 1, u1, v1, 1, 0, 1, u0, v1, 1};
        add_to_current(std::move(draw), record, rect,
                       std::span(reinterpret_cast<const std::uint8_t*>(quad), sizeof(quad)));
    } else if (draw.covers_target) {
        // The same oversized triangle as in render_bitmap, here over a texture used whole, so its
        // coordinates run from 0 to 2.
        const float tri[15] = {0, 0, 0, 0, 1, 2, 0, 2, 0, 1, 0, 2, 0, 2, 1};
        add_to_current(std::move(draw), record, rect,
                       std::span(reinterpret_cast<const std::uint8_t*>(tri), sizeof(tri)));
    } else {
        const float quad[20] = {0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1};
        add_to_current(std::move(draw), record, rect,
                       std::span(reinterpret_cast<const std::uint8_t*>(quad), sizeof(quad)));
    }
}

// Adds a blend that must not be reordered. Groups are closed and the open list flushed first, so
// everything recorded so far paints beneath it. The list that follows needs the stencil if a mask
// is still open.
void GpuCommandHandler::push_blend_chunk(GroupedBlend blend, pennon_render::PixelBenderShaderHandle shader,
                                         bool in_mask) {
    while (!groups_.empty()) close_oldest_group();
    flush_current();
    Chunk c;
    c.kind = Chunk::Kind::Blend;
    c.blend = std::move(blend);
    c.shader = std::move(shader);
    c.in_mask = in_mask;
    chunks_.push_back(std::move(c));
    needs_stencil_ = mask_depth_ > 0;
}

// Finds room for a layer on the newest page or starts another; gaps on older pages are not tried
// again. On success the slot is on atlases_.back(), and blend() relies on that. Without a layer
// source or a new page the result is empty, and the layer gets its own texture.
std::optional<PixelRect> GpuCommandHandler::atlas_slot(std::uint32_t w, std::uint32_t h) {
    auto& pages = atlases_;
    if (!pages.empty())
        if (auto slot = pages.back().place(w, h)) return slot;
    if (!layers_) return std::nullopt;
    const std::uint32_t size = atlas_page_size(pages.empty(), setup_.facts.max_texture_side);
    // Drawing early also draws and gives back the pages so far.
    add_transient(std::uint64_t{size} * size * 4);
    if (h > size || w > size) pennon::panic("A layer that fits in an atlas fits in an empty one");
    LayerAtlas page;
    page.size = size;
    if (!layers_->make_atlas_page(page)) return std::nullopt;
    pages.push_back(std::move(page));
    return pages.back().place(w, h);
}

// Returns the stores of the layers' draw lists and then the pages. A second call finds no pages
// and does nothing.
void GpuCommandHandler::give_back_pages() {
    for (LayerAtlas& page : atlases_) {
        for (AtlasLayer& layer : page.layers)
            for (Chunk& c : layer.chunks) c.list.give_back(dt_);
        if (layers_) layers_->release_atlas_page(page);
    }
    atlases_.clear();
}

// Picks the cheapest way to blend a nested list: in place, as draws with a blend way, through a
// slot on an atlas page, or through a layer texture. The last is either laid back as a draw or
// kept as a blend that reads the target.
void GpuCommandHandler::blend(pennon_render::CommandList commands, pennon_render::RenderBlendMode mode,
                              swf::Rectangle<swf::Twips> bounds) {
    if (gathered_) {
        gather(pennon_render::cmd::Blend{std::make_unique<pennon_render::CommandList>(std::move(commands)),
                                         std::move(mode), bounds});
        return;
    }
    namespace damage = pennon_render::damage;
    // Normal draws its commands in place: source-over gives the same pixels as over a layer, and Alpha
    // and Erase inside act on what is under them, as the CPU renderer draws them.
    if (!mode.is_shader() && mode.builtin == pennon_render::BlendMode::Normal) {
        std::move(commands).execute(*this);
        return;
    }
    // These two act on what is already there; with no source for the target's pixels, the command
    // and its contents are left out.
    if (!mode.is_shader() && setup_.backdrop_source == BackdropSource::None &&
        (mode.builtin == pennon_render::BlendMode::Alpha || mode.builtin == pennon_render::BlendMode::Erase))
        return;
    static const MeshDrawables shapes;
    // A view into `commands`, so it must not be read once that list has been moved on.
    const auto nested = std::span<const pennon_render::Command>(commands.commands());
    // What the commands can paint, with the blend's bounds; unbounded: everything.
    swf::Rectangle<swf::Twips> reach;
    if (auto r = damage::reach_of(nested, shapes)) {
        reach = damage::twips_union(*r, bounds);
    } else {
        // 2^30 twips fit in 32 bits with either sign and lie far beyond a target, so this reach
        // stands for everything.
        constexpr std::int32_t far = 1 << 30;
        reach = {swf::Twips{-far}, swf::Twips{far}, swf::Twips{-far}, swf::Twips{far}};
    }
    const BlendFacts& facts = setup_.facts;
    const damage::TargetPlace place{static_cast<std::int32_t>(setup_.origin_x),
                                    static_cast<std::int32_t>(setup_.origin_y), setup_.width, setup_.height,
                                    setup_.opaque_target};
    const damage::BlendSwitches switches{facts.direct_exists(), facts.advanced_usable, facts.layer_atlas};
    const damage::BlendRoom room = damage::blend_room(mode, nested, reach, switches, place, shapes);
    const BlendType type = blend_type_of(mode, setup_.opaque_target);
    // Counts blends that really use the advanced way, and only where a counter was given.
    auto count_advanced = [&](std::optional<BlendWay> way) {
        if (way == BlendWay::Advanced && facts.advanced_draws) facts.advanced_draws->fetch_add(1);
    };

    if (room.kind == damage::BlendRoom::Kind::Nothing) return;
    if (room.kind == damage::BlendRoom::Kind::Direct) {
        if (hint_ == 0) return;
        const auto way = direct_draw_blend(facts, type, setup_.opaque_target);
        if (!way) pennon::panic("A blend without a layer is blended as a draw");
        count_advanced(way);
        if (*way != BlendWay::Backdrop) {
            execute_blended(std::move(commands), *way, type.member);
            return;
        }
        std::optional<PixelRect> covered = covered_pixels(reach);
        // The content's own bounds join the reach, because the group's area must hold everything
        // these draws paint; otherwise a later draw over the rest could slip beneath them.
        // Commands without valid bounds add nothing.
        for (const auto& c : nested) {
            std::optional<swf::Rectangle<swf::Twips>> b;
            if (const auto* s = std::get_if<pennon_render::cmd::RenderShape>(&c))
                b = damage::shape_reach_by(shapes.extent(s->shape), s->transform.matrix);
            else b = damage::bounds_of_draw_without_overlap(c, shapes);
            if (!b || !damage::is_valid(*b)) continue;
            if (auto p = covered_pixels(*b)) covered = covered ? rect_union(*covered, *p) : *p;
        }
        backdrop_draws(covered, [&] { execute_blended(std::move(commands), BlendWay::Backdrop, type.member); });
        return;
    }

    const PixelRect rect{static_cast<std::uint32_t>(room.rect.x_min), static_cast<std::uint32_t>(room.rect.y_min),
                         static_cast<std::uint32_t>(room.rect.x_max), static_cast<std::uint32_t>(room.rect.y_max)};
    const std::uint32_t lw = rect.x_max - rect.x_min, lh = rect.y_max - rect.y_min;
    const std::uint64_t bytes = std::uint64_t{lw} * lh * 4;

    if (room.kind == damage::BlendRoom::Kind::Atlas) {
        if (hint_ == 0) {
            // A layer that is not drawn still takes its slot, so the layers after it are placed as
            // if it had been. A page left without layers is not drawn in draw_chunks.
            atlas_slot(lw, lh);
            return;
        }
        const auto way = direct_draw_blend(facts, type, setup_.opaque_target);
        if (!way) pennon::panic("A layer in an atlas is blended back like a draw");
        if (auto slot = atlas_slot(lw, lh)) {
            count_advanced(way);
            // The layer's own recording, its chunks kept for the page.
            RecordingSetup inner;
            inner.width = lw;
            inner.height = lh;
            inner.origin_x = setup_.origin_x + rect.x_min;
            inner.origin_y = setup_.origin_y + rect.y_min;
            inner.quality = setup_.quality;
            inner.glyphs = setup_.glyphs;
            inner.facts = facts;
            AtlasLayer layer{{}, *slot};
            GpuCommandHandler nested_handler(inner, dt_, layers_, [&](std::vector<Chunk>& chunks, bool) {
                for (Chunk& c : chunks) {
                    if (c.kind != Chunk::Kind::Draw)
                        pennon::panic(
                            "internal error: entered unreachable code: Plain draws only make chunks of draws");
                    layer.chunks.push_back(std::move(c));
                }
            });
            nested_handler.run(std::move(commands));
            // atlas_slot put the slot on the last page, and the nested handler keeps pages of its
            // own, so back() is still the right one.
            LayerAtlas& page = atlases_.back();
            page.layers.push_back(std::move(layer));
            const pennon_webgpu::BindGroup binds = page.binds;
            const std::uint32_t size = page.size;
            auto draw = [&] { add_layer_draw(*way, type.member, rect, nullptr, binds, *slot, size); };
            if (*way == BlendWay::Backdrop) backdrop_draws(covered_pixels(reach), draw);
            else draw();
            return;
        }
        // Without a page the layer gets a texture of its own.
    }

    // A layer of its own.
    if (hint_ == 0) {
        // Counted as for a drawn layer, whose bytes are added at the end of this method.
        add_transient(bytes);
        return;
    }
    std::optional<BlendWay> way = direct_draw_blend(facts, type, setup_.opaque_target);
    // Contents that may hold color above alpha are not given to the advanced way; the choice is
    // made again as if it were not usable. `nested` is read here, before the commands are moved
    // into the layer.
    if (way == BlendWay::Advanced &&
        std::any_of(nested.begin(), nested.end(), [](const auto& c) { return may_hold_color_above_alpha(c); })) {
        BlendFacts without = facts;
        without.advanced_usable = false;
        way = direct_draw_blend(without, type, setup_.opaque_target);
    }
    pennon_webgpu::Texture texture = layers_ ? layers_->draw_layer(std::move(commands), rect) : nullptr;
    if (!texture) {
        // Without room for a layer its commands are drawn in place.
        std::move(commands).execute(*this);
        return;
    }
    auto layer_draw = [&](BlendWay w, std::uint8_t member) {
        // The bind group is made before the texture is moved into the draw on the next line. For
        // the same reason this lambda can run once, and each branch below calls it at most once.
        pennon_webgpu::BindGroup binds = layers_->bitmap_binds(texture, false);
        add_layer_draw(w, member, rect, std::move(texture), std::move(binds), std::nullopt, 0);
    };
    const bool complex_without_way = type.kind == BlendType::Kind::Complex && !way;
    // Inside masks, or without a runner, a shader blend is laid back as Normal; the note in the
    // log is for the missing runner and appears once per process.
    if (type.kind == BlendType::Kind::Shader && (mask_depth_ > 0 || !setup_.shader_blends)) {
        if (!setup_.shader_blends) {
            static std::once_flag said;
            std::call_once(said, [] {
                PENNON_INFO(kCommandsTarget, "Shader blend modes are drawn as Normal: no Pixel Bender runner is given");
            });
        }
        layer_draw(BlendWay::Trivial, static_cast<std::uint8_t>(TrivialBlend::Normal));
    } else if (type.kind == BlendType::Kind::Shader) {
        push_blend_chunk(GroupedBlend{std::move(texture), rect, 0, hint_, std::nullopt}, mode.shader, false);
    } else if (type.kind == BlendType::Kind::Trivial) {
        layer_draw(BlendWay::Trivial, type.member);
    } else if (way == BlendWay::Fetch || way == BlendWay::Advanced) {
        count_advanced(way);
        layer_draw(*way, type.member);
    } else if (way == BlendWay::Backdrop) {
        // The draw reads the target, so it goes through a group's content; if the reach covers no
        // pixels, nothing is drawn.
        backdrop_draws(covered_pixels(reach), [&] { layer_draw(BlendWay::Backdrop, type.member); });
    } else if (complex_without_way && !setup_.backdrops) {
        static std::once_flag said;
        std::call_once(said, [] {
            PENNON_INFO(kCommandsTarget,
                        "Blend modes that read the target are composited as Layer where the target cannot be copied");
        });
        layer_draw(BlendWay::Trivial, static_cast<std::uint8_t>(TrivialBlend::Normal));
    } else {
        const auto member = static_cast<ComplexBlend>(type.member);
        GroupedBlend grouped{std::move(texture), rect, type.member, hint_, std::nullopt};
        if (auto covered = covered_pixels(reach)) {
            // The part of the layer its contents can reach: covered 10..50 with a layer at 20..80
            // gives 20..50. If nothing is left, the whole layer is used.
            const PixelRect w{std::max(covered->x_min, rect.x_min), std::max(covered->y_min, rect.y_min),
                              std::min(covered->x_max, rect.x_max), std::min(covered->y_max, rect.y_max)};
            grouped.within = w.empty() ? rect : w;
        }
        if (mask_depth_ > 0 || member == ComplexBlend::Alpha || member == ComplexBlend::Erase) {
            // Inside masks the blend is drawn under the stencil where it stands; Alpha and Erase act on
            // what is under them wherever the layer is transparent too: neither is reordered.
            push_blend_chunk(std::move(grouped), nullptr, mask_depth_ > 0);
        } else {
            // Blends that do not overlap can share a group, and a later one that does is placed in
            // a group behind it.
            const std::size_t g = group_for(covered_pixels(reach));
            groups_[g].blends.push_back(std::move(grouped));
        }
    }
    // Counted after the layer's draw or blend is recorded, so a batch that ends here already holds
    // it.
    add_transient(bytes);
}

}  // namespace pennon_render_gpu
