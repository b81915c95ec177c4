#pragma once
// What a chosen folder opens: a bundle, its only movie, or a question to the
// user; and whether the user's answer to that question lies inside it.
#include <filesystem>
#include <optional>
#include <variant>

namespace pennon_gui::picker {

struct OpensAsBundle {};
struct OpensMovie {
    std::filesystem::path movie;
};
// None or several movies: the user picks the root movie.
struct AsksForRoot {};
using FolderContent = std::variant<OpensAsBundle, OpensMovie, AsksForRoot>;

// A bundle opens as it is; otherwise the folder is walked (no depth limit,
// links not followed, unreadable entries skipped) for regular files named
// "*.swf" in lower case, stopping at the second.
FolderContent folder_content(const std::filesystem::path& folder);

// The chosen file when it lies inside the folder, both made canonical first
// (so neither "folder/../elsewhere/x.swf" nor a link out of the folder is
// inside) and compared part by part (so "folder-2/x.swf" is not inside
// "folder"). Gives the canonical file; none otherwise, or when either can't be made canonical.
std::optional<std::filesystem::path> chosen_inside(const std::filesystem::path& folder,
                                                   const std::filesystem::path& chosen);

}  // namespace pennon_gui::picker
