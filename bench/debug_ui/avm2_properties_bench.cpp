// One GUI frame (NewFrame to Render: build and tessellation, no GPU) of
// the AVM2 object window on its Properties panel, over an object whose
// class declares 3,000 traits (1,000 int slots, 1,000 string slots, 1,000
// getters), with the panel's sort (every frame) and filters (public
// names, empty search); against a bare Dear ImGui program drawing a table of the same
// 3,000 rows, sorted beforehand, from rows of its own, in turns in one run.
// Prints the medians and their ratio.
// Usage: avm2_properties_bench [FRAMES]
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/debug_ui/bench_player.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/avm2_property_rows.hpp"
#include "core/debug_ui/number_text.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "wstr/format.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace a2 = pennon_core::avm2;

// The bare program's own row: a name, a value text, and whether it is a
// string (a read-only field) or a getter (a button, no value).
struct BareRow {
    std::string name;
    std::string value;
    bool is_string = false;
    bool is_getter = false;
};

void bare_table(const std::vector<BareRow>& rows) {
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY;
    if (!ImGui::BeginTable("##bare", 3, flags)) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Controls", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, 75.0f);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 20.0f);
    for (const char* header : {"Name", "Value", "Controls"}) {
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(header);
    }
    int index = 0;
    for (const BareRow& row : rows) {
        ImGui::PushID(index++);
        ImGui::TableNextRow(ImGuiTableRowFlags_None, 18.0f);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(row.name.c_str(), row.name.c_str() + row.name.size());
        ImGui::TableNextColumn();
        if (row.is_string)
            ImGui::InputText("##value", const_cast<char*>(row.value.c_str()), row.value.size() + 1,
                             ImGuiInputTextFlags_ReadOnly);
        else if (!row.is_getter) ImGui::TextUnformatted(row.value.c_str(), row.value.c_str() + row.value.size());
        ImGui::TableNextColumn();
        if (row.is_getter) ImGui::Button("Call Getter");
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    auto opened = debug_bench::BenchPlayer::open(TRAITS_MOVIE);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    auto& bench = *opened;
    auto& player = bench.player();
    const auto debug_frame = [&] { bench.debug_frame(); };

    // The object's window, and the bare program's copy of the rows it lists.
    std::string name;
    a2::Object object;
    std::vector<BareRow> bare;
    std::size_t traits = 0;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto stage = *pennon_display::stage_of(ctx);
        const auto root = pennon_display::container_of(stage)->depth_list.at(0);
        const auto holder = pennon_display::child_by_name(root, pennon_wstr::WStr::from_latin1("holder"), true);
        const auto holder_object = pennon_avm2_flash::script_object_of(*holder);
        auto* pm = pennon_avm2_flash::machine_of(ctx);
        const auto key = pm->cx().strings.intern_wstr(pennon_wstr::WString::from_utf8("traits")).as_string();
        object = a2::get_own_dynamic_property(*holder_object, key)->as_object();
        name = pennon_debug_ui::avm2_window_name(ctx.mc, object);
        const auto table = pennon_debug_ui::collect_property_rows(ctx.mc, object.ptr->vtable);
        pennon_debug_ui::PropertyOrder order;
        for (const auto at : pennon_debug_ui::sort_property_order(table, order)) {
            const auto& row = table.rows[at];
            if (!pennon_debug_ui::property_row_listed(row, false, "")) continue;
            ++traits;
            BareRow b{std::string(row.name), {}, false, row.property.kind == a2::Property::Kind::Virtual};
            if (!b.is_getter) {
                const a2::Value v = object.ptr->slots.at(row.property.id);
                b.is_string = v.is_string();
                b.value = b.is_string ? fmt::format("{}", v.as_string().as_wstr()) : fmt::format("{}", v.as_integer());
            }
            bare.push_back(std::move(b));
        }
        player.debug_ui().queue_message(
            pennon_core::debug_message::OpenAvm2ObjectWindow{pennon_debug_ui::make_avm2_handle(ctx, object)});
    });
    debug_frame();
    debug_frame();
    ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
    ImGui::SetWindowSize(name.c_str(), ImVec2(700, 1000));
    const auto bare_frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(700, 1000));
        if (ImGui::Begin("Bare table")) bare_table(bare);
        ImGui::End();
        ImGui::Render();
    };
    const auto timed = debug_bench::time_side_by_side(frames, debug_frame, bare_frame);
    // What the panel does once per traits table and then keeps (the rows
    // collected and their names converted), and what it does every frame
    // (the sort).
    std::vector<double> rows_only, sort_only;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_debug_ui::PropertyOrder order;
        for (int i = 0; i < frames; ++i) {
            auto t0 = Clock::now();
            const auto rows = pennon_debug_ui::collect_property_rows(ctx.mc, object.ptr->vtable);
            rows_only.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            t0 = Clock::now();
            pennon_debug_ui::sort_property_order(rows, order);
            sort_only.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    });
    const double a = timed.ours_us, b = timed.theirs_us;
    std::printf("rows collected and converted (once per traits table): %.1f us median\n",
                debug_bench::median(rows_only));
    std::printf("rows sorted (every frame): %.1f us median\n", debug_bench::median(sort_only));
    std::printf("listed traits: %zu\n", traits);
    std::printf("properties panel frame: %.1f us median (%zu vertices)\n", a, timed.ours_vertices);
    std::printf("bare Dear ImGui table frame: %.1f us median (%zu vertices)\n", b, timed.theirs_vertices);
    std::printf("ratio: %.2f (goal: at most 1.5)\n", a / b);
    return 0;
}
