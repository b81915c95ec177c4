#pragma once
// The "Domain List" window: the tree of AS3 application domains from the
// system domain down, each with its child domains and its classes; the
// search keeps the classes whose name holds it (ASCII letters in any case).
#include <cstdint>
#include <string>
#include <vector>

#include "core/avm2/domain.hpp"
#include "core/debug/debug_message.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug/domain_list_window_state.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// Draws the window; false once the user closed it.
bool show_domain_list_window(pennon_core::DomainListWindow& window, pennon_core::UpdateContext& ctx,
                             std::vector<pennon_core::Message>& messages);
// One domain's section at `depth`, with its children and its classes
// while open; `needle` is already lowercased.
void show_domain(pennon_core::UpdateContext& ctx, pennon_core::avm2::Domain domain,
                 std::vector<pennon_core::Message>& messages, const std::string& needle, std::uint32_t depth);

// The search's and the class names' common form: A to Z lowercased, every
// other character (accented letters too) compared as it is.
std::string domain_search_lowercase(std::string s);

// The live children of a domain in order; entries of collected ones are
// dropped from its list.
std::vector<pennon_core::avm2::Domain> live_child_domains(pennon_gc::Mutation& mc, pennon_core::avm2::Domain domain);

// The window drawn while open; dropped once closed.
void show_domain_list(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                      std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
