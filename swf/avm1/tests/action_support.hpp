#pragma once
// Test support: writes action blocks, captures the decoder's log lines, and
// prints decoded blocks (nested bodies included) as text.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log_writer.hpp"
#include "swf/avm1/read.hpp"

namespace bytecode_test {

struct Actions {
    std::vector<std::uint8_t> bytes;

    // A short action (no length).
    Actions& op(std::uint8_t code) {
        bytes.push_back(code);
        return *this;
    }
    // A long action whose declared length is its payload's size.
    Actions& action(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
        return action_declaring(code, static_cast<std::uint16_t>(payload.size()), payload);
    }
    Actions& action_declaring(std::uint8_t code, std::uint16_t length, const std::vector<std::uint8_t>& payload) {
        bytes.push_back(code);
        bytes.push_back(length & 0xFF);
        bytes.push_back(length >> 8);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // An action whose bodies follow its declared fields, as compilers write
    // DefineFunction, DefineFunction2, With and Try: the declared length
    // covers the fields only.
    Actions& action_with_bodies(std::uint8_t code, const std::vector<std::uint8_t>& fields,
                                const std::vector<std::uint8_t>& bodies) {
        action(code, fields);
        return raw(bodies);
    }
    Actions& raw(const std::vector<std::uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    std::size_t size() const { return bytes.size(); }
};

// Payload pieces.
struct Payload {
    std::vector<std::uint8_t> bytes;
    Payload& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Payload& u16(std::uint16_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
        return *this;
    }
    Payload& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Payload& str(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    Payload& raw(const std::vector<std::uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Payload& block(const Actions& a) { return raw(a.bytes); }
    operator const std::vector<std::uint8_t>&() const { return bytes; }
};

// Collects the log lines written while it lives ("target: message").
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

// Decodes a whole block (to its end, or to the first error) and prints each
// action on its own line; nested bodies are printed indented, decoded the same
// way. At most `depth` levels of nesting are followed.
std::string describe_block(std::span<const std::uint8_t> block, int depth = 8);
std::string describe_action(const swf::avm1::types::Action& action, int depth = 8, int indent = 0);

}  // namespace bytecode_test
