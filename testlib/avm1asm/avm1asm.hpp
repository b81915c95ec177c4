#pragma once
// An AVM1 assembler for tests: one action a line, named as the action reader
// names them, with typed push operands, labels, nested function, With and Try
// bodies, and raw bytes. `assemble_movie` adds directives that lay the blocks
// out as frame scripts, initialisation scripts, clip events and button
// conditions of a movie. The syntax is in README.md. Test support only.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace avm1asm {

using Bytes = std::vector<std::uint8_t>;

// What went wrong and on which line (1-based) of the source.
struct AsmError {
    int line = 0;
    std::string message;
    std::string to_string() const { return "line " + std::to_string(line) + ": " + message; }
};

// One action block, exactly as written (no End is added). Directive lines
// are errors here.
std::expected<Bytes, AsmError> assemble_block(std::string_view source);

// A whole movie file (stored, uncompressed). `version` applies until a
// `.version` directive says otherwise. Every block it writes ends with End.
std::expected<Bytes, AsmError> assemble_movie(std::string_view source, std::uint8_t version = 10);

}  // namespace avm1asm
