#pragma once
// Internal: one walk over a subtree in depth-first order, without native
// recursion. Each entry keeps the matrix its bounds are taken under (for a
// hit test: its local-to-global matrix, accumulated from the top of the walk)
// and its bounds under it; a subtree occupies consecutive entries.
#include <cstdint>
#include <vector>

#include "core/display/ops.hpp"

namespace pennon_display {

struct SubtreeWalk {
    static constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
    struct Entry {
        DisplayObject obj;
        pennon_render::Matrix m;
        Rect bounds;
        std::uint32_t parent;
        std::uint32_t size;  // the entry and everything below it
        bool unites;         // its bounds are the union of its children's
    };
    std::vector<Entry> entries;
    struct Todo {
        DisplayObject obj;
        pennon_render::Matrix m;
        std::uint32_t parent;
    };
    std::vector<Todo> todo;

    // For a hit test the children's matrices follow the local-to-global rules
    // (scroll rectangles shift them, the stage's matrix is left out); for
    // bounds they are the given matrix times each child's.
    void build(const DisplayObject& root, const pennon_render::Matrix& m, BoundsMode mode, bool for_hit_test);
    // The point test of the walk's root with the given options.
    bool hit(UpdateContext& ctx, Point p, std::uint8_t options) const;

    // A walk whose buffers are kept for the thread's next walk (walks nest
    // through masks and button states, so each nesting level has its own).
    class Scratch {
    public:
        Scratch();
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        SubtreeWalk& operator*() const noexcept { return *walk_; }
        SubtreeWalk* operator->() const noexcept { return walk_; }

    private:
        SubtreeWalk* walk_;
    };
};

}  // namespace pennon_display
