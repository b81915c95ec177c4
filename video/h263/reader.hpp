#pragma once
// The H.263 bit reader: most significant bit first over one frame's bytes, with
// transactions that rewind to any earlier position of the frame.
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "base/try.hpp"
#include "video/h263/error.hpp"

namespace h263_decoder::parser {

template <class T>
using Result = std::expected<T, error::Error>;

// One entry of a tree table: a fork names the entries for bits 0 and 1.
template <class T>
struct VlcEntry {
    bool is_fork = false;
    std::uint16_t zero = 0;
    std::uint16_t one = 0;
    T value{};
};

// A tree table with a flat lookup of its longest code's length beside it:
// the lookup answers in one step wherever that many bits remain.
template <class T>
struct VlcTable {
    struct Flat {
        T value{};
        std::uint8_t bits = 0;
    };
    std::vector<VlcEntry<T>> tree;
    std::vector<Flat> flat;
    unsigned depth = 0;
};

class H263Reader {
public:
    explicit H263Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint64_t position() const { return pos_; }
    std::uint64_t bits_left() const { return data_.size() * 8 - pos_; }
    // The frame's bytes and a move to any bit of them, for loops that keep
    // their own bit cache in registers.
    std::span<const std::uint8_t> bytes() const { return data_; }
    void seek(std::uint64_t position) { pos_ = position; }

    // The next n bits (1..32), first bit most significant.
    Result<std::uint32_t> read_bits(unsigned n) {
        auto v = peek_bits(n);
        if (v) pos_ += n;
        return v;
    }
    Result<bool> read_bit() {
        if (pos_ >= data_.size() * 8) return std::unexpected(error::Error::end_of_input());
        bool b = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        ++pos_;
        return b;
    }
    Result<std::uint32_t> peek_bits(unsigned n) const {
        if (n != 0 && n <= 32 && (pos_ >> 3) + 8 <= data_.size()) {
            std::uint64_t word;
            std::memcpy(&word, data_.data() + (pos_ >> 3), 8);
            word = __builtin_bswap64(word) << (pos_ & 7);
            return static_cast<std::uint32_t>(word >> (64 - n));
        }
        return peek_bits_slow(n);
    }
    // The next 32 bits when at least 8 bytes remain (false otherwise), for
    // hot loops that decode several fields from one read.
    bool peek_word(std::uint32_t& out) const {
        if ((pos_ >> 3) + 8 > data_.size()) return false;
        std::uint64_t word;
        std::memcpy(&word, data_.data() + (pos_ >> 3), 8);
        out = static_cast<std::uint32_t>((__builtin_bswap64(word) << (pos_ & 7)) >> 32);
        return true;
    }
    // Moves past n (at most 32) bits of a word peek_word gave.
    void advance_in_word(unsigned n) { pos_ += n; }
    Result<void> skip_bits(std::uint64_t n) {
        if (n > bits_left()) return std::unexpected(error::Error::end_of_input());
        pos_ += n;
        return {};
    }

    template <class T>
    Result<T> read_vlc(std::span<const VlcEntry<T>> table) {
        std::size_t i = 0;
        for (;;) {
            if (i >= table.size()) return std::unexpected(error::Error::of(error::Kind::InternalDecoderError));
            const auto& e = table[i];
            if (!e.is_fork) return e.value;
            auto bit = PENNON_TRY(read_bit());
            i = bit ? e.one : e.zero;
        }
    }

    template <class T>
    Result<T> read_vlc(const VlcTable<T>& table) {
        if (bits_left() >= table.depth) {
            auto bits = peek_bits(table.depth);
            const auto& f = table.flat[*bits];
            pos_ += f.bits;
            return f.value;
        }
        return read_vlc(std::span<const VlcEntry<T>>(table.tree));
    }

    // The Annex D reversible motion vector code: one component in half pixels.
    Result<std::int16_t> read_umv();

    // Bit offset of the next start code (16 zeros and a one) within the next
    // byte boundary plus one, or none. The position is unchanged.
    Result<std::optional<unsigned>> recognize_start_code() const;

    // Runs a step; on error the position goes back to where it began.
    template <class F>
    auto with_transaction(F&& step) -> decltype(step(*this)) {
        auto saved = pos_;
        auto r = step(*this);
        if (!r) pos_ = saved;
        return r;
    }
    // As with_transaction, and also rewinds when the step found nothing.
    template <class F>
    auto with_transaction_union(F&& step) -> decltype(step(*this)) {
        auto saved = pos_;
        auto r = step(*this);
        if (!r || !*r) pos_ = saved;
        return r;
    }
    template <class F>
    auto with_lookahead(F&& step) -> decltype(step(*this)) {
        auto saved = pos_;
        auto r = step(*this);
        pos_ = saved;
        return r;
    }
    // The whole frame stays in memory, so committing only keeps the position.
    void commit() {}

private:
    Result<std::uint32_t> peek_bits_slow(unsigned n) const;

    std::span<const std::uint8_t> data_;
    std::uint64_t pos_ = 0;
};

}  // namespace h263_decoder::parser
