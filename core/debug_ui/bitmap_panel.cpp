// The Bitmap's tab: its bitmap data's size, transparency, disposal and dirty
// state, read after the GPU's drawing is brought back; then its pixels as an
// image, made again whenever they change.
#include <fmt/format.h>
#include <imgui.h>

#include "core/bitmap/bitmap_data.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/gui_image.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

namespace {

void bitmap_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

std::string dirty_text(const pennon_bitmap::BitmapRawData& raw) {
    const auto& r = raw.dirty_region();
    switch (raw.sync_state()) {
        case pennon_bitmap::SyncState::CpuAhead:
            return fmt::format("CPU Modified ({},{} to {},{})", r.x_min, r.y_min, r.x_max, r.y_max);
        case pennon_bitmap::SyncState::GpuAhead:
            return fmt::format("GPU Modified ({},{} to {},{})", r.x_min, r.y_min, r.x_max, r.y_max);
        case pennon_bitmap::SyncState::InSync: break;
    }
    return "Clean";
}

}  // namespace

void show_bitmap(const pennon_display::DisplayObject& bitmap, pennon_render::OffscreenBackend& renderer) {
    auto& raw = pennon_display::bitmap_data_of(bitmap).raw();
    raw.sync(renderer);
    if (!ImGui::BeginTable("##bitmap", 2, ImGuiTableFlags_SizingFixedFit)) return;
    bitmap_row("Width");
    label(fmt::format("{} px", raw.width()));
    bitmap_row("Height");
    label(fmt::format("{} px", raw.height()));
    bitmap_row("Transparency");
    label(raw.transparency() ? "Yes" : "No");
    bitmap_row("Disposed");
    label(raw.disposed() ? "Yes" : "No");
    bitmap_row("Dirty State");
    label(dirty_text(raw));
    ImGui::EndTable();
    if (!ImGui::CollapsingHeader("Preview")) return;
    if (raw.width() == 0 || raw.height() == 0) {
        dimmed_label("(no pixels)");
        return;
    }
    const auto pixels = raw.pixels();
    show_gui_image(
        "bitmap-" + pennon_core::identity_text(bitmap.gc().header()->payload()),
        GuiImage{
            raw.width(), raw.height(), {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()}},
        raw.content_version());
}

}  // namespace pennon_debug_ui
