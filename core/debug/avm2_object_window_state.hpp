#pragma once
// What an AVM2 object's window keeps between frames: the chosen panel, the
// Properties panel's filters and the getter results asked for with its
// buttons, and the display object whose button the pointer rests on.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/debug/avm2_value_widget.hpp"
#include "core/debug/debug_handle.hpp"

namespace pennon_core {

// The Properties panel's rows of the object's class, names converted, and
// the buffers of their sort; defined with the panel
// (core/debug_ui/avm2_property_rows.hpp).
struct Avm2PropertyRowsCache;

class Avm2ObjectWindow {
public:
    enum class Panel { Information, Properties, Elements, ClassInfo, StyleSheet };

    // A getter's cache key: the namespace's URI and the property name.
    using GetterKey = std::pair<std::string, std::string>;
    struct GetterKeyHash {
        std::size_t operator()(const GetterKey& k) const noexcept {
            return std::hash<std::string>{}(k.first) * 31 + std::hash<std::string>{}(k.second);
        }
    };

    Panel open_panel = Panel::Properties;
    std::optional<DisplayObjectHandle> hovered_display_object;
    std::string search;
    // Absent: never asked for; present and empty: runs when its row is next
    // drawn; filled: shown until its button is clicked again.
    std::unordered_map<GetterKey, std::optional<ValueResultWidget>, GetterKeyHash> getter_values;
    bool show_private_items = false;
    bool call_getters = false;
    // Kept while the class's table of traits is the same one, which is
    // built once and never changes; the rows are sorted anew each frame.
    std::shared_ptr<Avm2PropertyRowsCache> property_rows;
};

}  // namespace pennon_core
