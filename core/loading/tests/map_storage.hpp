/*
 * Reads, writes and removals go straight to one map held by shared pointer, so entries outlive
 * this backend while another owner keeps the map.
 */
#pragma once
// Shared objects kept in a map a test reads and hands to the next player.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/backend/storage.hpp"

namespace pennon_loading::testing {

using StoredFiles = std::map<std::string, std::vector<std::uint8_t>>;

class MapStorage final : public pennon_core::StorageBackend {
public:
    // Must not be null: the methods dereference it unchecked.
    explicit MapStorage(std::shared_ptr<StoredFiles> files) : files_(std::move(files)) {}
    std::optional<std::vector<std::uint8_t>> get(const std::string& name) override {
        // An absent name gives nullopt; a stored empty value gives an empty vector.
        auto it = files_->find(name);
        if (it == files_->end()) return std::nullopt;
        return it->second;
    }
    // Replaces any earlier value whole, copying the bytes out of the caller's span.
    bool put(const std::string& name, std::span<const std::uint8_t> bytes) override {
        (*files_)[name] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        return true;
    }
    std::optional<std::size_t> get_size(const std::string& name) override {
        auto it = files_->find(name);
        if (it == files_->end()) return std::nullopt;
        return it->second.size();
    }
    // Erasing an absent name does nothing.
    void remove_key(const std::string& name) override { files_->erase(name); }

private:
    std::shared_ptr<StoredFiles> files_;
};

}  // namespace pennon_loading::testing
