/*
 * Defines storage of byte values under string names, and a version of it that holds them in
 * memory.
 */
#pragma once
// Where shared objects are kept between runs.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace pennon_core {

class StorageBackend {
public:
    virtual ~StorageBackend() = default;
    // In the memory backend the result is a copy, so later puts don't change it.
    virtual std::optional<std::vector<std::uint8_t>> get(const std::string& name) = 0;
    // The memory backend copies the span's bytes, so the caller may reuse its buffer afterwards.
    virtual bool put(const std::string& name, std::span<const std::uint8_t> bytes) = 0;
    virtual std::optional<std::size_t> get_size(const std::string& name) = 0;
    // Removing an absent name does nothing in the memory backend.
    virtual void remove_key(const std::string& name) = 0;
};

// Lives as long as the player; nothing is written anywhere.
class MemoryStorageBackend final : public StorageBackend {
public:
    std::optional<std::vector<std::uint8_t>> get(const std::string& name) override;
    bool put(const std::string& name, std::span<const std::uint8_t> bytes) override;
    std::optional<std::size_t> get_size(const std::string& name) override;
    void remove_key(const std::string& name) override;

private:
    std::unordered_map<std::string, std::vector<std::uint8_t>> values_;
};

}  // namespace pennon_core
