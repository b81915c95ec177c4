// Reads arbitrary bytes as an ABC file and decodes every method body; the
// bytes are also decoded as code from their first byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "swf/avm2/read.hpp"

namespace {

void decode_code(std::span<const std::uint8_t> code) {
    swf::avm2::read::Reader r(code);
    while (!r.empty()) {
        const std::size_t before = r.remaining();
        auto op = r.read_op();
        if (r.remaining() >= before) std::abort();
        if (!op) {
            // Running out leaves the cursor at the end.
            if (op.error().is<swf::error::AbcParseError::UnexpectedEof>() && !r.empty()) std::abort();
            // An illegal opcode is skipped to find more instructions.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    swf::avm2::read::Reader reader(bytes);
    if (auto abc = reader.read()) {
        if (abc->classes.size() != abc->instances.size()) std::abort();
        for (std::size_t i = 0; i < abc->method_bodies.size(); ++i) {
            const auto& body = abc->method_bodies[i];
            if (abc->methods.at(body.method.value).body->value != i) std::abort();
            decode_code(body.code);
        }
    }
    decode_code(bytes);
    return 0;
}
