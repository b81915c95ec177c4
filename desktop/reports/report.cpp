/*
 * Converts reports and crash records to JSON and back. Text passes through parse_strict, which
 * refuses duplicate names, and then through the read functions, which fetch members with Members
 * and throw Fail on bad input; guarded turns that into a pennon::Error at the edge. Writing builds
 * an ordered_json, so members come out in the order they are added. That order is also the order
 * in which the readers accept a record written as an array, so the two sides have to be changed
 * together.
 */
#include "desktop/reports/report.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "base/try.hpp"

namespace pennon_reports {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// ---- reading ---------------------------------------------------------------

struct Fail {
    // Thrown inside the readers and caught by guarded, so it doesn't leave the public functions.
    std::string message;
};

// Members of an object by name, or of an array by position in writing order.
class Members {
public:
    // Keeps a reference to the value, which therefore must outlive this object. Anything but an
    // object or an array is refused here, null included.
    Members(const json& v, std::initializer_list<std::string_view> order, std::string_view what)
        : v_(v), order_(order) {
        if (!v.is_object() && !v.is_array()) throw Fail{fmt::format("invalid type: expected {}", what)};
    }
    const json* get(std::string_view name) const {
        // Names that the reader doesn't ask for are never looked at, so unknown members are
        // ignored.
        if (v_.is_object()) {
            auto it = v_.find(std::string(name));
            return it == v_.end() ? nullptr : &*it;
        }
        // For the order version, commit, platform, the array ["1.2","abc","linux"] gives "abc" for
        // commit, at position 1. A short array makes its last members absent, and extra elements
        // are ignored.
        std::size_t i = 0;
        for (auto n : order_) {
            if (n == name) return i < v_.size() ? &v_[i] : nullptr;
            ++i;
        }
        return nullptr;
    }
    const json& required(std::string_view name) const {
        const json* j = get(name);
        // A member that is present but null passes here, and then fails in the type check of its
        // reader.
        if (!j) throw Fail{fmt::format("missing field `{}`", name)};
        return *j;
    }
    // Present and not null.
    const json* optional(std::string_view name) const {
        const json* j = get(name);
        return (j && !j->is_null()) ? j : nullptr;
    }

private:
    const json& v_;
    std::vector<std::string_view> order_;
};

// Negative numbers and those with a fraction or exponent are refused, even 5.0. The second test
// accepts signed integers that aren't negative, which a value built in code may hold; the parser
// itself stores such numbers as unsigned.
std::uint64_t unsigned_of(const json& j, std::uint64_t max) {
    if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0))
        throw Fail{"invalid type: expected an unsigned integer"};
    auto v = j.get<std::uint64_t>();
    // For u32 the largest accepted value is 4294967295; 4294967296 is an error and isn't wrapped
    // to 0. The check is what makes the cast in u32 lossless.
    if (v > max) throw Fail{fmt::format("invalid value: {} is out of range", v)};
    return v;
}
std::uint32_t u32(const json& j) { return static_cast<std::uint32_t>(unsigned_of(j, 0xFFFFFFFFu)); }
std::uint64_t u64(const json& j) { return unsigned_of(j, std::numeric_limits<std::uint64_t>::max()); }
std::string str(const json& j) {
    if (!j.is_string()) throw Fail{"invalid type: expected a string"};
    return j.get<std::string>();
}
bool boolean(const json& j) {
    if (!j.is_boolean()) throw Fail{"invalid type: expected a boolean"};
    return j.get<bool>();
}
double number(const json& j) {
    // Integers are accepted too, so a scale written as 1 reads as 1.0.
    if (!j.is_number()) throw Fail{"invalid type: expected a number"};
    return j.get<double>();
}
template <typename F>
auto opt(const Members& m, std::string_view name, F f) -> std::optional<decltype(f(std::declval<const json&>()))> {
    // Absent and null both give an empty optional, but a present value of the wrong type still
    // throws: optional doesn't mean lenient.
    if (const json* j = m.optional(name)) return f(*j);
    return std::nullopt;
}
std::vector<std::string> strings(const json& j) {
    if (!j.is_array()) throw Fail{"invalid type: expected a sequence"};
    std::vector<std::string> v;
    // Each element must be a string; a single null or number fails the whole list.
    for (const auto& e : j) v.push_back(str(e));
    return v;
}

// A record whose members are all optional is read and written by one table of
// its members, in writing order.
template <class S, class T>
struct OptionalField {
    const char* name;
    // A pointer to member, so one table serves for reading into any S and for writing from it.
    std::optional<T> S::*member;
};
// Deduces S and T from the member pointer, so that the tables needn't spell out the types.
template <class S, class T>
constexpr OptionalField<S, T> field(const char* name, std::optional<T> S::*member) {
    return {name, member};
}

template <class T>
T read_as(const json& j) {
    // Picks the reader by the member's type. Any type not named here is read as a 64-bit unsigned
    // number, so a table with a new type needs a new branch.
    if constexpr (std::is_same_v<T, std::string>) return str(j);
    else if constexpr (std::is_same_v<T, bool>) return boolean(j);
    else if constexpr (std::is_same_v<T, double>) return number(j);
    else if constexpr (std::is_same_v<T, std::uint32_t>) return u32(j);
    else return u64(j);
}

template <class S, class... T>
S read_optionals(const json& j, std::string_view what, const std::tuple<OptionalField<S, T>...>& fields) {
    // Unpacks the table so that each entry f is paired with its own T. The fold over the comma
    // operator runs from left to right, so the first bad member in table order decides the error.
    return std::apply(
        [&](const auto&... f) {
            // The names in table order become the positions for the array form, so moving or
            // inserting an entry changes what an array means.
            Members m(j, {f.name...}, what);
            S s{};
            ((s.*f.member = opt(m, f.name, read_as<T>)), ...);
            return s;
        },
        fields);
}

// These tables are used for both directions. The names are the keys in the JSON, and the order of
// entries is the order of writing. A new optional member of such a record needs only an entry
// here, unless its type is new to read_as.
constexpr auto kMemoryFields =
    std::tuple{field("total", &Memory::total), field("free_at_report", &Memory::free_at_report),
               field("process_peak", &Memory::process_peak)};
constexpr auto kPerformanceFields =
    std::tuple{field("frame_ms_median", &Performance::frame_ms_median),
               field("frame_ms_p95", &Performance::frame_ms_p95), field("game_fps", &Performance::game_fps)};
constexpr auto kSettingsFields =
    std::tuple{field("smooth_motion", &Settings::smooth_motion), field("lower_resolution", &Settings::lower_resolution),
               field("softer_edges", &Settings::softer_edges),   field("stage_fps", &Settings::stage_fps),
               field("maximized", &Settings::maximized),         field("fullscreen", &Settings::fullscreen)};
constexpr auto kCrashFields =
    std::tuple{field("code", &Crash::code), field("module", &Crash::module), field("message", &Crash::message)};
constexpr auto kAndroidFields =
    std::tuple{field("device", &Android::device),           field("soc", &Android::soc),
               field("gl_renderer", &Android::gl_renderer), field("gl_version", &Android::gl_version),
               field("api_level", &Android::api_level),     field("tablet", &Android::tablet)};
constexpr auto kIosFields = std::tuple{field("device", &Ios::device), field("thermal_state", &Ios::thermal_state),
                                       field("low_power", &Ios::low_power)};

App read_app(const json& j) {
    Members m(j, {"version", "commit", "platform"}, "struct App");
    // Braces evaluate from left to right, so a missing version is reported before a missing
    // commit.
    return {str(m.required("version")), str(m.required("commit")), str(m.required("platform"))};
}
Os read_os(const json& j) {
    Members m(j, {"name", "version", "arch"}, "struct Os");
    return {str(m.required("name")), str(m.required("version")), str(m.required("arch"))};
}
Cpu read_cpu(const json& j) {
    Members m(j, {"name", "cores", "threads", "features"}, "struct Cpu");
    Cpu c;
    c.name = str(m.required("name"));
    // The core count may be unknown, while the thread count is required.
    c.cores = opt(m, "cores", u32);
    c.threads = u32(m.required("threads"));
    c.features = str(m.required("features"));
    return c;
}
Memory read_memory(const json& j) { return read_optionals(j, "struct Memory", kMemoryFields); }
Gpu read_gpu(const json& j) {
    Members m(j, {"name", "vendor", "device", "driver", "api", "memory_budget_mb", "vram_mb"}, "struct Gpu");
    Gpu g;
    g.name = str(m.required("name"));
    g.vendor = str(m.required("vendor"));
    g.device = str(m.required("device"));
    // A missing driver or API reads as an empty string, and write_report leaves empty ones out, so
    // the difference between missing and empty isn't kept.
    g.driver = opt(m, "driver", str).value_or("");
    g.api = opt(m, "api", str).value_or("");
    g.memory_budget_mb = opt(m, "memory_budget_mb", u64);
    g.vram_mb = opt(m, "vram_mb", u64);
    return g;
}
Display read_display(const json& j) {
    Members m(j, {"width", "height", "scale", "refresh_hz", "hdr", "window"}, "struct Display");
    Display d;
    d.width = u32(m.required("width"));
    d.height = u32(m.required("height"));
    d.scale = number(m.required("scale"));
    d.refresh_hz = opt(m, "refresh_hz", u32);
    d.hdr = opt(m, "hdr", boolean);
    // The window is an array of exactly two numbers, width and then height: [1280,720] reads as
    // the pair 1280, 720. An object or a third number is an error.
    d.window = opt(m, "window", [](const json& w) {
        if (!w.is_array() || w.size() != 2) throw Fail{"invalid length: expected a tuple of size 2"};
        return std::pair{u32(w[0]), u32(w[1])};
    });
    return d;
}
Graphics read_graphics(const json& j) {
    Members m(j, {"api_tried", "api_used", "renderer", "frames_on", "drawing_scale", "quality", "msaa", "gpu_step"},
              "struct Graphics");
    Graphics g;
    // Required, but the list may be empty.
    g.api_tried = strings(m.required("api_tried"));
    g.api_used = opt(m, "api_used", str);
    g.renderer = opt(m, "renderer", str);
    g.frames_on = opt(m, "frames_on", str);
    g.drawing_scale = opt(m, "drawing_scale", number);
    g.quality = opt(m, "quality", str);
    g.msaa = opt(m, "msaa", u32);
    g.gpu_step = opt(m, "gpu_step", str);
    return g;
}
Performance read_performance(const json& j) { return read_optionals(j, "struct Performance", kPerformanceFields); }
Settings read_settings(const json& j) { return read_optionals(j, "struct Settings", kSettingsFields); }
// kills and key have plain defaults, 0 and an empty string, and are always written back. The other
// members stay empty when absent.
KillLine read_kill_line(const json& j) {
    Members m(j, {"learned_mb", "kind", "kills", "key", "band_mb", "cache_ceiling_mb"}, "struct KillLine");
    KillLine k;
    k.learned_mb = opt(m, "learned_mb", u64);
    k.kind = opt(m, "kind", str);
    k.kills = opt(m, "kills", u32).value_or(0);
    k.key = opt(m, "key", str).value_or("");
    k.band_mb = opt(m, "band_mb", u64);
    k.cache_ceiling_mb = opt(m, "cache_ceiling_mb", u64);
    return k;
}
State read_state(const json& j) {
    Members m(j,
              {"cpu_frames", "gpu_frames", "switches", "gpu_used_mb", "gpu_system_mb", "gpu_census", "device_losses",
               "hangs", "power", "gpu_trial_strikes", "kill_line", "socket_end", "socket_minute", "input", "keyboard",
               "placement", "notes"},
              "struct State");
    // No member is required, so {} is a valid state. Counters without a value become 0, whereas
    // measurements such as gpu_used_mb keep the difference between unknown and 0.
    State s;
    s.cpu_frames = opt(m, "cpu_frames", u64).value_or(0);
    s.gpu_frames = opt(m, "gpu_frames", u64).value_or(0);
    s.switches = opt(m, "switches", u32).value_or(0);
    s.gpu_used_mb = opt(m, "gpu_used_mb", u64);
    s.gpu_system_mb = opt(m, "gpu_system_mb", u64);
    s.gpu_census = opt(m, "gpu_census", str);
    s.device_losses = opt(m, "device_losses", u32).value_or(0);
    s.hangs = opt(m, "hangs", u32).value_or(0);
    s.power = opt(m, "power", str);
    s.gpu_trial_strikes = opt(m, "gpu_trial_strikes", u32);
    s.kill_line = opt(m, "kill_line", read_kill_line);
    s.socket_end = opt(m, "socket_end", str);
    s.socket_minute = opt(m, "socket_minute", str);
    s.input = opt(m, "input", str);
    s.keyboard = opt(m, "keyboard", str);
    s.placement = opt(m, "placement", str);
    s.notes = opt(m, "notes", strings).value_or(std::vector<std::string>{});
    return s;
}
Crash read_crash(const json& j) { return read_optionals(j, "struct Crash", kCrashFields); }
Android read_android(const json& j) { return read_optionals(j, "struct Android", kAndroidFields); }
Ios read_ios(const json& j) { return read_optionals(j, "struct Ios", kIosFields); }

Report read_report(const json& j) {
    Members m(j, {"schema",          "kind",        "reason",   "description", "game",      "game_url", "time",
                  "session_seconds", "app",         "os",       "cpu",         "memory_mb", "gpus",     "display",
                  "graphics",        "performance", "settings", "state",       "crash",     "android",  "ios"},
              "struct Report");
    // The eleventh position is cpu, the last required member, so a shorter array can't be a
    // report. This check comes first to give a message about the length and not about one field.
    if (j.is_array() && j.size() < 11) throw Fail{fmt::format("invalid length {}, expected at least 11", j.size())};
    Report r;
    // Required members are checked in this order, whatever their place in the text.
    for (auto name : {"schema", "kind", "game", "time", "app", "os", "cpu"}) (void)m.required(name);
    r.schema = u32(m.required("schema"));
    r.kind = str(m.required("kind"));
    r.reason = opt(m, "reason", str);
    r.description = opt(m, "description", str);
    r.game = str(m.required("game"));
    r.game_url = opt(m, "game_url", str);
    r.time = str(m.required("time"));
    r.session_seconds = opt(m, "session_seconds", u64);
    r.app = read_app(m.required("app"));
    r.os = read_os(m.required("os"));
    r.cpu = read_cpu(m.required("cpu"));
    // A missing memory record is the same as one without figures, and write_report always writes
    // the member, as {} if need be.
    r.memory_mb = opt(m, "memory_mb", read_memory).value_or(Memory{});
    // Absent, null and [] all give no GPUs; the writer then leaves the member out.
    if (const json* g = m.optional("gpus")) {
        if (!g->is_array()) throw Fail{"invalid type: expected a sequence"};
        for (const auto& e : *g) r.gpus.push_back(read_gpu(e));
    }
    r.display = opt(m, "display", read_display);
    r.graphics = opt(m, "graphics", read_graphics);
    r.performance = opt(m, "performance", read_performance);
    r.settings = opt(m, "settings", read_settings);
    r.state = opt(m, "state", read_state);
    r.crash = opt(m, "crash", read_crash);
    r.android = opt(m, "android", read_android);
    r.ios = opt(m, "ios", read_ios);
    return r;
}

// ---- writing ---------------------------------------------------------------

template <typename T>
void put(ojson& o, const char* name, const std::optional<T>& v) {
    // An empty optional leaves no key at all, never a null. The readers take both the same way.
    if (v) o[name] = *v;
}

// Writes a record from the table that read_optionals reads it with. If no member is set, the
// result is {}, because the object is created before the fold.
template <class S, class... T>
ojson write_optionals(const S& s, const std::tuple<OptionalField<S, T>...>& fields) {
    ojson o = ojson::object();
    std::apply([&](const auto&... f) { (put(o, f.name, s.*f.member), ...); }, fields);
    return o;
}

ojson write_crash(const Crash& c) { return write_optionals(c, kCrashFields); }

// Adds the members in the order that read_report lists. Required ones are always written, and
// optional parts appear only when they have a value.
ojson write_report(const Report& r) {
    ojson o = ojson::object();
    o["schema"] = r.schema;
    o["kind"] = r.kind;
    put(o, "reason", r.reason);
    put(o, "description", r.description);
    o["game"] = r.game;
    put(o, "game_url", r.game_url);
    o["time"] = r.time;
    put(o, "session_seconds", r.session_seconds);
    // A braced list whose elements are all pairs starting with a string becomes an object, with
    // its keys in the order given here.
    o["app"] = ojson{{"version", r.app.version}, {"commit", r.app.commit}, {"platform", r.app.platform}};
    o["os"] = ojson{{"name", r.os.name}, {"version", r.os.version}, {"arch", r.os.arch}};
    ojson cpu = ojson::object();
    cpu["name"] = r.cpu.name;
    put(cpu, "cores", r.cpu.cores);
    cpu["threads"] = r.cpu.threads;
    cpu["features"] = r.cpu.features;
    o["cpu"] = cpu;
    o["memory_mb"] = write_optionals(r.memory_mb, kMemoryFields);
    if (!r.gpus.empty()) {
        ojson gpus = ojson::array();
        for (const auto& g : r.gpus) {
            ojson e = ojson::object();
            e["name"] = g.name;
            e["vendor"] = g.vendor;
            e["device"] = g.device;
            if (!g.driver.empty()) e["driver"] = g.driver;
            if (!g.api.empty()) e["api"] = g.api;
            put(e, "memory_budget_mb", g.memory_budget_mb);
            put(e, "vram_mb", g.vram_mb);
            gpus.push_back(e);
        }
        o["gpus"] = gpus;
    }
    if (const auto& d = r.display) {
        ojson e = ojson::object();
        e["width"] = d->width;
        e["height"] = d->height;
        e["scale"] = d->scale;
        put(e, "refresh_hz", d->refresh_hz);
        put(e, "hdr", d->hdr);
        // Written as [width,height], the form that read_display expects.
        if (d->window) e["window"] = ojson::array({d->window->first, d->window->second});
        o["display"] = e;
    }
    if (const auto& g = r.graphics) {
        ojson e = ojson::object();
        e["api_tried"] = g->api_tried;
        put(e, "api_used", g->api_used);
        put(e, "renderer", g->renderer);
        put(e, "frames_on", g->frames_on);
        put(e, "drawing_scale", g->drawing_scale);
        put(e, "quality", g->quality);
        put(e, "msaa", g->msaa);
        put(e, "gpu_step", g->gpu_step);
        o["graphics"] = e;
    }
    if (r.performance) o["performance"] = write_optionals(*r.performance, kPerformanceFields);
    if (r.settings) o["settings"] = write_optionals(*r.settings, kSettingsFields);
    if (const auto& s = r.state) {
        ojson e = ojson::object();
        // The plain counters are written even when 0; the optional values around them appear only
        // if they are known.
        e["cpu_frames"] = s->cpu_frames;
        e["gpu_frames"] = s->gpu_frames;
        e["switches"] = s->switches;
        put(e, "gpu_used_mb", s->gpu_used_mb);
        put(e, "gpu_system_mb", s->gpu_system_mb);
        put(e, "gpu_census", s->gpu_census);
        e["device_losses"] = s->device_losses;
        e["hangs"] = s->hangs;
        put(e, "power", s->power);
        put(e, "gpu_trial_strikes", s->gpu_trial_strikes);
        if (const auto& k = s->kill_line) {
            ojson kl = ojson::object();
            put(kl, "learned_mb", k->learned_mb);
            put(kl, "kind", k->kind);
            kl["kills"] = k->kills;
            kl["key"] = k->key;
            put(kl, "band_mb", k->band_mb);
            put(kl, "cache_ceiling_mb", k->cache_ceiling_mb);
            e["kill_line"] = kl;
        }
        put(e, "socket_end", s->socket_end);
        put(e, "socket_minute", s->socket_minute);
        put(e, "input", s->input);
        put(e, "keyboard", s->keyboard);
        put(e, "placement", s->placement);
        if (!s->notes.empty()) e["notes"] = s->notes;
        o["state"] = e;
    }
    if (r.crash) o["crash"] = write_crash(*r.crash);
    if (r.android) o["android"] = write_optionals(*r.android, kAndroidFields);
    if (r.ios) o["ios"] = write_optionals(*r.ios, kIosFields);
    return o;
}

// Runs a reader and turns its two expected kinds of exception, Fail and those of the JSON library,
// into an error value. Others, such as a failed allocation, pass through. T is given by the
// caller, since F may return a type that merely converts to it.
template <typename T, typename F>
std::expected<T, pennon::Error> guarded(F f) {
    try {
        return f();
    } catch (const Fail& e) {
        return std::unexpected(pennon::Error(e.message));
    } catch (const json::exception& e) {
        return std::unexpected(pennon::Error(e.what()));
    }
}

}  // namespace

// The parser alone would accept a repeated name without a word, so a callback watches the keys
// while the text is read. There is one set of names for each object still open, the innermost
// last: {"a":1,"b":{"a":2}} is fine, and {"a":1,"a":2} gives "duplicate field `a`".
std::expected<json, pennon::Error> parse_strict(std::string_view text) {
    std::vector<std::set<std::string>> seen;
    std::string duplicate;
    json::parser_callback_t callback = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) seen.emplace_back();
        else if (event == json::parse_event_t::object_end) {
            // Dropping the set on the way out makes the outer object's names current again.
            if (!seen.empty()) seen.pop_back();
        } else if (event == json::parse_event_t::key && !seen.empty() && duplicate.empty()) {
            auto key = parsed.get<std::string>();
            if (!seen.back().insert(key).second) duplicate = key;
        }
        // True keeps the element in the result; the callback watches and filters nothing.
        return true;
    };
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    json v = json::parse(text.begin(), text.end(), callback, false);
    // Checked before the syntax, so a text with both faults is reported for its duplicate.
    if (!duplicate.empty()) return std::unexpected(pennon::Error(fmt::format("duplicate field `{}`", duplicate)));
    if (v.is_discarded()) return std::unexpected(pennon::Error("invalid JSON"));
    return v;
}

// One line without spaces, with the members in the order of write_report.
std::string to_json(const Report& r) { return write_report(r).dump(); }
std::string to_json(const Crash& c) { return write_crash(c).dump(); }

// For a value that is already parsed, such as a report inside another record. Duplicate names
// can't be seen any more at this stage, so the text should have gone through parse_strict.
std::expected<Report, pennon::Error> report_of_value(const json& v) {
    return guarded<Report>([&] { return read_report(v); });
}

// Tells three outcomes apart: null is a success with no crash, a readable record is a success with
// one, and anything else is an error.
std::expected<std::optional<Crash>, pennon::Error> crash_of_value(const json& v) {
    return guarded<std::optional<Crash>>([&]() -> std::optional<Crash> {
        if (v.is_null()) return std::nullopt;
        return read_crash(v);
    });
}

std::expected<Report, pennon::Error> report_from_json(std::string_view text) {
    // Strict parsing has to come first, because only the text still shows repeated names.
    auto v = PENNON_TRY(parse_strict(text));
    return report_of_value(v);
}

std::expected<Crash, pennon::Error> crash_from_json(std::string_view text) {
    auto v = PENNON_TRY(parse_strict(text));
    // Unlike in crash_of_value, null is an error here, since Members refuses it. An empty object
    // is accepted, as all members of a crash are optional.
    return guarded<Crash>([&] { return read_crash(v); });
}

}  // namespace pennon_reports
