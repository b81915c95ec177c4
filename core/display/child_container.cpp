#include "core/display/child_container.hpp"

#include <algorithm>

namespace pennon_display {

RenderList& ChildContainer::render_list_mut() {
    // A copy handed to an iteration keeps the list it saw.
    if (render_list_.use_count() > 1) render_list_ = std::make_shared<RenderList>(*render_list_);
    return *render_list_;
}

std::optional<std::size_t> ChildContainer::render_index_of(const DisplayObject& child) const {
    const auto& list = *render_list_;
    auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}

std::optional<DisplayObject> ChildContainer::child_at_depth(std::int32_t depth) const {
    auto it = depth_list.find(depth);
    if (it == depth_list.end()) return std::nullopt;
    return it->second;
}

std::optional<DisplayObject> ChildContainer::insert_into_depth_list(std::int32_t depth, DisplayObject child) {
    auto [it, inserted] = depth_list.try_emplace(depth, child);
    if (inserted) return std::nullopt;
    return std::exchange(it->second, child);
}

bool ChildContainer::remove_from_depth_list(const DisplayObject& child) {
    auto it = depth_list.find(child.base().depth);
    if (it == depth_list.end() || !(it->second == child)) return false;
    depth_list.erase(it);
    return true;
}

bool ChildContainer::remove_from_render_list(const DisplayObject& child) {
    auto index = render_index_of(child);
    if (!index) return false;
    auto& list = render_list_mut();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
    return true;
}

}  // namespace pennon_display
