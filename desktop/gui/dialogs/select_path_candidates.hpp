#pragma once
// The files a select-path dialog offers: the folder tree walked once, files
// of a folder before its subfolders, names compared without letter case.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui {

struct PathCandidate {
    std::filesystem::path path;
    std::string display_name;  // relative to the root, invalid UTF-8 replaced
};

// Links to folders are not walked into; a link to a file is offered.
std::vector<PathCandidate> select_path_candidates(const std::filesystem::path& root);

// Whether the path's last part is a name with exactly this extension (the
// text after its last "." that isn't the name's first character).
bool has_extension(const std::filesystem::path& path, std::string_view extension);

}  // namespace pennon_gui
