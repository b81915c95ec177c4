#pragma once
// File dialogs the host shows for the player (FileReference of both script
// machines): filters in, chosen files out through a future.
#include <fmt/core.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_core {

// Why a chosen file was not written whole: the system's error, or a write
// that took nothing.
struct FileWriteError {
    enum class Kind : std::uint8_t { System, NothingWritten };
    Kind kind = Kind::System;
    int system_error = 0;  // errno, for System
};

struct FileFilter {
    std::string description;
    std::string extensions;               // "*.jpg;*.png"
    std::optional<std::string> mac_type;  // "JPEG;TEXT"

    // The extensions for a native dialog: the mac types as they are when
    // given, else the patterns without their leading "*."s; empty pieces stay.
    std::vector<std::string> extensions_for_dialog() const;
};

// One chosen file.
class FileDialogSelection {
public:
    virtual ~FileDialogSelection() = default;
    virtual std::optional<std::chrono::system_clock::time_point> creation_time() const = 0;
    virtual std::optional<std::chrono::system_clock::time_point> modification_time() const = 0;
    virtual std::string file_name() const = 0;
    virtual std::optional<std::uint64_t> size() const = 0;
    // The file's extension as a type.
    virtual std::optional<std::string> file_type() const = 0;
    // Every host answers nothing.
    virtual std::optional<std::string> creator() const { return std::nullopt; }
    virtual std::vector<std::uint8_t> contents() const = 0;
    // Writes the bytes to the file, then refreshes the size and times; fails
    // when the file could not be written whole.
    virtual std::expected<void, FileWriteError> write_and_refresh(std::span<const std::uint8_t> bytes) = 0;
};

// None: the user cancelled.
using FileDialogResult = std::optional<std::unique_ptr<FileDialogSelection>>;
using MultiFileDialogResult = std::optional<std::vector<std::unique_ptr<FileDialogSelection>>>;
using FileDialogFuture = pennon::Future<std::expected<FileDialogResult, LoadError>>;
using MultiFileDialogFuture = pennon::Future<std::expected<MultiFileDialogResult, LoadError>>;

}  // namespace pennon_core

template <>
struct fmt::formatter<pennon_core::FileWriteError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_core::FileWriteError& e, FormatContext& ctx) const {
        if (e.kind == pennon_core::FileWriteError::Kind::NothingWritten)
            return fmt::format_to(ctx.out(), "nothing written");
        return fmt::format_to(ctx.out(), "{}", std::strerror(e.system_error));
    }
};
