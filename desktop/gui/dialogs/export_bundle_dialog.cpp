#include "desktop/gui/dialogs/export_bundle_dialog.hpp"

#include "base/log.hpp"
#include "desktop/gui/picker/picker_task.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

namespace pennon_gui {

namespace {

constexpr const char* kExportTarget = "pennon_gui::dialogs::export_bundle";

struct ExportJob {
    std::string name;
    pennon_url::Url movie;
    pennon_frontend::PlayerOptions options;
    std::vector<std::filesystem::path> selected;
};

ExportStatus export_outcome(const std::optional<std::filesystem::path>& output, const ExportJob& job) {
    if (!output) return ExportStatus::UserCanceled;
    auto written = perform_export(*output, job.name, job.movie, job.options, job.selected);
    if (written) return ExportStatus::Done;
    PENNON_ERROR(kExportTarget, "Failed exporting bundle: {}", written.error().display());
    return written.error().is_io() ? ExportStatus::IoError : ExportStatus::Failed;
}

pennon::Future<void> export_task(pennon::Future<std::optional<std::filesystem::path>> chosen, ExportJob job,
                                 AtomicExportStatus status, std::function<void()> repaint) {
    const auto output = co_await chosen;
    status.set(export_outcome(output, job));
    // The window may be idle: it is asked for the frame that shows the outcome.
    if (repaint) repaint();
}

// The toolkit has no spinner: an arc that turns with the clock.
void export_spinner() {
    const float radius = ImGui::GetTextLineHeight() * 0.4f;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 centre(at.x + radius + 1.0f, at.y + ImGui::GetTextLineHeight() * 0.5f);
    ImGui::Dummy(ImVec2(2.0f * radius + 2.0f, ImGui::GetTextLineHeight()));
    const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(centre, radius, start, start + 4.5f, 16);
    draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
}

}  // namespace

ExportBundleDialog::ExportBundleDialog(pennon_frontend::PlayerOptions options,
                                       pennon_frontend::ContentDescriptor content, std::optional<FilePicker> picker,
                                       std::function<void()> repaint)
    : bundle_name(default_bundle_name(content.url)),
      local_files(files_to_export(content.url, content.dir)),
      options_(std::move(options)),
      content_(std::move(content)),
      picker_(std::move(picker)),
      repaint_(std::move(repaint)),
      movie_is_local_(local_movie_path(content_.url).has_value()) {}

void ExportBundleDialog::trigger_export() {
    std::optional<pennon::Future<std::optional<std::filesystem::path>>> chosen;
    if (picker_) chosen = picker_->pick_save_file(bundle_name + ".pnb");
    if (!chosen) {
        status_.set(ExportStatus::FailedToShowPicker);
        return;
    }
    ExportJob job{bundle_name, content_.url, options_, {}};
    for (const auto& file : local_files)
        if (file.selected) job.selected.push_back(file.path);
    status_.set(ExportStatus::Exporting);
    run_picker_task(export_task(std::move(*chosen), std::move(job), status_, repaint_));
}

bool ExportBundleDialog::show(const DialogUi& ui) {
    const ExportStatus status = status_.get();
    if (status == ExportStatus::Done) return false;
    bool open = true;
    bool cancelled = false;
    if (begin_dialog_window(ui.t("export-bundle-dialog-title"), "export-bundle-dialog", &open)) {
        if (ImGui::CollapsingHeader(ui.t("export-bundle-dialog-info-title").c_str())) {
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
            ImGui::TextUnformatted(ui.t("export-bundle-dialog-info-description").c_str());
            ImGui::PopTextWrapPos();
        }
        ImGui::Separator();
        switch (status) {
            case ExportStatus::Exporting:
                export_spinner();
                ImGui::SameLine();
                ImGui::TextUnformatted(ui.t("export-bundle-dialog-exporting").c_str());
                break;
            case ExportStatus::UserCanceled:
            case ExportStatus::FailedToShowPicker:
            case ExportStatus::IoError:
            case ExportStatus::Failed: {
                ImGui::TextUnformatted(ui.t("export-bundle-dialog-exporting-failed").c_str());
                const char* reason = status == ExportStatus::UserCanceled ? "export-bundle-dialog-error-user-canceled"
                                     : status == ExportStatus::FailedToShowPicker
                                         ? "export-bundle-dialog-error-failed-to-show-picker"
                                     : status == ExportStatus::IoError ? "export-bundle-dialog-error-io-error"
                                                                       : nullptr;
                if (reason) ImGui::TextUnformatted(ui.t(reason).c_str());
                break;
            }
            default: break;
        }
        ImGui::BeginDisabled(status == ExportStatus::Exporting);
        show_contents(ui, cancelled);
        ImGui::EndDisabled();
    }
    end_dialog_window();
    return open && !cancelled;
}

void ExportBundleDialog::show_contents(const DialogUi& ui, bool& cancelled) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(ui.t("export-bundle-dialog-bundle-name").c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 16.0f);
    ImGui::InputText("##export-bundle-name", &bundle_name);

    if (movie_is_local_) {
        ImGui::TextUnformatted(ui.t("export-bundle-dialog-files-description").c_str());
        const auto chosen = std::count_if(local_files.begin(), local_files.end(), [](auto& f) { return f.selected; });
        bool all = !local_files.empty() && chosen == static_cast<std::ptrdiff_t>(local_files.size());
        const bool some = chosen > 0 && !all;
        const std::string all_label = ui.t("export-bundle-dialog-files-select-all") + "###export-select-all";
        if (some) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
        const bool toggled = ImGui::Checkbox(all_label.c_str(), &all);
        if (some) ImGui::PopItemFlag();
        if (toggled)
            for (auto& file : local_files) file.selected = all;
        const float line = ImGui::GetFrameHeightWithSpacing();
        const float height = std::min(160.0f, line * static_cast<float>(local_files.size()) + 4.0f);
        ImGui::BeginChild("##export-files", ImVec2(ImGui::GetFontSize() * 30.0f, height), false);
        for (std::size_t i = 0; i < local_files.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            ImGui::Checkbox((local_files[i].display_name + "###export-file").c_str(), &local_files[i].selected);
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    ImGui::Separator();

    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string export_label = ui.t("export-bundle-dialog-export") + "###export-bundle-export";
    const std::string cancel_label = ui.t("dialog-cancel") + "###export-bundle-cancel";
    const float row = ImGui::CalcTextSize(export_label.c_str(), nullptr, true).x +
                      ImGui::CalcTextSize(cancel_label.c_str(), nullptr, true).x + 4 * style.FramePadding.x +
                      style.ItemSpacing.x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - row));
    if (ImGui::Button(cancel_label.c_str())) cancelled = true;
    ImGui::SameLine();
    if (ImGui::Button(export_label.c_str())) trigger_export();
}

}  // namespace pennon_gui
