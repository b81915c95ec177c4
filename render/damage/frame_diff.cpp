/*
 * Finds the regions where two recorded frames differ, and checks whether a command list still
 * draws what a record holds. DrawnFrame::damage starts a Diff, whose lists function trims equal
 * ends, aligns the remaining entries by Key and damages those left without a partner. Changed
 * pairs of nested nodes are compared list by list through recursion; budget and damage are shared
 * by all levels, so edits deep down draw on the same allowance as those at the top. Entry::matches
 * and draws_same walk live commands instead of a second record, and refresh rereads stored
 * versions from DamageBounds.
 */
#include "render/damage/diff.hpp"

#include <algorithm>
#include <utility>

#include "base/panic.hpp"

namespace pennon_render::damage {

namespace {

// What two entries must share to be paired by align. Rectangle, placement and version are left
// out, so a bitmap that merely moved still pairs with its old self; Entry::same_as then decides
// whether the pair changed.
struct Key {
    // Keeps payloads of different sorts apart: a bitmap and a shape that both have id 5 get kinds
    // 0 and 1 and never pair.
    std::uint8_t kind = 0;
    std::uint64_t payload = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// Packs r, g, b, a from the high byte down: 255, 128, 0, 255 becomes 0xFF8000FF. The widening
// comes before the shift because r << 24 could overflow an int.
std::uint64_t color_key(swf::Color c) {
    return std::uint64_t{c.r} << 24 | std::uint64_t{c.g} << 16 | std::uint64_t{c.b} << 8 | c.a;
}

Key key_of(const Entry& e) {
    switch (e.node.index()) {
        case 0: {
            const Command& c = std::get<node::Leaf>(e.node).command;
            switch (c.index()) {
                case 0: {
                    const auto& h = std::get<cmd::RenderBitmap>(c).bitmap;
                    return {0, h ? h->id() : 0};
                }
                case 1: {
                    const auto& h = std::get<cmd::RenderStage3D>(c).bitmap;
                    return {2, h ? h->id() : 0};
                }
                case 2: {
                    const auto& h = std::get<cmd::RenderShape>(c).shape;
                    return {1, h ? h->id() : 0};
                }
                case 4: return {3, color_key(std::get<cmd::DrawRect>(c).color)};
                case 5: return {4, color_key(std::get<cmd::DrawLine>(c).color)};
                case 6: return {5, color_key(std::get<cmd::DrawLineRect>(c).color)};
                // Mask markers are told apart by their index alone: index 9 gives payload 2.
                case 7:
                case 8:
                case 9:
                case 10: return {6, c.index() - 7};
                default: pennon::panic("Commands of their own are nodes");
            }
        }
        case 1: {
            const auto& mode = std::get<node::Blend>(e.node).mode;
            // Shader blends all share 255. This only lets them pair; same_builtin still refuses to
            // call them equal.
            return {7, mode.is_shader() ? 255u : static_cast<std::uint64_t>(mode.builtin)};
        }
        case 2: return {8, 0};
        default: return {9, 0};
    }
}

bool all_same(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Entry::same_as(a[i], b[i])) return false;
    return true;
}

// False for two shader modes even if they are the same shader, so a shader blend always counts as
// changed.
bool same_builtin(const RenderBlendMode& a, const RenderBlendMode& b) {
    return !a.is_shader() && !b.is_shader() && a.builtin == b.builtin;
}

// Dropping empty results here is what keeps the damage list free of empty rectangles.
void add_clipped(std::vector<Rect>& damage, const Rect& r, const Rect& clip) {
    const Rect c = rect_intersection(r, clip);
    if (!c.is_empty()) damage.push_back(c);
}

// Myers' shortest edit script over the keys; the matched pairs in ascending
// order, or none when more than `limit` edits are needed.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> align(const std::vector<Key>& a,
                                                                      const std::vector<Key>& b, std::size_t limit) {
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    const auto D = static_cast<std::int64_t>(limit);
    // Diagonals k = x - y run from -D to D and each step also reads its neighbours, hence 2 * D +
    // 3 slots. With D = 2, k = -3 lands in slot 0 and k = 3 in slot 6.
    const std::int64_t offset = D + 1;
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * D + 3), 0);
    auto at = [&](std::vector<std::int64_t>& arr, std::int64_t k) -> std::int64_t& {
        return arr[static_cast<std::size_t>(k + offset)];
    };
    // V's slots -d-1 .. d+1 as they were when step d began, one step after the
    // other: step d's copy starts at d * d + 2 * d.
    std::vector<std::int64_t> trace;
    std::int64_t found = -1;
    for (std::int64_t d = 0; d <= D && found < 0; ++d) {
        // The way back needs these values after v has been overwritten. Steps 0 and 1 store 3 and
        // 5 slots, so the copy of step 2 starts at 8.
        trace.insert(trace.end(), v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        // After d edits x - y has the parity of d, so every other diagonal is enough, and the
        // neighbours read below still hold the values of step d - 1.
        for (std::int64_t k = -d; k <= d; k += 2) {
            // Takes the neighbour that got further: from k + 1 an entry of b is inserted (x
            // stays), from k - 1 an entry of a is dropped (x + 1). The zeroed v makes step 0 start
            // at x = 0.
            std::int64_t x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return std::nullopt;

    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::int64_t x = n, y = m;
    for (std::int64_t d = found; d >= 0; --d) {
        const std::int64_t k = x - y;
        std::int64_t start_x = 0, prev_x = 0, prev_y = 0;
        if (d > 0) {
            const std::int64_t saved = d * d + 2 * d;
            auto old_v = [&](std::int64_t kk) { return trace[static_cast<std::size_t>(saved + kk + d + 1)]; };
            // Must repeat the forward choice exactly, ties included, or the walk leaves the path
            // that was found.
            const bool down = k == -d || (k != d && old_v(k - 1) < old_v(k + 1));
            const std::int64_t prev_k = down ? k + 1 : k - 1;
            prev_x = old_v(prev_k);
            prev_y = prev_x - prev_k;
            start_x = down ? prev_x : prev_x + 1;
        }
        // The diagonal run of this step, walked backwards; each move is one matched pair. For a =
        // {A, B} and b = {B} it yields (1, 0) in step 1 and nothing in step 0.
        while (x > start_x) {
            --x;
            --y;
            pairs.emplace_back(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        }
        x = prev_x;
        y = prev_y;
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// Only bitmap and shape leaves get a new version; other entries keep theirs, and rectangles and
// placements stay untouched. Nested lists are followed to their leaves.
void refresh(Entries& entries, const DamageBounds& bounds) {
    for (Entry& e : entries) {
        if (auto* leaf = std::get_if<node::Leaf>(&e.node)) {
            if (const auto* bitmap = std::get_if<cmd::RenderBitmap>(&leaf->command))
                e.version = bounds.bitmap_version(bitmap->bitmap);
            else if (const auto* shape = std::get_if<cmd::RenderShape>(&leaf->command))
                e.version = bounds.shape_version(shape->shape);
        } else if (auto* blend = std::get_if<node::Blend>(&e.node)) {
            refresh(blend->children, bounds);
        } else if (auto* alpha = std::get_if<node::AlphaMask>(&e.node)) {
            refresh(alpha->maskee, bounds);
            refresh(alpha->mask, bounds);
        } else if (auto* masked = std::get_if<node::Masked>(&e.node)) {
            refresh(masked->mask, bounds);
            refresh(masked->maskee, bounds);
            refresh(masked->unmask, bounds);
        }
    }
}

}  // namespace

bool Entry::same_as(const Entry& a, const Entry& b) {
    // The plain fields go first so that most of the deep comparison can be skipped, and equal node
    // indices are what make the std::get calls on b valid below.
    if (a.version != b.version || a.placed != b.placed || a.rect != b.rect || a.node.index() != b.node.index())
        return false;
    switch (a.node.index()) {
        case 0: return commands_equal(std::get<node::Leaf>(a.node).command, std::get<node::Leaf>(b.node).command);
        case 1: {
            const auto& x = std::get<node::Blend>(a.node);
            const auto& y = std::get<node::Blend>(b.node);
            return same_builtin(x.mode, y.mode) && x.bounds == y.bounds && x.without_layer == y.without_layer &&
                   all_same(x.children, y.children);
        }
        case 2: {
            const auto& x = std::get<node::AlphaMask>(a.node);
            const auto& y = std::get<node::AlphaMask>(b.node);
            return all_same(x.maskee, y.maskee) && all_same(x.mask, y.mask);
        }
        default: {
            const auto& x = std::get<node::Masked>(a.node);
            const auto& y = std::get<node::Masked>(b.node);
            return all_same(x.mask, y.mask) && all_same(x.maskee, y.maskee) && all_same(x.unmask, y.unmask);
        }
    }
}

// Compares commands only: version, rect and placed are not looked at, so a true result says
// nothing about changed pixel data.
bool Entry::matches(const Entry& entry, std::span<const Command> commands, std::size_t& position) {
    const Command* at = position < commands.size() ? &commands[position] : nullptr;
    switch (entry.node.index()) {
        case 0: {
            const bool same = at && commands_equal(*at, std::get<node::Leaf>(entry.node).command);
            ++position;
            return same;
        }
        case 1: {
            ++position;
            const auto* blend = at ? std::get_if<cmd::Blend>(at) : nullptr;
            const auto& recorded = std::get<node::Blend>(entry.node);
            return blend && same_builtin(blend->mode, recorded.mode) && blend->bounds == recorded.bounds &&
                   draws_same(recorded.children, commands_of(blend->commands));
        }
        case 2: {
            ++position;
            const auto* alpha = at ? std::get_if<cmd::RenderAlphaMask>(at) : nullptr;
            const auto& recorded = std::get<node::AlphaMask>(entry.node);
            return alpha && draws_same(recorded.maskee, commands_of(alpha->maskee)) &&
                   draws_same(recorded.mask, commands_of(alpha->mask));
        }
        default: {
            const auto& recorded = std::get<node::Masked>(entry.node);
            auto marker = [&](std::size_t kind) {
                const bool same = position < commands.size() && commands[position].index() == kind;
                ++position;
                return same;
            };
            auto run = [&](const Entries& entries) {
                for (const Entry& e : entries)
                    if (!matches(e, commands, position)) return false;
                return true;
            };
            // The operands must stay in this order because each one advances the shared position.
            // One mask, two maskee and one unmask leaf take 8 commands with the four markers. The
            // first mismatch ends the walk.
            return marker(7) && run(recorded.mask) && marker(8) && run(recorded.maskee) && marker(9) &&
                   run(recorded.unmask) && marker(10);
        }
    }
}

bool draws_same(std::span<const Entry> entries, std::span<const Command> commands) {
    std::size_t position = 0;
    for (const Entry& e : entries)
        if (!Entry::matches(e, commands, position)) return false;
    // Commands left over draw something the record lacks, so a matching prefix is not enough.
    return position == commands.size();
}

// Returns true to give up, when the lists need more edits than the budget has left. Damage
// gathered so far is then incomplete and must not be used.
bool Diff::lists(std::span<const Entry> old_entries, std::span<const Entry> new_entries, const Rect& clip) {
    // Equal entries at both ends cost no budget, and the alignment below only sees the changed
    // middle.
    while (!old_entries.empty() && !new_entries.empty() && Entry::same_as(old_entries.front(), new_entries.front())) {
        old_entries = old_entries.subspan(1);
        new_entries = new_entries.subspan(1);
    }
    while (!old_entries.empty() && !new_entries.empty() && Entry::same_as(old_entries.back(), new_entries.back())) {
        old_entries = old_entries.first(old_entries.size() - 1);
        new_entries = new_entries.first(new_entries.size() - 1);
    }
    if (old_entries.empty() && new_entries.empty()) return false;

    const std::size_t n = old_entries.size();
    const std::size_t m = new_entries.size();
    // Each edit changes the length by one, so the difference is a lower bound: 25 entries against
    // 12 need at least 13 edits. This refuses before any key is built.
    if ((n > m ? n - m : m - n) > budget) return true;
    std::vector<Key> old_keys, new_keys;
    old_keys.reserve(n);
    new_keys.reserve(m);
    for (const Entry& e : old_entries) old_keys.push_back(key_of(e));
    for (const Entry& e : new_entries) new_keys.push_back(key_of(e));
    // No script needs more than n + m edits, so the smaller bound keeps the tables of align small
    // for short lists.
    auto pairs = align(old_keys, new_keys, std::min(budget, n + m));
    if (!pairs) return true;
    // The number of edits used: 5 and 4 entries with 3 pairs leave 9 - 6 = 3. The limit given to
    // align keeps this from going below zero.
    budget -= n + m - 2 * pairs->size();

    std::size_t i0 = 0, j0 = 0;
    // A closing pair past both ends, so the loop also damages unmatched entries after the last
    // real pair; the i < n test keeps it from being read as entries.
    pairs->emplace_back(n, m);
    for (const auto& [i, j] : *pairs) {
        for (; i0 < i; ++i0) add_clipped(damage, old_entries[i0].rect, clip);
        for (; j0 < j; ++j0) add_clipped(damage, new_entries[j0].rect, clip);
        if (i < n) {
            const Entry& a = old_entries[i];
            const Entry& b = new_entries[j];
            if (!Entry::same_as(a, b)) {
                bool whole = true;
                // Descending is only tried when both were placed alike; otherwise both rectangles
                // are damaged whole.
                if (a.placed == b.placed) {
                    // Damage found in the children is confined to what the old or new entry could
                    // reach.
                    const Rect u = clipped(rect_union(a.rect, b.rect), clip);
                    if (const auto* x = std::get_if<node::Blend>(&a.node)) {
                        const auto* y = std::get_if<node::Blend>(&b.node);
                        if (y && same_builtin(x->mode, y->mode) && x->bounds == y->bounds &&
                            x->without_layer == y->without_layer) {
                            whole = false;
                            if (lists(x->children, y->children, u)) return true;
                        }
                    } else if (const auto* x = std::get_if<node::AlphaMask>(&a.node)) {
                        if (const auto* y = std::get_if<node::AlphaMask>(&b.node)) {
                            whole = false;
                            if (lists(x->maskee, y->maskee, u) || lists(x->mask, y->mask, u)) return true;
                        }
                    } else if (const auto* x = std::get_if<node::Masked>(&a.node)) {
                        if (const auto* y = std::get_if<node::Masked>(&b.node)) {
                            whole = false;
                            // The maskee shows only through the mask.
                            const Rect through = clipped(rect_union(x->mask_rect, y->mask_rect), clip);
                            if (lists(x->mask, y->mask, clip) || lists(x->unmask, y->unmask, clip) ||
                                lists(x->maskee, y->maskee, through))
                                return true;
                        }
                    }
                }
                // Old and new places are added separately: a 10 by 10 bitmap moved from x = 0 to x
                // = 100 damages two small squares, not the strip between them.
                if (whole) {
                    add_clipped(damage, a.rect, clip);
                    add_clipped(damage, b.rect, clip);
                }
            }
        }
        i0 = i + 1;
        j0 = j + 1;
    }
    return false;
}

std::optional<Damage> DrawnFrame::damage(const DrawnFrame& last, const DrawnFrame& next) {
    for (const DrawnFrame* f : {&last, &next})
        if (!f->structured || f->shader_blend || f->commands > MAX_COMPARED_COMMANDS) return std::nullopt;
    Diff diff;
    // Nothing is clipped to the target here; Damage::redraw_in does that.
    if (diff.lists(last.entries, next.entries, Rect::everything())) return std::nullopt;
    return Damage{std::move(diff.damage)};
}

void DrawnFrame::refresh_versions(const DamageBounds& bounds) { refresh(entries, bounds); }

}  // namespace pennon_render::damage
