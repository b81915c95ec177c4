#pragma once
// The user-interface host: pointer, clipboard, full screen, messages, the
// on-screen keyboard, the user's language, device fonts and file dialogs.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/backend/file_dialog.hpp"
#include "core/backend/fonts.hpp"

namespace pennon_core {

// The host's refusal of a change of full screen.
struct FullscreenRefused {};

// A language tag: language subtag, optional script and region, variants.
struct LanguageId {
    std::string language;
    std::optional<std::string> script;
    std::optional<std::string> region;
    std::vector<std::string> variants;
    bool operator==(const LanguageId&) const = default;
};

// The pointer an interactive object asks for while the mouse is over it.
enum class MouseCursor : std::uint8_t { Arrow, Hand, IBeam };

class UiBackend {
public:
    virtual ~UiBackend() = default;
    // The concrete type behind the interface, so a host reaches its own backend.
    virtual const std::type_info& concrete_type() const { return typeid(*this); }

    virtual bool mouse_visible() const = 0;
    virtual void set_mouse_visible(bool visible) = 0;
    // Called only when the wanted kind differs from the last one set.
    virtual void set_mouse_cursor(MouseCursor cursor) = 0;
    virtual std::string clipboard_content() = 0;
    virtual bool clipboard_available() = 0;
    virtual void set_clipboard_content(std::string content) = 0;
    // Refused when the host will not change to or from full screen now.
    virtual std::expected<void, FullscreenRefused> set_fullscreen(bool on) = 0;
    virtual void display_root_movie_download_failed_message(bool from_loader, std::string error) = 0;
    virtual void message(const std::string& text) = 0;
    virtual void open_virtual_keyboard() = 0;
    virtual void close_virtual_keyboard() = 0;
    virtual LanguageId language() const = 0;
    virtual void display_unsupported_video(std::string url) = 0;
    // Each face found is handed to `reg`.
    virtual void load_device_font(const FontQuery& query, const RegisterFont& reg) = 0;
    // Whether text counts a device font as installed only when one of exactly that name exists.
    virtual bool installed_font_check() = 0;
    // The device fonts that can stand for `query`, best first; each loaded on the way goes to `reg`. A host
    // may answer faces it has not loaded: `load_sorted_device_font` loads one when text needs it.
    virtual std::vector<FontQuery> sort_device_fonts(const FontQuery& query, const RegisterFont& reg) = 0;
    // A face a sort answered without loading it, handed to `reg`.
    virtual void load_sorted_device_font(const FontQuery& face, const RegisterFont& reg) { (void)face, (void)reg; }
    // Kept with these answers: false for the null backend, true for the desktop.
    virtual bool device_font_query_spare() = 0;
    virtual GlyphRelease font_glyph_release() = 0;
    // A device font with a glyph for `c`, registered through `reg`.
    virtual std::optional<FontQuery> load_fallback_font_for_char(char32_t c, const RegisterFont& reg) = 0;
    // The same, knowing the style wanted (`query`'s bold and italic) and the
    // CJK faces to try first. Hosts that look no further than the character
    // keep the one above.
    virtual std::optional<FontQuery> load_fallback_font_for_char(const FontQuery& query, char32_t c,
                                                                 std::optional<CjkHint> hint, const RegisterFont& reg) {
        return load_fallback_font_for_char(c, reg);
    }
    // Whether the host supplies fallback fonts per character at all; the
    // library asks nothing of it otherwise.
    bool supports_char_fallback() { return device_font_query_spare(); }
    // No future: the dialog can't be shown.
    virtual std::optional<FileDialogFuture> display_file_open_dialog(std::vector<FileFilter> filters) = 0;
    virtual std::optional<MultiFileDialogFuture> display_file_open_dialog_multiple(std::vector<FileFilter> filters) = 0;
    virtual std::optional<FileDialogFuture> display_file_save_dialog(std::string file_name, std::string title) = 0;
    virtual void close_file_dialog() = 0;
};

// A headless host: the pointer shows, the clipboard is empty, full screen
// "succeeds" without effect, open dialogs are cancelled, save dialogs can't show.
class NullUiBackend : public UiBackend {
public:
    bool mouse_visible() const override { return true; }
    void set_mouse_visible(bool) override {}
    void set_mouse_cursor(MouseCursor) override {}
    std::string clipboard_content() override { return {}; }
    bool clipboard_available() override { return false; }
    void set_clipboard_content(std::string) override {}
    std::expected<void, FullscreenRefused> set_fullscreen(bool) override { return {}; }
    void display_root_movie_download_failed_message(bool, std::string) override {}
    void message(const std::string&) override {}
    void open_virtual_keyboard() override {}
    void close_virtual_keyboard() override {}
    LanguageId language() const override { return {"en", std::nullopt, "US", {}}; }
    void display_unsupported_video(std::string) override {}
    void load_device_font(const FontQuery&, const RegisterFont&) override {}
    bool installed_font_check() override { return false; }
    std::vector<FontQuery> sort_device_fonts(const FontQuery&, const RegisterFont&) override { return {}; }
    bool device_font_query_spare() override { return false; }
    GlyphRelease font_glyph_release() override { return GlyphRelease::Level0; }
    using UiBackend::load_fallback_font_for_char;
    std::optional<FontQuery> load_fallback_font_for_char(char32_t, const RegisterFont&) override {
        return std::nullopt;
    }
    std::optional<FileDialogFuture> display_file_open_dialog(std::vector<FileFilter>) override;
    std::optional<MultiFileDialogFuture> display_file_open_dialog_multiple(std::vector<FileFilter>) override;
    std::optional<FileDialogFuture> display_file_save_dialog(std::string, std::string) override { return std::nullopt; }
    void close_file_dialog() override {}
};

}  // namespace pennon_core

template <>
struct fmt::formatter<pennon_core::FullscreenRefused> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_core::FullscreenRefused&, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "the host refused full screen");
    }
};
