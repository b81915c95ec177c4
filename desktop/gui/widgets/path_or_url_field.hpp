#pragma once
// The one-line field in which the user names a movie to open: a local file
// path or a URL, with buttons that browse for a file or a folder. The field
// holds what its box shows and the content that text stands for, which the
// dialogs read with `result`.
#include "desktop/preferences.hpp"
#include "frontend-utils/content.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

struct ImGuiContext;

namespace pennon_gui {

struct PathOrUrlFieldValue {
    std::string text;
    // Empty while the text is neither an existing regular file nor a URL.
    std::optional<pennon_frontend::ContentDescriptor> result;

    // The text shown for a path: its last part when that is a name, else the
    // whole path; invalid UTF-8 replaced.
    static std::string path_to_representation(const std::filesystem::path& path);
};

// The window's file picker as the browse buttons ask it. Each call waits for
// the user, on the browse task's own thread; nothing is a cancel, a busy
// picker or a choice outside the folder.
struct FieldPicker {
    using Start = std::optional<std::filesystem::path>;
    std::function<std::optional<std::filesystem::path>(const Start& start)> pick_file;
    // The chosen folder and the content to open in it (the folder itself for a bundle).
    std::function<std::optional<std::pair<std::filesystem::path, std::filesystem::path>>(const Start& start)>
        pick_directory_and_content;
};

// The hint of the empty box: a message id looked up in the frame's language, or a fixed text.
struct HintId {
    std::string id;
};
using FieldHint = std::variant<HintId, std::string>;

class PathOrUrlField {
public:
    // A file URL shows its full local path, any other default its URL text.
    PathOrUrlField(std::optional<pennon_frontend::ContentDescriptor> default_content, FieldHint hint,
                   FieldPicker picker);

    // This frame's row: the box and the two browse buttons, inside the toolkit's frame.
    PathOrUrlField& ui(ImGuiContext* context, const pennon_desktop::LanguageIdentifier& language);

    std::optional<pennon_frontend::ContentDescriptor> result() const;
    // A copy of the text and result as they stand.
    PathOrUrlFieldValue value() const;

private:
    struct Shared {
        std::mutex lock;
        PathOrUrlFieldValue value;
    };
    void browse(bool folder, FieldPicker::Start start);

    FieldHint hint_;
    FieldPicker picker_;
    // Also held by browse tasks, which may finish after the field is gone.
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// What an edit of the box makes of its text: an existing regular file is
// shown by its name and opened with no root; anything else stays as typed
// and stands for a URL when it parses as one.
PathOrUrlFieldValue value_of_typed_text(std::string typed);

}  // namespace pennon_gui
