/*
 * Maintains a container's depth list and render list together with state derived from them: a name
 * index, a slot and owner mark written into the children, and a list of children noted for frame
 * work. Lookups test that derived state before relying on it and fall back to a rebuild, a scan or
 * "no answer" when the test fails. The render list sits behind a shared pointer and is copied
 * before a change whenever someone else holds it. Counters advance on mutations, so code that
 * remembered a value can tell that its view is out of date. Two process-wide atomics supply the
 * rename count and the container serials.
 */
#include "core/display/child_container.hpp"

#include <algorithm>
#include <atomic>

#include "wstr/ops.hpp"

namespace pennon_display {

namespace {

// Each name index remembers the value it was built at. A new container starts with all ones there,
// so its index counts as stale until the first build.
std::atomic<std::uint64_t> g_renames{0};
std::atomic<std::uint32_t> g_serials{0};

// A child that may sit in a list it was never taken out of: any list may hold it.
constexpr std::uint32_t kAnyOwner = ~std::uint32_t{0};

// In a child's render_owner, 0 means no list and kAnyOwner means possibly several, so neither may
// be handed out as a serial, even after the counter wraps.
std::uint32_t next_serial() {
    for (;;)
        if (auto n = g_serials.fetch_add(1, std::memory_order_relaxed) + 1; n != 0 && n != kAnyOwner) return n;
}

// Below this many children a walk is as quick as the index.
constexpr std::size_t kIndexFrom = 32;

// The hash only narrows the candidates; name_matches decides. "Ab" and "aB" get the same value,
// and so do any two one-unit names from 0x80 up, which is harmless because each hit is compared in
// full.
std::uint64_t folded_name_hash(pennon_wstr::WStr name) {
    std::uint64_t h = 14695981039346656037ull ^ name.len();
    for (std::uint32_t i = 0; i < name.len(); ++i) {
        std::uint16_t u = name.at(i);
        if (u >= 'A' && u <= 'Z') u = static_cast<std::uint16_t>(u + 32);
        else if (u >= 0x80) u = 0xFFFF;
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

// A child without a name matches nothing, not even an empty name.
bool name_matches(const DisplayObject& child, pennon_wstr::WStr name, bool case_sensitive) {
    const auto& n = child.base().name;
    if (!n) return false;
    return case_sensitive ? n->as_wstr() == name : pennon_wstr::ops::str_eq_ignore_case(n->as_wstr(), name);
}

}  // namespace

void note_child_renamed() noexcept { g_renames.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t child_renames() noexcept { return g_renames.load(std::memory_order_relaxed); }

// Unnamed children are filed too, under key 0, because indexed_ has to reach depth_list.size() for
// the index to count as complete.
void ChildContainer::index_add(const DisplayObject& child) const {
    const auto& n = child.base().name;
    name_index_.emplace(n ? folded_name_hash(n->as_wstr()) : 0, child);
    ++indexed_;
}

// The key comes from the child's present name, so this finds the entry only if the name is the one
// it was filed under. Callers therefore compare the rename count first.
void ChildContainer::index_remove(const DisplayObject& child) const {
    const auto& n = child.base().name;
    const auto [first, last] = name_index_.equal_range(n ? folded_name_hash(n->as_wstr()) : 0);
    for (auto it = first; it != last; ++it)
        if (it->second == child) {
            name_index_.erase(it);
            --indexed_;
            return;
        }
}

std::optional<std::optional<DisplayObject>> ChildContainer::indexed_child_by_name(pennon_wstr::WStr name,
                                                                                  bool case_sensitive) const {
    // Lists of different length mean some child is in only one of them, and an index over the
    // depth list could not answer for the other.
    if (depth_list.size() < kIndexFrom || depth_list.size() != render_list_->size()) return std::nullopt;
    const std::uint64_t renames = g_renames.load(std::memory_order_relaxed);
    if (renames != index_renames_ || indexed_ != depth_list.size()) {
        name_index_.clear();
        name_index_.reserve(depth_list.size());
        indexed_ = 0;
        for (const auto& [depth, child] : depth_list) index_add(child);
        index_renames_ = renames;
    }
    const auto [first, last] = name_index_.equal_range(folded_name_hash(name));
    std::optional<DisplayObject> found;
    for (auto it = first; it != last; ++it) {
        if (!name_matches(it->second, name, case_sensitive)) continue;
        // With two matches the answer depends on list order, which the unordered index does not
        // keep.
        if (found) return std::nullopt;
        found = it->second;
    }
    // An empty result is wrapped in an engaged outer optional: a definite "no such child", unlike
    // the nullopt returns above, which mean "walk the list".
    return found;
}

ChildContainer::ChildContainer(bool is_action_script_3)
    : is_action_script_3(is_action_script_3), serial_(next_serial()) {}

// The copy gets a serial of its own, since the assignment leaves serial_ alone.
ChildContainer::ChildContainer(const ChildContainer& o)
    : is_action_script_3(o.is_action_script_3), serial_(next_serial()) {
    *this = o;
}

ChildContainer::ChildContainer(ChildContainer&& o) noexcept
    : is_action_script_3(o.is_action_script_3), serial_(next_serial()) {
    *this = std::move(o);
}

ChildContainer& ChildContainer::operator=(const ChildContainer& o) {
    if (this == &o) return *this;
    // A child carries one owner mark, so after a copy neither side can read a foreign mark as
    // absence. Both are flagged, and render_index_of then scans.
    shares_children_ = o.shares_children_ = true;
    depth_list = o.depth_list;
    has_pending_removals = o.has_pending_removals;
    mouse_children = o.mouse_children;
    is_action_script_3 = o.is_action_script_3;
    tab_children = o.tab_children;
    name_index_ = o.name_index_;
    indexed_ = o.indexed_;
    index_renames_ = o.index_renames_;
    render_list_ = o.render_list_;
    frame_work_ = o.frame_work_;
    frame_work_kept_ = o.frame_work_kept_;
    // The counters advance from this container's own values instead of being copied: a copied
    // value might equal one a running pass remembered and hide the change.
    ++frame_work_rewrites_;
    ++render_removals_;
    ++name_additions_;
    copied_children_ = o.copied_children_ || !o.render_list_->empty();
    return *this;
}

ChildContainer& ChildContainer::operator=(ChildContainer&& o) noexcept {
    if (this == &o) return *this;
    // The children left behind lose their mark; those taken over keep the
    // other's, whose serial comes along.
    for (const auto& gone : *render_list_)
        if (gone.base().render_owner == serial_) gone.base_mut().render_owner = 0;
    // The children taken over are marked with the other's serial, so taking that serial keeps
    // their marks valid without touching them. The old serial goes to the other container, its
    // marks having just been cleared.
    std::swap(serial_, o.serial_);
    shares_children_ = std::exchange(o.shares_children_, false);
    const std::uint32_t rewrites = frame_work_rewrites_ + 1;
    const std::uint32_t removals = render_removals_ + 1;
    depth_list = std::move(o.depth_list);
    has_pending_removals = o.has_pending_removals;
    mouse_children = o.mouse_children;
    is_action_script_3 = o.is_action_script_3;
    tab_children = o.tab_children;
    name_index_ = std::move(o.name_index_);
    indexed_ = o.indexed_;
    index_renames_ = o.index_renames_;
    render_list_ = std::move(o.render_list_);
    // render_list_ is dereferenced without a null check throughout, so the moved-from container
    // needs an empty list, not a null pointer.
    o.render_list_ = std::make_shared<RenderList>();
    frame_work_ = std::move(o.frame_work_);
    frame_work_kept_ = o.frame_work_kept_;
    frame_work_rewrites_ = rewrites;
    render_removals_ = removals;
    ++name_additions_;
    copied_children_ = o.copied_children_;
    return *this;
}

void ChildContainer::note_frame_work(const DisplayObject& child) const {
    frame_work_.push_back(child);
    // Without a pass over this container (one off the stage) the list
    // would only grow: past twice what was kept, the unflagged and the
    // repeated entries go.
    if (frame_work_.size() <= 2 * frame_work_kept_ + 16) return;
    std::vector<DisplayObject> kept;
    for (const auto& c : frame_work_)
        if (c.base().flags & (flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS)) kept.push_back(c);
    // Sorting by address only brings repeated entries together for unique; the result is not in
    // drawing order.
    std::sort(kept.begin(), kept.end(),
              [](const DisplayObject& a, const DisplayObject& b) { return &a.base() < &b.base(); });
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    replace_noted_frame_work(std::move(kept));
}

void ChildContainer::note_render_removal(const DisplayObject& gone) {
    if (gone.base().render_owner == serial_) gone.base_mut().render_owner = 0;
    ++render_removals_;
    std::erase(frame_work_, gone);
    // The kept count sets the growth bound above, so it must not exceed what is left.
    frame_work_kept_ = std::min(frame_work_kept_, frame_work_.size());
    ++frame_work_rewrites_;
}

void ChildContainer::replace_noted_frame_work(std::vector<DisplayObject> kept) const {
    frame_work_ = std::move(kept);
    frame_work_kept_ = frame_work_.size();
    ++frame_work_rewrites_;
}

RenderList& ChildContainer::render_list_mut() {
    ++name_additions_;
    return unshared_render_list();
}

// Holders of render_list() and copied containers both count as sharers. A reference obtained
// earlier may point at the old list once this has copied it.
RenderList& ChildContainer::unshared_render_list() {
    // A copy handed to an iteration keeps the list it saw.
    if (render_list_.use_count() > 1) render_list_ = std::make_shared<RenderList>(*render_list_);
    return *render_list_;
}

// The cached slot is only a hint, checked against the list. Take [A, B, C] and erase A: slot 1 now
// holds C, so the lookup of B fails the check, scans, finds 0 and stores it.
std::optional<std::size_t> ChildContainer::render_index_of(const DisplayObject& child) const {
    const auto& list = *render_list_;
    auto& b = child.base_mut();
    if (b.render_slot < list.size() && list[b.render_slot] == child) return b.render_slot;
    if (!shares_children_ && b.render_owner != serial_ && b.render_owner != kAnyOwner) return std::nullopt;
    auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) return std::nullopt;
    b.render_slot = static_cast<std::uint32_t>(it - list.begin());
    return b.render_slot;
}

void ChildContainer::note_taken_in(const DisplayObject& child, std::size_t slot) const {
    auto& b = child.base_mut();
    b.render_slot = static_cast<std::uint32_t>(slot);
    // Still marked for a list it never left (its parent link changed without
    // a removal): it may be in both.
    const bool elsewhere = b.render_owner != 0 && b.render_owner != serial_;
    // In a container with serial 5, a mark of 0 or 5 becomes 5, while 7 becomes kAnyOwner, as does
    // kAnyOwner itself.
    b.render_owner = elsewhere ? kAnyOwner : serial_;
}

std::optional<DisplayObject> ChildContainer::child_at_depth(std::int32_t depth) const {
    auto it = depth_list.find(depth);
    if (it == depth_list.end()) return std::nullopt;
    return it->second;
}

std::optional<DisplayObject> ChildContainer::insert_into_depth_list(std::int32_t depth, DisplayObject child) {
    // Taken before the insertion, which changes the size this compares with.
    const bool tracked = indexed_ == depth_list.size() && index_renames_ == g_renames.load(std::memory_order_relaxed);
    ++name_additions_;
    auto [it, inserted] = depth_list.try_emplace(depth, child);
    // try_emplace leaves an occupied entry alone, so it->second is still the displaced child when
    // it is removed from the index below. One entry in and one out keeps indexed_ level.
    if (tracked) index_add(child);
    if (inserted) return std::nullopt;
    if (tracked) index_remove(it->second);
    return std::exchange(it->second, child);
}

bool ChildContainer::remove_from_depth_list(const DisplayObject& child) {
    // The child's own depth is the key, so callers must remove it before giving it a new depth.
    auto it = depth_list.find(child.base().depth);
    if (it == depth_list.end() || !(it->second == child)) return false;
    const bool tracked = indexed_ == depth_list.size() && index_renames_ == g_renames.load(std::memory_order_relaxed);
    depth_list.erase(it);
    if (tracked) index_remove(child);
    return true;
}

bool ChildContainer::remove_from_render_list(const DisplayObject& child) {
    auto index = render_index_of(child);
    if (!index) return false;
    // The index found above stays valid, because unsharing copies the list in the same order. The
    // lookup must come before note_render_removal, which clears the mark it relies on.
    auto& list = unshared_render_list();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
    note_render_removal(child);
    return true;
}

}  // namespace pennon_display
