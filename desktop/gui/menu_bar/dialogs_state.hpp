#pragma once
// The state the menu bar's dialogs start from, kept in the window's dialog
// container (desktop/gui/dialogs/dialogs.hpp) until each dialog has its own
// class; the menu bar only replaces them or sets the visible flags.
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "render/webgpu/webgpu.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pennon_gui {

// The preferences dialog as it opens: the values now in force, the graphics
// APIs that have an adapter, the audio outputs, and which settings the
// command line locks.
struct PreferencesDialogState {
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
    pennon_webgpu::ApiSet available_apis = 0;
    std::vector<std::string> output_devices;

    pennon_desktop::GraphicsBackend graphics_backend{};
    pennon_desktop::PowerPreference power_preference{};
    pennon_desktop::MaxRenderRate max_render_rate{};
    pennon_desktop::GameModePreference gamemode{};
    pennon_desktop::LanguageIdentifier language;
    std::optional<std::string> output_device;
    bool openh264_enabled = false;
    std::uint64_t recent_limit = 0;
    pennon_desktop::FilenamePattern log_filename_pattern{};
    pennon_desktop::StorageBackend storage_backend{};
    pennon_desktop::ThemePreference theme{};
    pennon_desktop::OpenUrlMode open_url_mode{};
    std::optional<bool> ime_enabled;
    std::optional<pennon_desktop::DeviceFontRenderer> device_font_renderer;

    struct Locked {
        bool graphics_backend = false, power_preference = false, max_render_rate = false, gamemode = false,
             storage_backend = false, open_url_mode = false;
    } locked;
};

struct Dialogs;

// The preferences dialog's start, built as the File menu opens it.
PreferencesDialogState preferences_dialog_state(const Dialogs& dialogs);

}  // namespace pennon_gui
