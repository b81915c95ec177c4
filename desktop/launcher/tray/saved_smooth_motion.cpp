/*
 * Reads one switch from pennon/preferences.toml in the config folder, opening the file anew on
 * each call so that a change saved meanwhile is seen.
 */
#include "desktop/launcher/tray/saved_smooth_motion.hpp"

#include "platform/folders.hpp"

#include <toml++/toml.h>

#include <fstream>
#include <sstream>

namespace pennon_launcher::parts {

bool saved_smooth_motion() {
    auto config = pennon_platform::config_home();
    if (!config) return false;
    std::ifstream in(*config / "pennon" / "preferences.toml", std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    try {
        toml::table doc = toml::parse(std::string_view(text.str()));
        return doc["frame_interpolation"].value_or(false);
    } catch (const toml::parse_error&) {
        // A file that doesn't parse counts as off, and the exception stays in here.
        return false;
    }
}

}  // namespace pennon_launcher::parts
