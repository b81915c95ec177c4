/*
 * Turns a Report and the user's own parts into the request body of a problem report. payload looks
 * up the game, the problem label and the engine number, writes the machine's facts as lines of
 * text, and cuts the texts to their limits. Payload::fields then fixes the order of the members,
 * and Payload::to_json goes through that list to write the JSON. A new member therefore has to be
 * added to fields to be sent.
 */
#include "desktop/reports/payload.hpp"

#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/crash_desc.hpp"
#include "desktop/reports/settings.hpp"
#include "desktop/reports/text_ops.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pennon_reports::reportnow {

namespace {

struct GameRow {
    // The same index is used for settings::SHORT_IDS and settings::APPS, so those two and this
    // table must stay in step.
    std::size_t setting;  // index into the short ids and application numbers
    std::string_view name, title;
};

constexpr std::array<GameRow, 6> GAME_ROWS{{
    {0, "lanternreach", "Lanternreach"},
    {1, "", "Lanternreach Realms"},
    {2, "gearsong", "Gearsong"},
    {3, "emberglade", "Emberglade"},
    {4, "swordtide", "Swordtide"},
    {5, "dimlight", "Dimlight"},
}};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string on_off(bool v) { return v ? "on" : "off"; }

}  // namespace

Game game_of(std::string_view id) {
    for (const GameRow& row : GAME_ROWS) {
        // A game matches by its short id or by its name. The row with the empty name matches by
        // short id alone; without the check, an empty id would match that name.
        if (id == settings::SHORT_IDS[row.setting] || (!row.name.empty() && id == row.name))
            return {settings::APPS[row.setting], std::string(row.title)};
    }
    // An unknown id is kept as the title under the default application, so the report still shows
    // what was asked for.
    return {settings::DEFAULT_APP, std::string(id)};
}

// A missing reason and one that reason_index doesn't find both give "Other".
std::string problem_label(const Report& report) {
    if (report.reason)
        if (auto i = reason_index(*report.reason)) return std::string(REASONS[*i].label);
    return "Other";
}

// The alternative numbers exist for macOS, Linux and Windows; iOS and Android ignore the flag.
// Android has a third number for when it isn't known whether the device is a tablet. An unknown
// platform gets the same number as Linux without the flag.
std::uint32_t engine_type(const Report& r, bool alt) {
    const std::string& p = r.app.platform;
    if (p == "ios") return r.ios && r.ios->device && r.ios->device->starts_with("iPad") ? 8 : 7;
    if (p == "android") {
        if (!r.android || !r.android->tablet) return 18;
        return *r.android->tablet ? 5 : 6;
    }
    if (p == "macos") return alt ? 10 : 17;
    if (p == "linux") return alt ? 9 : 16;
    if (p == "windows") return alt ? 9 : 19;
    return 16;
}

// Parts of the report that have no value leave out their words or their whole line. The short form
// drops the processor's features and the GPUs after the first, to help the text fit its limit.
std::vector<std::string> long_lines(const Report& r, bool short_form) {
    std::vector<std::string> lines;
    std::string_view commit = r.app.commit;
    // Cuts the commit to 9 bytes, but not when the tenth byte continues a UTF-8 character, since
    // the cut would split it. A hash of 40 hex digits shows its first 9.
    if (commit.size() > 9 && (static_cast<unsigned char>(commit[9]) & 0xC0) != 0x80) commit = commit.substr(0, 9);
    lines.push_back(fmt::format("App {} ({})", r.app.version, commit));
    lines.push_back(fmt::format("OS {} {} {}", r.os.name, r.os.version, r.os.arch));
    if (short_form) lines.push_back(fmt::format("CPU {} {} threads", r.cpu.name, r.cpu.threads));
    else lines.push_back(fmt::format("CPU {} {} threads {}", r.cpu.name, r.cpu.threads, r.cpu.features));
    const Memory& m = r.memory_mb;
    if (m.total) {
        std::string free = m.free_at_report ? fmt::format(", {} free", *m.free_at_report) : std::string();
        lines.push_back(fmt::format("RAM {} MB total{}", *m.total, free));
    } else if (m.free_at_report) {
        lines.push_back(fmt::format("RAM {} MB free", *m.free_at_report));
    }
    for (const Gpu& g : r.gpus) {
        std::string vram = g.vram_mb ? fmt::format(" vram {} MB", *g.vram_mb) : std::string();
        lines.push_back(fmt::format("GPU {} {} {} driver {} {}{}", g.name, g.vendor, g.device, g.driver, g.api, vram));
        if (short_form) break;
    }
    if (r.display) {
        const Display& d = *r.display;
        std::string hz = d.refresh_hz ? fmt::format(" {}Hz", *d.refresh_hz) : std::string();
        lines.push_back(fmt::format("Display {}x{} scale {}{}", d.width, d.height, d.scale, hz));
    }
    if (r.graphics) {
        const Graphics& g = *r.graphics;
        std::string line = "Graphics tried ";
        for (std::size_t i = 0; i < g.api_tried.size(); ++i) line += (i ? "," : "") + g.api_tried[i];
        // Generic because the values are optionals of different types; an empty one adds nothing,
        // not even its key.
        auto part = [&](std::string_view key, const auto& v) {
            if (v) line += fmt::format(" {} {}", key, *v);
        };
        part("used", g.api_used);
        part("renderer", g.renderer);
        part("frames", g.frames_on);
        part("scale", g.drawing_scale);
        part("quality", g.quality);
        part("msaa", g.msaa);
        part("step", g.gpu_step);
        lines.push_back(std::move(line));
    }
    if (r.settings) {
        const Settings& s = *r.settings;
        std::string line = "Settings";
        auto flag = [&](std::string_view key, const std::optional<bool>& v) {
            if (v) line += fmt::format(" {} {}", key, on_off(*v));
        };
        flag("smooth", s.smooth_motion);
        flag("lowres", s.lower_resolution);
        flag("soft", s.softer_edges);
        if (s.stage_fps) line += fmt::format(" stagefps {:.0f}", *s.stage_fps);
        if (r.display && r.display->window)
            line += fmt::format(" window {}x{}", r.display->window->first, r.display->window->second);
        flag("maximized", s.maximized);
        flag("fullscreen", s.fullscreen);
        // A line that still holds just its heading has nothing to say and is dropped. The session
        // line below does the same.
        if (line != "Settings") lines.push_back(std::move(line));
    }
    {
        std::string line = "Session";
        // Whole minutes, rounded down: 150 seconds show as 2 min and 59 seconds as 0 min.
        if (r.session_seconds) line += fmt::format(" {} min", *r.session_seconds / 60);
        if (r.state && r.state->power) line += fmt::format(" power {}", *r.state->power);
        if (line != "Session") lines.push_back(std::move(line));
    }
    if (r.android) {
        const Android& a = *r.android;
        std::string kind = a.tablet ? (*a.tablet ? "tablet" : "phone") : "";
        std::string api = a.api_level ? fmt::format("{}", *a.api_level) : "";
        lines.push_back(fmt::format("Android {} {} {} GL {} {} API {}", a.device.value_or(""), a.soc.value_or(""), kind,
                                    a.gl_renderer.value_or(""), a.gl_version.value_or(""), api));
    }
    if (r.ios) {
        const Ios& i = *r.ios;
        std::string low = i.low_power ? (*i.low_power ? "true" : "false") : "";
        lines.push_back(
            fmt::format("iOS {} thermal {} low power {}", i.device.value_or(""), i.thermal_state.value_or(""), low));
    }
    return lines;
}

Payload payload(const Report& r, const ManualParts& parts, std::string_view device_id) {
    Payload p;
    Game game = game_of(r.game);
    std::string label = problem_label(r);
    p.app_id = game.app;
    p.short_desc = cap(fmt::format("{}: {}", label, game.title), 100);
    p.problem_name = cap(label, 50);
    p.engine_type = engine_type(r, parts.alt_engine_numbers);
    p.category_id = settings::CATEGORY;
    p.engine_version = cap(fmt::format("{} - Pennon - {} {}", r.app.version, r.os.name, r.os.arch), 50);
    p.gamechar = cap(pennon::trim_white_space(parts.character), 100);
    p.problem_desc = cap(pennon::trim_white_space(parts.description), 1000);
    p.device_id = std::string(device_id);
    if (r.display) {
        // The window's size is preferred and the display's is the fallback: a 1280x720 window on a
        // 1920x1080 display gives "1280x720". If either side is 0, the resolution stays empty.
        auto [w, h] = r.display->window.value_or(std::pair{r.display->width, r.display->height});
        if (w != 0 && h != 0) p.resolution = cap(fmt::format("{}x{}", w, h), 20);
    }
    std::string full = joined(long_lines(r, false));
    // The limit counts characters, not bytes. The full form is sent when it fits; otherwise the
    // short form is built, and cut if that is still too long.
    p.long_desc = chars::count(full) <= 1000 ? full : cap(joined(long_lines(r, true)), 1000);
    p.crash_desc = crash_description(r, parts.crash_text, parts.log_digest);
    return p;
}

// Numbers appear here as decimal text, so that all members share one type. server_desc and
// email_address are listed even though payload leaves them empty.
std::vector<std::pair<std::string, std::string>> Payload::fields() const {
    return {
        {"appID", std::to_string(app_id)},
        {"categoryID", std::to_string(category_id)},
        {"engineType", std::to_string(engine_type)},
        {"engineVersion", engine_version},
        {"serverDesc", server_desc},
        {"gamechar", gamechar},
        {"emailAddress", email_address},
        {"resolution", resolution},
        {"shortDesc", short_desc},
        {"longDesc", long_desc},
        {"crashDesc", crash_desc},
        {"problemName", problem_name},
        {"problemDesc", problem_desc},
        {"deviceID", device_id},
    };
}

std::string Payload::to_json() const {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (auto& [name, text] : fields()) {
        // These three go out as JSON numbers, taken from the fields and not from their text. A new
        // numeric member needs its own case here, or it is sent as a string.
        if (name == "appID") o[name] = app_id;
        else if (name == "categoryID") o[name] = category_id;
        else if (name == "engineType") o[name] = engine_type;
        else o[name] = text;
    }
    // Compact output. Invalid UTF-8 in a text is replaced, where the default handler would throw
    // and lose the report.
    return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace pennon_reports::reportnow
