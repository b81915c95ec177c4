#pragma once
// A file the user chose in a dialog, read whole when it was chosen.
#include "core/backend/file_dialog.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace pennon_desktop::host {

class DesktopFileSelection final : public pennon_core::FileDialogSelection {
public:
    // What a chosen file is for: a save's file may not exist yet.
    enum class Chosen : bool { ToOpen, ToSave };
    // Reads the file's metadata and bytes; what can't be read is logged
    // ("Error opening file {}: {}" and the rest) and left out, except a file
    // to save that isn't there yet in a folder that is, which the save makes.
    static DesktopFileSelection read(std::filesystem::path path, Chosen chosen = Chosen::ToOpen);

    std::optional<std::chrono::system_clock::time_point> creation_time() const override;
    std::optional<std::chrono::system_clock::time_point> modification_time() const override;
    std::string file_name() const override;
    std::optional<std::uint64_t> size() const override;
    std::optional<std::string> file_type() const override;
    std::vector<std::uint8_t> contents() const override { return contents_; }
    // Writes the bytes (a failure is ignored), then reads the file again.
    std::expected<void, pennon_core::FileWriteError> write_and_refresh(std::span<const std::uint8_t> bytes) override;

    const std::filesystem::path& path() const { return path_; }

private:
    explicit DesktopFileSelection(std::filesystem::path path) : path_(std::move(path)) {}
    enum class Said : std::uint8_t { Nothing, Errors, ErrorsButNotAbsent };
    void refresh(Said said);

    std::optional<struct statx> metadata_;
    std::filesystem::path path_;
    std::vector<std::uint8_t> contents_;
};

}  // namespace pennon_desktop::host
