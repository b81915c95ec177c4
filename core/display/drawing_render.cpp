// Using a drawing: point tests, the backend-neutral paths, and the registered
// shapes it keeps until its next change.
#include <algorithm>
#include <cmath>
#include <span>

#include "core/display/drawing.hpp"
#include "render/hit_test.hpp"

namespace pennon_display {

using pennon_render::DistilledPath;
using pennon_render::DistilledShape;
using pennon_render::DrawCommand;

namespace {

// Answers point tests on a drawing and turns it into registered shapes for the render backend.
// Rendering first refreshes bitmap textures, which may drop the kept shapes, then reuses a kept
// shape or distils the paths again and registers them. Fills and lines still open are distilled as
// they look now, with closing lines added to the copy and not to the drawing. Plain shapes are
// distilled into a buffer shared by the thread, while nine-slice shapes are cut from a fresh copy
// and kept with the grid, matrix and scale they were cut for.
bool nine_slices_equal(const pennon_render::NineSlice& a, const pennon_render::NineSlice& b) {
    auto axis = [](const pennon_render::NineSliceAxis& l, const pennon_render::NineSliceAxis& r) {
        return l.bounds_min == r.bounds_min && l.bounds_max == r.bounds_max && l.grid_min == r.grid_min &&
               l.grid_max == r.grid_max && l.scale == r.scale;
    };
    return axis(a.x, b.x) && axis(a.y, b.y);
}

bool stroke_hit(const DrawingLine& line, DrawPoint p, const pennon_render::Matrix& local) {
    return pennon_render::draw_command_stroke_hit_test(line.commands, line.style.width.get(), p, local);
}

}  // namespace

// The first hit ends the search, so the order of the groups affects the cost but not the answer.
bool Drawing::hit_test(DrawPoint p, const pennon_render::Matrix& local) const {
    for (const auto& path : paths_) {
        if (const auto* fill = std::get_if<DrawingFill>(&path)) {
            if (pennon_render::draw_command_fill_hit_test(fill->commands, p, fill->rule)) return true;
        } else if (stroke_hit(std::get<DrawingLine>(path), p, local)) {
            return true;
        }
    }
    if (current_fill_ && pennon_render::draw_command_fill_hit_test(current_fill_->commands, p, current_fill_->rule))
        return true;
    for (const auto& line : pending_lines_)
        if (stroke_hit(line, p, local)) return true;
    if (current_line_) {
        if (stroke_hit(*current_line_, p, local)) return true;
        // The line that would close an open fill isn't stored until close_path runs, yet
        // open_line_path already draws it. It is tested here as a path of its own.
        if (current_fill_ && cursor_ != fill_start_) {
            const DrawCommand closing[] = {DrawCommand::move_to(cursor_.x, cursor_.y),
                                           DrawCommand::line_to(fill_start_.x, fill_start_.y)};
            if (pennon_render::draw_command_stroke_hit_test(closing, current_line_->style.width.get(), p, local))
                return true;
        }
    }
    return false;
}

namespace {

bool has_segment(const std::vector<DrawCommand>& commands) {
    return std::any_of(commands.begin(), commands.end(),
                       [](const DrawCommand& c) { return c.tag != DrawCommand::Tag::MoveTo; });
}

}  // namespace

// is_closed is worked out from the pen as it is now, because the stored flag is set only when a
// line ends. With a fill open, the copy gets the closing line if the pen is away from the start,
// so it ends closed either way.
void Drawing::open_line_path(const DrawingLine& line, DistilledPath& out) const {
    out.kind = DistilledPath::Kind::Stroke;
    out.fill_style = nullptr;
    out.line_style = &line.style;
    out.commands.assign(line.commands.begin(), line.commands.end());
    out.winding_rule = pennon_render::FillRule::EvenOdd;
    if (current_fill_) {
        if (cursor_ != fill_start_) out.commands.push_back(DrawCommand::line_to(fill_start_.x, fill_start_.y));
        out.is_closed = true;
    } else {
        out.is_closed = cursor_ == fill_start_;
    }
}

void Drawing::distill_into(DistilledShape& shape) const {
    // Paths already in `shape` keep their command buffers' room.
    std::size_t used = 0;
    // A reused slot still holds the last shape's values, so whoever takes one must set all its
    // fields. If `shape` had five paths and three are needed, three are overwritten and the final
    // resize drops two.
    auto next = [&]() -> DistilledPath& {
        if (used == shape.paths.size()) shape.paths.emplace_back();
        return shape.paths[used++];
    };
    auto fill_path = [&](const DrawingFill& fill) {
        DistilledPath& out = next();
        out.kind = DistilledPath::Kind::Fill;
        out.fill_style = &fill.style;
        out.line_style = nullptr;
        out.commands.assign(fill.commands.begin(), fill.commands.end());
        out.winding_rule = fill.rule;
        out.is_closed = false;
    };
    shape.paths.reserve(paths_.size() + 1 + pending_lines_.size() + 1);
    for (const auto& path : paths_) {
        if (const auto* fill = std::get_if<DrawingFill>(&path)) {
            fill_path(*fill);
        } else {
            const auto& line = std::get<DrawingLine>(path);
            // A line that only moved the pen draws nothing, not a dot where it stopped.
            if (!has_segment(line.commands)) continue;
            DistilledPath& out = next();
            out.kind = DistilledPath::Kind::Stroke;
            out.fill_style = nullptr;
            out.line_style = &line.style;
            out.commands.assign(line.commands.begin(), line.commands.end());
            out.winding_rule = pennon_render::FillRule::EvenOdd;
            out.is_closed = line.is_closed;
        }
    }
    // The same order as in new_fill: the open fill comes before the lines that outline it.
    if (current_fill_) fill_path(*current_fill_);
    auto open_line = [&](const DrawingLine& line) {
        DistilledPath& out = next();
        open_line_path(line, out);
        // Tested after the closing line was added, so a line that has only a move but lies away
        // from the fill's start is kept for that closing segment. Otherwise its slot is handed
        // back for the next path.
        if (!has_segment(out.commands)) --used;
    };
    for (const auto& line : pending_lines_) open_line(line);
    if (current_line_) open_line(*current_line_);
    shape.paths.resize(used);
    // The bounds were gathered as commands arrived and are copied, not measured again from the
    // paths.
    shape.shape_bounds = shape_bounds_;
    shape.edge_bounds = edge_bounds_;
    shape.id = 0;
}

DistilledShape Drawing::distilled() const {
    DistilledShape shape;
    distill_into(shape);
    return shape;
}

namespace {

// The distilled paths of the shape being registered, kept by the thread: a
// drawing remade every frame copies its commands into last frame's room.
// Only one registration at a time uses it.
struct DistillScratch {
    DistilledShape shape;
    // Set while a registration uses the shape. Another drawing registered on this thread from
    // inside that call would otherwise overwrite the paths being read.
    bool busy = false;
};
thread_local DistillScratch distill_scratch;

// Lets go of the scratch's room after a very large shape.
void release_if_huge(DistilledShape& shape) {
    // Capacity is counted, not size, because a reused buffer can hold far more room than its
    // present commands need. The limits are 1048576 commands and 65536 path slots.
    std::size_t commands = 0;
    for (const auto& p : shape.paths) commands += p.commands.capacity();
    if (commands > (std::size_t{1} << 20) || shape.paths.capacity() > (std::size_t{1} << 16)) shape = DistilledShape{};
}

}  // namespace

std::optional<pennon_render::ShapeHandle> Drawing::register_or_replace(pennon_render::RenderBackend& backend,
                                                                       const RegisterShape& register_shape) {
    if (is_empty_) return std::nullopt;
    // A reused shape shows that the drawing has settled, so the count of remakes starts over.
    if (render_handle_ && *render_handle_ && !(*render_handle_)->needs_remaking()) {
        remade_in_a_row_ = 0;
        return *render_handle_;
    }
    // Counted before the comparison, so the third remake in a row is the first transient one. The
    // count stops at kTransientAfter and can't wrap round to 0.
    if (remade_in_a_row_ < kTransientAfter) ++remade_in_a_row_;
    const bool transient = remade_in_a_row_ >= kTransientAfter;
    DistillScratch& scratch = distill_scratch;
    // The nested case pays for a shape of its own instead of waiting, since the holder is further
    // up this same thread's stack.
    if (scratch.busy) {
        DistilledShape shape = distilled();
        shape.transient = transient;
        render_handle_ = register_shape(backend, shape, *this);
        return *render_handle_;
    }
    // A destructor does the release, so the scratch is freed for the next registration even if
    // register_shape throws.
    struct Release {
        DistillScratch& scratch;
        ~Release() {
            // The styles it borrows may go with this drawing's next change.
            for (auto& p : scratch.shape.paths) p.fill_style = nullptr, p.line_style = nullptr;
            release_if_huge(scratch.shape);
            scratch.busy = false;
        }
    } release{scratch};
    scratch.busy = true;
    distill_into(scratch.shape);
    scratch.shape.transient = transient;
    // The drawing passes itself as the bitmap source, through which the ids in its fills are
    // looked up.
    render_handle_ = register_shape(backend, scratch.shape, *this);
    return *render_handle_;
}

void Drawing::refresh_bitmaps(pennon_render::BitmapBackend& backend) {
    const pennon_bitmap::BitmapRawData* last = nullptr;
    for (BitmapInfo& b : bitmaps_) {
        // When the BitmapData is gone, the entry keeps the texture handle it has.
        const auto raw = b.pixels.lock();
        if (!raw) continue;
        // One bitmap filled again and again is brought up to date once.
        if (raw.get() != last) raw->update_dirty_texture(backend);
        last = raw.get();
        // The kept shapes were registered with the old texture, so both are dropped along with the
        // handle.
        if (raw->texture() && raw->texture() != b.handle) {
            b.handle = raw->texture();
            render_handle_.reset();
            sliced_handle_.reset();
        }
    }
}

void Drawing::render(pennon_render::RenderBackend& backend, pennon_render::CommandList& commands,
                     const pennon_render::TransformStack& transforms) {
    // Must come before register_or_replace, which could otherwise return a shape that refers to a
    // replaced texture.
    refresh_bitmaps(backend);
    auto handle =
        register_or_replace(backend, [](pennon_render::RenderBackend& b, const DistilledShape& s,
                                        pennon_render::BitmapSource& bitmaps) { return b.register_shape(s, bitmaps); });
    if (!handle) return;
    // The list itself records nothing while masks are nested two deep.
    commands.render_shape(std::move(*handle), transforms.transform());
}

void Drawing::render_sliced(pennon_render::RenderBackend& backend, pennon_render::CommandList& commands,
                            const pennon_render::TransformStack& transforms, const pennon_render::NineSlice& grid,
                            const pennon_render::Matrix& matrix) {
    if (is_empty_) return;
    refresh_bitmaps(backend);
    const auto& m = transforms.transform().matrix;
    // This is where the matrix sends the vector 1, 1, and its length over the square root of two
    // is the scale: 1 for the identity, 3 for a uniform scale of 3. Translation plays no part.
    float sx = m.a + m.c, sy = m.b + m.d;
    float scale = std::sqrt((sx * sx + sy * sy) * 0.5f);
    bool reuse = false;
    if (sliced_handle_ && nine_slices_equal(sliced_handle_->grid, grid) && sliced_handle_->matrix == matrix &&
        sliced_handle_->handle && !sliced_handle_->handle->needs_remaking()) {
        // Compared with the scale of the cut, not of the last frame, so a slow zoom still leads to
        // a new one. A shape cut at 1 serves a scale of 1.8 but is remade at 2.5. A ratio that is
        // NaN fails both tests and cuts again.
        float ratio = std::abs(scale / sliced_handle_->scale);
        reuse = ratio >= 0.5f && ratio <= 2.0f;
    }
    if (!reuse) {
        DistilledShape whole = distilled();
        pennon_render::SlicedShape cut = grid.slice(whole, matrix);
        DistilledShape cut_paths = cut.distilled();
        auto handle = backend.register_shape_with_scale(cut_paths, *this, scale);
        // The handle is stored together with everything it was made for, as the test above
        // compares all of them.
        sliced_handle_ = SlicedEntry{grid, matrix, scale, std::move(handle)};
    }
    commands.render_shape(sliced_handle_->handle, transforms.transform());
}

}  // namespace pennon_display
