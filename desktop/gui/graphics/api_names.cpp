/*
 * Translates graphics APIs to and from their short names, lists the APIs to try after a loss, and
 * sums up a "gpu-hung" note in one line. The names work on sets of API bits or on single APIs.
 * note_summary reads its fields through note_value and note_unsigned, and shows "?" for a GPU, age
 * or session count it can't get.
 */
#include "desktop/gui/graphics/api_names.hpp"

#include <fmt/format.h>

#include <charconv>
#include <optional>

namespace pennon_gui {

using pennon_webgpu::Api;
using pennon_webgpu::api_bit;
using pennon_webgpu::ApiSet;

namespace {

// The value of the first line "key=...", lines ending at "\n" (a "\r" before it dropped).
std::optional<std::string_view> note_value(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The "=" must follow the key directly, so "hang" doesn't match "hangs=3". An empty value
        // such as "gpu=" counts as found and gives an empty view into text.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
            return line.substr(key.size() + 1);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// Accepts one leading "+" and then digits alone: "+42" gives 42, while "+", "-1" and "4 " give
// nothing. A number beyond 64 bits, such as 18446744073709551616, fails in from_chars and gives
// nothing too.
std::optional<std::uint64_t> note_unsigned(std::string_view v) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    for (char c : v)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return out;
}

}  // namespace

// Compares the whole set, so an empty set or one with two APIs is "other".
std::string_view api_set_name(ApiSet set) {
    if (set == api_bit(Api::Vulkan)) return "vulkan";
    if (set == api_bit(Api::Metal)) return "metal";
    if (set == api_bit(Api::Dx12)) return "dx12";
    if (set == api_bit(Api::Gl)) return "gl";
    return "other";
}

std::string_view adapter_api_name(Api api) {
    switch (api) {
        case Api::Noop: return "noop";
        case Api::Vulkan: return "vulkan";
        case Api::Metal: return "metal";
        case Api::Dx12: return "dx12";
        case Api::Gl: return "gl";
        case Api::BrowserWebGpu: return "webgpu";
    }
    return "noop";
}

ApiSet api_set_of_name(std::string_view name) {
    if (name == "vulkan") return api_bit(Api::Vulkan);
    if (name == "metal") return api_bit(Api::Metal);
    if (name == "dx12") return api_bit(Api::Dx12);
    if (name == "gl") return api_bit(Api::Gl);
    return 0;
}

// Vulkan with Gl gives "vulkan or gl", and an empty set gives an empty string. Noop and
// BrowserWebGpu have no set name, so each reads "other".
std::string backends_names(ApiSet set) {
    std::string out;
    ApiSet left = set;
    for (Api api : {Api::Noop, Api::Vulkan, Api::Gl, Api::Metal, Api::Dx12, Api::BrowserWebGpu}) {
        if (!(set & api_bit(api))) continue;
        left &= ~api_bit(api);
        if (!out.empty()) out += " or ";
        out += api_set_name(api_bit(api));
    }
    // Bits that match no listed API share a single "other".
    if (left) {
        if (!out.empty()) out += " or ";
        out += "other";
    }
    return out;
}

std::vector<Api> held_backends(const std::vector<std::string>& names) {
    std::vector<Api> out;
    for (const auto& name : names) {
        if (name == "vulkan") out.push_back(Api::Vulkan);
        else if (name == "dx12") out.push_back(Api::Dx12);
        else if (name == "gl") out.push_back(Api::Gl);
    }
    return out;
}

// The result never holds api itself. with_gl counts only when windows_like is set; elsewhere
// Vulkan falls back to Gl except on a Mac, Dx12 to Vulkan, and the rest to nothing.
std::vector<Api> other_apis(Api api, bool windows_like, bool mac, bool with_gl) {
    if (windows_like) {
        switch (api) {
            case Api::Vulkan: return with_gl ? std::vector{Api::Dx12, Api::Gl} : std::vector{Api::Dx12};
            case Api::Dx12: return with_gl ? std::vector{Api::Vulkan, Api::Gl} : std::vector{Api::Vulkan};
            case Api::Gl: return {Api::Vulkan, Api::Dx12};
            default:
                return with_gl ? std::vector{Api::Vulkan, Api::Dx12, Api::Gl} : std::vector{Api::Vulkan, Api::Dx12};
        }
    }
    if (api == Api::Vulkan) return mac ? std::vector<Api>{} : std::vector{Api::Gl};
    if (api == Api::Dx12) return {Api::Vulkan};
    return {};
}

std::string note_summary(std::string_view text, std::uint64_t now) {
    const std::string gpu(note_value(text, "gpu").value_or("?"));
    std::string age = "?";
    if (auto saved = note_value(text, "saved")) {
        if (auto at = note_unsigned(*saved)) {
            // A saved time later than now gives 0 instead of wrapping round to a huge unsigned
            // age.
            const std::uint64_t seconds = now > *at ? now - *at : 0;
            const double days = static_cast<double>(seconds) / 86400.0;
            char buffer[64];
            // Without a precision to_chars writes the shortest exact form: 129600 seconds read
            // "1.5 days ago".
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, days, std::chars_format::fixed);
            age = fmt::format("{} days ago", std::string_view(buffer, ec == std::errc() ? end - buffer : 0));
        }
    }
    // The hang_ keys win over the plain ones. "gpu=X", "sessions=3" and "hangs=2" on three lines
    // give "kept (X; ?, 3 sessions since, 2 hangs)"; without a hang count that last part is left
    // out.
    auto sessions = note_value(text, "hang_sessions");
    if (!sessions) sessions = note_value(text, "sessions");
    auto hangs = note_value(text, "hang_count");
    if (!hangs) hangs = note_value(text, "hangs");
    return fmt::format("kept ({}; {}, {} sessions since{})", gpu, age, sessions.value_or("?"),
                       hangs ? fmt::format(", {} hangs", *hangs) : std::string());
}

}  // namespace pennon_gui
