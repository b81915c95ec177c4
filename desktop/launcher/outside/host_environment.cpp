/*
 * Rebuilds an environment list so that a program started outside gets the host's library settings
 * rather than the launcher's. host_environment copies the process's entries and hands them to
 * host_environment_of, which holds the whole rule and touches nothing but its argument. That
 * function first filters out the bundle's variables, then appends the host's saved values under
 * their plain names. The process's own environment is never changed.
 */
#include "desktop/launcher/outside/host_environment.hpp"

#include <array>
#include <optional>
#include <string_view>

// POSIX leaves it to the program to declare this; it has to stay outside the namespace to name the
// C library's variable.
extern char** environ;

namespace pennon_launcher {

namespace {

// One list serves both the dropping and the giving back, so a name added here gets both. The array
// size must be raised with it.
constexpr std::array<std::string_view, 6> HOST_LIBRARY_VARIABLES{"LD_LIBRARY_PATH",
                                                                 "GIO_MODULE_DIR",
                                                                 "GDK_PIXBUF_MODULE_FILE",
                                                                 "GSETTINGS_SCHEMA_DIR",
                                                                 "GST_PLUGIN_SYSTEM_PATH_1_0",
                                                                 "GST_PLUGIN_PATH_1_0"};

// An entry without "=" is taken as a name in full, since find then gives npos.
std::string_view env_name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The first entry with the name wins. The returned view points into env, so env must outlive it
// and stay unchanged meanwhile. An empty value is still a value, distinct from nullopt.
std::optional<std::string_view> env_value_in(const std::vector<std::string>& env, std::string_view name) {
    for (const auto& e : env)
        if (env_name_of(e) == name) return std::string_view(e).substr(name.size() + 1);
    return std::nullopt;
}

}  // namespace

std::vector<std::string> host_environment_of(const std::vector<std::string>& env) {
    // Only the variable's presence counts, so setting it to an empty value also switches the rule
    // on. Without it the list comes back as it was, in the same order.
    if (!env_value_in(env, "ORVEX_WEBKIT_BUNDLE")) return env;
    std::vector<std::string> out;
    for (const auto& e : env) {
        std::string_view name = env_name_of(e);
        bool dropped = name == "ORVEX_WEBKIT_BUNDLE";
        // Names are compared whole, so the "ORVEX_HOST_" copies don't match and stay in the
        // result.
        for (auto v : HOST_LIBRARY_VARIABLES) dropped = dropped || name == v;
        if (!dropped) out.push_back(e);
    }
    // Runs after the filter, so a restored name doesn't appear twice.
    // ORVEX_HOST_LD_LIBRARY_PATH=/a appends LD_LIBRARY_PATH=/a; a variable with no such copy stays
    // unset. The lookup reads env, not out, and the view it returns outlives the temporary name.
    for (auto v : HOST_LIBRARY_VARIABLES)
        if (auto host = env_value_in(env, "ORVEX_HOST_" + std::string(v)))
            out.push_back(std::string(v) + "=" + std::string(*host));
    return out;
}

std::vector<std::string> host_environment() {
    std::vector<std::string> env;
    // The pointer itself can be null, for example after clearenv, hence the first test. Each entry
    // is copied, so later changes to the process's environment don't affect the list.
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return host_environment_of(env);
}

}  // namespace pennon_launcher
