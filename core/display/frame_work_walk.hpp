#pragma once
// A frame phase's visit of a container's children with frame work, in
// render order, without scanning the children that have none: a clip's
// inner goto runs a whole pass, and one container may hold tens of
// thousands of settled children.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/display/child_container.hpp"

namespace pennon_display {

// The positions in one render list of the container's noted children, lowest
// first. A child noted while the walk runs is taken when it lies past the
// walk; one flagged, then cleared before the walk reaches it, is passed over
// by the caller's flag test, as a scan of the list would.
class FrameWorkCursor {
public:
    FrameWorkCursor(const ChildContainer& c, std::shared_ptr<const RenderList> list);
    std::optional<std::size_t> next();
    const RenderList& list() const noexcept { return *list_; }
    // Asks the memory for the children the walk reaches soon (a hint only).
    void prefetch_ahead() const noexcept;

private:
    std::optional<std::size_t> position_of(const DisplayObject& child);
    void take_noted(std::size_t from);
    // After a rewrite of the noted list: the positions ahead are taken from it again.
    void restart_from_noted();
    void check_nothing_marked_left_out(const std::vector<std::size_t>& ahead) const;

    const ChildContainer& c_;
    std::shared_ptr<const RenderList> list_;
    // The positions found at the start, lowest first, taken from `at_` on;
    // those noted during the walk wait in a heap beside them.
    std::vector<std::size_t> sorted_;
    std::size_t at_ = 0;
    std::vector<std::size_t> heap_;
    std::optional<std::size_t> last_;
    std::uint32_t rewrites_ = 0;
    std::uint32_t removals_ = 0;
    std::size_t seen_ = 0;
    bool scanning_ = false;
    std::unique_ptr<std::unordered_map<const void*, std::size_t>> index_;
};

// Calls f for each child of the list as it is now that carries frame work or
// is in a frame-script pass when the walk reaches it.
template <class F>
void each_frame_work_child(const ChildContainer& c, F&& f) {
    FrameWorkCursor cursor(c, c.render_list());
    while (auto i = cursor.next()) {
        cursor.prefetch_ahead();
        const DisplayObject child = cursor.list()[*i];
        if (child.base().flags & (flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS)) f(child);
    }
}

// Asks the memory for what a pass reads first of a child it reaches soon:
// its flags (with its kept quiet answer) and its slot. A hint: nothing is
// written.
void prefetch_frame_work_child(const DisplayObject& child) noexcept;

// Children this thread's passes visited, for tests of a pass's cost (each
// thread counts its own: players may tick on several).
std::uint64_t frame_work_children_visited() noexcept;

// Objects this thread's frame-script passes visited, not counting those passed over
// (lifecycle.cpp), for tests of a pass's cost.
std::uint64_t frame_script_visits() noexcept;

// Objects a frame-script pass asked whether its visit would run nothing
// (not counting the kept answers it took), for tests of a pass's cost.
std::uint64_t frame_quiet_asks() noexcept;

// Objects this thread's construct passes constructed, not counting those
// whose kept answer said it would do nothing, for tests of a pass's cost.
std::uint64_t construct_frame_visits() noexcept;

// The check that asks every such question again of the whole subtree,
// without the kept answers, and ends the process on a difference (on when
// PENNON_CHECK_FRAME_QUIET is set and not 0); the answers it checked.
void check_kept_frame_answers(bool on) noexcept;
bool kept_frame_answers_check_on() noexcept;
std::uint64_t kept_frame_answers_checked() noexcept;
void note_kept_frame_answer_checked() noexcept;

}  // namespace pennon_display
