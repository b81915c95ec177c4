// The AVM2 object window's Information panel: the object's class, and by
// kind its display object, its bitmap's state with the PNG export, or its
// byte count with the byte export.
#include <fmt/format.h>
#include <imgui.h>

#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/debug_ui/avm2_class_button.hpp"
#include "core/debug_ui/avm2_object_exports.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

namespace {

namespace a2 = pennon_core::avm2;

// Opens a row and stops in its value column; the caller's next widgets land there, and SameLine
// keeps a button beside the text.
void avm2_information_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

// The dirty region is worded only when one side is ahead: a CPU-side region from 0, 0 to 16, 8
// gives "CPU modified from 0, 0 to 16, 8". InSync leaves the switch for the last return.
std::string sync_text(const pennon_bitmap::BitmapRawData& bitmap) {
    const auto& r = bitmap.dirty_region();
    switch (bitmap.sync_state()) {
        case pennon_bitmap::SyncState::InSync: break;
        case pennon_bitmap::SyncState::CpuAhead:
            return fmt::format("CPU modified from {}, {} to {}, {}", r.x_min, r.y_min, r.x_max, r.y_max);
        case pennon_bitmap::SyncState::GpuAhead:
            return fmt::format("GPU modified from {}, {} to {}, {}", r.x_min, r.y_min, r.x_max, r.y_max);
    }
    return "Clean";
}

void bitmap_rows(pennon_render::OffscreenBackend& renderer, a2::Object object, Avm2Messages& messages) {
    const auto data = pennon_avm2_flash::bitmap_data_of(a2::Value::object(object));
    // An object with no bitmap data behind it adds no rows.
    if (!data) return;
    auto& bitmap = data->raw();
    avm2_information_row("Bitmap Data Size");
    label(fmt::format("{} x {}", bitmap.width(), bitmap.height()));
    avm2_information_row("Bitmap Data Status");
    // The export button is offered only while the bitmap is not disposed. It passes the script
    // object's address, which names the file.
    if (bitmap.disposed()) {
        label("Disposed");
    } else {
        label("Alive");
        ImGui::SameLine(0.0f, 10.0f);
        if (ImGui::Button("Sync & Save PNG...")) save_bitmap_png(renderer, bitmap, object.ptr.get(), messages);
    }
    avm2_information_row("Bitmap Data Transparency");
    ImGui::BeginDisabled();
    // Checkbox needs a bool to point at, so it gets a local copy; being disabled, it shows the
    // flag without letting the user change it.
    bool transparent = bitmap.transparency();
    ImGui::Checkbox("Transparent", &transparent);
    ImGui::EndDisabled();
    avm2_information_row("Bitmap Data Sync");
    label(sync_text(bitmap));
}

void byte_array_row(a2::Object object, Avm2Messages& messages) {
    // The borrow ends with this statement and only the count is kept, so it is no longer held when
    // save_byte_array takes its own.
    const std::size_t length = a2::byte_array_data(object).storage.borrow()->bytes().size();
    avm2_information_row("Byte Array");
    // An empty array gets no Save button, so no empty file can be asked for here.
    if (length == 0) {
        label("0 bytes");
        return;
    }
    label(fmt::format("{} bytes", length));
    ImGui::SameLine(0.0f, 10.0f);
    if (ImGui::Button("Save File...")) save_byte_array(object, messages);
}

}  // namespace

void show_avm2_information(pennon_core::UpdateContext& ctx, a2::Object object, Avm2Messages& messages,
                           std::optional<pennon_core::DisplayObjectHandle>& hovered) {
    // EndTable belongs only to a BeginTable that returned true, hence the return before any row.
    if (!ImGui::BeginTable("##avm2_information", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    avm2_information_row("Instance Of");
    show_avm2_class(ctx, object.ptr->instance_class, messages);
    if (object.kind == a2::ObjectKind::StageObject) {
        // A StageObject may have no display object, and then the row is left out entirely.
        if (const auto display = pennon_avm2_flash::display_object_of(object)) {
            avm2_information_row("Display Object");
            open_display_object_button(ctx, messages, *display, hovered);
        }
    }
    if (object.kind == a2::ObjectKind::BitmapDataObject) bitmap_rows(ctx.renderer, object, messages);
    if (object.kind == a2::ObjectKind::ByteArrayObject) byte_array_row(object, messages);
    ImGui::EndTable();
}

void show_avm2_class_info(pennon_core::UpdateContext& ctx, a2::Object class_object, Avm2Messages& messages) {
    // The wider padding must be set before BeginTable to apply to this table, and it is popped
    // whether or not the table opened.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 8.0f));
    if (ImGui::BeginTable("##avm2_class_info", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        avm2_information_row("Represents Class");
        // The cast is unchecked, so callers must pass a class object. This is the class the object
        // stands for, where "Instance Of" shows the class the object itself belongs to.
        show_avm2_class(ctx, static_cast<const a2::ClassObjectData&>(*class_object.ptr).i_class, messages);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace pennon_debug_ui
