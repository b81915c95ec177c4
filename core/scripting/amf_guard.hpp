#pragma once
// Refuses AMF data that nests deeper than the native stack left on this
// thread allows, before a recursive decoder sees it. The scan never recurses,
// builds no values and accepts what it cannot follow (the decoder reports it).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pennon_core::amf_guard {

enum class Mode : std::uint8_t { Amf0 = 0, Amf3 = 1 };

class Scan {
public:
    // The budget from the stack guard's lines of the calling thread.
    explicit Scan(std::span<const std::uint8_t> data);
    Scan(std::span<const std::uint8_t> data, std::uint32_t budget);

    // Scans one value; false only when it nests deeper than the budget.
    bool value(Mode mode);
    // Skips one AMF3 string: 2 when the data ends inside it, 1 for an inline
    // empty string, 0 otherwise.
    int amf3_bytes();

    std::size_t position() const noexcept { return pos_; }
    bool ended() const noexcept { return ended_; }
    std::uint32_t budget() const noexcept { return budget_; }
    // Moves on `n` bytes; false (and ended) when they run past the end.
    bool skip(std::uint64_t n);
    std::size_t remaining() const noexcept { return data_.size() - pos_; }

private:
    struct Traits {
        std::uint64_t sealed;
        bool dynamic;
        bool externalizable;
    };
    struct Frame {
        std::uint8_t kind;
        std::uint8_t flag;
        std::uint64_t count;
    };
    bool read_u8(std::uint8_t& out);
    bool read_be(int bytes, std::uint64_t& out);
    bool read_u29(std::uint32_t& out);
    // One value of the format; false when a push went past the budget.
    bool amf0_value();
    bool amf3_value();
    bool push(Frame frame);

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::uint32_t budget_;
    std::vector<Traits> traits_;
    std::vector<Frame> frames_;
    bool ended_ = false;
};

// Whether every value of a shared-object file is within the budget.
bool lso_within_depth(std::span<const std::uint8_t> file);
bool lso_within_depth(std::span<const std::uint8_t> file, std::uint32_t budget);

// Logs a refusal: the first in the process as an error, the rest at debug level.
void log_refused(std::string_view what, std::string_view why);

}  // namespace pennon_core::amf_guard
