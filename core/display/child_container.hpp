#pragma once
// The children of a container: the depth list that timelines and AVM1 scripts
// address by depth, and the render list (drawing order, AS3 indices), shared
// with running iterations and copied only when changed while shared.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/display/display_object.hpp"

namespace pennon_display {

using RenderList = std::vector<DisplayObject>;

// A display object's name changed: every container's name index is rebuilt
// before its next use.
void note_child_renamed() noexcept;
// The count of those renames (process-wide).
std::uint64_t child_renames() noexcept;

class ChildContainer {
public:
    explicit ChildContainer(bool is_action_script_3);
    // A copy shares children whose parent is another container: they note
    // their frame work there, so passes over the copy scan all its children.
    ChildContainer(const ChildContainer& o);
    ChildContainer& operator=(const ChildContainer& o);
    ChildContainer(ChildContainer&& o) noexcept;
    // Replacing the children counts as losing them for a pass still running.
    ChildContainer& operator=(ChildContainer&& o) noexcept;

    // A child waiting for its AVM1 unload sits at a negative depth.
    std::map<std::int32_t, DisplayObject> depth_list;
    bool has_pending_removals = false;
    bool mouse_children = true;
    bool is_action_script_3;
    bool tab_children = true;

    // The render list as it is now; the copy stays valid whatever happens to
    // the container afterwards.
    std::shared_ptr<const RenderList> render_list() const { return render_list_; }
    const RenderList& render_list_ref() const { return *render_list_; }
    std::size_t num_children() const noexcept { return render_list_->size(); }
    // The render list for change: copied first when an iteration shares it.
    RenderList& render_list_mut();
    // Changes that may have brought a name in: every insertion into either
    // list (and every change of the render list but a removal), every
    // replacement of the whole. With child_renames, a name found in none
    // of the children is still missing while both stay as they were.
    std::uint32_t name_additions() const noexcept { return name_additions_; }
    // Found at the child's slot, or known absent when the list never took
    // the child in; a scan otherwise.
    std::optional<std::size_t> render_index_of(const DisplayObject& child) const;
    // The child was put into the render list at `slot`: every insertion
    // says so, or the lookup above would miss it.
    void note_taken_in(const DisplayObject& child, std::size_t slot) const;

    std::optional<DisplayObject> child_at_depth(std::int32_t depth) const;
    // Inserts at a depth; the child displaced there, if any.
    std::optional<DisplayObject> insert_into_depth_list(std::int32_t depth, DisplayObject child);
    // Removes the entry at the child's depth when it is this child.
    bool remove_from_depth_list(const DisplayObject& child);
    bool remove_from_render_list(const DisplayObject& child);

    void trace(pennon_gc::Tracer& t) const {
        t.visit(depth_list);
        for (const auto& c : *render_list_) t.visit(c);
        t.visit(frame_work_);
    }

    // Children that gained frame work (or came with it) since a pass last
    // looked: a frame-script pass visits these instead of scanning every
    // child (frame_work_walk.hpp). Stale and repeated entries are allowed;
    // each pass keeps only the flagged children of its list.
    void note_frame_work(const DisplayObject& child) const;
    const std::vector<DisplayObject>& noted_frame_work() const noexcept { return frame_work_; }
    // Changes other than an append (a pass or a bound on the list's growth).
    std::uint32_t frame_work_rewrites() const noexcept { return frame_work_rewrites_; }
    void replace_noted_frame_work(std::vector<DisplayObject> kept) const;
    // A pass whose list lost a child, or over a copy, scans the rest as before.
    std::uint32_t render_removals() const noexcept { return render_removals_; }
    // The child left the render list: it leaves the noted list too, which
    // would otherwise keep it alive until a pass over this container.
    void note_render_removal(const DisplayObject& gone);
    bool holds_copied_children() const noexcept { return copied_children_; }

    // The child of the depth list under a name by the name index (none
    // found), or no answer when the index can't tell (several children
    // share the name, or the lists are not in step): the caller then walks
    // the list.
    std::optional<std::optional<DisplayObject>> indexed_child_by_name(pennon_wstr::WStr name,
                                                                      bool case_sensitive) const;

private:
    // The depth list's children by a hash of their names with ASCII case
    // folded (and every other unit alike, so names equal under any folding
    // share it); kept up as the depth list changes through its own
    // operations, rebuilt after any rename or a change it didn't see.
    using NameIndex = std::unordered_multimap<std::uint64_t, DisplayObject>;
    void index_add(const DisplayObject& child) const;
    void index_remove(const DisplayObject& child) const;
    mutable NameIndex name_index_;
    mutable std::size_t indexed_ = 0;
    mutable std::uint64_t index_renames_ = ~std::uint64_t{0};
    RenderList& unshared_render_list();
    std::shared_ptr<RenderList> render_list_ = std::make_shared<RenderList>();
    std::uint32_t name_additions_ = 0;
    mutable std::vector<DisplayObject> frame_work_;
    mutable std::size_t frame_work_kept_ = 0;
    mutable std::uint32_t frame_work_rewrites_ = 0;
    std::uint32_t render_removals_ = 0;
    // Taken-in marks name this container; a list copied to or from another
    // holds children marked for the other, so absence is not known.
    std::uint32_t serial_;
    mutable bool shares_children_ = false;
    bool copied_children_ = false;
};

}  // namespace pennon_display
