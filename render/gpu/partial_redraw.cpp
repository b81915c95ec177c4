// Planning a frame against the one drawn before it, and checking a partly
// drawn frame against the same frame drawn whole.
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/view_target.hpp"

#include "base/log.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/drawables.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"

#include <chrono>
#include <cstring>
#include <string>

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;
namespace damage = pennon_render::damage;
using pennon_render::CommandList;
using pennon_render::PixelRegion;

namespace {
// Decides for a frame whether nothing, some rectangles or the whole picture is drawn, then records
// the drawing. `plan_frame` compares a record of the frame's commands with the record in
// `last_drawn_` and returns a plan; `draw_plan` carries that plan out on the same texture and,
// when the plan carries a list to verify, also records a whole drawing and two copies for reading
// back. `finish_check` needs the index of the submission holding those copies, and a check that
// does not pass drops the record, so that the next plan starts afresh. Streak and skip counters
// carried between frames pause the comparison while it keeps ending in whole frames.
constexpr const char* kPartialRedrawTarget = "pennon_render_gpu::redraw";
// A frame has no alpha of its own for Alpha and Erase blends to change.
constexpr BackdropSource kFrameBackdrop = BackdropSource::None;
// Frames the planner must choose whole in a row before tracking pauses, and how long it pauses.
constexpr std::uint32_t kStreak = 8;
// Frames passed over without a record in one pause. With the probe that follows and the comparison
// after it, a pause takes 16 frames, which is where the modulo at the end of `plan_frame` comes
// from.
constexpr std::uint32_t kProbe = 14;
// Upper bound on the rectangles of one plan, whatever `redraw_max_rects_` asks for.
constexpr std::size_t kMaxRects = 8;

std::string bytes_text(const std::array<std::uint8_t, 4>& b) {
    return fmt::format("[{}, {}, {}, {}]", b[0], b[1], b[2], b[3]);
}
}  // namespace

// Names why a frame can't be compared with the last one. `pending` is not part of the result: it
// only holds back the less specific reasons, and the caller adds its bits itself. Without a last
// key, `kFirst` is given only if nothing else explains the whole frame.
std::uint16_t setup_invalidations(std::uint16_t pending, bool resizing, const FrameKey* last, const FrameKey& now) {
    std::uint16_t r = resizing ? reason::kResizing : 0;
    if (!last) return (pending || r) ? r : reason::kFirst;
    if (last->clear != now.clear) r |= reason::kClear;
    // A resize, a changed clear colour or a pending reason is explanation enough, so target and
    // key differences are reported only when none of these holds.
    if (pending || r) return r;
    if (last->target != now.target) r |= reason::kTarget;
    FrameKey a = *last, b = now;
    // The target is blanked in both copies so that `kKey` stands for the remaining fields alone. A
    // new texture of another width gives `kTarget | kKey`; a new texture with all else equal gives
    // `kTarget`.
    a.target = b.target = 0;
    if (a != b) r |= reason::kKey;
    return r;
}

// Reads both pictures back and compares them texel by texel inside the viewport. A failed read of
// either gives `NotDone`, never `Passed`; an area without rows or columns has nothing to differ
// and passes.
CheckOutcome redraw_check_passes(Descriptors& d, RedrawCheck check, wgpu::SubmissionIndex index,
                                 std::uint32_t viewport_width, std::uint32_t viewport_height) {
    const std::uint32_t padded = check.dimensions.padded_bytes_per_row;
    std::vector<std::uint8_t> drawn, whole;
    // The bytes are copied out because the callback is handed only a view of them, while the
    // comparison needs both pictures at once, after both reads have ended.
    auto copy_to = [](std::vector<std::uint8_t>& out) {
        return [&out](std::span<const std::uint8_t> bytes, std::uint32_t) { out.assign(bytes.begin(), bytes.end()); };
    };
    if (!utils::capture_image(d, check.drawn->item().buffer, padded, index, copy_to(drawn)) ||
        !utils::capture_image(d, check.whole->item().buffer, padded, index, copy_to(whole)))
        return CheckOutcome::NotDone;
    // The pictures have the size of the texture, which may exceed the viewport; what lies outside
    // the viewport is not compared.
    const std::uint32_t rows = std::min(check.dimensions.height, viewport_height);
    const std::uint32_t columns = std::min(check.dimensions.width, viewport_width);
    std::uint64_t count = 0;
    std::optional<std::array<std::uint32_t, 2>> first;
    std::array<std::uint8_t, 4> first_drawn{}, first_whole{};
    for (std::uint32_t y = 0; y < rows; ++y) {
        // Rows lie `padded` bytes apart, but only `columns * 4` bytes of each are compared, so the
        // padding at a row's end can't count as a difference. Widening `y` first keeps the offset
        // from wrapping at 32 bits.
        const std::uint8_t* a = drawn.data() + std::size_t{y} * padded;
        const std::uint8_t* b = whole.data() + std::size_t{y} * padded;
        if (std::memcmp(a, b, std::size_t{columns} * 4) == 0) continue;
        for (std::uint32_t x = 0; x < columns; ++x) {
            if (std::memcmp(a + x * 4, b + x * 4, 4) == 0) continue;
            if (!first) {
                first = {x, y};
                std::memcpy(first_drawn.data(), a + x * 4, 4);
                std::memcpy(first_whole.data(), b + x * 4, 4);
            }
            ++count;
        }
    }
    // Past this point at least one texel differed, so `first` is set and may be dereferenced for
    // the message.
    if (count == 0) return CheckOutcome::Passed;
    std::string regions;
    for (const auto& r : check.regions)
        regions += fmt::format("{}{{x_min: {}, y_min: {}, x_max: {}, y_max: {}}}", regions.empty() ? "[" : ", ",
                               r.x_min, r.y_min, r.x_max, r.y_max);
    regions += regions.empty() ? "[]" : "]";
    PENNON_ERROR(kPartialRedrawTarget,
                 "Redraw check: a frame drawing only {} differs from it drawn whole at {} pixels, first at ({}, {}): "
                 "{} instead of {}",
                 regions, count, (*first)[0], (*first)[1], bytes_text(first_drawn), bytes_text(first_whole));
    return CheckOutcome::Differs;
}

// Plans one frame and leaves `last_drawn_` describing it for the next call. It uses up the pending
// invalidations and the request for a whole frame, except on a skipped frame, where pending
// invalidations stay for the next frame that is planned. Call it before `draw_plan`, which takes
// the check's regions from `last_regions_`.
template <class T>
FramePlan GpuRenderBackend<T>::plan_frame(swf::Color clear, CommandList& commands, const wgpu::Texture& texture) {
    const auto& desc = wgpu::texture_descriptor(texture);
    const bool target_differs = desc.format != surface_.format || desc.size.width != surface_drawing_->width() ||
                                desc.size.height != surface_drawing_->height();
    const bool takes_copies = !target_differs && (desc.usage & wgpu::TextureCopyDst) != 0;
    const auto start = std::chrono::steady_clock::now();
    auto& stats = redraw_stats_;
    const std::uint32_t vw = viewport_.width, vh = viewport_.height;
    // Both exits pass through here, so the time spent and the regions are noted for skipped frames
    // too. The kind noted is 0 for nothing drawn, 1 for a whole frame and 2 for rectangles.
    auto finish = [&](FramePlan plan, std::uint8_t kind) {
        last_regions_kind_ = kind;
        last_regions_.clear();
        for (const auto& r : plan.rects)
            last_regions_.push_back({static_cast<std::uint32_t>(r.x_min), static_cast<std::uint32_t>(r.y_min),
                                     static_cast<std::uint32_t>(r.x_max), static_cast<std::uint32_t>(r.y_max)});
        planning_time_ += std::chrono::steady_clock::now() - start;
        return plan;
    };

    // While the planner keeps choosing whole frames, tracking pauses.
    bool eligible = false;
    // A resize or a request for a whole frame ends the streak: such a frame is whole for a reason
    // of its own and says nothing about how much the content changes.
    if (redraw_streak_ >= kStreak) {
        if (draw_whole_ || resizing_) redraw_streak_ = 0;
        else eligible = true;
    }
    // Verification keeps the pause off, since a skipped frame has no plan to check.
    const bool skips = eligible && !target_differs && partial_redraw_ && !verify_redraw_;
    bool probe = false;
    // During a pause no record is built and the frame is drawn whole. The old record has to go as
    // well: the picture moves on without it, and a later comparison against it would miss the
    // changes made in between.
    if (skips && skip_count_ < kProbe) {
        ++skip_count_;
        last_drawn_.reset();
        if (same_asked_) last_commands_ = commands;
        else last_commands_.reset();
        ++stats.mostly_changed_frames;
        return finish({}, 1);
    }
    // The probe is the first frame after the skipped ones. It is drawn whole but recorded, so that
    // the frame after it has something to be compared with.
    if (skips) probe = skip_count_ == kProbe;
    else skip_count_ = 0;
    last_commands_.reset();

    const FrameKey key{surface_.format,
                       {clear.r, clear.g, clear.b, clear.a},
                       vw,
                       vh,
                       surface_drawing_->width(),
                       surface_drawing_->height(),
                       surface_drawing_->sample_count(),
                       static_cast<std::uint8_t>(surface_.quality),
                       wgpu::texture_id(texture)};
    MeshDrawables drawables;
    // The blend rules the drawing will take, so that the plan and the drawing agree.
    const BlendFacts facts = blend_facts(*descriptors_);
    const damage::DrawnBounds bounds(
        drawables, damage::BlendSwitches{facts.direct_exists(), facts.advanced_usable, facts.layer_atlas});
    // The record is made from the full command list, before `cull` is given that list further
    // down, and is stored with the key it was drawn under.
    auto record = std::make_unique<LastDrawn>(
        LastDrawn{damage::DrawnFrame::new_(commands.commands(), bounds, surface_drawing_->width(),
                                           surface_drawing_->height(), clear.a == 255),
                  key});
    auto last = std::move(last_drawn_);
    const std::uint16_t pending = std::exchange(invalidations_, 0);
    const bool whole_asked = std::exchange(draw_whole_, false);

    FramePlan plan;
    damage::Redraw redraw;
    bool invalidated = false;
    std::uint16_t reasons = 0;
    // A comparison holds only if the target still shows the recorded frame under an equal key; a
    // change of size, sample count, quality, clear colour or texture therefore forces a whole
    // frame.
    if (resizing_ || whole_asked || probe || !last || !(last->key == key)) {
        reasons = setup_invalidations(pending, resizing_, last ? &last->key : nullptr, key) | pending;
        invalidated = true;
    } else if (partial_redraw_ && !target_differs) {
        // The limit is held between 1 and `kMaxRects`: a setting of 0 becomes 1, and 20 becomes 8.
        redraw = damage::Damage::redraw_in(damage::DrawnFrame::damage(last->frame, record->frame), vw, vh,
                                           std::clamp<std::uint64_t>(redraw_max_rects_, 1, kMaxRects));
        if (redraw.kind == damage::Redraw::Kind::Rects && price_partial_)
            redraw = record->frame.priced(std::move(redraw), vw, vh, damage::CostWeights{0.05, 50.0, 50.0});
    }

    // Tells whether this frame lengthens the streak. Invalidated frames other than probes, and
    // frames drawn whole because of the target or the setting, leave it false and so end the
    // streak.
    bool planner_whole = probe;
    std::uint8_t kind = 1;
    if (target_differs || !partial_redraw_) {
        ++stats.other_whole_frames;
    } else if (invalidated) {
        if (probe) ++stats.mostly_changed_frames;
        else stats.count_invalidated(reasons);
    } else {
        switch (redraw.kind) {
            case damage::Redraw::Kind::Unchanged:
                ++stats.unchanged_frames;
                plan.kind = FramePlan::Kind::Nothing;
                kind = 0;
                break;
            case damage::Redraw::Kind::Rects: {
                // Rectangles need a target that accepts copies. With one sample the clear colour
                // must also be opaque; with more, `draw_plan` needs an extra texture to resolve
                // into, so shortage of memory rules them out.
                const bool partly = (surface_drawing_->sample_count() == 1 && clear.a == 255 && takes_copies) ||
                                    (surface_drawing_->sample_count() > 1 && takes_copies && !is_short_of_memory());
                if (!partly) {
                    ++stats.other_whole_frames;
                    // Counts towards the pause as well: while this lasts, working out rectangles
                    // gains nothing.
                    planner_whole = true;
                    break;
                }
                ++stats.partly_frames;
                double area = 0;
                for (const auto& r : redraw.rects) area += double(r.x_max - r.x_min) * (r.y_max - r.y_min);
                // Sums the share of the viewport redrawn: one rectangle of 200 by 120 in a
                // viewport of 800 by 600 adds 24000 / 480000 = 0.05. The lower bound of 1 avoids
                // dividing by zero for an empty viewport.
                stats.partly_fraction_sum += area / std::max<double>(double(vw) * vh, 1.0);
                stats.partly_rect_sum += redraw.rects.size();
                plan.kind = FramePlan::Kind::Rects;
                plan.rects = redraw.rects;
                // Copied before `cull` gets the list, so the whole drawing used for the check
                // starts from the commands as they were handed in.
                if (verify_redraw_) plan.verify = commands;
                plan.hints = damage::cull(record->frame, commands, plan.rects);
                kind = 2;
                break;
            }
            case damage::Redraw::Kind::WholeLarge:
                ++stats.mostly_changed_frames;
                planner_whole = true;
                break;
            case damage::Redraw::Kind::WholeCheaper:
                ++stats.cheaper_whole_frames;
                planner_whole = true;
                break;
            case damage::Redraw::Kind::WholeUnknown:
                ++stats.other_whole_frames;
                planner_whole = true;
                break;
        }
    }
    // A frame judged unchanged is checked too: the kept picture is then compared with a fresh
    // whole drawing.
    if (verify_redraw_ && plan.kind == FramePlan::Kind::Nothing) plan.verify = commands;
    last_drawn_ = std::move(record);
    // The streak stops at `kStreak`, so it stays there through a pause, and one frame that is not
    // whole by the planner's choice resets it to 0.
    redraw_streak_ = planner_whole ? std::min(redraw_streak_ + 1, kStreak) : 0;
    // After a probe the count goes from 14 to 15, and the next frame is compared. That frame
    // brings it to 16 % 16 = 0: if it was whole again, another 14 frames are skipped; if not, the
    // streak has ended and tracking goes on.
    skip_count_ = skips ? (skip_count_ + 1) % 16 : 0;
    return finish(std::move(plan), kind);
}

// Records the plan's drawing into the active frame's encoder and sets `check` only if the plan
// asks for verification. The copies for the check can be read only once that encoder's work has
// been submitted.
template <class T>
void GpuRenderBackend<T>::draw_plan(FramePlan& plan, CommandList commands, const wgpu::Texture& texture,
                                    const wgpu::Color& clear, std::optional<RedrawCheck>& check) {
    auto& d = *descriptors_;
    auto& frame = *active_frame_;
    const auto size = wgpu::texture_descriptor(texture).size;
    const auto format = wgpu::texture_descriptor(texture).format;
    switch (plan.kind) {
        case FramePlan::Kind::Whole:
            surface_drawing_->draw_commands(d, frame, *frame_pool_, std::move(commands),
                                            TargetStart{TargetStart::ExistingCleared{texture, clear}}, kFrameBackdrop);
            return;
        case FramePlan::Kind::Nothing: break;
        case FramePlan::Kind::Rects: {
            std::vector<PixelRegion> regions;
            for (const auto& r : plan.rects)
                regions.push_back({static_cast<std::uint32_t>(r.x_min), static_cast<std::uint32_t>(r.y_min),
                                   static_cast<std::uint32_t>(r.x_max), static_cast<std::uint32_t>(r.y_max)});
            // The scissors stay on the shared `surface_drawing_` until cleared. Both paths below
            // clear them before leaving, or the whole drawing for the check would be cut to the
            // same rectangles.
            surface_drawing_->set_scissors(regions, std::move(plan.hints));
            if (surface_drawing_->sample_count() == 1) {
                // Only the rectangles are drawn, over the kept picture.
                surface_drawing_->draw_commands(d, frame, *frame_pool_, std::move(commands),
                                                TargetStart{TargetStart::ExistingCleared{texture, clear}},
                                                kFrameBackdrop);
                surface_drawing_->clear_scissors();
                break;
            }
            // A resolve writes its whole target: the rectangles are drawn into a
            // texture of their own and copied over the kept picture.
            TargetTexture drawing = surface_drawing_
                                        ->draw_commands(d, frame, *frame_pool_, std::move(commands),
                                                        TargetStart{TargetStart::Clear{clear}}, kFrameBackdrop)
                                        .take_color_texture();
            surface_drawing_->clear_scissors();
            if (!drawing) break;
            // Source and destination share one origin, since the separate texture is laid out like
            // the target; texels outside the rectangles keep the previous picture.
            for (const auto& r : regions) {
                const wgpu::Origin3d at{r.x_min, r.y_min, 0};
                frame.encoder.copy_texture_to_texture({drawing.texture(), 0, at}, {texture, 0, at},
                                                      {r.x_max - r.x_min, r.y_max - r.y_min, 1});
            }
            break;
        }
    }
    if (!plan.verify) return;
    // The same frame drawn whole beside it, both copied out for the check.
    wgpu::Texture whole = d.device.create_texture(
        {"", size, 1, 1, format,
         wgpu::TextureCopySrc | wgpu::TextureBinding | wgpu::TextureRenderAttachment | fetch_usage(d)});
    // Recorded after the planned drawing, into a texture of its own, so the picture being checked
    // is not touched.
    surface_drawing_->draw_commands(d, frame, *frame_pool_, std::move(*plan.verify),
                                    TargetStart{TargetStart::ExistingCleared{whole, clear}}, kFrameBackdrop);
    RedrawCheck c;
    c.dimensions = BufferDimensions::make(size.width, size.height, wgpu::bytes_per_texel(format));
    c.drawn = readback_pool_->take(d, c.dimensions);
    c.whole = readback_pool_->take(d, c.dimensions);
    auto copy_out = [&](const wgpu::Texture& from, const PooledReadback& into) {
        frame.encoder.copy_texture_to_buffer(
            wgpu::TexelCopyTexture{from, 0, {}},
            wgpu::TexelCopyBuffer{into.item().buffer, {0, c.dimensions.padded_bytes_per_row, std::nullopt}}, size);
    };
    copy_out(texture, *c.drawn);
    copy_out(whole, *c.whole);
    // These are the regions `plan_frame` noted for this frame, kept for the error message; the
    // list is empty when nothing was drawn.
    c.regions = last_regions_;
    check = std::move(c);
}

// Counts the outcome of a check. Only a pass leaves the tracking state as it is; after the other
// outcomes the kept picture can't be relied on, and without `last_drawn_` the next planned frame
// is invalidated and drawn whole.
template <class T>
void GpuRenderBackend<T>::finish_check(RedrawCheck check, wgpu::SubmissionIndex index) {
    switch (redraw_check_passes(*descriptors_, std::move(check), index, viewport_.width, viewport_.height)) {
        case CheckOutcome::Passed: ++checks_passed_; return;
        case CheckOutcome::Differs: ++checks_failed_; break;
        case CheckOutcome::NotDone:
            // A check that could not read its pictures proves nothing: the next frame is drawn whole.
            ++checks_not_done_;
            // The warning is given once, while `checks_not_done_` goes on counting each such
            // check.
            if (!check_failure_said_) {
                check_failure_said_ = true;
                PENNON_WARN(kPartialRedrawTarget,
                            "Redraw check: a frame's pictures could not be read back; it counts as not done");
            }
            break;
    }
    last_drawn_.reset();
    last_commands_.reset();
    new_picture(reason::kMismatch);
}

// Hands over the counters and starts them again from their defaults, so each call covers the
// frames planned since the one before.
template <class T>
pennon_render::RedrawStats GpuRenderBackend<T>::take_redraw_stats() {
    return std::exchange(redraw_stats_, {});
}

// These member templates are defined in a source file, so they are instantiated here for other
// sources to link against. A member added above needs its line in this list, and a further target
// type needs its own use of the macro.
#define PENNON_GPU_REDRAW_MEMBERS(T)                                                                                \
    template FramePlan GpuRenderBackend<T>::plan_frame(swf::Color, CommandList&, const wgpu::Texture&);             \
    template void GpuRenderBackend<T>::draw_plan(FramePlan&, CommandList, const wgpu::Texture&, const wgpu::Color&, \
                                                 std::optional<RedrawCheck>&);                                      \
    template void GpuRenderBackend<T>::finish_check(RedrawCheck, wgpu::SubmissionIndex);                            \
    template pennon_render::RedrawStats GpuRenderBackend<T>::take_redraw_stats();
PENNON_GPU_REDRAW_MEMBERS(PictureTarget)
PENNON_GPU_REDRAW_MEMBERS(ViewTarget)

}  // namespace pennon_render_gpu
