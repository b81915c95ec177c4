/*
 * Asks the user about one local file and sends the outcome back through the request's answer slot.
 * Construction works out the folders that may be remembered and can settle the request straight
 * from the allow list; otherwise show draws a frame at a time until a button or the close box ends
 * it. Every outcome goes through answer(), where answered_ lets only the first one reach the slot.
 * Closing sends nothing by itself: the destructor turns a dialog without an answer into a Refuse.
 */
#include "desktop/gui/dialogs/filesystem_access_dialog.hpp"

#include "desktop/gui/dialogs/dialog_rows.hpp"

#include <imgui.h>

#include <iterator>
#include <string>

namespace pennon_gui {

using pennon_desktop::host::Answer;

// For "/a/b/c.swf" the parent "/a/b" has the parts "/", "a" and "b" and is kept; the next one up,
// "/a", has two and ends the loop. A file directly in "/a" gives an empty list, which hides the
// remember row.
std::vector<std::filesystem::path> remember_candidates(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> out;
    std::filesystem::path folder = file.parent_path();
    while (std::distance(folder.begin(), folder.end()) >= 3) {
        out.push_back(folder);
        std::filesystem::path up = folder.parent_path();
        if (up == folder) break;
        folder = std::move(up);
    }
    return out;
}

FilesystemAccessDialog::FilesystemAccessDialog(pennon_desktop::host::FilesystemAccessRequest request)
    : request_(std::move(request)), candidates_(remember_candidates(request_.path)) {
    if (!candidates_.empty()) chosen_ = candidates_.front();
    // A folder remembered while this request waited covers it: no question.
    if (request_.allow_list.is_path_allowed(request_.path)) {
        answer(Answer::Allow);
        already_allowed_ = true;
    }
}

// Marking the source as answered keeps its destructor from sending Refuse through a slot that now
// belongs to this object.
FilesystemAccessDialog::FilesystemAccessDialog(FilesystemAccessDialog&& other) noexcept
    : remember(other.remember),
      request_(std::move(other.request_)),
      candidates_(std::move(other.candidates_)),
      chosen_(std::move(other.chosen_)),
      already_allowed_(other.already_allowed_),
      answered_(std::exchange(other.answered_, true)) {}

FilesystemAccessDialog::~FilesystemAccessDialog() { answer(Answer::Refuse); }

void FilesystemAccessDialog::answer(Answer answer) {
    if (answered_) return;
    answered_ = true;
    std::move(request_.answer).send(answer);
}

void FilesystemAccessDialog::allow() {
    // With no candidates chosen_ is empty and nothing is added, even if remember is set. The list
    // is extended before the answer goes out, so the folder is already there when the requester
    // carries on.
    if (remember && !chosen_.empty()) request_.allow_list.add(chosen_);
    answer(Answer::Allow);
}

bool FilesystemAccessDialog::show(const DialogUi& ui) {
    bool open = true;
    bool close = false;
    if (begin_dialog_window(ui.t("filesystem-access-dialog-title"), "filesystem-access-dialog", &open))
        close = render_window_contents(ui);
    end_dialog_window();
    return open && !close;
}

bool FilesystemAccessDialog::render_window_contents(const DialogUi& ui) {
    dialog_rows::wrapped_text(ui.t("filesystem-access-dialog-message"));
    dialog_rows::empty_line();
    // The bytes as they are: the toolkit draws what is not UTF-8 as replacement marks.
    dialog_rows::wrapped_text(request_.path.string());
    dialog_rows::empty_line();
    if (!candidates_.empty()) {
        ImGui::AlignTextToFramePadding();
        ImGui::Checkbox("##remember", &remember);
        ImGui::SameLine();
        ImGui::BeginGroup();
        dialog_rows::wrapped_text(ui.t("filesystem-access-dialog-allow-remember-message"));
        const std::string chosen = chosen_.string();
        if (ImGui::BeginCombo("##remember-folder", chosen.c_str())) {
            for (std::size_t i = 0; i < candidates_.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                const std::string name = candidates_[i].string();
                if (ImGui::Selectable(name.c_str(), candidates_[i] == chosen_)) chosen_ = candidates_[i];
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        ImGui::EndGroup();
        dialog_rows::empty_line();
    }
    const char* allow_id = remember ? "filesystem-access-dialog-allow-remember" : "filesystem-access-dialog-allow";
    switch (dialog_rows::right_to_left_buttons({{ui.t(allow_id), "allow"}, {ui.t("dialog-cancel"), "cancel"}})) {
        case 0: allow(); return true;
        // Cancel only closes; Refuse is sent when the dialog is destroyed.
        case 1: return true;
        default: return false;
    }
}

}  // namespace pennon_gui
