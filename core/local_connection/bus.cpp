/*
 * Keeps the name and inbox tables that the players of a window share. Each step takes a Borrow,
 * which sets one flag and panics if it is already set, so join, listen and leave must not be
 * called while the caller holds a Borrow of the same state.
 */
#include "core/local_connection/bus.hpp"

#include <utility>

#include "base/panic.hpp"

namespace pennon_core {

std::size_t NameHash::operator()(const std::string& s) const noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : s) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the high bits.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(h);
}

BusState::Borrow::Borrow(BusState& s) : state_(s) {
    if (state_.borrowed_) pennon::panic("The LocalConnection bus is already borrowed");
    state_.borrowed_ = true;
}
BusState::Borrow::~Borrow() { state_.borrowed_ = false; }

BusMember BusState::join(const std::shared_ptr<BusState>& state) {
    Borrow b(*state);
    const std::uint64_t id = ++b->last_member_id;
    b->inboxes[id] = {};
    return BusMember(state, id);
}

BusMember::BusMember(BusMember&& other) noexcept
    : bus_(std::move(other.bus_)), member_id_(std::exchange(other.member_id_, 0)) {}

BusMember& BusMember::operator=(BusMember&& other) noexcept {
    // Without this test a self-move would leave the bus.
    if (this != &other) {
        leave();
        bus_ = std::move(other.bus_);
        member_id_ = std::exchange(other.member_id_, 0);
    }
    return *this;
}

BusMember::~BusMember() { leave(); }

void BusMember::listen(std::string name) const {
    BusState::Borrow b(*bus_);
    b->name_owners[std::move(name)] = member_id_;
}

void BusMember::leave() {
    if (!bus_) return;
    // Declared outside the block so that the messages are destroyed after the borrow has ended.
    std::vector<BusMessage> dropped;
    {
        BusState::Borrow b(*bus_);
        std::erase_if(b->name_owners, [&](const auto& entry) { return entry.second == member_id_; });
        if (auto it = b->inboxes.find(member_id_); it != b->inboxes.end()) {
            dropped = std::move(it->second);
            b->inboxes.erase(it);
        }
    }
    bus_.reset();
}

}  // namespace pennon_core
