#pragma once
// Where a dialog's named controls were drawn in the last frame, in screen
// points: what a test clicks, found as a person finds them, by what they are.
#include <imgui.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_gui {

struct ShownRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    ImVec2 centre() const { return ImVec2((left + right) / 2, (top + bottom) / 2); }
};

class ShownItems {
public:
    // The toolkit's last item, under `name`.
    void note(std::string_view name) {
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        rects_[std::string(name)] = ShownRect{min.x, min.y, max.x, max.y};
    }
    void set(std::string_view name, ShownRect rect) { rects_[std::string(name)] = rect; }
    void clear() { rects_.clear(); }
    std::optional<ShownRect> find(std::string_view name) const {
        auto it = rects_.find(std::string(name));
        if (it == rects_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, ShownRect, std::less<>> rects_;
};

}  // namespace pennon_gui
