#pragma once
// Asks whether the movie may read a local file, and offers to allow a folder
// of it for the rest of the session. Built from a waiting request when it
// comes to the front: a path an earlier answer has allowed since is answered
// Allow at once and the dialog is never drawn.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/host/host_events.hpp"

#include <filesystem>
#include <utility>
#include <vector>

namespace pennon_gui {

// The folders a remembered answer may allow, nearest first: the file's
// parent and each folder above it with at least three parts ("/" counts as
// one), so "/a/b" may be offered and "/a" never is.
std::vector<std::filesystem::path> remember_candidates(const std::filesystem::path& file);

class FilesystemAccessDialog {
public:
    explicit FilesystemAccessDialog(pennon_desktop::host::FilesystemAccessRequest request);
    FilesystemAccessDialog(FilesystemAccessDialog&& other) noexcept;
    FilesystemAccessDialog& operator=(FilesystemAccessDialog&&) = delete;
    ~FilesystemAccessDialog();

    // One frame of the window; false once answered or closed.
    bool show(const DialogUi& ui);
    // The contents; true when the dialog is to close.
    bool render_window_contents(const DialogUi& ui);

    // The Allow button: with remember on, the chosen folder joins the allow
    // list first.
    void allow();
    void answer(pennon_desktop::host::Answer answer);
    bool answered() const { return answered_; }

    bool already_allowed() const { return already_allowed_; }
    const std::filesystem::path& path() const { return request_.path; }
    const std::vector<std::filesystem::path>& candidates() const { return candidates_; }
    const std::filesystem::path& chosen_folder() const { return chosen_; }
    void choose_folder(std::size_t index) { chosen_ = candidates_.at(index); }
    bool remember = false;

private:
    pennon_desktop::host::FilesystemAccessRequest request_;
    std::vector<std::filesystem::path> candidates_;
    std::filesystem::path chosen_;
    bool already_allowed_ = false;
    bool answered_ = false;
};

}  // namespace pennon_gui
