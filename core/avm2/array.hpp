#pragma once
// Array elements: dense (a plain array with holes) while compact, sparse (an
// ordered map) once large or thin; the density rule decides at fixed points
// of each operation. Growth that a script decides may fail for lack of
// memory; it reports Error #1000 instead of ending the player.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

class ArrayStorage {
public:
    static constexpr uint64_t MAX_DENSE = 268'435'456;

    // True when a dense storage of this length and occupied count must
    // become sparse.
    static constexpr bool should_be_sparse(uint64_t length, uint64_t occupied) noexcept {
        return length > MAX_DENSE || (length > 32 && occupied < length / 4);
    }

    ArrayStorage() = default;
    // Every value present, in order.
    static ArrayStorage from_values(std::span<const Value> values);
    // A dense storage of exactly these slots, whatever their density.
    static ArrayStorage dense_of(std::vector<std::optional<Value>> slots) noexcept;

    bool is_sparse() const noexcept { return sparse_; }
    uint64_t length() const noexcept { return sparse_ ? length_ : dense_.size(); }
    uint64_t occupied_count() const noexcept { return sparse_ ? map_.size() : occupied_; }

    // The element, or nothing for a hole or an index past the length.
    std::optional<Value> get(uint64_t i) const noexcept;
    // The first present element at or after i; the last at or before i.
    std::optional<uint64_t> next_present(uint64_t i) const noexcept;
    std::optional<uint64_t> prev_present(uint64_t i) const noexcept;

    // The growing operations fail only when memory is refused (#1000); the
    // storage is then as it was.
    Result<void> set(uint64_t i, Value v);
    Result<void> set_length(uint64_t n);
    Result<void> push(Value v);
    Result<void> push_hole();
    // The same as `count` calls of push_hole, without the walk.
    Result<void> push_holes(uint64_t count);
    Result<void> unshift(Value v);
    // Takes `count` positions (cut at the length) from `start` (at most the
    // length) and puts `items` there; gives the taken run.
    Result<ArrayStorage> splice(uint64_t start, uint64_t count, std::span<const Value> items);

    void delete_index(uint64_t i);
    // The last present element (not the last position).
    std::optional<Value> pop();
    std::optional<Value> shift();
    // For i below the length: the position goes, later ones move down.
    std::optional<Value> remove(uint64_t i);

    void trace(pennon_gc::Tracer& t) const {
        for (const auto& e : dense_) t.visit(e);
        for (const auto& [k, v] : map_) v.trace(t);
    }

private:
    void make_sparse(uint64_t length);
    void make_empty_dense() noexcept;
    void apply_rule() {
        if (!sparse_ && should_be_sparse(dense_.size(), occupied_)) make_sparse(dense_.size());
    }

    bool sparse_ = false;
    std::vector<std::optional<Value>> dense_;
    uint64_t occupied_ = 0;
    std::map<uint64_t, Value> map_;
    uint64_t length_ = 0;
};

// The index of an element name: canonical decimal, at most 4294967294.
std::optional<uint32_t> array_index_of(pennon_wstr::WStr name) noexcept;

}  // namespace pennon_core::avm2
