/*
 * Keeps the list of starting games, with the caller supplying the time. An entry added by begin
 * leaves through end or take_expired, whichever comes first, and next_deadline tells when the next
 * expiry is due.
 */
#include "desktop/launcher/state/starting.hpp"

#include <algorithm>

namespace pennon_launcher {

std::optional<std::uint64_t> Starting::begin(const std::string& address, pennon_platform::Instant now) {
    for (const auto& e : entries_)
        if (e.address == address) return std::nullopt;
    // Ids count up from 1 and aren't handed out again, so a late end for an expired start finds
    // nothing, even if the same address has been started anew.
    ++last_id_;
    entries_.push_back(Entry{address, now + starting_time_out, last_id_});
    return last_id_;
}

std::optional<std::string> Starting::end(std::uint64_t id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return std::nullopt;
    std::string address = std::move(it->address);
    entries_.erase(it);
    return address;
}

std::vector<std::string> Starting::take_expired(pennon_platform::Instant now) {
    std::vector<std::string> expired;
    std::erase_if(entries_, [&](Entry& e) {
        // A deadline equal to now has passed: a start begun at second 10 expires at second 40
        // exactly.
        if (e.deadline > now) return false;
        expired.push_back(std::move(e.address));
        return true;
    });
    return expired;
}

std::optional<pennon_platform::Instant> Starting::next_deadline() const {
    std::optional<pennon_platform::Instant> next;
    for (const auto& e : entries_)
        if (!next || e.deadline < *next) next = e.deadline;
    return next;
}

}  // namespace pennon_launcher
