/*
 * Splits assembly source into lines of typed tokens in one left-to-right pass, with no lexical
 * state carried from line to line, so a string cannot span a newline. The first character picks
 * the token's kind: a quote, then a digit or a sign that leads into a number, then other word
 * characters, with anything left over becoming one-character punctuation. Numbers are passed on as
 * unparsed text, while string escapes are decoded here. The first malformed string ends the call
 * with its line number, and the lines gathered so far are dropped.
 */
#include <cctype>

#include "avm1asm/source.hpp"

namespace avm1asm::detail {
namespace {

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// -1 marks a non-digit, so the \x escape can treat a bad digit and the end of the line alike.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::expected<std::vector<Line>, AsmError> tokenize(std::string_view source) {
    std::vector<Line> out;
    int number = 0;
    std::size_t pos = 0;
    // With `<=`, an empty source still gets one pass, as does the empty stretch after a final
    // newline; `pos` then moves past the size and ends the loop.
    while (pos <= source.size()) {
        std::size_t eol = source.find('\n', pos);
        if (eol == std::string_view::npos) eol = source.size();
        const std::string_view text = source.substr(pos, eol - pos);
        pos = eol + 1;
        Line line{++number, {}};
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == ';') {
                break;
            } else if (c == '"') {
                std::string s;
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    char ch = text[i++];
                    if (ch == '"') {
                        closed = true;
                        break;
                    }
                    if (ch != '\\') {
                        s += ch;
                        continue;
                    }
                    // A backslash that ends the line leaves `closed` false, so it is reported as
                    // an unterminated string.
                    if (i >= text.size()) break;
                    ch = text[i++];
                    switch (ch) {
                        case 'n': s += '\n'; break;
                        case 'r': s += '\r'; break;
                        case 't': s += '\t'; break;
                        case '\\': s += '\\'; break;
                        case '"': s += '"'; break;
                        case 'x': {
                            const int hi = i < text.size() ? hex_value(text[i]) : -1;
                            const int lo = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
                            if (hi < 0 || lo < 0) return std::unexpected(AsmError{number, "bad \\x escape"});
                            if (hi == 0 && lo == 0)
                                return std::unexpected(AsmError{number, "a string cannot hold NUL"});
                            // \x41 gives 4 * 16 + 1 = 65, which is 'A'.
                            s += static_cast<char>(hi * 16 + lo);
                            i += 2;
                            break;
                        }
                        default: return std::unexpected(AsmError{number, std::string("unknown escape \\") + ch});
                    }
                }
                if (!closed) return std::unexpected(AsmError{number, "unterminated string"});
                line.tokens.push_back({Token::Kind::String, std::move(s)});
            } else if (digit(c) || ((c == '-' || c == '+') && i + 1 < text.size() &&
                                    (digit(text[i + 1]) || text[i + 1] == '.' || text[i + 1] == 'I'))) {
                // Numbers: decimal, 0x hex, exponents, "-Infinity".
                std::size_t j = i + 1;
                // In hex an 'e' is a digit, not an exponent: 0x1e-3 splits into 0x1e and -3, while
                // 1e-3 stays one token.
                const bool hex = text.substr(i).starts_with("0x") || text.substr(i).starts_with("0X");
                while (j < text.size()) {
                    const char ch = text[j];
                    const bool exp_sign =
                        (ch == '+' || ch == '-') && !hex && (text[j - 1] == 'e' || text[j - 1] == 'E');
                    // Letters are taken without checking, so 12abc comes out as a single Number
                    // token.
                    if (!word_char(ch) && ch != '.' && !exp_sign) break;
                    ++j;
                }
                line.tokens.push_back({Token::Kind::Number, std::string(text.substr(i, j - i))});
                i = j;
            } else if (word_char(c)) {
                std::size_t j = i + 1;
                while (j < text.size() && word_char(text[j])) ++j;
                line.tokens.push_back({Token::Kind::Word, std::string(text.substr(i, j - i))});
                i = j;
            } else {
                line.tokens.push_back({Token::Kind::Punct, std::string(1, c)});
                ++i;
            }
        }
        // Blank and comment-only lines are left out but were counted, so `number` still matches
        // the source.
        if (!line.tokens.empty()) out.push_back(std::move(line));
    }
    return out;
}

}  // namespace avm1asm::detail
