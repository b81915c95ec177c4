#pragma once
// The desktop's user interface for one player: pointer state, clipboard,
// full screen, message dialogs (posted to the main thread), the language,
// unsupported video opened in the browser, and native file dialogs.
#include "core/backend/ui.hpp"
#include "desktop/cli.hpp"
#include "desktop/host/file_dialogs.hpp"
#include "desktop/host/host_events.hpp"
#include "frontend-utils/system_fonts.hpp"

#include "url/url.hpp"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace pennon_desktop {
class GlobalPreferences;
}

namespace pennon_desktop::host {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // None when the clipboard holds no text or can't be read.
    virtual std::optional<std::string> text() = 0;
    virtual void set_text(const std::string& text) = 0;
};

// The SDL clipboard (empty until SDL's video is up).
std::shared_ptr<Clipboard> sdl_clipboard();

struct UiBackendParts {
    std::function<OpenUrlMode()> open_url_mode;
    std::function<pennon_core::LanguageId()> language;
    std::shared_ptr<Clipboard> clipboard;
    // Borderless full screen on or off; empty when there is no window.
    std::function<void(bool)> set_fullscreen;
    // A modal OK/Cancel box; true for OK.
    std::function<bool(const std::string& title, const std::string& text)> confirm;
    std::function<void(const pennon_url::Url&)> open_url;
    std::shared_ptr<FilePickerData> file_picker;
    bool is_main_player = true;
    // The faces device and fallback fonts come from; none: the system's, as
    // fontconfig lists them once per process.
    std::shared_ptr<const std::vector<pennon_frontend::SystemFace>> font_database;
};

class DesktopUiBackend final : public pennon_core::UiBackend {
public:
    DesktopUiBackend(HostPoster poster, UiBackendParts parts) : poster_(std::move(poster)), parts_(std::move(parts)) {}

    bool mouse_visible() const override { return mouse_visible_; }
    void set_mouse_visible(bool visible) override { mouse_visible_ = visible; }
    void set_mouse_cursor(pennon_core::MouseCursor cursor) override { cursor_ = cursor; }
    pennon_core::MouseCursor mouse_cursor() const { return cursor_; }
    std::string clipboard_content() override;
    bool clipboard_available() override;
    void set_clipboard_content(std::string content) override;
    std::expected<void, pennon_core::FullscreenRefused> set_fullscreen(bool on) override;
    void display_root_movie_download_failed_message(bool from_loader, std::string error) override;
    void message(const std::string& text) override;
    void open_virtual_keyboard() override {}
    void close_virtual_keyboard() override {}
    pennon_core::LanguageId language() const override;
    void display_unsupported_video(std::string url) override;
    // Device and fallback fonts come from the system's fonts.
    void load_device_font(const pennon_core::FontQuery& query, const pennon_core::RegisterFont& reg) override;
    bool installed_font_check() override { return false; }
    std::vector<pennon_core::FontQuery> sort_device_fonts(const pennon_core::FontQuery& query,
                                                          const pennon_core::RegisterFont& reg) override;
    void load_sorted_device_font(const pennon_core::FontQuery& face, const pennon_core::RegisterFont& reg) override;
    bool device_font_query_spare() override { return true; }
    pennon_core::GlyphRelease font_glyph_release() override { return pennon_core::GlyphRelease::Level2; }
    std::optional<pennon_core::FontQuery> load_fallback_font_for_char(char32_t c,
                                                                      const pennon_core::RegisterFont& reg) override {
        return load_fallback_font_for_char(pennon_core::FontQuery{}, c, std::nullopt, reg);
    }
    std::optional<pennon_core::FontQuery> load_fallback_font_for_char(const pennon_core::FontQuery& query, char32_t c,
                                                                      std::optional<pennon_core::CjkHint> hint,
                                                                      const pennon_core::RegisterFont& reg) override;
    std::optional<pennon_core::FileDialogFuture> display_file_open_dialog(
        std::vector<pennon_core::FileFilter> filters) override;
    std::optional<pennon_core::MultiFileDialogFuture> display_file_open_dialog_multiple(
        std::vector<pennon_core::FileFilter> filters) override;
    std::optional<pennon_core::FileDialogFuture> display_file_save_dialog(std::string file_name,
                                                                          std::string title) override;
    void close_file_dialog() override {}

private:
    // The player's view of the system's fonts, made on first use with the
    // language the preferences hold then.
    pennon_frontend::SystemFonts& fonts();

    // Sets the opening flag, starts the dialog, clears the flag; none when
    // another dialog was being opened.
    std::optional<pennon::Receiver<DialogAnswer>> start_dialog(DialogRequest dialog);

    HostPoster poster_;
    UiBackendParts parts_;
    bool mouse_visible_ = true;
    pennon_core::MouseCursor cursor_ = pennon_core::MouseCursor::Arrow;
    std::optional<pennon_frontend::SystemFonts> fonts_;
};

// The title of the desktop's message dialogs.
inline constexpr const char* message_title = "Orvex Games Launcher \u00b7 The Fraymark Engine";

// A player's UI backend on the process's window, clipboard, GTK dialogs and
// browser opener. `window` may be null (no full screen then).
std::unique_ptr<pennon_core::UiBackend> make_ui_backend(const GlobalPreferences& preferences, HostPoster poster,
                                                        SDL_Window* window, std::shared_ptr<FilePickerData> file_picker,
                                                        bool is_main_player);

// The player window for players made before it: filled once the window
// exists and emptied before it goes. Main thread only.
struct WindowSlot {
    SDL_Window* window = nullptr;
};
// The same, with full screen on the window the slot holds when asked.
std::unique_ptr<pennon_core::UiBackend> make_ui_backend(const GlobalPreferences& preferences, HostPoster poster,
                                                        std::shared_ptr<WindowSlot> window,
                                                        std::shared_ptr<FilePickerData> file_picker,
                                                        bool is_main_player);

// The file picker data of the process: the GTK dialogs and one opening flag.
std::shared_ptr<FilePickerData> process_file_picker();

}  // namespace pennon_desktop::host
