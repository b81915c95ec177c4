// System: the two settable flags, the clipboard, System.capabilities (the
// facts of the player's system record and the serverString query text),
// System.security, System.IME and the System.Product class.
#include <cmath>
#include <string>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/globals/text_argument.hpp"
#include "core/avm1/object_data.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/system_info.hpp"
#include "core/player/update_context.hpp"
#include "fmt/format.h"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::globals::system {

namespace {

// Answers script reads of the player's system facts from one SystemInfo record, which info() finds
// for the running activation. The capability getters and the query text of server_string draw on
// the same helpers, so a single property and its share of the query are read from the same source.
// The two settable flags are written back into that record, while clipboard text goes to the
// player services and domain or policy file calls go on with the running update. The Member tables
// near the end tie script names to these natives, and the ClassBinding constants wrap the tables
// for registration.
constexpr const char* kOsNames[] = {"Windows XP", "Windows 2000", "Windows NT", "Windows 98/ME", "Windows 95",
                                    "Windows CE", "Windows",      "Linux",      "MacOS"};
// Here, as in the other name tables, the position of an entry is the code held in the system
// record, so entries must not be reordered. A cpu_architecture of 1 reads "x86".
constexpr const char* kCpus[] = {"PowerPC", "x86", "SPARC", "ARM"};
constexpr const char* kPlayerTypes[] = {"StandAlone", "External", "PlugIn", "ActiveX"};
constexpr const char* kColors[] = {"color", "gray", "bw"};
// Entry 3, "en", is also tested by number in language(), so nothing may be inserted ahead of it.
constexpr const char* kLanguages[] = {"cs", "da", "nl", "en", "fi", "fr",    "de", "hu", "it",    "ja", "ko",
                                      "no", "xu", "pl", "pt", "ru", "zh-CN", "es", "sv", "zh-TW", "tr"};

// The table length is deduced from the array, and a code past the end falls back to the first
// entry instead of reading outside it. For kColors, which has three entries, code 2 gives "bw" and
// code 7 gives "color".
template <size_t N>
const char* pick(const char* const (&table)[N], size_t i) {
    return table[i < N ? i : 0];
}

// Hands out a reference, not a copy, because the setters below change the record through it.
SystemInfo& info(Activation& a) {
    if (auto* s = a.context().services)
        if (auto* i = s->system_info()) return *i;
    // Used when there are no services or they hold no record. It is one object for the whole
    // process, so a flag set through it is seen by later activations that also lack a record.
    static SystemInfo fallback;
    return fallback;
}

// Moves the wanted bit to the lowest place and masks the rest: with flags 0b101, bit 2 gives true
// and bit 1 gives false. The bit number must stay below the width of capability_flags.
bool flag(Activation& a, int bit) { return (info(a).capability_flags >> bit) & 1u; }

std::string family_name(const SystemInfo& s) {
    switch (s.os_family) {
        case SystemInfo::OsFamily::Windows: return "Windows";
        case SystemInfo::OsFamily::Macintosh: return "Macintosh";
        case SystemInfo::OsFamily::Linux: return "Linux";
        case SystemInfo::OsFamily::Other: return s.os_family_name;
    }
    // Reached only if the field holds a value that is none of the enumerators; the family name is
    // then empty.
    return {};
}

// The player version picks the first word, not the SWF version of the movie: 8 takes the older
// name, 9 and above the newer one.
std::string manufacturer(Activation& a) {
    return fmt::format("{} {}", a.context().player_version >= 9 ? "Adobe" : "Macromedia", family_name(info(a)));
}

std::string language(Activation& a) {
    const uint8_t i = info(a).language_index;
    // The language code alone does not settle the text: entry 3 reads "en-US" for player versions
    // below 7 and plain "en" from 7 on. The other entries do not depend on the version.
    if (i == 3 && a.context().player_version < 7) return "en-US";
    return pick(kLanguages, i);
}

// Only the first of the four numbers varies; player version 9 on Linux gives "LNX 9,0,0,0". The
// platform codes here are separate from the longer words of family_name.
std::string version_text(Activation& a) {
    const char* platform = "";
    switch (info(a).os_family) {
        case SystemInfo::OsFamily::Windows: platform = "WIN"; break;
        case SystemInfo::OsFamily::Macintosh: platform = "MAC"; break;
        case SystemInfo::OsFamily::Linux: platform = "LNX"; break;
        case SystemInfo::OsFamily::Other: break;
    }
    return fmt::format("{} {},0,0,0", platform, a.context().player_version);
}

// Tries three sources in order: the record's screen size, its second screen size, then the
// viewport brought back to unscaled pixels. The resolution getters and the R entry of the query
// text all come here, so they follow the same order.
std::pair<uint32_t, uint32_t> screen_size(Activation& a) {
    const SystemInfo& s = info(a);
    if (s.screen_size) return *s.screen_size;
    if (s.second_screen_size) return *s.second_screen_size;
    PlayerServices::Viewport v;
    if (auto* services = a.context().services) v = services->viewport();
    // A zero, negative or NaN scale factor fails the test and counts as 1, which keeps the
    // division below from producing infinities or negative sizes.
    const double scale = v.scale_factor > 0 ? v.scale_factor : 1.0;
    auto fit = [&](uint32_t n) {
        // Rounds to the nearest pixel, so 1600 at scale 1.5 is 1066.67 and gives 1067. The clamp
        // has to come before the cast, since casting a double outside the uint32_t range is
        // undefined.
        const double q = std::round(n / scale);
        return static_cast<uint32_t>(std::clamp(q, 0.0, 4294967295.0));
    };
    return {fit(v.width), fit(v.height)};
}

// Narrowing to float first makes the formatter print the fewest digits that identify the float,
// without the longer tail a double may carry. A value of 72.0 prints as "72".
std::string shortest(double v) { return fmt::format("{}", static_cast<float>(v)); }

// The form serializer's escaping.
std::string form_escape(std::string_view s) {
    std::string out;
    // Walking the text as unsigned char keeps bytes from 0x80 up positive, as std::isalnum
    // requires, and gives exactly two hex digits per escaped byte. "a b&c" becomes "a+b%26c".
    for (const unsigned char c : s) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') out += static_cast<char>(c);
        else if (c == ' ') out += '+';
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Every byte but ASCII letters and digits escaped.
std::string percent_encode(std::string_view s) {
    std::string out;
    // Unlike form_escape, this turns a space into %20 and escapes punctuation too: "Windows 98/ME"
    // becomes "Windows%2098%2FME".
    for (const unsigned char c : s) {
        if (std::isalnum(c)) out += static_cast<char>(c);
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Builds the query by appending, so the order of the pair calls below is the order of the keys in
// the text. Each flag is written as "t" or "f".
std::string server_string(Activation& a) {
    const SystemInfo& s = info(a);
    auto tf = [&](int bit) { return flag(a, bit) ? "t" : "f"; };
    const auto [w, h] = screen_size(a);
    std::string out;
    auto pair = [&](std::string_view key, std::string_view value, bool escaped = false) {
        // The separator is written ahead of every pair but the first, so the text neither starts
        // nor ends with '&'.
        if (!out.empty()) out += '&';
        out += form_escape(key);
        out += '=';
        // An already escaped value goes in untouched; escaping it again would turn the '%' of
        // "%20" into "%25" and leave "%2520".
        out += escaped ? std::string(value) : form_escape(value);
    };
    pair("A", tf(2));
    pair("SA", tf(10));
    pair("SV", tf(11));
    pair("EV", tf(4));
    pair("MP3", tf(6));
    pair("AE", tf(3));
    pair("VE", tf(12));
    pair("ACC", flag(a, 1) ? "f" : "t");
    pair("PR", tf(7));
    pair("SP", tf(9));
    pair("SB", tf(8));
    pair("DEB", tf(13));
    pair("M", percent_encode(manufacturer(a)), true);
    pair("R", fmt::format("{}x{}", w, h));
    pair("COL", pick(kColors, s.screen_color));
    pair("AR", shortest(s.pixel_aspect_ratio));
    // Encoded beforehand so that the space comes out as %20: "Windows XP" gives OS=Windows%20XP,
    // where the form escaping would give Windows+XP. The M entry is treated the same way.
    pair("OS", percent_encode(pick(kOsNames, s.os_code)), true);
    pair("L", language(a));
    pair("IME", tf(5));
    pair("PT", pick(kPlayerTypes, s.player_type));
    // Inverted like the matching "disable" getter: bit 0 says the hardware is allowed, so a set
    // bit writes AVD=f. LFD does the same with bit 14.
    pair("AVD", flag(a, 0) ? "f" : "t");
    pair("LFD", flag(a, 14) ? "f" : "t");
    pair("DP", shortest(s.screen_dpi));
    return out;
}

Value text(Activation& a, std::string_view s) { return Value::string(AvmString::new_utf8(a.gc(), s)); }

}  // namespace

namespace {

// The capabilities, each a getter of its own.
template <int Bit>
Result<Value> cap_flag(Activation& a, Object, std::span<const Value>) {
    // The bit is a template argument, so each capability becomes a plain function the member table
    // can point to. The record is read on every access, so a changed flag shows at the next read.
    return Value::boolean(flag(a, Bit));
}
// The "disable" capabilities read the flag of what is allowed.
template <int Bit>
Result<Value> cap_disabled(Activation& a, Object, std::span<const Value>) {
    return Value::boolean(!flag(a, Bit));
}
// Turns a function that builds a std::string into a getter; the text is built anew on each read
// and copied into a collected string.
template <std::string (*F)(Activation&)>
Result<Value> cap_text(Activation& a, Object, std::span<const Value>) {
    return text(a, F(a));
}

Result<Value> cap_pixel_aspect_ratio(Activation& a, Object, std::span<const Value>) {
    // Narrowed to float just as shortest() does, so the number a script reads has the same
    // precision as the AR entry of the query text.
    return Value::number(static_cast<float>(info(a).pixel_aspect_ratio));
}
Result<Value> cap_screen_color(Activation& a, Object, std::span<const Value>) {
    return text(a, pick(kColors, info(a).screen_color));
}
Result<Value> cap_screen_dpi(Activation& a, Object, std::span<const Value>) {
    return Value::number(static_cast<float>(info(a).screen_dpi));
}
Result<Value> cap_screen_resolution_y(Activation& a, Object, std::span<const Value>) {
    return Value::number(screen_size(a).second);
}
Result<Value> cap_screen_resolution_x(Activation& a, Object, std::span<const Value>) {
    return Value::number(screen_size(a).first);
}
Result<Value> cap_player_type(Activation& a, Object, std::span<const Value>) {
    return text(a, pick(kPlayerTypes, info(a).player_type));
}
Result<Value> cap_max_level_idc(Activation& a, Object, std::span<const Value>) {
    return text(a, info(a).max_h264_level);
}
Result<Value> cap_os(Activation& a, Object, std::span<const Value>) { return text(a, pick(kOsNames, info(a).os_code)); }
Result<Value> cap_cpu_architecture(Activation& a, Object, std::span<const Value>) {
    return text(a, pick(kCpus, info(a).cpu_architecture));
}

std::string server_text(Activation& a) { return server_string(a); }
std::string version_of(Activation& a) { return version_text(a); }
std::string manufacturer_of(Activation& a) { return manufacturer(a); }
std::string language_of(Activation& a) { return language(a); }

Result<Value> get_exact_settings(Activation& a, Object, std::span<const Value>) {
    return Value::boolean(info(a).exact_settings);
}
Result<Value> set_exact_settings(Activation& a, Object, std::span<const Value> args) {
    info(a).exact_settings = arg(args, 0).as_bool(a.swf_version());
    return Value();
}
Result<Value> get_use_codepage(Activation& a, Object, std::span<const Value>) {
    return Value::boolean(info(a).use_codepage);
}
Result<Value> set_use_codepage(Activation& a, Object, std::span<const Value> args) {
    // Must be a reference, as a copy would lose the write.
    SystemInfo& s = info(a);
    s.use_codepage = arg(args, 0).as_bool(a.swf_version());
    // The flag lives in two places, the system record that the getter reads and the activation
    // context. Both are set here so that they agree after a script write.
    a.context().use_codepage = s.use_codepage;
    return Value();
}
Result<Value> set_clipboard(Activation& a, Object, std::span<const Value> args) {
    // Converting can run script code and fail; doing it first means an error is passed on before
    // the clipboard is touched.
    const AvmString t = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    if (auto* services = a.context().services) services->set_clipboard(fmt::format("{}", t));
    return Value();
}
Result<Value> show_settings(Activation& a, Object, std::span<const Value> args) {
    if (!args.empty()) PENNON_TRY_VOID(args[0].coerce_to_f64(a));
    stub_method(a, "System", "showSettings");
    return Value();
}

// Class and member names are part of the template arguments, so each use is a function of its own
// that logs its own name. GivesFalse makes the result false instead of undefined.
template <Text Class, Text Name, bool GivesFalse = false>
Result<Value> stub(Activation& a, Object, std::span<const Value>) {
    stub_method(a, Class.s, Name.s);
    return GivesFalse ? Value::boolean(false) : Value();
}

// System.security.allowDomain, allowInsecureDomain: the calling movie lets
// each named domain in.
template <bool Insecure>
Result<Value> security_allow_domain(Activation& a, Object, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // The address of the movie that is granting access: the movie of the base clip if it has one,
    // otherwise the root movie of the player. It stays empty when neither is there.
    std::string movie;
    if (auto clip = base_clip(a); clip && clip->base().movie.gc()) movie = clip->base().movie->url;
    else if (ctx && ctx->root.root_movie.gc()) movie = ctx->root.root_movie->url;
    for (const Value& domain : args) {
        // Without this test, null and undefined would be converted to text and taken as domain
        // names.
        if (domain.is_null() || domain.is_undefined()) continue;
        // Domains are handled one by one, so if the third fails to convert, the first two have
        // already been let in.
        const AvmString text = PENNON_TRY(domain.coerce_to_string(a));
        if (ctx) pennon_core::allow_domain(*ctx, movie, text_utf8(text.as_wstr()), Insecure);
    }
    // The plain variant answers whether arguments were passed, not whether a domain was accepted:
    // allowDomain() gives false, allowDomain(null) gives true. The insecure variant gives
    // undefined.
    if constexpr (Insecure) return Value();
    else return Value::boolean(!args.empty());
}
Result<Value> load_policy_file(Activation& a, Object, std::span<const Value> args) {
    if (args.empty() || args[0].is_null() || args[0].is_undefined()) return Value();
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    // Outside a running player there is no update, and the address is converted but then dropped.
    if (auto* ctx = update_of(a)) pennon_core::name_policy_file(*ctx, text_utf8(url.as_wstr()));
    return Value();
}
Result<Value> sandbox_type(Activation& a, Object, std::span<const Value>) {
    // Without player services the answer is the fixed text "localWithFile".
    const std::string type = a.context().services ? a.context().services->sandbox_type() : "localWithFile";
    return text(a, type);
}

// IME: no input method; the conversion mode reads "KOREAN".
Result<Value> ime_false(Activation&, Object, std::span<const Value>) { return Value::boolean(false); }
Result<Value> ime_true(Activation&, Object, std::span<const Value>) { return Value::boolean(true); }
Result<Value> ime_conversion_mode(Activation& a, Object, std::span<const Value>) { return text(a, "KOREAN"); }

Result<Value> product_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    // The first argument becomes the product's name, hidden from enumeration and closed to
    // deletion and change by scripts.
    this_obj.define_value(a.gc(), AvmString::new_ascii_static(a.gc(), "name"), arg(args, 0),
                          attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY);
    return Value::object(this_obj);
}

// A getter and a setter under the same name form one property, and the attributes are given on the
// getter's entry. exactSettings is the one member here marked for version 6.
constexpr Member kSystem[] = {
    getter("exactSettings", get_exact_settings, attr::VERSION_6),
    setter("exactSettings", set_exact_settings),
    getter("useCodepage", get_use_codepage, 0),
    setter("useCodepage", set_use_codepage),
    method("setClipboard", set_clipboard, 0),
    method("showSettings", show_settings, 0),
    method("onStatus", stub<"System", "onStatus">, 0),
};

// In declaration order.
constexpr Member kCapabilities[] = {
    getter("hasAccessibility", cap_flag<1>, 0),
    getter("pixelAspectRatio", cap_pixel_aspect_ratio, 0),
    getter("screenColor", cap_screen_color, 0),
    getter("screenDPI", cap_screen_dpi, 0),
    getter("screenResolutionY", cap_screen_resolution_y, 0),
    getter("screenResolutionX", cap_screen_resolution_x, 0),
    getter("hasTLS", cap_flag<18>, 0),
    getter("hasVideoEncoder", cap_flag<12>, 0),
    getter("hasAudioEncoder", cap_flag<3>, 0),
    getter("hasMP3", cap_flag<6>, 0),
    getter("hasAudio", cap_flag<2>, 0),
    getter("serverString", cap_text<server_text>, 0),
    getter("version", cap_text<version_of>, 0),
    getter("hasStreamingAudio", cap_flag<10>, 0),
    getter("hasStreamingVideo", cap_flag<11>, 0),
    getter("hasEmbeddedVideo", cap_flag<4>, 0),
    getter("hasPrinting", cap_flag<7>, 0),
    getter("hasScreenPlayback", cap_flag<9>, 0),
    getter("hasScreenBroadcast", cap_flag<8>, 0),
    getter("isDebugger", cap_flag<13>, 0),
    getter("playerType", cap_player_type, 0),
    getter("avHardwareDisable", cap_disabled<0>, 0),
    getter("localFileReadDisable", cap_disabled<14>, 0),
    getter("windowlessDisable", cap_disabled<19>, 0),
    getter("maxLevelIDC", cap_max_level_idc, 0),
    getter("isEmbeddedInAcrobat", cap_flag<17>, 0),
    getter("manufacturer", cap_text<manufacturer_of>, 0),
    getter("os", cap_os, 0),
    getter("cpuArchitecture", cap_cpu_architecture, 0),
    getter("language", cap_text<language_of>, 0),
    getter("hasIME", cap_flag<5>, 0),
    getter("supports32BitProcesses", cap_flag<16>, 0),
    getter("supports64BitProcesses", cap_flag<15>, 0),
};

constexpr Member kSecurity[] = {
    method("allowDomain", security_allow_domain<false>, 0),
    method("allowInsecureDomain", security_allow_domain<true>, 0),
    method("loadPolicyFile", load_policy_file, 0),
    method("escapeDomain", stub<"System.security", "escapeDomain">, 0),
    method("PolicyFileResolver", stub<"System.security", "PolicyFileResolver">, 0),
    getter("chooseLocalSwfPath", stub<"System.security", "chooseLocalSwfPath">, 0),
    getter("sandboxType", sandbox_type, 0),
};

// Hidden from enumeration, not deletable and not writable; shared by all the IME members.
constexpr uint16_t kAll = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;

constexpr Member kIme[] = {
    constant_text("UNKNOWN", "UNKNOWN", kAll),
    constant_text("KOREAN", "KOREAN", kAll),
    constant_text("JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF", kAll),
    constant_text("JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL", kAll),
    constant_text("JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA", kAll),
    constant_text("CHINESE", "CHINESE", kAll),
    constant_text("ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF", kAll),
    constant_text("ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL", kAll),
    method("getEnabled", ime_false, kAll),
    method("setEnabled", ime_false, kAll),
    method("getConversionMode", ime_conversion_mode, kAll),
    method("setConversionMode", ime_false, kAll),
    method("setCompositionString", ime_false, kAll),
    method("doConversion", ime_true, kAll),
    method("onIMEComposition", ime_false, kAll),
};

constexpr Member kProduct[] = {
    method("isRunning", stub<"System.Product", "isRunning", true>, 0),
    method("isInstalled", stub<"System.Product", "isInstalled", true>, 0),
    method("launch", stub<"System.Product", "launch">, 0),
    method("download", stub<"System.Product", "download">, 0),
    method("validate", stub<"System.Product", "validate">, 0),
    method("installedVersion", stub<"System.Product", "installedVersion">, 0),
};

}  // namespace

// Holder::Singleton places the members on the one object itself, so scripts use them without
// creating an instance. The next three bindings do the same.
constexpr ClassBinding binding{.name = "System", .statics = kSystem, .statics_on = Holder::Singleton};
constexpr ClassBinding capabilities{.name = "capabilities", .statics = kCapabilities, .statics_on = Holder::Singleton};
constexpr ClassBinding security{.name = "security", .statics = kSecurity, .statics_on = Holder::Singleton};
constexpr ClassBinding ime{.name = "IME", .statics = kIme, .statics_on = Holder::Singleton};
// Unlike the singletons above, this is a class: its methods sit on the prototype, and calling it
// or using it with new runs the same constructor.
constexpr ClassBinding product{
    .name = "System.Product", .call = product_constructor, .construct = product_constructor, .prototype = kProduct};

}  // namespace pennon_core::avm1::globals::system
