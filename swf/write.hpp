#pragma once
// The SWF writer: the file header, the stage rectangle in the fewest bits, and
// stored, zlib or LZMA bodies.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "swf/container.hpp"
#include "swf/error.hpp"
#include "swf/value_types.hpp"

namespace swf::write {

// An output byte sink. write() takes some of the bytes and says how many; 0
// accepted means the sink is full. An IoError of kind Interrupted is retried.
class Sink {
public:
    virtual ~Sink() = default;
    virtual Result<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;
};

class VectorSink final : public Sink {
public:
    Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
    std::vector<std::uint8_t> data;
};

// Write-all semantics over a sink ("failed to write whole buffer" when it stops
// accepting bytes).
Result<void> write_all(Sink& sink, std::span<const std::uint8_t> bytes);

// Writes bits most significant first; flush() pads the last byte with zeros.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void write_bit(bool bit) { write_ubits(1, bit ? 1u : 0u); }
    void write_ubits(std::uint32_t n, std::uint32_t value);
    void write_sbits(std::uint32_t n, std::int32_t value) { write_ubits(n, static_cast<std::uint32_t>(value)); }
    void flush();

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0;
    std::uint32_t count_ = 0;
};

// The record writer over an output byte vector.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void write_u8(std::uint8_t v) { out_.push_back(v); }
    void write_u16(std::uint16_t v);
    void write_u32(std::uint32_t v);
    void write_rectangle(const Rectangle<Twips>& r);
    std::vector<std::uint8_t>& output() { return out_; }

private:
    std::vector<std::uint8_t>& out_;
};

// The signed bit count of a value: 0 for 0, 1 for -1, else 2 + the index of the
// highest set bit of the value (of its complement when negative).
std::uint32_t count_sbits(std::int32_t n);

Result<void> write_swf(const Header& header, Sink& sink);
Result<void> write_zlib_swf(Sink& sink, std::span<const std::uint8_t> data);
Result<void> write_lzma_swf(Sink& sink, std::span<const std::uint8_t> data);

}  // namespace swf::write
