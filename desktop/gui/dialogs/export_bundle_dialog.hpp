#pragma once
// Export the movie as a bundle: a name, the local files to pack, and a save
// dialog; the file is written by a task off the main thread while the
// window shows a spinner.
#include "desktop/gui/dialogs/bundle_export.hpp"
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/dialogs/export_status.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "frontend-utils/content.hpp"
#include "frontend-utils/player_options.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pennon_gui {

class ExportBundleDialog {
public:
    // `content`: the movie's URL and the folder it was opened with, if any;
    // `repaint` asks the window for a frame once the export has ended.
    ExportBundleDialog(pennon_frontend::PlayerOptions options, pennon_frontend::ContentDescriptor content,
                       std::optional<FilePicker> picker, std::function<void()> repaint = {});

    // One frame of the window; false once it is closed, cancelled or the export is done.
    bool show(const DialogUi& ui);

    // Asks for the file and starts the export task.
    void trigger_export();

    ExportStatus status() const { return status_.get(); }
    bool movie_is_local() const { return movie_is_local_; }

    std::string bundle_name;
    std::vector<LocalFileToExport> local_files;

private:
    void show_contents(const DialogUi& ui, bool& cancelled);

    pennon_frontend::PlayerOptions options_;
    pennon_frontend::ContentDescriptor content_;
    std::optional<FilePicker> picker_;
    AtomicExportStatus status_;
    std::function<void()> repaint_;
    bool movie_is_local_ = false;
};

}  // namespace pennon_gui
