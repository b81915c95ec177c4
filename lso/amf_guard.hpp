#pragma once
// Nesting-depth pre-scan of AMF data: walks a value's structure with an explicit
// stack, without building it, so that deeply nested input is refused before any
// recursive reader sees it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lso/value.hpp"

namespace lso_codec::amf_guard {

// min((free native stack - 128 KiB) / 1 KiB, 1024) levels, or 128 when the
// stack bound is unknown.
std::size_t default_budget();

class Scan {
public:
    explicit Scan(std::size_t budget = default_budget()) : budget_(budget) {}

    // Walks one value at the cursor and moves the cursor past it. False when the
    // nesting would exceed the budget or the data runs out (or cannot be walked).
    // Successive calls belong to one document: AMF3 class definitions carry over.
    bool value(Bytes& cursor, bool amf3);

    std::size_t budget() const { return budget_; }

private:
    struct Trait {
        std::uint32_t sealed;
        bool dynamic;
        bool external;
    };
    enum class Kind : std::uint8_t { Amf0Members, Amf0Values, Amf3Assoc, Amf3Values, Amf3Dynamic };
    struct Frame {
        Kind kind;
        std::uint64_t remaining;  // values left (Values), or the dense count after the named part (Assoc)
        std::size_t child_depth;
    };

    bool one(Bytes& in, bool amf3, std::size_t depth);
    bool one_amf0(Bytes& in, std::size_t depth);
    bool one_amf3(Bytes& in, std::size_t depth);
    bool push(Kind kind, std::uint64_t remaining, std::size_t child_depth);

    std::size_t budget_;
    std::vector<Trait> traits_;
    std::vector<Frame> stack_;
};

// The same pre-scan over a whole shared-object file.
bool lso_within_depth(Bytes file, std::size_t budget = default_budget());

}  // namespace lso_codec::amf_guard
