#include "core/avm2/array.hpp"

#include <new>
#include <stdexcept>

namespace pennon_core::avm2 {

ArrayStorage ArrayStorage::dense_of(std::vector<std::optional<Value>> slots) noexcept {
    ArrayStorage out;
    for (const auto& e : slots) out.occupied_ += e.has_value();
    out.dense_ = std::move(slots);
    return out;
}

std::optional<Value> ArrayStorage::get(uint64_t i) const noexcept {
    if (sparse_) {
        auto it = map_.find(i);
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }
    if (i >= dense_.size()) return std::nullopt;
    return dense_[i];
}

std::optional<uint64_t> ArrayStorage::next_present(uint64_t i) const noexcept {
    if (sparse_) {
        auto it = map_.lower_bound(i);
        if (it == map_.end()) return std::nullopt;
        return it->first;
    }
    for (uint64_t k = i; k < dense_.size(); ++k)
        if (dense_[k]) return k;
    return std::nullopt;
}

Result<void> ArrayStorage::set(uint64_t i, Value v) {
    const auto out_of_memory = [] { return fail(Error::make(ErrorClass::Error, 1000, {})); };
    try {
        if (sparse_) {
            map_.insert_or_assign(i, v);
            if (i >= length_) length_ = i + 1;
            return {};
        }
        if (i < dense_.size()) {
            if (!dense_[i]) ++occupied_;
            dense_[i] = v;
            return {};
        }
        const uint64_t n = i + 1;
        if (n > MAX_DENSE || (n > 32 && occupied_ < n / 4)) {
            std::map<uint64_t, Value> map;
            for (uint64_t k = 0; k < dense_.size(); ++k)
                if (dense_[k]) map.emplace_hint(map.end(), k, *dense_[k]);
            map.insert_or_assign(i, v);
            map_ = std::move(map);
            dense_ = {};
            sparse_ = true;
            length_ = n;
            return {};
        }
        dense_.resize(n);
        dense_[i] = v;
        ++occupied_;
        return {};
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    } catch (const std::length_error&) {
        return out_of_memory();
    }
}

Result<void> ArrayStorage::set_length(uint64_t n) {
    if (sparse_) {
        map_.erase(map_.lower_bound(n), map_.end());
        length_ = n;
        return {};
    }
    if (n <= dense_.size()) {
        for (uint64_t k = n; k < dense_.size(); ++k) occupied_ -= dense_[k].has_value();
        dense_.resize(n);
        return {};
    }
    if (n > MAX_DENSE || (n > 32 && occupied_ < n / 4)) {
        std::map<uint64_t, Value> map;
        for (uint64_t k = 0; k < dense_.size(); ++k)
            if (dense_[k]) map.emplace_hint(map.end(), k, *dense_[k]);
        map_ = std::move(map);
        dense_ = {};
        sparse_ = true;
        length_ = n;
        return {};
    }
    try {
        dense_.resize(n);
    } catch (const std::bad_alloc&) {
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    }
    return {};
}

std::optional<uint32_t> array_index_of(pennon_wstr::WStr name) noexcept {
    const uint32_t n = name.len();
    if (n == 0) return std::nullopt;
    if (n > 1 && name.at(0) == '0') return std::nullopt;
    uint32_t value = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint16_t c = name.at(k);
        if (c < '0' || c > '9') return std::nullopt;
        const uint32_t d = c - '0';
        if (value > 429'496'729u || value * 10 > 0xFFFF'FFFFu - d) return std::nullopt;
        value = value * 10 + d;
    }
    if (value == 0xFFFF'FFFFu) return std::nullopt;
    return value;
}

}  // namespace pennon_core::avm2
