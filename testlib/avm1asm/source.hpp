#pragma once
// The assembler's source model: lines cut into tokens, and the block
// assembler over a run of lines. Internal to avm1asm.
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "avm1asm/avm1asm.hpp"

namespace avm1asm::detail {

struct Token {
    enum class Kind { Word, String, Number, Punct };
    Kind kind = Kind::Word;
    std::string text;  // a string's text has its escapes resolved
};

struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

// Cuts a source into its non-empty lines (comments start with ';' outside
// strings).
std::expected<std::vector<Line>, AsmError> tokenize(std::string_view source);

// Assembles lines [begin, end) as one block.
std::expected<Bytes, AsmError> assemble_lines(const std::vector<Line>& lines, std::size_t begin, std::size_t end);

}  // namespace avm1asm::detail
