#pragma once
// Array elements: dense (a plain array with holes) while compact, sparse (an
// ordered map) once large or thin. Growth that a script decides may fail for
// lack of memory; it reports Error #1000 instead of ending the player.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

class ArrayStorage {
public:
    static constexpr uint64_t MAX_DENSE = 268'435'456;

    // A dense storage of exactly these slots, whatever their density.
    static ArrayStorage dense_of(std::vector<std::optional<Value>> slots) noexcept;

    bool is_sparse() const noexcept { return sparse_; }
    uint64_t length() const noexcept { return sparse_ ? length_ : dense_.size(); }
    uint64_t occupied_count() const noexcept { return sparse_ ? map_.size() : occupied_; }

    // The element, or nothing for a hole or an index past the length.
    std::optional<Value> get(uint64_t i) const noexcept;
    // Error #1000 when the elements cannot grow; nothing changes then.
    Result<void> set(uint64_t i, Value v);
    // Truncates, or extends with holes. Error #1000 when it cannot grow.
    Result<void> set_length(uint64_t n);
    // The first present element at or after i.
    std::optional<uint64_t> next_present(uint64_t i) const noexcept;

    void trace(pennon_gc::Tracer& t) const {
        for (const auto& e : dense_) t.visit(e);
        for (const auto& [k, v] : map_) v.trace(t);
    }

private:
    bool sparse_ = false;
    std::vector<std::optional<Value>> dense_;
    uint64_t occupied_ = 0;
    std::map<uint64_t, Value> map_;
    uint64_t length_ = 0;
};

// The index of an element name: canonical decimal, at most 4294967294.
std::optional<uint32_t> array_index_of(pennon_wstr::WStr name) noexcept;

}  // namespace pennon_core::avm2
