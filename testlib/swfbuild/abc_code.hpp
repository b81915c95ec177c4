#pragma once
// Assembles method-body code for tests: opcodes with their u30, s24 and byte
// operands, and branches to labels placed before or after them (their 24-bit
// offsets are filled in when the code is taken).
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace swfbuild {

class CodeWriter {
public:
    using Label = std::size_t;

    CodeWriter& op(std::uint8_t opcode) {
        code_.push_back(opcode);
        return *this;
    }
    CodeWriter& u8(std::uint8_t v) {
        code_.push_back(v);
        return *this;
    }
    CodeWriter& u30(std::uint32_t v) {
        do {
            std::uint8_t b = v & 0x7F;
            v >>= 7;
            if (v) b |= 0x80;
            code_.push_back(b);
        } while (v);
        return *this;
    }
    CodeWriter& s24(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        code_.push_back(u & 0xFF);
        code_.push_back((u >> 8) & 0xFF);
        code_.push_back((u >> 16) & 0xFF);
        return *this;
    }
    // An opcode and one u30 operand (registers, pool indices, counts).
    CodeWriter& op(std::uint8_t opcode, std::uint32_t a) { return op(opcode).u30(a); }
    CodeWriter& op(std::uint8_t opcode, std::uint32_t a, std::uint32_t b) { return op(opcode).u30(a).u30(b); }

    Label label() {
        labels_.push_back(-1);
        return labels_.size() - 1;
    }
    // Places the label at the current offset.
    CodeWriter& bind(Label l) {
        labels_.at(l) = static_cast<std::int64_t>(code_.size());
        return *this;
    }
    // A branch opcode whose s24 offset, counted from the end of the
    // instruction, reaches the label.
    CodeWriter& branch(std::uint8_t opcode, Label l) {
        op(opcode);
        fixups_.emplace_back(code_.size(), l);
        return s24(0);
    }
    std::size_t offset() const { return code_.size(); }

    std::vector<std::uint8_t> take() const {
        std::vector<std::uint8_t> out = code_;
        for (const auto& [at, l] : fixups_) {
            if (labels_.at(l) < 0) throw std::logic_error("unbound label");
            const auto off = static_cast<std::uint32_t>(labels_[l] - static_cast<std::int64_t>(at + 3));
            out[at] = off & 0xFF;
            out[at + 1] = (off >> 8) & 0xFF;
            out[at + 2] = (off >> 16) & 0xFF;
        }
        return out;
    }

private:
    std::vector<std::uint8_t> code_;
    std::vector<std::int64_t> labels_;
    std::vector<std::pair<std::size_t, Label>> fixups_;
};

}  // namespace swfbuild
