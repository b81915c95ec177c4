#include "core/backend/body.hpp"

#include <algorithm>
#include <utility>

namespace pennon_core {

Body Body::viewing(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keeper) {
    Body b;
    b.view_ = bytes;
    b.keeper_ = std::move(keeper);
    b.viewing_ = true;
    return b;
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
    viewing_ = false;
}

bool operator==(const Body& a, const Body& b) { return std::ranges::equal(a.bytes(), b.bytes()); }
bool operator==(const Body& a, const std::vector<std::uint8_t>& b) { return std::ranges::equal(a.bytes(), b); }

}  // namespace pennon_core
