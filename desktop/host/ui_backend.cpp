/*
 * Carries out what a movie asks of the desktop: clipboard, full screen, fonts, messages, web
 * addresses and file dialogs. The backend works through the parts it is given, and a missing part
 * leads to a quiet default or a refusal. Messages go to the host's mailbox as dialog requests. A
 * file dialog goes through start_dialog to the shower, whose answer wakes a coroutine that has the
 * files read on another thread and hands back selections. The factories at the end fill the parts
 * from SDL, GTK and the preferences.
 */
#include "desktop/host/ui_backend.hpp"
#include "desktop/host/unmanaged_fullscreen.hpp"

#include "desktop/global_preferences.hpp"
#include "desktop/host/file_selection.hpp"
#include "desktop/host/navigator_interface.hpp"

#include "base/log.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <thread>

namespace pennon_desktop::host {

namespace {

// The tests pick out log lines by this target, so a new name has to go into their LogLines too.
constexpr const char* kUiBackendLog = "pennon_desktop::host";

using pennon_core::FileDialogFuture;
using pennon_core::FileDialogResult;
using pennon_core::MultiFileDialogFuture;
using pennon_core::MultiFileDialogResult;

std::vector<DialogFilter> dialog_filters(const std::vector<pennon_core::FileFilter>& filters) {
    std::vector<DialogFilter> out;
    for (const auto& f : filters) out.push_back({f.description, f.extensions_for_dialog()});
    return out;
}

// The chosen files read on a thread of their own, so that a big file doesn't
// hold up the main thread.
pennon::Receiver<std::vector<DesktopFileSelection>> read_selections(std::vector<std::filesystem::path> paths,
                                                                    DesktopFileSelection::Chosen chosen) {
    auto [tx, rx] = pennon::oneshot<std::vector<DesktopFileSelection>>();
    // The thread owns its paths and its sender and uses nothing of the backend, so it may be
    // detached and may outlive the dialog's asker. If nobody waits any more, the files are read
    // for nothing.
    std::thread([paths = std::move(paths), chosen, tx = std::move(tx)]() mutable {
        std::vector<DesktopFileSelection> read;
        for (auto& p : paths) read.push_back(DesktopFileSelection::read(std::move(p), chosen));
        std::move(tx).send(std::move(read));
    }).detach();
    // A structured binding isn't moved by a plain return, so the move has to be written out.
    return std::move(rx);
}

// The receiver is taken by value, so it lives in the coroutine's frame while the coroutine waits.
FileDialogFuture single(pennon::Receiver<DialogAnswer> rx, DesktopFileSelection::Chosen chosen) {
    auto answer = co_await rx;
    // A dropped sender, a cancelled dialog and an empty choice all end as a success without a
    // file. From here on the list has at least one path, which front needs.
    if (!answer || !*answer || (*answer)->empty()) co_return FileDialogResult{};
    std::vector<std::filesystem::path> first{(**answer).front()};
    auto read = co_await read_selections(std::move(first), chosen);
    if (!read || read->empty()) co_return FileDialogResult{};
    co_return FileDialogResult{std::make_unique<DesktopFileSelection>(std::move(read->front()))};
}

// A cancelled dialog gives none; a dialog that chose nothing an empty list.
MultiFileDialogFuture multiple(pennon::Receiver<DialogAnswer> rx) {
    auto answer = co_await rx;
    if (!answer || !*answer) co_return MultiFileDialogResult{};
    auto read = co_await read_selections(std::move(**answer), DesktopFileSelection::Chosen::ToOpen);
    std::vector<std::unique_ptr<pennon_core::FileDialogSelection>> out;
    // If the reader went away without sending, the result is an empty list and not a cancelled
    // dialog.
    if (read)
        for (auto& s : *read) out.push_back(std::make_unique<DesktopFileSelection>(std::move(s)));
    co_return MultiFileDialogResult(std::move(out));
}

class SdlClipboard final : public Clipboard {
public:
    std::optional<std::string> text() override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* t = SDL_GetClipboardText();
        if (t == nullptr) return std::nullopt;
        // Copied first, because SDL's string has to be given back with SDL_free.
        std::string out(t);
        SDL_free(t);
        return out;
    }
    // SDL takes a C string, so a text with a zero character in it is cut there. A failure isn't
    // reported to the movie.
    void set_text(const std::string& text) override { (void)SDL_SetClipboardText(text.c_str()); }
};

bool sdl_confirm(const std::string& title, const std::string& text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
    };
    // The 2 is the number of buttons above and has to change along with them.
    SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), text.c_str(), 2, buttons, nullptr};
    // Starts as no button. A box closed without a choice gives -1 too, so only a real press of OK,
    // whose id is 1, counts as consent.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // A box that can't be shown counts as a refusal, so without a display nothing is opened
        // unasked.
        PENNON_WARN(kUiBackendLog, "Dialog not available in this build: {}", title);
        return false;
    }
    return pressed == 1;
}

// An empty script or region means that there is none and becomes nullopt. For example, en with an
// empty script and region US gives en, no script, US.
pennon_core::LanguageId core_language(const LanguageIdentifier& l) {
    pennon_core::LanguageId id{l.language, std::nullopt, std::nullopt, l.variants};
    if (!l.script.empty()) id.script = l.script;
    if (!l.region.empty()) id.region = l.region;
    return id;
}

}  // namespace

std::string DesktopUiBackend::clipboard_content() {
    if (!parts_.clipboard) return {};
    return parts_.clipboard->text().value_or(std::string());
}

bool DesktopUiBackend::clipboard_available() {
    if (!parts_.clipboard) return false;
    auto t = parts_.clipboard->text();
    // Looks at the text itself, because a clipboard that holds an empty text has to count as
    // having none.
    return t && !t->empty();
}

void DesktopUiBackend::set_clipboard_content(std::string content) {
    if (parts_.clipboard) parts_.clipboard->set_text(content);
}

std::expected<void, pennon_core::FullscreenRefused> DesktopUiBackend::set_fullscreen(bool on) {
    if (parts_.set_fullscreen) parts_.set_fullscreen(on);
    // Reports success even without a window to change, and a failure inside the part isn't seen
    // here.
    return {};
}

void DesktopUiBackend::display_root_movie_download_failed_message(bool, std::string) {
    // Posted before the dialog, so the host hears of the failed load first. The results of both
    // posts are dropped, since the movie can do nothing if the loop has ended.
    if (parts_.is_main_player) (void)poster_.post(PennonEvent::MovieLoadFailed);
    (void)poster_.post_dialog(MessageRequest{DialogText::id("message-dialog-root-movie-load-error-title"),
                                             DialogText::id("message-dialog-root-movie-load-error-description")});
}

void DesktopUiBackend::message(const std::string& text) {
    (void)poster_.post_dialog(MessageRequest{DialogText::literal(message_title), DialogText::literal(text)});
}

pennon_frontend::SystemFonts& DesktopUiBackend::fonts() {
    // Built at the first font request, so a backend that never needs a font doesn't pay for it.
    // The language is read at that moment only: a later change doesn't reorder the CJK faces of
    // this backend.
    if (!fonts_) {
        const auto faces =
            parts_.font_database ? parts_.font_database : pennon_frontend::SystemFonts::fontconfig_faces_once();
        // Kept in a local, because the script and region views below point into it and language
        // returns a fresh value.
        const pennon_core::LanguageId lang = language();
        std::optional<std::string_view> script, region;
        if (lang.script) script = *lang.script;
        if (lang.region) region = *lang.region;
        fonts_.emplace(*faces, pennon_frontend::cjk_order_for_language(lang.language, script, region));
    }
    return *fonts_;
}

void DesktopUiBackend::load_device_font(const pennon_core::FontQuery& query, const pennon_core::RegisterFont& reg) {
    fonts().load_device_font(query, reg);
}

std::vector<pennon_core::FontQuery> DesktopUiBackend::sort_device_fonts(const pennon_core::FontQuery& query,
                                                                        const pennon_core::RegisterFont& reg) {
    return fonts().sort_device_fonts(query, reg);
}

void DesktopUiBackend::load_sorted_device_font(const pennon_core::FontQuery& face,
                                               const pennon_core::RegisterFont& reg) {
    fonts().load_sorted_device_font(face, reg);
}

std::optional<pennon_core::FontQuery> DesktopUiBackend::load_fallback_font_for_char(
    const pennon_core::FontQuery& query, char32_t c, std::optional<pennon_core::CjkHint> hint,
    const pennon_core::RegisterFont& reg) {
    // The player's registration takes every face it is handed.
    return fonts().load_fallback_font_for_char(query, c, hint, [&](pennon_core::FontDefinition d) {
        reg(std::move(d));
        return true;
    });
}

pennon_core::LanguageId DesktopUiBackend::language() const {
    if (parts_.language) return parts_.language();
    return {"en", std::nullopt, "US", {}};
}

void DesktopUiBackend::display_unsupported_video(std::string url) {
    auto parsed = pennon_url::Url::parse(url);
    // Comes before the mode, so that not even Allow lets a movie run a script.
    if (parsed && parsed->scheme() == "javascript") {
        PENNON_WARN(kUiBackendLog, "SWF tried to run a script on desktop, but javascript calls are not allowed");
        return;
    }
    // Without a mode the user is asked, and without a way to ask the answer is no, so a backend
    // that has neither opens nothing.
    switch (parts_.open_url_mode ? parts_.open_url_mode() : OpenUrlMode::Confirm) {
        case OpenUrlMode::Deny:
            PENNON_WARN(kUiBackendLog, "SWF tried to open a website, but opening a website is not allowed");
            return;
        case OpenUrlMode::Allow: break;
        case OpenUrlMode::Confirm:
            if (!parts_.confirm ||
                !parts_.confirm("Open website?", fmt::format("The SWF file wants to open the website {}", url))) {
                PENNON_INFO(kUiBackendLog, "SWF tried to open a website, but the user declined the request");
                return;
            }
            break;
    }
    // A bad address is reported only after the mode has let it through. Under Deny it gives the
    // same line as a good one, and under Confirm the user is asked first.
    if (!parsed) {
        PENNON_ERROR(kUiBackendLog, "Could not open URL {}: {}", url, pennon_url::parse_error_text(parsed.error()));
        return;
    }
    if (parts_.open_url) parts_.open_url(*parsed);
}

// No receiver means that the dialog was refused, either for want of a shower or because another
// one is just starting. A cancelled dialog does give a receiver.
std::optional<pennon::Receiver<DialogAnswer>> DesktopUiBackend::start_dialog(DialogRequest dialog) {
    if (!parts_.file_picker || !parts_.file_picker->shower) return std::nullopt;
    FilePickerData& picker = *parts_.file_picker;
    // Tests and sets in one step, so of two askers only one gets on. This also stops a request
    // made from inside show, which can happen if it runs other code while it starts.
    if (picker.opening.exchange(true)) return std::nullopt;
    auto [tx, rx] = pennon::oneshot<DialogAnswer>();
    picker.shower->show(std::move(dialog), std::move(tx));
    // The flag covers the start only. Once show has returned, another dialog may open while the
    // first still waits for its answer.
    picker.opening.store(false);
    return std::move(rx);
}

std::optional<FileDialogFuture> DesktopUiBackend::display_file_open_dialog(
    std::vector<pennon_core::FileFilter> filters) {
    auto rx = start_dialog({DialogRequest::Kind::Open, dialog_filters(filters), {}, {}});
    if (!rx) return std::nullopt;
    return single(std::move(*rx), DesktopFileSelection::Chosen::ToOpen);
}

std::optional<MultiFileDialogFuture> DesktopUiBackend::display_file_open_dialog_multiple(
    std::vector<pennon_core::FileFilter> filters) {
    auto rx = start_dialog({DialogRequest::Kind::OpenMultiple, dialog_filters(filters), {}, {}});
    if (!rx) return std::nullopt;
    return multiple(std::move(*rx));
}

std::optional<FileDialogFuture> DesktopUiBackend::display_file_save_dialog(std::string file_name, std::string title) {
    auto rx = start_dialog({DialogRequest::Kind::Save, {}, std::move(file_name), std::move(title)});
    if (!rx) return std::nullopt;
    // ToSave, because the chosen file often doesn't exist yet, and reading it as a file to open
    // would log an error.
    return single(std::move(*rx), DesktopFileSelection::Chosen::ToSave);
}

std::shared_ptr<Clipboard> sdl_clipboard() { return std::make_shared<SdlClipboard>(); }

std::shared_ptr<FilePickerData> process_file_picker() {
    // Made once, at the first call. Callers share its flag, so players that use this picker can't
    // start two dialogs at the same moment.
    static const std::shared_ptr<FilePickerData> picker = [] {
        auto p = std::make_shared<FilePickerData>();
        p->shower = gtk_dialogs();
        return p;
    }();
    return picker;
}

namespace {

std::unique_ptr<pennon_core::UiBackend> make_with(const GlobalPreferences& preferences, HostPoster poster,
                                                  std::function<void(bool)> set_fullscreen,
                                                  std::shared_ptr<FilePickerData> file_picker, bool is_main_player) {
    UiBackendParts parts;
    // The lambda holds its own copy of the preferences, so the caller's object may go away before
    // the backend does.
    parts.open_url_mode = [prefs = preferences] { return prefs.open_url_mode(); };
    parts.language = [prefs = preferences] { return core_language(prefs.language()); };
    parts.clipboard = sdl_clipboard();
    parts.set_fullscreen = std::move(set_fullscreen);
    parts.confirm = &sdl_confirm;
    parts.open_url = &open_in_browser;
    parts.file_picker = std::move(file_picker);
    parts.is_main_player = is_main_player;
    return std::make_unique<DesktopUiBackend>(std::move(poster), std::move(parts));
}

void fullscreen_of(SDL_Window* window, bool on) {
    // SDL gives 0 for success. After a failed switch the window is left where it is.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        place_unmanaged_fullscreen(window, on);
}

}  // namespace

std::unique_ptr<pennon_core::UiBackend> make_ui_backend(const GlobalPreferences& preferences, HostPoster poster,
                                                        SDL_Window* window, std::shared_ptr<FilePickerData> file_picker,
                                                        bool is_main_player) {
    std::function<void(bool)> fullscreen;
    // The window is held by a plain pointer, so it has to outlive the backend. Without a window
    // the function stays empty and full-screen requests do nothing.
    if (window != nullptr) fullscreen = [window](bool on) { fullscreen_of(window, on); };
    return make_with(preferences, std::move(poster), std::move(fullscreen), std::move(file_picker), is_main_player);
}

std::unique_ptr<pennon_core::UiBackend> make_ui_backend(const GlobalPreferences& preferences, HostPoster poster,
                                                        std::shared_ptr<WindowSlot> window,
                                                        std::shared_ptr<FilePickerData> file_picker,
                                                        bool is_main_player) {
    std::function<void(bool)> fullscreen;
    if (window)
        fullscreen = [window](bool on) {
            // Looked up at each call, since the slot may be empty when the backend is made and get
            // its window later. The shared pointer keeps the slot alive, not the window.
            if (window->window != nullptr) fullscreen_of(window->window, on);
        };
    return make_with(preferences, std::move(poster), std::move(fullscreen), std::move(file_picker), is_main_player);
}

}  // namespace pennon_desktop::host
