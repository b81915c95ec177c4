#include "core/display/frame_work_walk.hpp"

#include <algorithm>
#include <functional>

#include <fmt/core.h>

#include "base/panic.hpp"
#include "core/display/kinds.hpp"

namespace pennon_display {
namespace {

constexpr std::uint32_t kFrameWorkFlags = flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS;

thread_local std::uint64_t g_frame_work_visits = 0;

// How far ahead a walk asks for children: a container of thousands of marked
// children otherwise waits on the memory once for each of them.
constexpr std::size_t kFarAhead = 8;
constexpr std::size_t kLongList = 32;

}  // namespace

void prefetch_frame_work_child(const DisplayObject& child) noexcept {
    const auto& b = child.base();
    __builtin_prefetch(&b.flags);
    __builtin_prefetch(&b.render_slot);
}

void FrameWorkCursor::prefetch_ahead() const noexcept {
    // The sorted positions after the cursor are taken soon, a scan takes the
    // following ones. A short list is walked before the memory could answer.
    const auto& list = *list_;
    if (scanning_ ? list.size() <= kLongList : sorted_.size() - at_ <= kLongList) return;
    auto at = [&](std::size_t k) -> std::optional<std::size_t> {
        if (scanning_) {
            const std::size_t p = (last_ ? *last_ + 1 : 0) + k;
            return p < list.size() ? std::optional(p) : std::nullopt;
        }
        if (at_ + k >= sorted_.size() || sorted_[at_ + k] >= list.size()) return std::nullopt;
        return sorted_[at_ + k];
    };
    if (auto p = at(kFarAhead)) prefetch_frame_work_child(list[*p]);
}

std::uint64_t frame_work_children_visited() noexcept { return g_frame_work_visits; }

FrameWorkCursor::FrameWorkCursor(const ChildContainer& c, std::shared_ptr<const RenderList> list)
    : c_(c), list_(std::move(list)), removals_(c.render_removals()), scanning_(c.holds_copied_children()) {
    if (scanning_) return;
    // The noted list becomes the flagged children of this list, in its order.
    const auto& noted = c_.noted_frame_work();
    std::vector<std::size_t> at;
    at.reserve(noted.size());
    bool in_order = true, all_kept = true;
    for (std::size_t j = 0; j < noted.size(); ++j) {
        if (noted.size() > kLongList && j + kFarAhead < noted.size()) prefetch_frame_work_child(noted[j + kFarAhead]);
        const auto& child = noted[j];
        auto p = (child.base().flags & kFrameWorkFlags) ? position_of(child) : std::nullopt;
        if (!p) {
            all_kept = false;
            continue;
        }
        if (!at.empty() && *p <= at.back()) in_order = false;
        at.push_back(*p);
    }
    // Passes of inner gotos mostly find the list as the last one left it, in
    // order: it is kept as it is.
    if (!in_order) {
        // Usually the kept list and, after it, the children marked again in
        // order by the last pass: two runs, merged.
        const auto second = std::is_sorted_until(at.begin(), at.end());
        if (std::is_sorted(second, at.end())) std::inplace_merge(at.begin(), second, at.end());
        else std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
    }
    if (!in_order || !all_kept) {
        std::vector<DisplayObject> kept;
        kept.reserve(at.size());
        for (auto p : at) kept.push_back((*list_)[p]);
        c_.replace_noted_frame_work(std::move(kept));
    }
    rewrites_ = c_.frame_work_rewrites();
    seen_ = c_.noted_frame_work().size();
    sorted_ = std::move(at);
}

std::optional<std::size_t> FrameWorkCursor::position_of(const DisplayObject& child) {
    // The slot is where the child was put or last found; a list changed since
    // (an insert before it, a copy in another container) is looked up whole.
    const auto slot = child.base().render_slot;
    if (slot < list_->size() && (*list_)[slot] == child) return slot;
    if (!index_) {
        index_ = std::make_unique<std::unordered_map<const void*, std::size_t>>();
        index_->reserve(list_->size());
        for (std::size_t i = 0; i < list_->size(); ++i) index_->emplace(&(*list_)[i].base(), i);
    }
    auto it = index_->find(&child.base());
    if (it == index_->end()) return std::nullopt;
    child.base_mut().render_slot = static_cast<std::uint32_t>(it->second);
    return it->second;
}

void FrameWorkCursor::take_noted(std::size_t from) {
    const auto& noted = c_.noted_frame_work();
    for (std::size_t j = from; j < noted.size(); ++j) {
        const auto& child = noted[j];
        if (!(child.base().flags & kFrameWorkFlags)) continue;
        auto p = position_of(child);
        if (!p || (last_ && *p <= *last_)) continue;
        heap_.push_back(*p);
        std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
    }
}

void FrameWorkCursor::restart_from_noted() {
    // A child gains frame work only through its container's noted list, and
    // no rewrite of the list drops a marked child: the positions ahead are
    // the list's, past the walk. A nested pass over the same container
    // (an inner goto's) rewrites the list after it has visited, and so
    // cleared, most of the positions this walk still had ahead.
    std::vector<std::size_t> ahead;
    const auto& noted = c_.noted_frame_work();
    ahead.reserve(noted.size());
    for (const auto& child : noted) {
        if (!(child.base().flags & kFrameWorkFlags)) continue;
        auto p = position_of(child);
        if (!p || (last_ && *p <= *last_)) continue;
        ahead.push_back(*p);
    }
    std::sort(ahead.begin(), ahead.end());
    ahead.erase(std::unique(ahead.begin(), ahead.end()), ahead.end());
    if (kept_frame_answers_check_on()) check_nothing_marked_left_out(ahead);
    sorted_ = std::move(ahead);
    at_ = 0;
    heap_.clear();
}

void FrameWorkCursor::check_nothing_marked_left_out(const std::vector<std::size_t>& ahead) const {
    auto left_out = [&](std::size_t p) {
        if ((last_ && p <= *last_) || p >= list_->size()) return;
        if (!((*list_)[p].base().flags & kFrameWorkFlags)) return;
        if (std::binary_search(ahead.begin(), ahead.end(), p)) return;
        pennon::panic(
            fmt::format("A child with frame work at position {} of {} is missing from its container's "
                        "noted list",
                        p, list_->size()));
    };
    for (std::size_t k = at_; k < sorted_.size(); ++k) left_out(sorted_[k]);
    for (auto p : heap_) left_out(p);
    note_kept_frame_answer_checked();
}

std::optional<std::size_t> FrameWorkCursor::next() {
    // A child that left the list while the walk ran notes its later frame
    // work elsewhere, and a copy's children note theirs in their parent: the
    // rest of the list is scanned.
    if (!scanning_ && c_.render_removals() != removals_) scanning_ = true;
    if (scanning_) {
        const std::size_t p = last_ ? *last_ + 1 : 0;
        if (p >= list_->size()) return std::nullopt;
        last_ = p;
        ++g_frame_work_visits;
        return p;
    }
    // What the last visit's scripts noted here (all of it after a rewrite).
    const auto& noted = c_.noted_frame_work();
    if (c_.frame_work_rewrites() != rewrites_ || noted.size() < seen_) {
        rewrites_ = c_.frame_work_rewrites();
        restart_from_noted();
    } else if (noted.size() > seen_) {
        take_noted(seen_);
    }
    seen_ = c_.noted_frame_work().size();
    // The lower of the two next positions: a heap of thousands popped once a
    // child cost more than the child's own visit when it passes over it.
    while (at_ < sorted_.size() || !heap_.empty()) {
        std::size_t p;
        if (!heap_.empty() && (at_ == sorted_.size() || heap_.front() < sorted_[at_])) {
            std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
            p = heap_.back();
            heap_.pop_back();
        } else {
            p = sorted_[at_++];
        }
        if (last_ && p <= *last_) continue;
        last_ = p;
        ++g_frame_work_visits;
        return p;
    }
    return std::nullopt;
}

}  // namespace pennon_display
