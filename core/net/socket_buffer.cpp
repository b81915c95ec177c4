/*
 * Keeps received bytes in one vector and consumes them by moving start_ forward, so a read does
 * not shift the rest. The consumed front is cut off when an append would outgrow the capacity, or
 * goes with everything else once nothing unread is left. scanned_ remembers how far next_message
 * has searched, so a long message arriving in pieces is not searched from its beginning each time.
 */
#include "core/net/socket_buffer.hpp"

#include <algorithm>
#include <cstring>

#include "memory/alloc_admission.hpp"

namespace pennon_core {

bool admits_socket_buffer(std::uint64_t bytes) {
    if (bytes < (std::uint64_t{1} << 20)) return true;
    return pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a socket's read buffer");
}

bool SocketReadBuffer::append(std::span<const std::uint8_t> chunk, SocketBufferAdmission admits) {
    if (chunk.empty()) return true;
    // What was read moves out of the way before the buffer grows.
    if (start_ > 0 && bytes_.size() + chunk.size() > bytes_.capacity()) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        // Both are indexes into bytes_, so the cut moves them alike: start_ 100 and scanned_ 150
        // become 0 and 50.
        scanned_ -= std::min(scanned_, start_);
        start_ = 0;
    }
    const std::size_t need = bytes_.size() + chunk.size();
    // The sum wrapped around size_t.
    if (need < bytes_.size()) return false;
    if (need > bytes_.capacity()) {
        // Doubling keeps reallocations few. If that is not admitted, the exact need is tried: with
        // capacity 1000 and need 1200 it asks for 2000, then 1200. When need is already the
        // larger, a second question would be the same.
        const std::size_t grown = std::max(need, bytes_.capacity() * 2);
        std::size_t target = grown;
        if (!admits(target)) {
            target = need;
            if (target == grown || !admits(target)) return false;
        }
        bytes_.reserve(target);
    }
    bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
    return true;
}

std::vector<std::uint8_t> SocketReadBuffer::read(std::size_t n) {
    n = std::min(n, size());
    std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(start_),
                                  bytes_.begin() + static_cast<std::ptrdiff_t>(start_ + n));
    start_ += n;
    // Bytes already read need no search later.
    scanned_ = std::max(scanned_, start_);
    if (start_ == bytes_.size()) clear();
    return out;
}

void SocketReadBuffer::drop(std::size_t n) {
    start_ += std::min(n, size());
    scanned_ = std::max(scanned_, start_);
    if (start_ == bytes_.size()) clear();
}

std::optional<std::vector<std::uint8_t>> SocketReadBuffer::next_message() {
    const std::size_t from = std::max(scanned_, start_);
    const void* found = from < bytes_.size() ? std::memchr(bytes_.data() + from, 0, bytes_.size() - from) : nullptr;
    if (!found) {
        scanned_ = bytes_.size();
        return std::nullopt;
    }
    const std::size_t zero = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes_.data());
    std::vector<std::uint8_t> message(bytes_.begin() + static_cast<std::ptrdiff_t>(start_),
                                      bytes_.begin() + static_cast<std::ptrdiff_t>(zero));
    // For "ab", zero, "cd" the message is "ab" and both indexes become 3. Two zeros in a row give
    // an empty message.
    start_ = zero + 1;
    scanned_ = start_;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = scanned_ = 0;
    }
    return message;
}

// A length of exactly kMaxXmlMessage still passes.
bool SocketReadBuffer::xml_message_too_long() const { return size() > kMaxXmlMessage; }

void SocketReadBuffer::clear() {
    // A large buffer goes back; a small one is kept for the next bytes.
    if (bytes_.capacity() > (std::size_t{1} << 20)) std::vector<std::uint8_t>().swap(bytes_);
    else bytes_.clear();
    start_ = scanned_ = 0;
}

}  // namespace pennon_core
