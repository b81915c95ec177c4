#pragma once
// Reading and writing a per-device note as a whole: a write goes to a
// temporary sibling named by the process id and a counter, which then takes
// the note's place in one rename, so a reader sees the old note or the new
// one, never half of one, even with two players writing at once.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace pennon_render_software::hybrid {

// Creates the note's folders when missing, writes the text and renames it
// over the note. On any failure the temporary file is removed.
std::expected<void, std::error_code> write_note_file(const std::filesystem::path& path, std::string_view text);

// The note's text; a missing file gives std::errc::no_such_file_or_directory.
std::expected<std::string, std::error_code> read_note_file(const std::filesystem::path& path);

// Deletes a note; a missing one counts as deleted.
std::expected<void, std::error_code> delete_note_file(const std::filesystem::path& path);

// Two paths of one note: equal component by component once "." and ".."
// are folded away. The process-wide registries of notes compare by it.
bool same_note_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace pennon_render_software::hybrid
