#include "desktop/gui/menu_bar/dialogs_state.hpp"

#include "desktop/gui/dialogs/dialogs.hpp"

#include "render/gpu/device/device_request.hpp"

#include <SDL.h>

namespace pennon_gui {

namespace {
using pennon_webgpu::Api;
using pennon_webgpu::ApiSet;

// The APIs, in the order they are asked, that give an adapter; the
// instances are let go at once.
ApiSet apis_with_an_adapter(const void* window) {
    ApiSet found = 0;
    for (const Api api : {Api::Vulkan, Api::Gl, Api::Metal, Api::Dx12}) {
        const auto instance = pennon_render_gpu::create_gpu_instance(api_bit(api), {}, window);
        if (instance && instance.request_adapter({})) found |= api_bit(api);
    }
    return found;
}

// The outputs in the audio library's order; one without a name is left out,
// and an audio library that can't list them gives none.
std::vector<std::string> audio_outputs() {
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
    return names;
}
}  // namespace

PreferencesDialogState preferences_dialog_state(const Dialogs& dialogs) {
    PreferencesDialogState s;
    s.preferences = dialogs.preferences;
    s.available_apis = apis_with_an_adapter(dialogs.window ? dialogs.window() : nullptr);
    s.output_devices = audio_outputs();
    const auto* p = dialogs.preferences.get();
    if (p == nullptr) return s;
    s.graphics_backend = p->graphics_backends();
    s.power_preference = p->graphics_power_preference();
    s.max_render_rate = p->max_render_rate();
    s.gamemode = p->gamemode_preference();
    s.language = p->language();
    s.output_device = p->output_device_name();
    s.openh264_enabled = p->openh264_enabled();
    s.recent_limit = p->recent_limit();
    s.log_filename_pattern = p->log_filename_pattern();
    s.storage_backend = p->storage_backend();
    s.theme = p->theme_preference();
    s.open_url_mode = p->open_url_mode();
    s.ime_enabled = p->ime_enabled();
    s.device_font_renderer = p->device_font_renderer();
    const auto& cli = p->cli();
    s.locked = {cli.graphics.has_value(), cli.power.has_value(),   cli.max_render_rate.has_value(),
                cli.gamemode.has_value(), cli.storage.has_value(), cli.open_url_mode.has_value()};
    return s;
}

}  // namespace pennon_gui
