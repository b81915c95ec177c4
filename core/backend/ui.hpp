#pragma once
// The user-interface host: pointer, clipboard, full screen, messages, the
// on-screen keyboard and the user's language.
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace pennon_core {

// A language tag: language subtag, optional script and region, variants.
struct LanguageId {
    std::string language;
    std::optional<std::string> script;
    std::optional<std::string> region;
    std::vector<std::string> variants;
    bool operator==(const LanguageId&) const = default;
};

class UiBackend {
public:
    virtual ~UiBackend() = default;
    virtual bool mouse_visible() const = 0;
    virtual void set_mouse_visible(bool visible) = 0;
    virtual std::string clipboard_content() = 0;
    virtual bool clipboard_available() = 0;
    virtual void set_clipboard_content(std::string content) = 0;
    virtual std::expected<void, std::string> set_fullscreen(bool on) = 0;
    virtual void display_root_movie_download_failed_message(bool from_loader, std::string error) = 0;
    virtual void message(const std::string& text) = 0;
    virtual void open_virtual_keyboard() = 0;
    virtual void close_virtual_keyboard() = 0;
    virtual LanguageId language() const = 0;
    virtual void display_unsupported_video(std::string url) = 0;
};

class NullUiBackend final : public UiBackend {
public:
    bool mouse_visible() const override { return true; }
    void set_mouse_visible(bool) override {}
    std::string clipboard_content() override { return {}; }
    bool clipboard_available() override { return false; }
    void set_clipboard_content(std::string) override {}
    std::expected<void, std::string> set_fullscreen(bool) override { return {}; }
    void display_root_movie_download_failed_message(bool, std::string) override {}
    void message(const std::string&) override {}
    void open_virtual_keyboard() override {}
    void close_virtual_keyboard() override {}
    LanguageId language() const override { return {"en", std::nullopt, "US", {}}; }
    void display_unsupported_video(std::string) override {}
};

}  // namespace pennon_core
