/*
 * Draws the file list with its filter and buttons, and passes the choice back through reply_. The
 * tree is walked in the constructor, and each frame filters that stored list again. Select answers
 * through respond; every other way out leaves the answer to the destructor, so the owner has to
 * drop the dialog once show returns false.
 */
#include "desktop/gui/dialogs/select_path_dialog.hpp"

#include <imgui.h>

#include <algorithm>

namespace pennon_gui {

namespace {

// A message id is looked up in the UI language; other text is shown as it came.
std::string select_path_text(const DialogUi& ui, const pennon_desktop::host::DialogText& text) {
    return text.message_id ? ui.t(text.text) : text.text;
}

}  // namespace

// The walk blocks the caller until it is done, and files added later don't appear.
SelectPathDialog::SelectPathDialog(pennon_desktop::host::SelectPathRequest request)
    : reply_(std::move(request.reply)),
      title_(std::move(request.title)),
      select_(std::move(request.select)),
      message_(std::move(request.message)),
      extension_(std::move(request.extension)),
      candidates_(select_path_candidates(request.root)) {}

// Emptying reply_ after the send turns later calls into no-ops, including the destructor's after a
// choice was made.
void SelectPathDialog::respond(std::optional<std::filesystem::path> result) {
    if (!reply_) return;
    std::move(*reply_).send(std::move(result));
    reply_.reset();
}

// The pointers lead into candidates_, so they must not be kept beyond the dialog's life. An empty
// extension_ lets every candidate through.
std::vector<const PathCandidate*> SelectPathDialog::listed() const {
    std::vector<const PathCandidate*> out;
    const bool filtered = !extension_.empty() && !show_all_files;
    for (const auto& candidate : candidates_)
        if (!filtered || has_extension(candidate.path, extension_)) out.push_back(&candidate);
    return out;
}

void SelectPathDialog::click(const std::filesystem::path& path) {
    if (selected_ == path) selected_.reset();
    else selected_ = path;
}

bool SelectPathDialog::show(const DialogUi& ui) {
    bool open = true;
    bool finished = false;
    if (begin_dialog_window(select_path_text(ui, title_), "select-path-dialog", &open, {0.0f, 300.0f})) {
        if (!message_.text.empty()) ImGui::TextUnformatted(select_path_text(ui, message_).c_str());
        const ImGuiStyle& style = ImGui::GetStyle();
        // The list takes what the bottom row leaves.
        const float list_height =
            std::max(ImGui::GetFrameHeight(), ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing());
        ImGui::BeginChild("##select-path-list", ImVec2(0.0f, list_height), true);
        // The click is applied after the loop, so all rows of a frame are drawn against the same
        // selection.
        std::optional<std::filesystem::path> clicked;
        for (const PathCandidate* candidate : listed()) {
            // Display names can coincide once invalid UTF-8 is replaced; the full path keeps the
            // row ids apart.
            ImGui::PushID(candidate->path.c_str());
            if (ImGui::Selectable(candidate->display_name.c_str(), selected_ == candidate->path))
                clicked = candidate->path;
            ImGui::PopID();
        }
        ImGui::EndChild();
        if (clicked) click(*clicked);

        if (!extension_.empty()) {
            // ImGui takes the id from "###" onward, so a changed translation keeps the control's
            // identity.
            const std::string all_label = ui.t("dialog-show-all-files") + "###select-path-all";
            ImGui::Checkbox(all_label.c_str(), &show_all_files);
            ImGui::SameLine();
        }
        const std::string select_label = select_path_text(ui, select_) + "###select-path-select";
        const std::string cancel_label = ui.t("dialog-cancel") + "###select-path-cancel";
        const float select_width =
            ImGui::CalcTextSize(select_label.c_str(), nullptr, true).x + 2 * style.FramePadding.x;
        const float cancel_width =
            ImGui::CalcTextSize(cancel_label.c_str(), nullptr, true).x + 2 * style.FramePadding.x;
        // With a right edge at 400 and a row of 60 + 8 + 70 = 138, the buttons start at 262. The
        // max keeps them from sliding back over the checkbox in a narrow window.
        const float row = cancel_width + style.ItemSpacing.x + select_width;
        ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - row));
        if (ImGui::Button(cancel_label.c_str())) finished = true;
        ImGui::SameLine();
        ImGui::BeginDisabled(!selected_);
        if (ImGui::Button(select_label.c_str())) {
            // A moved-from optional still holds a value, hence the explicit reset.
            auto chosen = std::move(selected_);
            selected_.reset();
            respond(std::move(chosen));
            finished = true;
        }
        ImGui::EndDisabled();
    }
    end_dialog_window();
    return open && !finished;
}

}  // namespace pennon_gui
