/*
 * Fills, hands over and empties a response body's storage. The static makers set a view plus what
 * keeps it alive. Each taker moves out the kind of storage it returns when this body alone holds
 * it, copies otherwise, and ends in clear(), which resets every field.
 */
#include "core/backend/body.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pennon_core {

Body Body::viewing(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keeper) {
    Body b;
    b.view_ = bytes;
    b.keeper_ = std::move(keeper);
    b.viewing_ = true;
    return b;
}

Body Body::of_block(pennon_memory::admission::Buffer<std::uint8_t> block) {
    Body b;
    // The span points into the shared buffer, so copies of the body stay valid without copying
    // bytes.
    b.block_ = std::make_shared<pennon_memory::admission::Buffer<std::uint8_t>>(std::move(block));
    b.view_ = b.block_->span();
    b.viewing_ = true;
    return b;
}

std::optional<pennon_memory::admission::Buffer<std::uint8_t>> Body::take_block(std::string_view what) {
    if (owns_block()) {
        pennon_memory::admission::Buffer<std::uint8_t> block = std::move(*block_);
        clear();
        return block;
    }
    auto copy = pennon_memory::admission::try_with_capacity_bytes(size(), what);
    if (copy) {
        // An empty body may have a null data(), which memcpy must not be given.
        if (!empty()) std::memcpy(copy->data(), data(), size());
        copy->extend_written(size());
    }
    clear();
    return copy;
}

std::vector<std::uint8_t> Body::take() {
    std::vector<std::uint8_t> out =
        viewing_ ? std::vector<std::uint8_t>(view_.begin(), view_.end()) : std::exchange(owned_, {});
    clear();
    return out;
}

void Body::clear() {
    owned_ = {};
    view_ = {};
    keeper_.reset();
    block_.reset();
    viewing_ = false;
}

bool operator==(const Body& a, const Body& b) { return std::ranges::equal(a.bytes(), b.bytes()); }
bool operator==(const Body& a, const std::vector<std::uint8_t>& b) { return std::ranges::equal(a.bytes(), b); }

}  // namespace pennon_core
