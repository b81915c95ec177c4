#pragma once
// The AVM2 object window: a row of panel tabs by the object's kind, then
// the chosen panel: Information, Properties, and Elements, Class Info or
// Style Sheet for arrays, class objects and style sheets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/debug/avm2_object_window_state.hpp"
#include "core/debug/debug_message.hpp"
#include "core/debug_ui/avm2_activation.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

using Avm2Messages = std::vector<pennon_core::Message>;

struct Avm2Tab {
    const char* label;
    pennon_core::Avm2ObjectWindow::Panel panel;
    friend bool operator==(const Avm2Tab& a, const Avm2Tab& b) {
        return std::string_view(a.label) == b.label && a.panel == b.panel;
    }
};
std::vector<Avm2Tab> avm2_tabs_for(pennon_core::avm2::Object object);

// The toolkit's name of the object's window: its title, then its address.
std::string avm2_window_name(pennon_gc::Mutation& mc, pennon_core::avm2::Object object);
// Opens the window and draws its body; false once the user closed it.
bool show_avm2_object_window(pennon_core::Avm2ObjectWindow& window, Avm2DebugActivation& activation,
                             pennon_core::avm2::Object object, Avm2Messages& messages);

void show_avm2_information(pennon_core::UpdateContext& ctx, pennon_core::avm2::Object object, Avm2Messages& messages,
                           std::optional<pennon_core::DisplayObjectHandle>& hovered);
void show_avm2_properties(pennon_core::Avm2ObjectWindow& window, Avm2DebugActivation& activation,
                          pennon_core::avm2::Object object, Avm2Messages& messages);
void show_avm2_class_info(pennon_core::UpdateContext& ctx, pennon_core::avm2::Object class_object,
                          Avm2Messages& messages);

// What the Elements panel laid out this frame: `laid_out` rows, the last
// one before `end`, of the `listed` it keeps in its scroll area.
struct ElementsLayout {
    std::uint64_t laid_out = 0;
    std::uint64_t end = 0;
    std::uint64_t listed = 0;
};
// A scroll area keeps positions as floats: past this many rows of 18
// points they stop being exact, so longer arrays list this many with a note.
inline constexpr std::uint64_t kMaxListedElements = 900'000;
// The note below a capped list.
std::string elements_cap_note(std::uint64_t listed, std::uint64_t length);
ElementsLayout show_avm2_elements(pennon_core::UpdateContext& ctx, pennon_core::avm2::Object array,
                                  Avm2Messages& messages);

}  // namespace pennon_debug_ui
