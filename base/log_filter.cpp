#include "base/log_filter.hpp"

#include "base/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace pennon::log {

namespace {

// Whether `prefix` covers `target`: equal, or followed by "::" in it.
bool covers(std::string_view prefix, std::string_view target) {
    if (!target.starts_with(prefix)) return false;
    return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

// For showing bad input in a warning: printable ASCII only, and not too much.
std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 80)) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) out.push_back(c);
        else out += fmt::format("\\x{:02x}", u);
    }
    if (s.size() > 80) out += "...";
    return out;
}

}  // namespace

std::optional<Level> parse_level(std::string_view name) {
    struct Named {
        std::string_view name;
        Level level;
    };
    static constexpr std::array<Named, 7> names{{{"trace", Level::Trace},
                                                 {"debug", Level::Debug},
                                                 {"info", Level::Info},
                                                 {"warn", Level::Warn},
                                                 {"warning", Level::Warn},
                                                 {"error", Level::Error},
                                                 {"off", Level::Off}}};
    for (const auto& n : names)
        if (equals_ignoring_ascii_case(name, n.name)) return n.level;
    return std::nullopt;
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Trace: return "trace";
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warn: return "warn";
        case Level::Error: return "error";
        case Level::Off: return "off";
    }
    return "off";
}

bool is_valid_target(std::string_view target) {
    if (target.empty()) return false;
    std::size_t i = 0;
    for (;;) {
        if (i >= target.size() || !is_ident_start(target[i])) return false;
        while (i < target.size() && is_ident(target[i])) ++i;
        if (i == target.size()) return true;
        if (target.substr(i, 2) != "::") return false;
        i += 2;
    }
}

bool is_own_module(std::string_view target) {
    std::string_view root = target.substr(0, target.find("::"));
    static constexpr std::array<std::string_view, 6> exact{"pennon",     "swf",     "lso_codec",
                                                           "flv_reader", "agal_ir", "pixelbender_ir"};
    static constexpr std::array<std::string_view, 5> prefixes{"pennon_", "strata_", "h263_", "vp6_", "nellymoser_"};
    for (auto e : exact)
        if (root == e) return true;
    for (auto p : prefixes)
        if (root.size() > p.size() && root.starts_with(p)) return true;
    return false;
}

Filter Filter::default_filter() {
    Filter f;
    f.global = Level::Warn;
    f.own_modules = Level::Info;
    f.directives.push_back({"avm_trace", Level::Info});
    return f;
}

Level Filter::threshold(std::string_view target) const {
    const Directive* best = nullptr;
    for (const auto& d : directives)
        if (covers(d.target, target) && (best == nullptr || d.target.size() > best->target.size())) best = &d;
    if (best != nullptr) return best->level;
    if (own_modules && is_own_module(target)) return *own_modules;
    return global;
}

ParsedFilter parse_filter(std::string_view text) {
    ParsedFilter out;
    Filter& f = out.filter;
    f.global = Level::Warn;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = trim_ascii_space(text.substr(pos, end - pos));
        pos = end + 1;
        if (piece.empty()) continue;
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            if (auto level = parse_level(piece)) {
                f.global = *level;
                ++out.applied;
            } else {
                out.problems.push_back(fmt::format(
                    "The log directive \"{}\" is not a level (trace, debug, info, warn, error or off), so it is "
                    "ignored.",
                    shown(piece)));
            }
            continue;
        }
        std::string_view target = trim_ascii_space(piece.substr(0, eq));
        std::string_view level_text = trim_ascii_space(piece.substr(eq + 1));
        if (!is_valid_target(target)) {
            out.problems.push_back(fmt::format(
                "The log directive \"{}\" names no valid target (a module path such as pennon_core::player), so "
                "it is ignored.",
                shown(piece)));
            continue;
        }
        auto level = parse_level(level_text);
        if (!level) {
            out.problems.push_back(fmt::format(
                "The log directive \"{}\" has an unknown level \"{}\" (trace, debug, info, warn, error or off), "
                "so it is ignored.",
                shown(piece), shown(level_text)));
            continue;
        }
        ++out.applied;
        // A later directive for the same target replaces the earlier one.
        auto same = std::find_if(f.directives.begin(), f.directives.end(),
                                 [&](const Directive& d) { return d.target == target; });
        if (same != f.directives.end()) same->level = *level;
        else f.directives.push_back({std::string(target), *level});
    }
    return out;
}

}  // namespace pennon::log
