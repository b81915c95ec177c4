// System: the two settable flags, the clipboard, System.capabilities (the
// facts of the player's system record and the serverString query text),
// System.security, System.IME and the System.Product class.
#include <cmath>
#include <string>

#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/object_data.hpp"
#include "core/player/system_info.hpp"
#include "fmt/format.h"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::globals::system {

namespace {

constexpr const char* kOsNames[] = {"Windows XP", "Windows 2000", "Windows NT", "Windows 98/ME", "Windows 95",
                                    "Windows CE", "Windows",      "Linux",      "MacOS"};
constexpr const char* kCpus[] = {"PowerPC", "x86", "SPARC", "ARM"};
constexpr const char* kPlayerTypes[] = {"StandAlone", "External", "PlugIn", "ActiveX"};
constexpr const char* kColors[] = {"color", "gray", "bw"};
constexpr const char* kLanguages[] = {"cs", "da", "nl", "en", "fi", "fr",    "de", "hu", "it",    "ja", "ko",
                                      "no", "xu", "pl", "pt", "ru", "zh-CN", "es", "sv", "zh-TW", "tr"};

template <size_t N>
const char* pick(const char* const (&table)[N], size_t i) {
    return table[i < N ? i : 0];
}

SystemInfo& info(Activation& a) {
    if (auto* s = a.context().services)
        if (auto* i = s->system_info()) return *i;
    static SystemInfo fallback;
    return fallback;
}

bool flag(Activation& a, int bit) { return (info(a).capability_flags >> bit) & 1u; }

std::string family_name(const SystemInfo& s) {
    switch (s.os_family) {
        case SystemInfo::OsFamily::Windows: return "Windows";
        case SystemInfo::OsFamily::Macintosh: return "Macintosh";
        case SystemInfo::OsFamily::Linux: return "Linux";
        case SystemInfo::OsFamily::Other: return s.os_family_name;
    }
    return {};
}

std::string manufacturer(Activation& a) {
    return fmt::format("{} {}", a.context().player_version >= 9 ? "Adobe" : "Macromedia", family_name(info(a)));
}

std::string language(Activation& a) {
    const uint8_t i = info(a).language_index;
    if (i == 3 && a.context().player_version < 7) return "en-US";
    return pick(kLanguages, i);
}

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

std::pair<uint32_t, uint32_t> screen_size(Activation& a) {
    const SystemInfo& s = info(a);
    if (s.screen_size) return *s.screen_size;
    if (s.second_screen_size) return *s.second_screen_size;
    PlayerServices::Viewport v;
    if (auto* services = a.context().services) v = services->viewport();
    const double scale = v.scale_factor > 0 ? v.scale_factor : 1.0;
    auto fit = [&](uint32_t n) {
        const double q = std::round(n / scale);
        return static_cast<uint32_t>(std::clamp(q, 0.0, 4294967295.0));
    };
    return {fit(v.width), fit(v.height)};
}

std::string shortest(double v) { return fmt::format("{}", static_cast<float>(v)); }

// The form serializer's escaping.
std::string form_escape(std::string_view s) {
    std::string out;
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
    for (const unsigned char c : s) {
        if (std::isalnum(c)) out += static_cast<char>(c);
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string server_string(Activation& a) {
    const SystemInfo& s = info(a);
    auto tf = [&](int bit) { return flag(a, bit) ? "t" : "f"; };
    const auto [w, h] = screen_size(a);
    std::string out;
    auto pair = [&](std::string_view key, std::string_view value, bool escaped = false) {
        if (!out.empty()) out += '&';
        out += form_escape(key);
        out += '=';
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
    pair("OS", percent_encode(pick(kOsNames, s.os_code)), true);
    pair("L", language(a));
    pair("IME", tf(5));
    pair("PT", pick(kPlayerTypes, s.player_type));
    pair("AVD", flag(a, 0) ? "f" : "t");
    pair("LFD", flag(a, 14) ? "f" : "t");
    pair("DP", shortest(s.screen_dpi));
    return out;
}

Value text(Activation& a, std::string_view s) { return Value::string(AvmString::new_utf8(a.gc(), s)); }

}  // namespace

// In declaration order.
constexpr const char* kCapabilities[] = {"hasAccessibility",
                                         "pixelAspectRatio",
                                         "screenColor",
                                         "screenDPI",
                                         "screenResolutionY",
                                         "screenResolutionX",
                                         "hasTLS",
                                         "hasVideoEncoder",
                                         "hasAudioEncoder",
                                         "hasMP3",
                                         "hasAudio",
                                         "serverString",
                                         "version",
                                         "hasStreamingAudio",
                                         "hasStreamingVideo",
                                         "hasEmbeddedVideo",
                                         "hasPrinting",
                                         "hasScreenPlayback",
                                         "hasScreenBroadcast",
                                         "isDebugger",
                                         "playerType",
                                         "avHardwareDisable",
                                         "localFileReadDisable",
                                         "windowlessDisable",
                                         "maxLevelIDC",
                                         "isEmbeddedInAcrobat",
                                         "manufacturer",
                                         "os",
                                         "cpuArchitecture",
                                         "language",
                                         "hasIME",
                                         "supports32BitProcesses",
                                         "supports64BitProcesses"};

Result<Value> capability(Activation& a, Object, std::span<const Value>, uint16_t index) {
    const SystemInfo& s = info(a);
    auto b = [&](int bit) { return Value::boolean(flag(a, bit)); };
    switch (index) {
        case 0: return b(1);
        case 1: return Value::number(static_cast<float>(s.pixel_aspect_ratio));
        case 2: return text(a, pick(kColors, s.screen_color));
        case 3: return Value::number(static_cast<float>(s.screen_dpi));
        case 4: return Value::number(screen_size(a).second);
        case 5: return Value::number(screen_size(a).first);
        case 6: return b(18);
        case 7: return b(12);
        case 8: return b(3);
        case 9: return b(6);
        case 10: return b(2);
        case 11: return text(a, server_string(a));
        case 12: return text(a, version_text(a));
        case 13: return b(10);
        case 14: return b(11);
        case 15: return b(4);
        case 16: return b(7);
        case 17: return b(9);
        case 18: return b(8);
        case 19: return b(13);
        case 20: return text(a, pick(kPlayerTypes, s.player_type));
        case 21: return Value::boolean(!flag(a, 0));
        case 22: return Value::boolean(!flag(a, 14));
        case 23: return Value::boolean(!flag(a, 19));
        case 24: return text(a, s.max_h264_level);
        case 25: return b(17);
        case 26: return text(a, manufacturer(a));
        case 27: return text(a, pick(kOsNames, s.os_code));
        case 28: return text(a, pick(kCpus, s.cpu_architecture));
        case 29: return text(a, language(a));
        case 30: return b(5);
        case 31: return b(16);
        case 32: return b(15);
        default: return Value();
    }
}

// 0/1 exactSettings get/set, 2/3 useCodepage get/set, 4 setClipboard,
// 5 showSettings, 6 onStatus.
Result<Value> system_method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    SystemInfo& s = info(a);
    switch (index) {
        case 0: return Value::boolean(s.exact_settings);
        case 1: s.exact_settings = arg(args, 0).as_bool(a.swf_version()); return Value();
        case 2: return Value::boolean(s.use_codepage);
        case 3:
            s.use_codepage = arg(args, 0).as_bool(a.swf_version());
            a.context().use_codepage = s.use_codepage;
            return Value();
        case 4: {
            const AvmString t = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            if (auto* services = a.context().services) services->set_clipboard(fmt::format("{}", t));
            return Value();
        }
        case 5:
            if (!args.empty()) PENNON_TRY_VOID(args[0].coerce_to_f64(a));
            stub_method(a, "System", "showSettings");
            return Value();
        case 6: stub_method(a, "System", "onStatus"); return Value();
        default: return Value();
    }
}

// 0 allowDomain, 1 allowInsecureDomain, 2 loadPolicyFile, 3 escapeDomain,
// 4 PolicyFileResolver, 5 chooseLocalSwfPath, 6 sandboxType.
Result<Value> security_method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    constexpr const char* names[] = {"allowDomain",  "allowInsecureDomain", "loadPolicyFile",
                                     "escapeDomain", "PolicyFileResolver",  "chooseLocalSwfPath"};
    if (index == 6) {
        const std::string type = a.context().services ? a.context().services->sandbox_type() : "localWithFile";
        return text(a, type);
    }
    if (index > 5) return Value();
    stub_method(a, "System.security", names[index]);
    if (index == 0) return Value::boolean(!args.empty());
    return Value();
}

// getEnabled, setEnabled, getConversionMode, setConversionMode,
// setCompositionString, doConversion, onIMEComposition.
Result<Value> ime_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    if (index == 2) return text(a, "KOREAN");
    if (index == 5) return Value::boolean(true);
    return Value::boolean(false);
}

Result<Value> product_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    this_obj.define_value(a.gc(), AvmString::new_ascii_static(a.gc(), "name"), arg(args, 0),
                          attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY);
    return Value::object(this_obj);
}

constexpr const char* kProductMembers[] = {"isRunning", "isInstalled", "launch",
                                           "download",  "validate",    "installedVersion"};

Result<Value> product_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    if (index > 5) return Value();
    stub_method(a, "System.Product", kProductMembers[index]);
    return index < 2 ? Value::boolean(false) : Value();
}

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](TableNativeFunction f, uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(f, i), fn_proto, std::nullopt);
    };
    const Object system = t.singleton("System");
    system.add_property(mc, name("exactSettings"), table(system_method, 0), table(system_method, 1), attr::VERSION_6);
    system.add_property(mc, name("useCodepage"), table(system_method, 2), table(system_method, 3), 0);
    const char* methods[] = {"setClipboard", "showSettings", "onStatus"};
    for (uint16_t i = 0; i < 3; ++i)
        system.define_value(mc, name(methods[i]), Value::object(table(system_method, 4 + i)), 0);

    const Object caps = t.singleton("capabilities");
    for (uint16_t i = 0; i < std::size(kCapabilities); ++i)
        caps.add_property(mc, name(kCapabilities[i]), table(capability, i), std::nullopt, 0);

    const Object security = t.singleton("security");
    const char* security_methods[] = {"allowDomain", "allowInsecureDomain", "loadPolicyFile", "escapeDomain",
                                      "PolicyFileResolver"};
    for (uint16_t i = 0; i < 5; ++i)
        security.define_value(mc, name(security_methods[i]), Value::object(table(security_method, i)), 0);
    security.add_property(mc, name("chooseLocalSwfPath"), table(security_method, 5), std::nullopt, 0);
    security.add_property(mc, name("sandboxType"), table(security_method, 6), std::nullopt, 0);

    const Object ime = t.singleton("IME");
    constexpr uint16_t all = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;
    for (const char* c : {"UNKNOWN", "KOREAN", "JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_FULL", "JAPANESE_HIRAGANA",
                          "CHINESE", "ALPHANUMERIC_HALF", "ALPHANUMERIC_FULL"})
        ime.define_value(mc, name(c), Value::string(name(c)), all);
    const char* ime_methods[] = {"getEnabled",           "setEnabled",   "getConversionMode", "setConversionMode",
                                 "setCompositionString", "doConversion", "onIMEComposition"};
    for (uint16_t i = 0; i < 7; ++i)
        ime.define_value(mc, name(ime_methods[i]), Value::object(table(ime_method, i)), all);

    const Object product = t.proto("System.Product");
    for (uint16_t i = 0; i < 6; ++i)
        product.define_value(mc, name(kProductMembers[i]), Value::object(table(product_method, i)), 0);
}

}  // namespace pennon_core::avm1::globals::system
