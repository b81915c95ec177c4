/*
 * Follows one scene episode at a time through scene_at and settled_at: the first alone means the
 * boost is held back, both mean it has started, and an empty scene_at means no episode. look opens
 * the episode, hold weighs the memory room, maybe_start_boost ends the wait with that decision,
 * cycle_ended counts collections, and step_end closes the episode and asks for the give-backs.
 */
#include "core/frame/scene_watch.hpp"

#include <algorithm>
#include <chrono>

#include "base/log.hpp"
#include "memory/memory_return.hpp"

namespace pennon_core {
namespace {

using namespace std::chrono_literals;
constexpr const char* kSceneWatchTarget = "pennon_core::gc";
constexpr std::uint64_t kMiB = 1u << 20;

// A sixteenth of the ceiling, but at least 100 MiB: a 4 GiB ceiling needs 256 MiB, while a 1 GiB
// one would give 64 and so needs 100.
std::uint64_t need_for(std::uint64_t limit) { return std::max(limit / 16, 100 * kMiB); }

long long whole_ms(pennon_platform::Duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

void say_hold_off(std::uint64_t room, std::uint64_t need, bool short_of_memory) {
    PENNON_INFO(kSceneWatchTarget,
                "Scene change: the collector's hold is off, {} MB of room under the ceiling ({} MB needed{}; KX-225)",
                room / kMiB, need / kMiB, short_of_memory ? ", memory short" : "");
}

}  // namespace

// Compares the orphan count with the lowest recent sample. Samples older than 500 ms go, but two
// are kept whatever their age, so widely spaced steps still have something to compare with. The
// new count joins after the minimum is taken, or it could never stand above it.
bool SceneWatch::look(Instant now, std::size_t orphans, bool arena_was_sleeping) {
    while (orphan_samples.size() > 2 && now - orphan_samples.front().first > 500ms) orphan_samples.pop_front();
    std::optional<std::size_t> least;
    for (const auto& [at, count] : orphan_samples) least = least ? std::min(*least, count) : count;
    orphan_samples.emplace_back(now, orphans);

    // With samples of 40 and 60, 190 orphans open an episode and 189 don't. The first call has no
    // sample and finds nothing.
    if (!least || orphans < *least + 150) return false;
    // No new episode starts while the last one waits for its boost or is within the boost's 4 s;
    // after that, a burst replaces an episode that is still open.
    if (scene_at && (!settled_at || now - *settled_at < 4s)) return false;

    ++scene_changes;
    PENNON_DEBUG(kSceneWatchTarget,
                 "Scene change: {} clips left the stage at once; the collector gets {} ms of each frame for {} s once "
                 "the loads in flight finish",
                 orphans - *least, 6, 4);
    scene_at = now;
    settled_at.reset();
    quiet_since.reset();
    idle_since.reset();
    collected.reset();
    hold_said = false;
    hold_decision = kHoldUndecided;
    boost_starts_left = 2;
    // A cycle already under way may have marked the old clips as live before they left, so its end
    // proves nothing and the next one is awaited as well.
    cycles_to_report = arena_was_sleeping ? 1 : 2;
    // Restarts from the present count, so the same jump isn't found twice.
    orphan_samples.clear();
    orphan_samples.emplace_back(now, orphans);
    return true;
}

std::uint8_t SceneWatch::hold(const std::optional<CeilingRoom>& room, bool short_of_memory) {
    if (!scene_at) return kHoldFollowRam;
    // Leaves hold_decision untouched, so a later step with a reading can still make the first
    // decision.
    if (!room) {
        if (!hold_said) {
            hold_said = true;
            PENNON_INFO(kSceneWatchTarget, "Scene change: the collector's hold follows the RAM class ({}; KX-225)",
                        "no ceiling reading");
        }
        return kHoldFollowRam;
    }
    const std::uint64_t need = need_for(room->limit);
    std::uint8_t decision = hold_decision;
    if (decision == kHoldOff) {
        // Off stays off for the episode.
    } else if (decision == kHoldUndecided) {
        // Starting the hold takes 256 MiB more than keeping it: with a need of 256 MiB it starts
        // from 512 and goes off below 256, so small swings in room don't end it at once.
        if (short_of_memory || room->room < need + 256 * kMiB) {
            decision = kHoldOff;
            say_hold_off(room->room, need, short_of_memory);
        } else {
            decision = kHoldOn;
            PENNON_INFO(kSceneWatchTarget,
                        "Scene change: the collector's hold goes on by the room under the ceiling, {} MB of it, {} MB "
                        "needed (KX-225)",
                        room->room / kMiB, need / kMiB);
        }
    } else if (short_of_memory || room->room < need) {
        decision = kHoldOff;
        say_hold_off(room->room, need, short_of_memory);
    } else {
        decision = kHoldOn;
    }
    hold_decision = decision;
    return decision;
}

void SceneWatch::maybe_start_boost(Instant now, std::uint32_t loads, std::uint8_t decision,
                                   const std::optional<CeilingRoom>& room, const std::function<bool()>& tight) {
    if (!scene_at || settled_at) return;
    const Duration held = now - *scene_at;
    Duration quiet{0};
    if (loads > 0) {
        quiet_since.reset();
    } else {
        // Counts from the first step that sees no loads; a single load starts the wait over.
        if (!quiet_since) quiet_since = now;
        quiet = now - *quiet_since;
    }
    const char* reason = nullptr;
    if (quiet >= 500ms) {
        reason = "nothing loaded for 0.5 s";
    } else if (held >= 10s) {
        // The renderer is asked only when no room decision exists and neither time limit has been
        // reached.
        reason = "loads still running at the cap";
    } else if (decision == kHoldOff || (decision == kHoldFollowRam && tight())) {
        reason = "memory tight";
    }
    if (!reason) return;
    settled_at = now;
    // A boost that starts at the very instant of detection held nothing back, so there is nothing
    // to log.
    if (held == Duration{0}) return;
    std::string room_text = room ? fmt::format("room {} MB, needs {} MB, {}; KX-225", room->room / kMiB,
                                               need_for(room->limit) / kMiB, "by the room")
                                 : std::string("no ceiling reading: RAM class rule; KX-225");
    PENNON_INFO(
        kSceneWatchTarget,
        "Scene change: the collector's boost starts after {} ms held while the new scene loaded ({}; KX-132; {})",
        whole_ms(held), reason, room_text);
}

bool SceneWatch::boosting(Instant now) const noexcept { return scene_at && settled_at && now - *settled_at < 4s; }

void SceneWatch::cycle_ended(Instant now) noexcept {
    // Once the count is at zero, further cycles of the episode can't overwrite the time taken.
    if (!scene_at || cycles_to_report == 0) return;
    if (--cycles_to_report == 0) collected.emplace(scene_changes, now - *scene_at);
}

void SceneWatch::step_end(Instant now, std::uint32_t loads, bool cycle_running, const std::function<bool()>& tight) {
    bool closed = false;
    if (scene_at && settled_at) {
        if (loads > 0 || cycle_running) {
            idle_since.reset();
        } else if (!idle_since) {
            idle_since = now;
        }
        // The latest end of an episode: settled 3 s after the scene change it is 10 s, settled
        // after 9 s it is 13 s. Half a second without loads or a running cycle closes it sooner,
        // even within the boost.
        const Instant bound = std::max(*scene_at + 10s, *settled_at + 4s);
        if ((idle_since && now - *idle_since >= 500ms) || now >= bound) {
            scene_at.reset();
            closed = true;
        }
    }
    // Stands apart from scene_at and carries its own scene number, so a report is still made when
    // the episode closes in this same step.
    if (collected) {
        const auto [scene, took] = *collected;
        collected.reset();
        if (tight()) {
            PENNON_INFO(kSceneWatchTarget,
                        "Scene change: the old scene was collected {} ms after it left the stage; {}", whole_ms(took),
                        "giving what it freed back to the system (join)");
            pennon_memory::memory_return::give_back_join(scene, 0, "join: the old scene was collected");
        } else {
            PENNON_INFO(kSceneWatchTarget,
                        "Scene change: the old scene was collected {} ms after it left the stage; {}", whole_ms(took),
                        "memory isn't tight: given back once the join settles");
        }
    }
    if (closed) pennon_memory::memory_return::give_back_join(scene_changes, 1, "a scene change settled");
}

}  // namespace pennon_core
