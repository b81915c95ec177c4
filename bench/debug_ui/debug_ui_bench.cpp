// One GUI frame of the debug windows: the stage's window on its Children
// tab, a 2,000-object tree with every row open, built and tessellated
// (NewFrame to Render, no GPU), against a bare Dear ImGui program drawing
// the same tree of buttons from a tree of its own, in turns in one run.
// Prints the medians and their ratio.
// Usage: debug_ui_bench [FRAMES]
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/debug_ui/bench_player.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/debug_ui/summary_name.hpp"
#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace {

// The bare program's own tree: labels and children.
struct BareNode {
    std::string label;
    std::vector<BareNode> children;
};

// Copies labels and children recursively, in render list order, so that the timed bare frame
// neither builds names nor walks display objects. An object that is no container, or an empty one,
// ends up with no children and is drawn as a leaf.
BareNode bare_copy(const pennon_display::DisplayObject& o) {
    BareNode n{pennon_debug_ui::summary_name(o), {}};
    if (const auto* c = pennon_display::container_of(o))
        for (const auto& child : c->render_list_ref()) n.children.push_back(bare_copy(child));
    return n;
}

// Node addresses serve as the ImGui IDs, so the tree must stay in place and unchanged once frames
// are drawn from it.
void bare_tree(const BareNode& n) {
    if (!n.children.empty()) {
        // The node's own text is empty because the button beside it carries the label;
        // AllowItemOverlap lets that button take the mouse over the node. DefaultOpen shows every
        // level without any stored state.
        const bool open =
            ImGui::TreeNodeEx(&n, ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap, "%s", "");
        ImGui::SameLine(0, 0);
        // Labels may repeat among siblings, so the address keeps the button IDs apart.
        ImGui::PushID(&n);
        ImGui::Button(n.label.c_str());
        ImGui::PopID();
        if (open) {
            for (const auto& c : n.children) bare_tree(c);
            // TreeNodeEx pushes a level only when it returns true, so the pop belongs inside this
            // branch.
            ImGui::TreePop();
        }
        return;
    }
    ImGui::Indent();
    ImGui::PushID(&n);
    ImGui::Button(n.label.c_str());
    ImGui::PopID();
    ImGui::Unindent();
}

// Marks each container row open in the window's storage and returns the number of objects visited,
// itself included: a container with two leaves gives 3.
std::size_t open_rows(ImGuiWindow* w, const pennon_display::DisplayObject& o) {
    std::size_t n = 1;
    if (const auto* c = pennon_display::container_of(o)) {
        // The hash is over the bytes of the pointer, not the object. It must equal the panel's ID
        // for the row, or the stored 1 opens nothing.
        const void* address = o.erase().header();
        w->StateStorage.SetInt(ImHashData(&address, sizeof(address), pennon_debug_ui::kTreeSeed), 1);
        for (const auto& child : c->render_list_ref()) n += open_rows(w, child);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    auto opened = debug_bench::BenchPlayer::open(TREE_MOVIE);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    auto& bench = *opened;
    auto& player = bench.player();
    const auto debug_frame = [&] { bench.debug_frame(); };

    player.debug_ui().queue_message(pennon_core::debug_message::OpenStageWindow{});
    // The window entry read below exists only after a frame has handled the queued message.
    debug_frame();
    std::string name;
    BareNode bare;
    std::size_t objects = 0;
    auto& window = player.debug_ui().display_objects.begin()->second;
    window.panel = pennon_core::Panel::Children;
    debug_frame();
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto stage = *pennon_display::stage_of(ctx);
        name = pennon_debug_ui::display_window_name(stage);
        ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(name.c_str(), ImVec2(600, 1000));
        // This finds only windows that a frame has already begun.
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        // The stage itself is neither counted nor copied; the root of the bare tree just holds its
        // children.
        for (const auto& child : pennon_display::container_of(stage)->render_list_ref()) {
            objects += open_rows(w, child);
            bare.children.push_back(bare_copy(child));
        }
    });
    const auto bare_frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 1000));
        if (ImGui::Begin("Bare tree")) {
            for (const auto& c : bare.children) bare_tree(c);
        }
        // ImGui needs End even when Begin returns false.
        ImGui::End();
        ImGui::Render();
    };
    const auto timed = debug_bench::time_side_by_side(frames, debug_frame, bare_frame);
    const double a = timed.ours_us, b = timed.theirs_us;
    std::printf("objects in the tree: %zu\n", objects);
    std::printf("debug window frame: %.1f us median (%zu vertices)\n", a, timed.ours_vertices);
    std::printf("bare Dear ImGui tree frame: %.1f us median (%zu vertices)\n", b, timed.theirs_vertices);
    // Above 1 the debug window is slower: 300 us against 200 us prints 1.50.
    std::printf("ratio: %.2f (goal: at most 1.5)\n", a / b);
    return 0;
}
