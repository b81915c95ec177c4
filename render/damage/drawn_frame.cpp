/*
 * Records a frame's commands as a tree of entries, each with the frame rectangle it may touch and
 * values that move when its pixels may change under an unchanged command. One Builder walks the
 * top list: list() tries entries(), which hands single commands to entry(), and blends and alpha
 * masks lead from there back into list(). The placement hash, target and mask depth are members
 * shared by all depths, so a descent must put back what it alters. Mask markers that do not pair
 * up turn their list into a flat record and clear the structured flag for the whole frame.
 */
#include "render/damage/drawn_frame.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "swf/value_types.hpp"

namespace pennon_render::damage {

namespace {

constexpr std::uint64_t FNV_PRIME = 0x100000001B3ull;

// The order must follow variant alternatives 8, 9 and 10, since entries() casts the index minus 8
// to this type.
enum class Marker : std::uint8_t { Activate, Deactivate, Pop };

// Copies a command without a nested list.
Command copy_leaf(const Command& c) {
    return std::visit(
        [](const auto& v) -> Command {
            using T = std::decay_t<decltype(v)>;
            // Both own their lists through unique_ptr and cannot be copied; entry() sends them to
            // alpha_mask() and blend() instead.
            if constexpr (std::is_same_v<T, cmd::RenderAlphaMask> || std::is_same_v<T, cmd::Blend>) {
                pennon::panic("Commands of their own are nodes");
            } else {
                return v;
            }
        },
        c);
}

Rect union_of(const Entries& entries) {
    Rect r;
    for (const Entry& e : entries) r = rect_union(r, e.rect);
    return r;
}

void as_mask(Entries& entries);

// Widens an entry that is part of a mask. Blends and alpha masks grow to take in all their
// children, and a nested mask counts with its own mask's area, not its maskee's. Children go first
// because the parent's rectangle is computed from theirs. Running it twice on an entry does no
// harm, which entries() relies on.
void as_mask_one(Entry& e) {
    if (auto* blend = std::get_if<node::Blend>(&e.node)) {
        as_mask(blend->children);
        e.rect = rect_union(e.rect, union_of(blend->children));
    } else if (auto* alpha = std::get_if<node::AlphaMask>(&e.node)) {
        as_mask(alpha->maskee);
        e.rect = rect_union(e.rect, union_of(alpha->maskee));
    } else if (auto* masked = std::get_if<node::Masked>(&e.node)) {
        as_mask(masked->mask);
        masked->mask_rect = union_of(masked->mask);
        e.rect = masked->mask_rect;
    }
}

void as_mask(Entries& entries) {
    for (Entry& e : entries) as_mask_one(e);
}

// Clamping comes before the cast because converting a double outside the integer's range is
// undefined behaviour.
std::int32_t pixel_edge(double v) {
    return static_cast<std::int32_t>(
        std::clamp(v, -static_cast<double>(EVERYTHING_EDGE), static_cast<double>(EVERYTHING_EDGE)));
}

// Bounds a local rectangle by its four transformed corners, so rotation and skew are covered.
// Growth is in frame pixels and is added after the matrix. A 10 by 10 area under the identity with
// no growth gives -2, -2, 12, 12.
Rect rect_of_grown(const Matrix& m, double x0, double y0, double x1, double y1, double growth) {
    const double a = m.a, b = m.b, c = m.c, d = m.d;
    const double tx = m.tx.to_pixels(), ty = m.ty.to_pixels();
    const double xs[4] = {x0, x1, x0, x1};
    const double ys[4] = {y0, y0, y1, y1};
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    bool finite = true;
    for (int i = 0; i < 4; ++i) {
        const double px = a * xs[i] + c * ys[i] + tx;
        const double py = b * xs[i] + d * ys[i] + ty;
        // Tracked apart from the extremes because std::min and std::max, called in this argument
        // order, drop a NaN corner and would leave a finite but wrong box.
        finite = finite && std::isfinite(px) && std::isfinite(py);
        min_x = std::min(min_x, px);
        max_x = std::max(max_x, px);
        min_y = std::min(min_y, py);
        max_y = std::max(max_y, py);
    }
    min_x -= growth;
    min_y -= growth;
    max_x += growth;
    max_y += growth;
    if (!finite || !std::isfinite(min_x) || !std::isfinite(min_y) || !std::isfinite(max_x) || !std::isfinite(max_y))
        return Rect::everything();
    // Two pixels on every side for anti-aliasing.
    return {pixel_edge(std::floor(min_x - 2)), pixel_edge(std::floor(min_y - 2)), pixel_edge(std::ceil(max_x + 2)),
            pixel_edge(std::ceil(max_y + 2))};
}

// A blend layer's rectangle in frame pixels, as the renderer would size it.
Rect layer_rect(const TwipsRect& region, std::uint32_t width, std::uint32_t height) {
    if (!is_valid(region)) return {};
    struct Span {
        std::int64_t lo, hi;
    };
    // Sizes one axis: clamp to the frame, round the length up to a power of two of at least 64,
    // then cap it at the frame. Pixels 10 to 110 of an 800 wide frame have length 100, so the size
    // is 128 and the span 9 to 137.
    auto axis = [](std::int32_t lo_twips, std::int32_t hi_twips, std::uint32_t frame) -> std::optional<Span> {
        const auto size = static_cast<std::int64_t>(frame);
        const std::int64_t lo =
            std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(swf::Twips{lo_twips}.to_pixels())), 0);
        const std::int64_t hi =
            std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(swf::Twips{hi_twips}.to_pixels())), size);
        if (hi <= lo) return std::nullopt;
        const std::int64_t w = hi - lo;
        std::int64_t s = 64;
        while (s < w) s *= 2;
        s = std::min(s, size);
        // Starting one pixel early still covers hi, because the size exceeds the length here by at
        // least one.
        std::int64_t o = s != w ? std::max<std::int64_t>(lo - 1, 0) : lo;
        // Slides the span back inside the frame: pixels 750 to 800 of 800 get size 64 and start at
        // 736, not 749.
        o = std::min(o, size - s);
        return Span{std::min<std::int64_t>(o, EVERYTHING_EDGE), std::min<std::int64_t>(o + s, EVERYTHING_EDGE)};
    };
    auto x = axis(region.x_min.get(), region.x_max.get(), width);
    auto y = axis(region.y_min.get(), region.y_max.get(), height);
    if (!x || !y) return {};
    return {static_cast<std::int32_t>(x->lo), static_cast<std::int32_t>(y->lo), static_cast<std::int32_t>(x->hi),
            static_cast<std::int32_t>(y->hi)};
}

// Holds the state of one recording. cull and work describe the top list alone, while the command
// count, structured and shader_blend gather from every depth.
class Builder {
public:
    Builder(const DamageBounds& bounds, std::uint32_t width, std::uint32_t height, bool opaque)
        : bounds_(bounds), width_(width), height_(height), target_{0, 0, width, height, opaque} {}

    Entries list(std::span<const Command> commands, const std::optional<Rect>& clip, bool top) {
        // Saved for the retry below. One length serves both cull and work, since they grow in
        // step. The mask depth needs no saving, as entries() restores it on each failing path.
        const std::size_t cull_len = cull.size();
        const std::uint64_t hash = hash_;
        const std::size_t counted = this->commands;
        std::size_t position = 0;
        if (auto recorded = entries(commands, position, std::nullopt, clip, top)) return std::move(*recorded);

        // Mask markers that don't nest: a flat record, never compared.
        structured = false;
        // The failed attempt may already have counted commands and mixed in layer placements;
        // keeping them would count twice and shift later placement values.
        hash_ = hash;
        this->commands = counted;
        if (top) {
            cull.resize(cull_len);
            work.resize(cull_len);
            for (std::size_t i = 0; i < commands.size(); ++i) {
                cull.emplace_back(std::nullopt);
                work.push_back({});
            }
        }
        Entries out;
        out.reserve(commands.size());
        for (const Command& c : commands) out.push_back(entry(c, clip));
        return out;
    }

    std::vector<std::optional<Rect>> cull;
    std::vector<Work> work;
    std::size_t commands = 0;
    bool structured = true;
    bool shader_blend = false;

private:
    // Markers take a slot too, so that slot i of cull and work belongs to command i of the top
    // list even where several commands fold into one entry.
    void marker_slot(bool top) {
        if (top) {
            cull.emplace_back(std::nullopt);
            work.push_back({});
        }
    }

    // Reads up to the awaited marker, or to the end when none is awaited. On success the position
    // rests on that marker, and the caller counts it and steps over it. None means the markers do
    // not nest. Push, A, activate, B, deactivate, A, pop becomes one masked entry with the lists
    // A, B and A, yet still seven commands and, at the top, seven slots.
    std::optional<Entries> entries(std::span<const Command> commands, std::size_t& position,
                                   std::optional<Marker> awaited, const std::optional<Rect>& clip, bool top) {
        Entries out;
        // The frame's own list takes one entry a command unless masks nest in it.
        if (top && !awaited && position == 0) out.reserve(commands.size());
        while (position < commands.size()) {
            const Command& c = commands[position];
            switch (c.index()) {
                case 7: {  // PushMask
                    ++this->commands;
                    ++mask_depth_;
                    ++position;
                    marker_slot(top);
                    auto mask = entries(commands, position, Marker::Activate, clip, top);
                    if (!mask) {
                        --mask_depth_;
                        return std::nullopt;
                    }
                    ++this->commands;
                    // Lowered before the maskee is read, because only the mask's own commands are
                    // widened; inside an outer mask the depth stays above zero.
                    --mask_depth_;
                    ++position;
                    marker_slot(top);
                    auto maskee = entries(commands, position, Marker::Deactivate, clip, top);
                    if (!maskee) return std::nullopt;
                    ++this->commands;
                    ++position;
                    marker_slot(top);
                    auto unmask = entries(commands, position, Marker::Pop, clip, top);
                    if (!unmask) return std::nullopt;
                    ++this->commands;
                    ++position;
                    marker_slot(top);
                    // Must run before the union, which reads the widened rectangles. It also
                    // reaches nested masked entries, which are pushed without widening.
                    as_mask(*mask);
                    const Rect mask_rect = union_of(*mask);
                    const Rect rect = clipped(mask_rect, union_of(*maskee));
                    out.push_back(Entry{
                        node::Masked{std::move(*mask), std::move(*maskee), std::move(*unmask), mask_rect}, rect, 0, 0});
                    break;
                }
                case 8:
                case 9:
                case 10: {
                    const auto marker = static_cast<Marker>(c.index() - 8);
                    // With nothing awaited the comparison is false for every marker, so a stray
                    // one fails the attempt.
                    if (awaited == marker) return out;
                    return std::nullopt;
                }
                default: {
                    Entry e = entry(c, clip);
                    // Done at once, although as_mask() comes later, because cull copies the
                    // rectangle just below.
                    if (mask_depth_ > 0) as_mask_one(e);
                    if (top) {
                        cull.emplace_back(e.rect);
                        // Only shapes report their mesh's work. Every other command counts as one
                        // draw of six indices, a blend or alpha mask included, whatever it holds.
                        if (const auto* shape = std::get_if<cmd::RenderShape>(&c))
                            work.push_back(bounds_.shape_work(shape->shape));
                        else work.push_back(Work{1, 6, std::holds_alternative<cmd::RenderBitmap>(c)});
                    }
                    out.push_back(std::move(e));
                    ++position;
                    break;
                }
            }
        }
        // The list ended inside an open mask.
        if (awaited) return std::nullopt;
        return out;
    }

    Entry entry(const Command& c, const std::optional<Rect>& clip) {
        ++commands;
        // The numbers are positions in the Command variant. If its alternatives are reordered,
        // these cases and those in entries() must move with them, or std::get throws.
        switch (c.index()) {
            case 0: {
                const auto& bitmap = std::get<cmd::RenderBitmap>(c);
                // Uses the draw's own snapping rule, as the unsnapped matrix could place the
                // rectangle beside the pixels really drawn.
                const Matrix m = snapped_matrix(bitmap.transform.matrix, bitmap.pixel_snapping);
                const Rect rect = rect_of_grown(m, 0, 0, bitmap.region.width(), bitmap.region.height(), 0);
                return Entry{node::Leaf{copy_leaf(c)}, rect, bounds_.bitmap_version(bitmap.bitmap), 0};
            }
            case 1: {
                const auto& stage = std::get<cmd::RenderStage3D>(c);
                const auto size = bounds_.stage3d_size(stage.bitmap);
                return Entry{node::Leaf{copy_leaf(c)}, rect_of_grown(stage.transform.matrix, 0, 0, size[0], size[1], 0),
                             0, 0};
            }
            case 2: {
                const auto& shape = std::get<cmd::RenderShape>(c);
                const Matrix& m = shape.transform.matrix;
                const auto local = bounds_.shape_bounds(shape.shape);
                // Keeps its default value when the bounds are invalid, which is how a shape that
                // is not built gets recorded.
                Rect rect;
                if (!local) {
                    rect = Rect::everything();
                } else if (is_valid(*local)) {
                    rect =
                        rect_of_grown(m, local->x_min.to_pixels(), local->y_min.to_pixels(), local->x_max.to_pixels(),
                                      local->y_max.to_pixels(), bounds_.shape_grow(shape.shape, m));
                }
                return Entry{node::Leaf{copy_leaf(c)}, rect, bounds_.shape_version(shape.shape), 0};
            }
            case 3: return alpha_mask(std::get<cmd::RenderAlphaMask>(c), clip);
            case 4:
            case 5:
            case 6: {
                const Matrix& m = c.index() == 4   ? std::get<cmd::DrawRect>(c).matrix
                                  : c.index() == 5 ? std::get<cmd::DrawLine>(c).matrix
                                                   : std::get<cmd::DrawLineRect>(c).matrix;
                return Entry{node::Leaf{copy_leaf(c)}, rect_of_grown(m, 0, 0, 1, 1, 0), 0, 0};
            }
            case 11: return blend(std::get<cmd::Blend>(c), clip);
            default:  // a mask marker of a flat record
                return Entry{node::Leaf{copy_leaf(c)}, Rect{}, 0, 0};
        }
    }

    Entry alpha_mask(const cmd::RenderAlphaMask& alpha, const std::optional<Rect>& clip) {
        // The clip also serves nested blends as their layer, so a blend in an alpha mask of the
        // top list is recorded as covering everything.
        const Rect inner_clip = clip.value_or(Rect::everything());
        const TargetPlace outer = target_;
        const std::uint64_t hash = hash_;
        auto nested = [&](const std::unique_ptr<CommandList>& list) {
            // Each nested list starts on a target that is not opaque and with a fresh hash, so its
            // placement values do not depend on what came before the alpha mask.
            target_.opaque = false;
            hash_ = 0;
            Entries out = this->list(commands_of(list), inner_clip, false);
            target_ = outer;
            return out;
        };
        Entries maskee = nested(alpha.maskee);
        Entries mask = nested(alpha.mask);
        // Built from the hash saved on entry, because the nested lists leave their own value in
        // the member.
        hash_ = placement_mix(hash, 3, target_.width, target_.height);
        const Rect rect = clipped(union_of(maskee), union_of(mask));
        return Entry{node::AlphaMask{std::move(maskee), std::move(mask)}, rect, 0, 0};
    }

    Entry blend(const cmd::Blend& blend, const std::optional<Rect>& clip) {
        if (blend.mode.is_shader()) shader_blend = true;
        const std::span<const Command> nested = commands_of(blend.commands);
        const TwipsRect region = bounds_.blend_region(nested, blend.bounds);
        // Only a blend without an outer clip sizes its own layer; deeper ones take the clip handed
        // down.
        const Rect layer = clip ? *clip : layer_rect(region, width_, height_);
        const bool without_layer = bounds_.blend_without_layer(nested);

        const BlendRoom room = bounds_.blend_layer(blend.mode, nested, region, target_);
        const TargetPlace outer = target_;
        // The hash sums up the rooms taken so far in this list, by kind and size. If an earlier
        // layer grows from 64 to 128 pixels, a later atlas blend gets another placed value
        // although its command is the same. Direct and Nothing leave both hash and target alone.
        std::uint64_t after = hash_;
        std::uint64_t placed = 0;
        if (room.kind == BlendRoom::Kind::Atlas || room.kind == BlendRoom::Kind::Layer) {
            const Rect& r = room.rect;
            const auto w = static_cast<std::uint32_t>(r.x_max - r.x_min);
            const auto h = static_cast<std::uint32_t>(r.y_max - r.y_min);
            after = placement_mix(hash_, room.kind == BlendRoom::Kind::Atlas ? 1 : 2, w, h);
            // The low bit keeps the value from being zero, which stands for a blend without an
            // atlas place.
            if (room.kind == BlendRoom::Kind::Atlas) placed = after | 1;
            // The room is in the outer target's pixels, so the origins add up: a room at 20 in a
            // target at 100 starts at frame pixel 120.
            target_ = TargetPlace{outer.x + r.x_min, outer.y + r.y_min, w, h, false};
        }
        // Children hash from zero; afterwards the outer target and the prepared value return, so
        // nothing from inside leaks into the next sibling.
        hash_ = 0;
        Entries children = list(nested, layer, false);
        target_ = outer;
        hash_ = after;

        Rect rect = union_of(children);
        if (!layer.is_empty()) rect = rect_union(rect, layer);
        return Entry{node::Blend{blend.mode, blend.bounds, std::move(children), without_layer}, rect, 0, placed};
    }

    const DamageBounds& bounds_;
    std::uint32_t width_;
    std::uint32_t height_;
    TargetPlace target_;
    std::uint64_t hash_ = 0;
    std::uint32_t mask_depth_ = 0;
};

}  // namespace

// Folds in whole words by xor and wrapping multiplication, so order matters. The prime is odd,
// which makes each step reversible: changing just one argument always changes the result.
std::uint64_t placement_mix(std::uint64_t h, std::uint64_t tag, std::uint32_t a, std::uint32_t b) {
    h = (h ^ tag) * FNV_PRIME;
    h = (h ^ a) * FNV_PRIME;
    return (h ^ b) * FNV_PRIME;
}

DrawnFrame DrawnFrame::new_(std::span<const Command> commands, const DamageBounds& bounds, std::uint32_t width,
                            std::uint32_t height, bool opaque) {
    Builder builder(bounds, width, height, opaque);
    builder.cull.reserve(commands.size());
    builder.work.reserve(commands.size());
    DrawnFrame frame;
    // Recording at the top without a clip is what fills cull and work and lets outermost blends
    // size their layers. The results may only be moved out after this call.
    frame.entries = builder.list(commands, std::nullopt, true);
    frame.cull = std::move(builder.cull);
    frame.work = std::move(builder.work);
    frame.structured = builder.structured;
    frame.shader_blend = builder.shader_blend;
    frame.commands = builder.commands;
    return frame;
}

}  // namespace pennon_render::damage
