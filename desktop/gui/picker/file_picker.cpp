/*
 * Turns the host's file, folder and save dialogs into futures that end with a path or with
 * nothing. The public methods pass the shared parts or a receiver to coroutine tasks, and the
 * dialogs are opened through Shared::start, which lets one be opened at a time. Picking a folder
 * may need a second dialog, to choose the movie inside it. A cancelled dialog, an empty answer and
 * a dialog that couldn't start all end as an empty optional.
 */
#include "desktop/gui/picker/file_picker.hpp"

#include "base/log.hpp"
#include "base/oneshot.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/picker/folder_rules.hpp"
#include "desktop/gui/picker/picker_dialogs.hpp"
#include "url/url.hpp"

namespace pennon_gui {

namespace fs = std::filesystem;
using pennon_desktop::LanguageIdentifier;
using pennon_desktop::host::DialogAnswer;
using pennon_desktop::host::DialogRequest;
using pennon_desktop::host::DialogText;
using pennon_desktop::host::SelectPathRequest;

// Held by shared_ptr and copied into the open tasks, so a dialog still waiting for its answer
// outlives the FilePicker that began it.
struct FilePicker::Shared {
    Parts parts;

    LanguageIdentifier language() const {
        return parts.preferences ? parts.preferences->language() : LanguageIdentifier{};
    }
    // The dialog started, or none while another one is being opened.
    std::optional<pennon::Receiver<DialogAnswer>> start(DialogRequest request) const {
        if (!parts.dialogs || !parts.dialogs->shower) return std::nullopt;
        // exchange sets the flag and returns its old value in one step, so of two callers at once
        // just one gets through. The flag is cleared when show() returns, not when the user
        // answers.
        if (parts.dialogs->opening.exchange(true)) return std::nullopt;
        if (parts.parent_window) request.parent_x11 = parts.parent_window();
        auto [sender, receiver] = pennon::oneshot<DialogAnswer>();
        parts.dialogs->shower->show(std::move(request), std::move(sender));
        parts.dialogs->opening.store(false);
        return std::move(receiver);
    }
};

namespace {
constexpr const char* kPickerTarget = "pennon_gui::picker";

// An empty path counts as no start folder.
std::optional<fs::path> picker_start(std::optional<fs::path> start) {
    if (start && start->empty()) return std::nullopt;
    return start;
}

// Nothing comes back if the sender was dropped, if the user gave no answer or if the list is
// empty. Of several paths the first is taken.
std::optional<fs::path> first_answer(std::expected<DialogAnswer, pennon::Canceled> answer) {
    if (!answer || !*answer || (*answer)->empty()) return std::nullopt;
    return (*answer)->front();
}

// The parameters are taken by value because a coroutine keeps them in its frame; references could
// dangle once it suspends.
pennon::Future<std::optional<fs::path>> pick_file_task(std::shared_ptr<FilePicker::Shared> shared,
                                                       std::optional<fs::path> start) {
    auto request = picker::open_file_request(shared->language(), shared->parts.text);
    request.start_folder = picker_start(std::move(start));
    auto started = shared->start(std::move(request));
    if (!started) co_return std::nullopt;
    co_return first_answer(co_await *started);
}

// The folder's content decides the result. A bundle is its own content, giving the folder twice; a
// folder that opens one movie gives the folder and that movie; otherwise the user is asked for the
// root movie.
pennon::Future<std::optional<FolderChoice>> pick_folder_task(std::shared_ptr<FilePicker::Shared> shared,
                                                             std::optional<fs::path> start) {
    auto request = picker::open_folder_request(shared->language(), shared->parts.text);
    request.start_folder = picker_start(std::move(start));
    auto started = shared->start(std::move(request));
    if (!started) co_return std::nullopt;
    const auto folder = first_answer(co_await *started);
    if (!folder) co_return std::nullopt;

    const auto content = picker::folder_content(*folder);
    if (std::holds_alternative<picker::OpensAsBundle>(content)) co_return FolderChoice{*folder, *folder};
    if (const auto* one = std::get_if<picker::OpensMovie>(&content)) co_return FolderChoice{*folder, one->movie};

    // This second dialog is posted to the window with its own reply channel and doesn't go through
    // start(), so the opening flag plays no part.
    auto [reply, answer] = pennon::oneshot<std::optional<fs::path>>();
    // A request that can't be posted drops its reply slot: the wait below ends with nothing.
    (void)shared->parts.poster.post_dialog(
        SelectPathRequest{std::move(reply), *folder, DialogText::id("file-picker-select-root-movie-title"),
                          DialogText::id("file-picker-select-root-movie-select"),
                          DialogText::id("file-picker-select-root-movie-message"), "swf"});
    auto chosen = co_await answer;
    // The outer check is for a dropped reply, the inner one for a dialog closed without a choice.
    if (!chosen || !*chosen) co_return std::nullopt;
    // The dialog can return a path from elsewhere, so the choice counts only if it lies inside the
    // folder, and the path used is the one chosen_inside returns.
    if (auto inside = picker::chosen_inside(*folder, **chosen)) co_return FolderChoice{*folder, *inside};
    // Path texts in the log: invalid UTF-8 replaced.
    PENNON_ERROR(kPickerTarget, "Selected a file outside of the directory: {}, {}",
                 pennon_url::utf8_lossy((*chosen)->string()), pennon_url::utf8_lossy(folder->string()));
    co_return std::nullopt;
}

// Owns the receiver, which must stay alive while the answer is awaited.
pennon::Future<std::optional<fs::path>> save_answer_task(pennon::Receiver<DialogAnswer> answer) {
    co_return first_answer(co_await answer);
}
}  // namespace

FilePicker::FilePicker(Parts parts) : shared_(std::make_shared<Shared>(Shared{std::move(parts)})) {}

pennon::Future<std::optional<fs::path>> FilePicker::pick_pennon_file(std::optional<fs::path> start) const {
    return pick_file_task(shared_, std::move(start));
}

pennon::Future<std::optional<FolderChoice>> FilePicker::pick_pennon_directory_and_content(
    std::optional<fs::path> start) const {
    return pick_folder_task(shared_, std::move(start));
}

// Not a coroutine itself: the dialog is started within the call. An empty outer optional therefore
// means that no dialog opened, while an empty path inside the future means that the user chose
// nothing.
std::optional<pennon::Future<std::optional<fs::path>>> FilePicker::pick_save_file(std::string file_name) const {
    DialogRequest request;
    request.kind = DialogRequest::Kind::Save;
    request.file_name = std::move(file_name);
    auto started = shared_->start(std::move(request));
    if (!started) return std::nullopt;
    return save_answer_task(std::move(*started));
}

}  // namespace pennon_gui
