#pragma once
// The LocalConnection bus of one window: which player owns which connection
// name, and each player's inbox of messages from the others. The players of
// a window run one at a time on one thread, so the state has no lock; each
// step borrows it for its own moment and never while a script runs.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lso/value.hpp"

namespace pennon_core {

// FNV-1a over the bytes of a name.
struct NameHash {
    std::size_t operator()(const std::string& s) const noexcept;
};

struct BusMessage {
    std::vector<lso_codec::Shared> arguments;
    std::string connection_name;
    std::string method_name;
};

class BusMember;

class BusState {
public:
    // A new member: the next id (ids start at 1 and are never handed out
    // again) with an empty inbox.
    static BusMember join(const std::shared_ptr<BusState>& state);

    std::unordered_map<std::string, std::uint64_t, NameHash> name_owners;
    std::unordered_map<std::uint64_t, std::vector<BusMessage>> inboxes;
    std::uint64_t last_member_id = 0;

    // An exclusive borrow for one step; a second one at the same time is a
    // fault of ours and fatal.
    class Borrow {
    public:
        explicit Borrow(BusState& s);
        ~Borrow();
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        BusState* operator->() const { return &state_; }

    private:
        BusState& state_;
    };

private:
    bool borrowed_ = false;
};

class BusMember {
public:
    BusMember(std::shared_ptr<BusState> bus, std::uint64_t id) : bus_(std::move(bus)), member_id_(id) {}
    BusMember(BusMember&& other) noexcept;
    BusMember& operator=(BusMember&& other) noexcept;
    BusMember(const BusMember&) = delete;
    BusMember& operator=(const BusMember&) = delete;
    // Leaves when it has not yet.
    ~BusMember();

    std::uint64_t member_id() const { return member_id_; }
    BusState& state() const { return *bus_; }
    bool joined() const { return bus_ != nullptr; }

    // Takes the name for this member, replacing any owner.
    void listen(std::string name) const;
    // Frees every name of this member and drops its inbox, then lets go of
    // the state.
    void leave();

private:
    std::shared_ptr<BusState> bus_;
    std::uint64_t member_id_ = 0;
};

}  // namespace pennon_core
