/*
 * Turns a movie's calls to its host into either a posted event or a value returned on the spot;
 * script text is never run here. A method call passes three stages in order: a reload is matched
 * first, then eval and the short names, then the three toString getters, and a name that fits none
 * is logged and gets a default Value. What post() returns is discarded in both providers, so the
 * movie gets the same result whether or not the event was taken.
 */
#include "desktop/host/page_providers.hpp"

#include "base/log.hpp"

#include <fmt/format.h>

namespace pennon_desktop::host {

namespace {

using pennon_core::external::Value;

constexpr const char* kPageProvidersLog = "pennon_desktop::host";

bool is_location_expression(std::string_view s) {
    return s == "top.location.href" || s == "window.location.href" || s == "document.location.href";
}

// Declared ahead because the two functions call each other: a list holds values, and a value may
// itself be a list or an object.
std::string debug_value(const Value& v);

std::string debug_list(const std::vector<Value>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + debug_value(list[i]);
    return out + "]";
}

std::string debug_value(const Value& v) {
    struct D {
        std::string operator()(const pennon_core::external::Undefined&) const { return "Undefined"; }
        std::string operator()(const pennon_core::external::Null&) const { return "Null"; }
        std::string operator()(bool b) const { return fmt::format("Bool({})", b); }
        std::string operator()(double d) const { return fmt::format("Number({})", d); }
        // The debug format quotes and escapes the text, so a line break in a movie's string can't
        // split the log line.
        std::string operator()(const std::string& s) const { return fmt::format("String({:?})", s); }
        std::string operator()(const pennon_core::external::Object& o) const {
            std::string out = "Object({";
            bool first = true;
            for (const auto& [k, val] : o) {
                out += fmt::format("{}{:?}: {}", first ? "" : ", ", k, debug_value(val));
                first = false;
            }
            return out + "})";
        }
        std::string operator()(const pennon_core::external::List& l) const { return "List(" + debug_list(l) + ")"; }
    };
    return std::visit(D{}, v.v);
}

Value unknown(const std::string& name) {
    PENNON_WARN(kPageProvidersLog, "Trying to call unknown ExternalInterface method: {}", name);
    return Value{};
}

}  // namespace

Value DesktopExternalInterfaceProvider::call_method(pennon_core::UpdateContext&, const std::string& name,
                                                    const std::vector<Value>& args) {
    // Matches anywhere in the name, so "window.location.reload" counts too. It comes before the
    // address test below, so a reload also works when no address is spoofed.
    if (name.find("location.reload") != std::string::npos) {
        PENNON_INFO(kPageProvidersLog, "The movie reloads its page: starting it again");
        (void)poster_.post(PennonEvent::RestartMovie);
        return Value{};
    }
    // Without a spoofed address every other name ends in this block; with one, "eval" gets here by
    // its 4 characters. Past the block spoof_url_ is therefore set, which the dereference below
    // relies on.
    if (!spoof_url_ || name.size() < 9) {
        if (name != "eval") return unknown(name);
        if (spoof_url_ && args.size() == 1) {
            const auto* s = std::get_if<std::string>(&args[0].v);
            if (s && is_location_expression(*s)) return Value{spoof_url_->href()};
        }
        PENNON_WARN(kPageProvidersLog, "Trying to call eval with ExternalInterface: {}", debug_list(args));
        return Value{};
    }
    if (name == "top.location.href.toString" || name == "window.location.href.toString" ||
        name == "document.location.href.toString")
        return Value{spoof_url_->href()};
    return unknown(name);
}

bool DesktopFsCommandProvider::on_fs_command(const std::string& command, const std::string& args) {
    if (command == "fullscreen") {
        if (args == "true") (void)poster_.post(PennonEvent::EnterFullScreen);
        else if (args == "false") (void)poster_.post(PennonEvent::ExitFullScreen);
        // Reported as handled even when the argument is neither "true" nor "false" and nothing was
        // posted.
        return true;
    }
    if (command == "quit") {
        (void)poster_.post(PennonEvent::ExitRequested);
        return true;
    }
    return false;
}

std::unique_ptr<pennon_core::FsCommandProvider> make_fs_command_provider(HostPoster poster) {
    return std::make_unique<DesktopFsCommandProvider>(std::move(poster));
}

std::unique_ptr<pennon_core::ExternalInterfaceProvider> make_external_interface_provider(
    HostPoster poster, std::optional<pennon_url::Url> spoof_url) {
    return std::make_unique<DesktopExternalInterfaceProvider>(std::move(poster), std::move(spoof_url));
}

}  // namespace pennon_desktop::host
