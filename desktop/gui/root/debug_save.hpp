#pragma once
// Saving what the debug windows hand over: a save panel per item, and a
// task that writes the bytes to the chosen file once the user has answered.
#include "base/oneshot.hpp"
#include "desktop/host/file_dialogs.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace pennon_gui {

struct ItemToSave {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The item's name as a suggested file name: movie data may put path
// separators, NUL or control characters in it, which are left out.
std::string suggested_file_name(std::string_view name);

// Writes the bytes to a temporary file beside `path` and renames it over the
// file, so that a failed write leaves the file that was there; the temporary
// file is removed on failure.
std::expected<void, std::error_code> replace_file(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);

// The save task: waits for the panel's answer, then writes the bytes to the
// chosen file; a cancelled panel saves nothing and logs nothing. A failed
// write logs "Couldn't save {} to {}: {}".
void run_debug_save(pennon::Receiver<pennon_desktop::host::DialogAnswer> answer, std::string name,
                    std::vector<std::uint8_t> bytes);

// Starts a save panel for each item in order and hands each answer to a save
// task. An item is dropped, silently, while the picker is busy starting another dialog.
// Gives how many panels were started.
std::uint32_t start_debug_saves(pennon_desktop::host::FilePickerData& picker, std::vector<ItemToSave> items);

}  // namespace pennon_gui
