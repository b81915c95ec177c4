#pragma once
// Shared objects on disk: every key is a file below one save folder, written
// by the process-wide writer and read back from what it last knew.
#include <filesystem>
#include <optional>
#include <string>

#include "core/backend/storage.hpp"
#include "frontend-utils/storage/writer.hpp"

namespace pennon_frontend::storage {

class DiskStorageBackend final : public pennon_core::StorageBackend {
public:
    // Makes the folder when nothing is there; never fails. Without a writer
    // the process-wide one serves.
    explicit DiskStorageBackend(std::filesystem::path base_path, Writer* writer = nullptr);
    // Waits up to 10 s for the queued files.
    ~DiskStorageBackend() override;
    DiskStorageBackend(const DiskStorageBackend&) = delete;
    DiskStorageBackend& operator=(const DiskStorageBackend&) = delete;

    std::optional<std::vector<std::uint8_t>> get(const std::string& name) override;
    bool put(const std::string& name, std::span<const std::uint8_t> bytes) override;
    std::optional<std::size_t> get_size(const std::string& name) override;
    void remove_key(const std::string& name) override;

    // The key's file; none (with a warning) for a key that would leave the folder.
    std::optional<std::filesystem::path> get_shared_object_path(const std::string& name) const;

private:
    Writer& writer_for_use();

    std::filesystem::path base_path_;
    Writer* writer_;
};

}  // namespace pennon_frontend::storage
