#pragma once
// What an ActionScript 3 timeline has queued per depth: PlaceObject and
// RemoveObject tags waiting to be carried out.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pennon_timeline {

struct QueuedTagAction {
    enum class Kind : std::uint8_t { Place, Remove };
    Kind kind = Kind::Place;
    std::uint8_t version = 1;
    friend bool operator==(const QueuedTagAction&, const QueuedTagAction&) = default;
};

struct QueuedTag {
    QueuedTagAction tag_type;
    std::uint64_t tag_start = 0;
    friend bool operator==(const QueuedTag&, const QueuedTag&) = default;
};

// "Place(2)" / "Remove(1)".
std::string debug_text(const QueuedTagAction& a);
// "QueuedTag { tag_type: Place(2), tag_start: 17 }".
std::string debug_text(const QueuedTag& t);

class QueuedTagList {
public:
    enum class State : std::uint8_t { Idle, PlacePending, RemovePending, RemoveThenPlace };

    State state() const noexcept { return state_; }
    bool is_idle() const noexcept { return state_ == State::Idle; }
    bool has_place() const noexcept { return state_ == State::PlacePending || state_ == State::RemoveThenPlace; }

    void queue_add(const QueuedTag& tag);
    void queue_remove(const QueuedTag& tag);
    std::optional<QueuedTag> unqueue_add();
    std::optional<QueuedTag> unqueue_remove();

private:
    State state_ = State::Idle;
    QueuedTag remove_;
    QueuedTag place_;
};

using QueuedTagMap = std::map<std::int32_t, QueuedTagList>;

// The placements (or removals) of every depth by their position in the tag
// stream; emptied depths leave the map.
std::vector<std::pair<std::int32_t, QueuedTag>> drain_places(QueuedTagMap& map);
std::vector<std::pair<std::int32_t, QueuedTag>> drain_removes(QueuedTagMap& map);

}  // namespace pennon_timeline
