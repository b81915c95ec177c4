/*
 * Keeps at most one pending removal and one pending placement for a timeline depth and hands them
 * out in tag order. queue_add() and queue_remove() move a depth through its four states, the
 * unqueue functions take one tag back out, and the drains do that for a whole map. place_ and
 * remove_ are not cleared when taken, so only state_ tells whether they count.
 */
#include "core/timeline/queued_tags.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "base/log.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kQueuedTagsTarget = "pennon_timeline::queue";

template <class Take>
std::vector<std::pair<std::int32_t, QueuedTag>> drain(QueuedTagMap& map, Take take) {
    std::vector<std::pair<std::int32_t, QueuedTag>> out;
    for (auto it = map.begin(); it != map.end();) {
        if (auto tag = take(it->second)) out.emplace_back(it->first, *tag);
        // Tested after the take: a depth that still holds a tag of the other kind stays in the map
        // for the other drain.
        if (it->second.is_idle()) it = map.erase(it);
        else ++it;
    }
    // The map runs by depth, so the tags need sorting: depth 1 at offset 40 comes after depth 5 at
    // offset 17.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second.tag_start < b.second.tag_start; });
    return out;
}

}  // namespace

std::string debug_text(const QueuedTagAction& a) {
    return fmt::format("{}({})", a.kind == QueuedTagAction::Kind::Place ? "Place" : "Remove", a.version);
}

std::string debug_text(const QueuedTag& t) {
    return fmt::format("QueuedTag {{ tag_type: {}, tag_start: {} }}", debug_text(t.tag_type), t.tag_start);
}

void QueuedTagList::queue_add(const QueuedTag& tag) {
    switch (state_) {
        case State::Idle:
            place_ = tag;
            state_ = State::PlacePending;
            break;
        case State::PlacePending:
            PENNON_WARN(kQueuedTagsTarget, "Ignoring queued tag {} at same depth as {}", debug_text(tag),
                        debug_text(place_));
            break;
        case State::RemovePending:
        case State::RemoveThenPlace:
            place_ = tag;
            state_ = State::RemoveThenPlace;
            break;
    }
}

void QueuedTagList::queue_remove(const QueuedTag& tag) {
    switch (state_) {
        case State::Idle:
            remove_ = tag;
            state_ = State::RemovePending;
            break;
        // The removal cancels the placement still waiting, and neither is carried out.
        case State::PlacePending: state_ = State::Idle; break;
        case State::RemovePending: remove_ = tag; break;
        // Only the placement is dropped. Remove at 10, place at 20, remove at 30 leaves the
        // removal from 10 pending.
        case State::RemoveThenPlace: state_ = State::RemovePending; break;
    }
}

std::optional<QueuedTag> QueuedTagList::unqueue_add() {
    switch (state_) {
        case State::PlacePending: state_ = State::Idle; return place_;
        case State::RemoveThenPlace: state_ = State::RemovePending; return place_;
        default: return std::nullopt;
    }
}

std::optional<QueuedTag> QueuedTagList::unqueue_remove() {
    switch (state_) {
        case State::RemovePending: state_ = State::Idle; return remove_;
        case State::RemoveThenPlace: state_ = State::PlacePending; return remove_;
        default: return std::nullopt;
    }
}

std::vector<std::pair<std::int32_t, QueuedTag>> drain_places(QueuedTagMap& map) {
    return drain(map, [](QueuedTagList& l) { return l.unqueue_add(); });
}

std::vector<std::pair<std::int32_t, QueuedTag>> drain_removes(QueuedTagMap& map) {
    return drain(map, [](QueuedTagList& l) { return l.unqueue_remove(); });
}

}  // namespace pennon_timeline
