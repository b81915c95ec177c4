/*
 * Keeps each value as a byte vector in a map, so an absent name and an empty value stay distinct:
 * get_size gives none for the first and 0 for the second.
 */
#include "core/backend/storage.hpp"

namespace pennon_core {

std::optional<std::vector<std::uint8_t>> MemoryStorageBackend::get(const std::string& name) {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryStorageBackend::put(const std::string& name, std::span<const std::uint8_t> bytes) {
    // Creates the entry or replaces its whole content.
    values_[name].assign(bytes.begin(), bytes.end());
    return true;
}

std::optional<std::size_t> MemoryStorageBackend::get_size(const std::string& name) {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second.size();
}

void MemoryStorageBackend::remove_key(const std::string& name) { values_.erase(name); }

}  // namespace pennon_core
