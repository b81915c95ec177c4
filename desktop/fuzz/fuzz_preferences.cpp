// "preferences.toml" as anything may have left it: read, then edited.
#include "desktop/preferences.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = pennon_desktop::read_preferences(text);
    pennon_desktop::PreferencesWriter w(read.holder);
    w.set_volume(0.5f);
    w.set_log_filename_pattern(pennon_desktop::FilenamePattern::WithTimestamp);
    w.set_ime_enabled(std::nullopt);
    w.set_movie_sizes("https://example.org/a.swf", {800, 600, std::nullopt});
    // Whatever the file held, the edits give TOML that reads back with them.
    auto again = pennon_desktop::read_preferences(read.holder.serialize());
    const auto& v = again.holder.values;
    if (!pennon_desktop::toml_edit::Document::parse(read.holder.serialize())) __builtin_trap();
    if (v.volume != 0.5f || v.log_filename_pattern != pennon_desktop::FilenamePattern::WithTimestamp) __builtin_trap();
    bool sized = false;
    for (const auto& [url, sizes] : v.movie_sizes) sized |= url == "https://example.org/a.swf" && sizes.width == 800;
    if (!sized) __builtin_trap();
    return 0;
}
