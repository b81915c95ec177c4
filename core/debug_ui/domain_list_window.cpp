/*
 * Draws a searchable tree of application domains and classes, and turns clicks into messages that
 * carry handles. The window function draws the search box and starts show_domain at the machine's
 * builtin domain; show_domain calls itself for the live children, then lists the matching classes.
 * Closed sections skip that work. The window's state lives in the debug UI and is dropped on
 * closing.
 */
#include "core/debug_ui/domain_list_window.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "base/text.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/class_name_text.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_core::avm2::Class;
using pennon_core::avm2::Domain;

// Keeps the map's key beside the class, because the list is sorted by local name while the rows
// show class_display_name.
struct DomainClassEntry {
    pennon_common::avm_string::AvmString local_name;
    Class cls;
};

// Every class defined in the domain, by local name; equal names keep the
// order the map gives them.
std::vector<DomainClassEntry> domain_classes_by_name(Domain domain) {
    std::vector<DomainClassEntry> out;
    // Each local name has a bucket of namespace and class pairs, so two classes of one name in
    // different namespaces give two entries.
    for (const auto& [name, bucket] : domain->classes.map)
        for (const auto& [ns, cls] : bucket) out.push_back({name, cls});
    std::stable_sort(out.begin(), out.end(), [](const DomainClassEntry& a, const DomainClassEntry& b) {
        return pennon_wstr::ops::str_cmp(a.local_name.as_wstr(), b.local_name.as_wstr()) < 0;
    });
    return out;
}

}  // namespace

// Takes a copy, so show_domain can match in lowercase and still draw the name in its own case.
std::string domain_search_lowercase(std::string s) {
    pennon::make_ascii_lowercase(s);
    return s;
}

std::vector<Domain> live_child_domains(pennon_gc::Mutation& mc, Domain domain) {
    std::vector<Domain> live;
    bool any_dead = false;
    for (const auto& weak : domain->children) {
        if (const Domain child = weak.upgrade(mc)) live.push_back(child);
        else any_dead = true;
    }
    // Write access is taken only when an entry has died. Erasing waits until the loop above is
    // over, as it would invalidate the iterators in use there.
    if (any_dead) {
        auto& children = domain.write(mc).children;
        std::erase_if(children,
                      [&](const pennon_gc::GcWeak<pennon_core::avm2::DomainData>& w) { return !w.upgrade(mc); });
    }
    return live;
}

void show_domain(pennon_core::UpdateContext& ctx, Domain domain, std::vector<pennon_core::Message>& messages,
                 const std::string& needle, std::uint32_t depth) {
    const std::string identity = pennon_core::identity_text(domain.get());
    // Every domain's tree node is called "##section", so this pushed id is what tells their open
    // states apart.
    ImGui::PushID(fmt::format("domain_{}_{}", depth, identity).c_str());
    // Only the arrow opens the section: the button beside it is the domain's own.
    const bool open = ImGui::TreeNodeEx("##section", ImGuiTreeNodeFlags_AllowItemOverlap);
    ImGui::SameLine();
    if (ImGui::Button(fmt::format("Domain {}", identity).c_str()))
        messages.push_back(pennon_core::debug_message::OpenDomainWindow{
            pennon_core::DomainHandle::make(ctx.mc, ctx.root.dynamic_roots, domain)});
    if (open) {
        // A separate vector of strong pointers, so the recursion does not walk the domain's own
        // list, which live_child_domains may prune.
        const auto children = live_child_domains(ctx.mc, domain);
        for (std::size_t i = 0; i < children.size(); ++i) {
            ImGui::PushID(fmt::format("child_domain_{}_{}", depth, i).c_str());
            show_domain(ctx, children[i], messages, needle, depth + 1);
            ImGui::PopID();
        }
        const auto classes = domain_classes_by_name(domain);
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const Class cls = classes[k].cls;
            const std::string name = class_display_name(ctx.mc, cls);
            // The whole display name is searched, namespace included: "display" finds
            // "flash.display.Sprite". An empty needle is found in every name. Child domains are
            // not filtered.
            if (domain_search_lowercase(name).find(needle) == std::string::npos) continue;
            // `k` counts the skipped classes too, so a row keeps its id while the search narrows
            // the list.
            ImGui::PushID(fmt::format("class_{}", k).c_str());
            if (text_button("Class " + name, cls.get()))
                messages.push_back(pennon_core::debug_message::OpenClassWindow{
                    pennon_core::ClassHandle::make(ctx.mc, ctx.root.dynamic_roots, cls)});
            ImGui::PopID();
        }
        // Belongs inside the branch: ImGui wants a TreePop only for a node that reported itself
        // open.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

bool show_domain_list_window(pennon_core::DomainListWindow& window, pennon_core::UpdateContext& ctx,
                             std::vector<pennon_core::Message>& messages) {
    // Begin sets this to false when the close button is clicked.
    bool keep_open = true;
    // The window itself does not scroll: its tree scrolls below the search.
    // Its table and tree give no size to fit a new window to.
    ImGui::SetNextWindowSize(ImVec2(480, 320), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Domain List", &keep_open, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        string_input("##search", "Search", window.search);
        ImGui::Dummy(ImVec2(0, 10));
        const std::string needle = domain_search_lowercase(window.search);
        if (ImGui::BeginChild("##domains", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar)) {
            // Without an ActionScript 3 machine there are no domains to list.
            if (auto* machine = pennon_avm2_flash::machine_of(ctx))
                show_domain(ctx, machine->cx().builtin_domain, messages, needle, 0);
        }
        // EndChild, like End below, must be called whatever its Begin returned, unlike the tree
        // node's TreePop.
        ImGui::EndChild();
    }
    ImGui::End();
    return keep_open;
}

void show_domain_list(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                      std::vector<pennon_core::Message>& messages) {
    if (!ui.domain_list) return;
    // The reset has to follow the call, which draws through a reference into this state. It also
    // forgets the search text.
    if (!show_domain_list_window(*ui.domain_list, ctx, messages)) ui.domain_list.reset();
}

}  // namespace pennon_debug_ui
