#pragma once
// Choose one file out of a folder tree for whoever asked (the folder
// picker's root movie); the answer goes back once, none when the dialog
// goes away without a choice.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/dialogs/select_path_candidates.hpp"
#include "desktop/host/host_events.hpp"

#include <filesystem>
#include <optional>
#include <vector>

namespace pennon_gui {

class SelectPathDialog {
public:
    // Walks the request's folder now, once.
    explicit SelectPathDialog(pennon_desktop::host::SelectPathRequest request);
    SelectPathDialog(SelectPathDialog&&) = default;
    // The replaced dialog answers none.
    SelectPathDialog& operator=(SelectPathDialog&&) = default;
    ~SelectPathDialog() { respond(std::nullopt); }

    // One frame of the window; false once it is closed, answered or cancelled.
    bool show(const DialogUi& ui);

    // Sends the answer if it hasn't gone yet; a requester that gave up is no error.
    void respond(std::optional<std::filesystem::path> result);

    // The candidates the filter lets through now.
    std::vector<const PathCandidate*> listed() const;
    // A click on a row: selects it, or clears the selection when it was selected.
    void click(const std::filesystem::path& path);

    const std::vector<PathCandidate>& candidates() const { return candidates_; }
    const std::optional<std::filesystem::path>& selected() const { return selected_; }
    bool show_all_files = false;

private:
    std::optional<pennon::Sender<std::optional<std::filesystem::path>>> reply_;
    pennon_desktop::host::DialogText title_, select_, message_;
    std::string extension_;
    std::vector<PathCandidate> candidates_;
    std::optional<std::filesystem::path> selected_;
};

}  // namespace pennon_gui
