#pragma once
// The window of one AS3 class: its names, the movie its code came from and
// its flags, or its chain of superclasses and its interfaces, each class a
// button to that class's own window.
#include <string>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/debug/avm2_class_window_state.hpp"
#include "core/debug/debug_message.hpp"
#include "core/debug/debug_ui.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The name the toolkit knows the window by: the class's name, then "###"
// and the class's identity, so equal names get two windows.
std::string class_window_name(pennon_gc::Mutation& mc, pennon_core::avm2::Class cls);

// Draws the window; false once the user closed it.
bool show_avm2_class_window(pennon_core::Avm2ClassWindow& window, pennon_core::UpdateContext& ctx,
                            pennon_core::avm2::Class cls, std::vector<pennon_core::Message>& messages);
// The two panels' grid rows.
void show_class_information(pennon_core::UpdateContext& ctx, pennon_core::avm2::Class cls,
                            std::vector<pennon_core::Message>& messages);
void show_class_superclasses(pennon_core::UpdateContext& ctx, pennon_core::avm2::Class cls,
                             std::vector<pennon_core::Message>& messages);

// Every open class window drawn; closed ones are dropped.
void show_class_windows(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                        std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
