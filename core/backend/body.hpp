#pragma once
// The bytes of a whole response body: a vector the body owns, a block of the
// process allocator (a network body, which a ByteArray can take over as its
// own storage), or a read-only view of bytes someone else keeps alive (a kept
// file mapped into memory), so that a large body can be handed over without
// copying it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "memory/admission.hpp"

namespace pennon_core {

class Body {
public:
    Body() = default;
    // An owned body (implicit: every vector of bytes is one).
    Body(std::vector<std::uint8_t> bytes) : owned_(std::move(bytes)) {}  // NOLINT(google-explicit-constructor)
    // `bytes` stay valid for as long as `keeper` lives; copies share it.
    static Body viewing(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keeper);
    // Over a block of the process allocator (its length is the body);
    // copies share it.
    static Body of_block(pennon_memory::admission::Buffer<std::uint8_t> block);

    const std::uint8_t* data() const { return viewing_ ? view_.data() : owned_.data(); }
    std::size_t size() const { return viewing_ ? view_.size() : owned_.size(); }
    bool empty() const { return size() == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    std::span<const std::uint8_t> bytes() const { return {data(), size()}; }
    operator std::span<const std::uint8_t>() const { return bytes(); }  // NOLINT(google-explicit-constructor)
    // Whether the bytes are a view (their keeper is held): a kept file's, or
    // a block's.
    bool is_view() const { return viewing_; }
    // Whether the bytes are a block no copy of this body shares: take_block
    // hands it over without copying.
    bool owns_block() const { return block_ && block_.use_count() == 1; }

    // The bytes as a vector of their own: moved out of an owned body, copied
    // from a view. The body is empty afterwards.
    std::vector<std::uint8_t> take();
    // The bytes as a block of their own: the body's block moved out when no
    // copy shares it, else a copy in a block memory admission granted
    // (`what` names it in a refusal); none when refused. The body is empty
    // afterwards either way.
    std::optional<pennon_memory::admission::Buffer<std::uint8_t>> take_block(std::string_view what);
    // For code that keeps a vector: a copy (a move from an owned temporary).
    operator std::vector<std::uint8_t>() const& { return {begin(), end()}; }  // NOLINT
    operator std::vector<std::uint8_t>() && { return take(); }                // NOLINT
    // Lets go of the bytes (and of the view's keeper).
    void clear();

    friend bool operator==(const Body& a, const Body& b);
    friend bool operator==(const Body& a, const std::vector<std::uint8_t>& b);

private:
    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> view_;
    std::shared_ptr<const void> keeper_;
    // A block's body is a view of the block it holds (shared by copies).
    std::shared_ptr<pennon_memory::admission::Buffer<std::uint8_t>> block_;
    bool viewing_ = false;
};

}  // namespace pennon_core
