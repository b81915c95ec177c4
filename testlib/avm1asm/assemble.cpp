/*
 * Turns tokenized lines of AVM1 assembly into bytecode by recursive descent, with one instruction
 * to a line and braces for nested bodies. A cursor reads the tokens of one line, while the
 * assembler keeps a single line position that nested blocks share and advance. Each block is built
 * in two passes: its lines become byte chunks first, then branches to labels get their offsets
 * once the chunk sizes are known. Errors travel as an exception carrying a line number and become
 * an error value at the boundary, so half-built output is dropped.
 */
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

#include "avm1asm/source.hpp"
#include "base/try.hpp"
#include "swf/avm1/opcode.hpp"

namespace avm1asm::detail {
namespace {

// Thrown inside this file only; assemble_lines turns it into an AsmError.
struct Fail {
    // The source line to blame, which for a missing '}' is the line that opened the body rather
    // than the last line read.
    int line;
    std::string message;
};

// Being noreturn, this can end a branch that has no value to give, and code after a failed check
// may rely on the check having held.
[[noreturn]] void fail(int line, std::string message) { throw Fail{line, std::move(message)}; }

// When `integral` is set, both `i` and `d` hold the value, so a caller that wants a double can
// read `d` without looking at the flag. Otherwise `i` stays 0 and just `d` counts.
struct Number {
    bool integral = false;
    std::int64_t i = 0;
    double d = 0;
};

// Tries an exact integer first and falls back to floating point, so "12" comes back integral while
// "1.5" and "1e3" don't. Returns nullopt when some of the text is left over.
std::optional<Number> parse_number(std::string_view text) {
    if (text == "NaN") return Number{false, 0, std::numeric_limits<double>::quiet_NaN()};
    if (text == "Infinity" || text == "+Infinity") return Number{false, 0, std::numeric_limits<double>::infinity()};
    if (text == "-Infinity") return Number{false, 0, -std::numeric_limits<double>::infinity()};
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    const bool hex = body.starts_with("0x") || body.starts_with("0X");
    if (hex) body.remove_prefix(2);
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude, hex ? 16 : 10);
    // The whole text must be used up: for "1.5" from_chars stops at the dot, and the value goes on
    // to strtod. The limit of 2^62 keeps the cast and the negation below from overflowing; a
    // larger decimal is read as a double, a larger hex number is refused.
    if (ec == std::errc() && end == body.data() + body.size() && !body.empty() && magnitude <= std::uint64_t{1} << 62) {
        const auto v = static_cast<std::int64_t>(magnitude);
        return Number{true, negative ? -v : v, static_cast<double>(negative ? -v : v)};
    }
    if (hex) return std::nullopt;
    // strtod needs a terminating zero, which a string_view doesn't promise. The copy is of `text`,
    // not `body`, so the sign is still there.
    const std::string copy(text);
    char* stop = nullptr;
    const double d = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size()) return std::nullopt;
    return Number{false, 0, d};
}

void put_u8(Bytes& b, std::uint8_t v) { b.push_back(v); }
// Low byte first: 0x1234 is written as 34 12.
void put_u16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// No length is written, so the zero byte is what marks where the string ends.
void put_str(Bytes& b, std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
void put_bytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Maps action names to codes, built from the opcode list on the first call. The keys are views of
// string literals made by the macro, so they stay valid, and the table is deliberately left
// allocated so that no destructor runs at exit.
const std::unordered_map<std::string_view, std::uint8_t>& opcodes() {
    static const auto* table = [] {
        auto* t = new std::unordered_map<std::string_view, std::uint8_t>;
#define SWF_AVM1_X(name, code) t->emplace(#name, std::uint8_t{code});
        SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
        return t;
    }();
    return *table;
}

// One named bit for Cursor::flags. The bits in each table must fit the field the result is cast
// to: 16 bits for the function flags, 8 for the GetUrl2 flags.
struct FlagName {
    std::string_view name;
    std::uint32_t bit;
};
constexpr FlagName kFunctionFlags[] = {
    {"PreloadThis", 0x1},       {"SuppressThis", 0x2},   {"PreloadArguments", 0x4},
    {"SuppressArguments", 0x8}, {"PreloadSuper", 0x10},  {"SuppressSuper", 0x20},
    {"PreloadRoot", 0x40},      {"PreloadParent", 0x80}, {"PreloadGlobal", 0x100},
};
constexpr FlagName kGetUrl2Flags[] = {{"Get", 0x1}, {"Post", 0x2}, {"TargetIsClip", 0x40}, {"LoadVariables", 0x80}};

// The tokens of one line, read left to right.
class Cursor {
public:
    // `start` skips tokens already dealt with: body() passes 1 to resume just after a closing '}'.
    // The line is held by reference and must outlive the cursor.
    explicit Cursor(const Line& line, std::size_t start = 0) : line_(line), i_(start) {}

    int number() const { return line_.number; }
    bool at_end() const { return i_ >= line_.tokens.size(); }
    // Returns null past the end of the line, so callers test the pointer before they look at the
    // token.
    const Token* peek(std::size_t ahead = 0) const {
        return i_ + ahead < line_.tokens.size() ? &line_.tokens[i_ + ahead] : nullptr;
    }
    const Token& next(std::string_view what) {
        if (at_end()) fail(number(), "expected " + std::string(what));
        return line_.tokens[i_++];
    }
    // Consumes the token on a match and leaves the cursor alone otherwise. Callers use this to try
    // alternatives, and to skip an optional comma by ignoring the result.
    bool punct(char c) {
        const Token* t = peek();
        if (!t || t->kind != Token::Kind::Punct || t->text[0] != c) return false;
        ++i_;
        return true;
    }
    void expect_punct(char c) {
        if (!punct(c)) fail(number(), std::string("expected '") + c + "'" + found());
    }
    bool word(std::string_view w) {
        const Token* t = peek();
        if (!t || t->kind != Token::Kind::Word || t->text != w) return false;
        ++i_;
        return true;
    }
    void expect_end() {
        if (!at_end()) fail(number(), "unexpected '" + peek()->text + "'");
    }
    std::string found() const { return at_end() ? " at the end of the line" : ", found '" + peek()->text + "'"; }

    std::string string(std::string_view what) {
        const Token& t = next(what);
        if (t.kind != Token::Kind::String) fail(number(), "expected " + std::string(what) + ", found '" + t.text + "'");
        return t.text;
    }
    // A name: a quoted string or a bare word.
    std::string name(std::string_view what) {
        const Token& t = next(what);
        if (t.kind != Token::Kind::String && t.kind != Token::Kind::Word)
            fail(number(), "expected " + std::string(what) + ", found '" + t.text + "'");
        return t.text;
    }
    // Both bounds are inclusive. Hex is accepted, but "1.0" is refused because parse_number
    // doesn't report it as integral. Callers cast the result to a narrower type, so the bounds
    // they pass must fit that type.
    std::int64_t integer(std::string_view what, std::int64_t min, std::int64_t max) {
        const Token& t = next(what);
        auto n = t.kind == Token::Kind::Number ? parse_number(t.text) : std::nullopt;
        if (!n || !n->integral) fail(number(), "expected " + std::string(what) + ", found '" + t.text + "'");
        if (n->i < min || n->i > max)
            fail(number(), std::string(what) + " " + t.text + " is out of range " + std::to_string(min) + ".." +
                               std::to_string(max));
        return n->i;
    }
    // `r:N`
    std::optional<std::uint8_t> register_operand() {
        // Looks two tokens ahead before consuming, so a parameter or catch variable that is simply
        // called r, with no colon after it, is left for name() to read. Once the colon is seen, a
        // bad number is an error and not a nullopt.
        const Token* t = peek();
        const Token* colon = peek(1);
        if (!t || t->kind != Token::Kind::Word || t->text != "r" || !colon || colon->text != ":") return std::nullopt;
        i_ += 2;
        return static_cast<std::uint8_t>(integer("a register number", 0, 255));
    }
    // Names or numbers joined by '|'.
    std::uint32_t flags(std::span<const FlagName> names, std::uint32_t max) {
        // At least one flag is needed, and names and numbers may be mixed: "Get|LoadVariables"
        // gives 0x1 | 0x80 = 0x81. `max` limits each number; names rely on their table.
        std::uint32_t bits = 0;
        do {
            const Token& t = next("a flag");
            if (t.kind == Token::Kind::Number) {
                auto n = parse_number(t.text);
                if (!n || !n->integral || n->i < 0 || n->i > max) fail(number(), "bad flag value '" + t.text + "'");
                bits |= static_cast<std::uint32_t>(n->i);
                // In a do-while, continue goes to the condition, so a '|' after a number is still
                // consumed and the loop goes on.
                continue;
            }
            bool known = false;
            for (const auto& f : names) {
                if (f.name == t.text) {
                    bits |= f.bit;
                    known = true;
                }
            }
            if (!known) fail(number(), "unknown flag '" + t.text + "'");
        } while (punct('|'));
        return bits;
    }

private:
    // A reference member makes the cursor copyable but not assignable, which is why body()
    // replaces `after` with emplace.
    const Line& line_;
    std::size_t i_;
};

// Appends one value as a type byte followed by its data. Plain literals choose their own type,
// while a prefix such as i:, d: or f: forces one, so 1 is pushed as an integer and d:1 as a
// double.
void push_operand(Cursor& c, Bytes& out) {
    const Token& t = c.next("a push value");
    const int line = c.number();
    if (t.kind == Token::Kind::String) {
        put_u8(out, 0);
        put_str(out, t.text);
        return;
    }
    // The high 32-bit word goes first, though each word is itself low byte first. 1.0 is
    // 0x3FF0000000000000 and becomes 06, then 00 00 F0 3F, then 00 00 00 00.
    auto put_double = [&](double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        put_u8(out, 6);
        put_u32(out, static_cast<std::uint32_t>(bits >> 32));
        put_u32(out, static_cast<std::uint32_t>(bits));
    };
    auto number_after_colon = [&](std::string_view kind) {
        c.expect_punct(':');
        const Token& v = c.next(kind);
        // Words are let through to the parser so that d:NaN and f:Infinity work; other words fail
        // there unless strtod knows them.
        auto n = (v.kind == Token::Kind::Number || v.kind == Token::Kind::Word) ? parse_number(v.text) : std::nullopt;
        if (!n) fail(line, "expected " + std::string(kind) + ", found '" + v.text + "'");
        return *n;
    };
    if (t.kind == Token::Kind::Number) {
        auto n = parse_number(t.text);
        if (!n) fail(line, "bad number '" + t.text + "'");
        // A whole number outside the 32-bit range is pushed as a double instead of failing:
        // 3000000000 takes the other branch. With the i: prefix the same number is an error.
        if (n->integral && n->i >= INT32_MIN && n->i <= INT32_MAX && t.text.find('.') == std::string::npos) {
            put_u8(out, 7);
            put_u32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(n->i)));
        } else {
            put_double(n->d);
        }
        return;
    }
    if (t.kind != Token::Kind::Word) fail(line, "expected a push value, found '" + t.text + "'");
    if (t.text == "true" || t.text == "false") {
        put_u8(out, 5);
        put_u8(out, t.text == "true" ? 1 : 0);
    } else if (t.text == "null") {
        put_u8(out, 2);
    } else if (t.text == "undefined") {
        put_u8(out, 3);
    } else if (t.text == "NaN" || t.text == "Infinity") {
        put_double(parse_number(t.text)->d);
    } else if (t.text == "i") {
        const Number n = number_after_colon("an integer");
        if (!n.integral || n.i < INT32_MIN || n.i > INT32_MAX) fail(line, "integer out of range");
        put_u8(out, 7);
        put_u32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(n.i)));
    } else if (t.text == "d") {
        put_double(number_after_colon("a number").d);
    } else if (t.text == "f") {
        put_u8(out, 1);
        put_u32(out, std::bit_cast<std::uint32_t>(static_cast<float>(number_after_colon("a number").d)));
    } else if (t.text == "r" || t.text == "c" || t.text == "c16") {
        // The prefix fixes the width of the index: c:300 is out of range, while c16:300 is written
        // as 09 2C 01. Registers and c take a single byte.
        const Number n = number_after_colon("an index");
        const std::int64_t max = t.text == "c16" ? 65535 : 255;
        if (!n.integral || n.i < 0 || n.i > max) fail(line, "index out of range 0.." + std::to_string(max));
        put_u8(out, t.text == "r" ? 4 : t.text == "c" ? 8 : 9);
        if (t.text == "c16") put_u16(out, static_cast<std::uint16_t>(n.i));
        else put_u8(out, static_cast<std::uint8_t>(n.i));
    } else {
        fail(line, "unknown push value '" + t.text + "'");
    }
}

// Needs at least two characters in `s`; hex_bytes ensures this by refusing tokens of odd length.
// The end check catches a pair like "4G", where from_chars succeeds after one digit.
std::uint8_t hex_byte_pair(int line, std::string_view s) {
    std::uint8_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + 2, v, 16);
    if (ec != std::errc() || end != s.data() + 2) fail(line, "bad hex byte '" + std::string(s) + "'");
    return v;
}

// Hex bytes: tokens of an even number of hex digits ("96 03 00" or "960300").
void hex_bytes(Cursor& c, Bytes& out) {
    // Reads to the end of the line, so the callers need no expect_end of their own. No tokens at
    // all is valid and adds nothing.
    while (!c.at_end()) {
        const Token& t = c.next("hex bytes");
        std::string_view s = t.text;
        if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
        if (t.kind == Token::Kind::String || t.kind == Token::Kind::Punct || s.empty() || s.size() % 2 != 0)
            fail(c.number(), "bad hex bytes '" + t.text + "'");
        for (std::size_t i = 0; i < s.size(); i += 2) out.push_back(hex_byte_pair(c.number(), s.substr(i, 2)));
    }
}

// Writes the code, a 16-bit payload length and the payload. Function, With and Try bodies are
// appended by the caller afterwards and aren't part of this length; their sizes are stored inside
// the payload.
void long_action(Bytes& out, std::uint8_t code, const Bytes& payload, int line) {
    if (payload.size() > 0xFFFF) fail(line, "action too long");
    put_u8(out, code);
    put_u16(out, static_cast<std::uint16_t>(payload.size()));
    put_bytes(out, payload);
}

std::uint16_t body_size(const Bytes& body, int line) {
    if (body.size() > 0xFFFF) fail(line, "body longer than 65535 bytes");
    return static_cast<std::uint16_t>(body.size());
}

class Assembler {
public:
    // Covers the half-open range [begin, end) of `lines`, which is kept by reference.
    Assembler(const std::vector<Line>& lines, std::size_t begin, std::size_t end)
        : lines_(lines), pos_(begin), end_(end) {}

    // The outermost block stops at the end of the range or at a '}'. Lines being left over means
    // the latter, a brace that closes nothing.
    Bytes top() {
        Bytes out = block(false, 0);
        if (pos_ < end_) fail(lines_[pos_].number, "unexpected '}'");
        return out;
    }

private:
    // One assembled line. For a branch to a label, `bytes` holds just the action code until
    // block() knows the distance; for other lines it is final, including the bodies nested in it.
    struct Item {
        Bytes bytes;                        // the action, or the branch's code
        std::optional<std::string> target;  // a branch to a label
        int line = 0;
    };

    // Reads the first token unchecked, so lines must not be empty.
    bool closes(const Line& line) const {
        return line.tokens[0].kind == Token::Kind::Punct && line.tokens[0].text == "}";
    }

    // Lines up to the closing '}' (left unread) or the end.
    Bytes block(bool nested, int open_line) {
        // Labels belong to this call. A nested body has its own set, so a branch can't reach a
        // label outside its own braces, and the same name may be used again inside them.
        std::vector<Item> items;
        std::map<std::string, std::size_t> labels;  // label -> index of the next item
        std::map<std::string, int> label_lines;
        for (;;) {
            if (pos_ >= end_) {
                if (nested) fail(open_line, "missing '}'");
                break;
            }
            const Line& line = lines_[pos_];
            if (closes(line)) break;
            // Must come before instruction(), which may recurse into block() and move pos_ past a
            // whole nested body.
            ++pos_;
            const auto& toks = line.tokens;
            if (toks.size() == 2 && toks[0].kind == Token::Kind::Word && toks[1].kind == Token::Kind::Punct &&
                toks[1].text == ":") {
                if (label_lines.contains(toks[0].text))
                    fail(line.number, "label '" + toks[0].text + "' already defined on line " +
                                          std::to_string(label_lines[toks[0].text]));
                // Stores an item index because byte offsets aren't known yet. A label after the
                // last instruction gets items.size(), and several labels may share one index.
                labels[toks[0].text] = items.size();
                label_lines[toks[0].text] = line.number;
                continue;
            }
            items.push_back(instruction(line));
        }
        // Branches are five bytes whatever their target.
        std::vector<std::size_t> offsets;
        std::size_t at = 0;
        for (const auto& item : items) {
            offsets.push_back(at);
            at += item.target ? 5 : item.bytes.size();
        }
        // The extra entry is the block's total length, the offset for a label at its very end.
        offsets.push_back(at);
        Bytes out;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const Item& item = items[k];
            if (!item.target) {
                put_bytes(out, item.bytes);
                continue;
            }
            auto found = labels.find(*item.target);
            if (found == labels.end()) fail(item.line, "unknown label '" + *item.target + "'");
            // The distance counts from the end of the branch. With a label at 0, a one-byte action
            // and then a Jump at 1, it is 0 - (1 + 5) = -6, written as FA FF. A branch to the very
            // next item gives 0.
            const auto delta =
                static_cast<std::int64_t>(offsets[found->second]) - static_cast<std::int64_t>(offsets[k] + 5);
            if (delta < INT16_MIN || delta > INT16_MAX) fail(item.line, "branch out of range");
            // One byte of code, two of length and two of distance: the five bytes that the offsets
            // above counted on.
            put_u8(out, item.bytes[0]);
            put_u16(out, 2);
            put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)));
        }
        return out;
    }

    // A body opened by '{' at the end of `c`'s line; leaves the closing line's
    // tokens after '}' to `after`.
    Bytes body(Cursor& c, std::optional<Cursor>& after) {
        c.expect_punct('{');
        c.expect_end();
        // A nested block returns just when it meets its '}', failing at the end of the range, so
        // pos_ is a valid line here.
        Bytes out = block(true, c.number());
        after.emplace(lines_[pos_], 1);
        ++pos_;
        return out;
    }

    // Expects pos_ to be past `line` already. Actions with a plain payload fill `p` and break to
    // the shared ending; those with bodies, labels or raw bytes return early because their output
    // is laid out differently.
    Item instruction(const Line& line) {
        Cursor c(line);
        const Token& head = c.next("an action");
        const int n = line.number;
        Item item;
        item.line = n;
        Bytes& out = item.bytes;
        if (head.kind != Token::Kind::Word) fail(n, "expected an action, found '" + head.text + "'");
        // The bytes aren't checked as actions and may hold several or a part of one. Their number
        // still counts toward label offsets.
        if (head.text == "Raw") {
            hex_bytes(c, out);
            return item;
        }
        if (head.text == "Op") {
            const auto code = static_cast<std::uint8_t>(c.integer("an action code", 0, 255));
            Bytes payload;
            hex_bytes(c, payload);
            // Codes from 0x80 up carry a length even when the payload is empty; lower ones are a
            // single byte with no room for data.
            if (code < 0x80) {
                if (!payload.empty()) fail(n, "a code below 0x80 has no payload");
                put_u8(out, code);
            } else {
                long_action(out, code, payload, n);
            }
            return item;
        }
        auto known = opcodes().find(head.text);
        if (known == opcodes().end()) fail(n, "unknown action '" + head.text + "'");
        const std::uint8_t code = known->second;
        const auto op = static_cast<swf::avm1::OpCode>(code);
        using swf::avm1::OpCode;
        Bytes p;
        std::optional<Cursor> after;
        switch (op) {
            case OpCode::GotoFrame: put_u16(p, static_cast<std::uint16_t>(c.integer("a frame", 0, 65535))); break;
            case OpCode::GetUrl:
                put_str(p, c.string("a URL"));
                put_str(p, c.string("a target"));
                break;
            case OpCode::StoreRegister: {
                auto r = c.register_operand();
                put_u8(p, r ? *r : static_cast<std::uint8_t>(c.integer("a register number", 0, 255)));
                break;
            }
            case OpCode::ConstantPool: {
                // The strings are collected first because their count is written ahead of them.
                // Commas between them are optional, and an empty list gives a count of 0.
                std::vector<std::string> strings;
                while (!c.at_end()) {
                    strings.push_back(c.string("a string"));
                    c.punct(',');
                }
                if (strings.size() > 0xFFFF) fail(n, "too many constants");
                put_u16(p, static_cast<std::uint16_t>(strings.size()));
                for (const auto& s : strings) put_str(p, s);
                break;
            }
            case OpCode::WaitForFrame:
                put_u16(p, static_cast<std::uint16_t>(c.integer("a frame", 0, 65535)));
                put_u8(p, static_cast<std::uint8_t>(c.integer("a skip count", 0, 255)));
                break;
            case OpCode::SetTarget: put_str(p, c.string("a target")); break;
            case OpCode::GotoLabel: put_str(p, c.string("a label")); break;
            case OpCode::WaitForFrame2: put_u8(p, static_cast<std::uint8_t>(c.integer("a skip count", 0, 255))); break;
            case OpCode::Push:
                if (c.at_end()) fail(n, "Push needs a value");
                // The values on the line share one Push action, in the order written.
                while (!c.at_end()) {
                    push_operand(c, p);
                    c.punct(',');
                }
                break;
            case OpCode::Jump:
            case OpCode::If: {
                // A word is a label that block() resolves later. A number is the distance itself,
                // written as given, so Jump -5 leads back to its own start.
                const Token* t = c.peek();
                if (t && t->kind == Token::Kind::Word) {
                    item.target = t->text;
                    c.next("a label");
                    c.expect_end();
                    out.push_back(code);
                    return item;
                }
                put_u16(p, static_cast<std::uint16_t>(c.integer("a label or an offset", INT16_MIN, INT16_MAX)));
                break;
            }
            case OpCode::GetUrl2: put_u8(p, static_cast<std::uint8_t>(c.flags(kGetUrl2Flags, 255))); break;
            case OpCode::GotoFrame2: {
                // Bit 1 means play and bit 2 says that a scene offset follows: "play scene 3"
                // gives the payload 03 03 00.
                std::uint8_t flags = 0;
                if (c.word("play")) flags = 1;
                else if (!c.word("stop")) fail(n, "expected play or stop" + c.found());
                std::optional<std::uint16_t> scene;
                if (c.word("scene")) scene = static_cast<std::uint16_t>(c.integer("a scene offset", 0, 65535));
                put_u8(p, flags | (scene ? 2 : 0));
                if (scene) put_u16(p, *scene);
                break;
            }
            case OpCode::DefineFunction: {
                std::string name;
                // The name is optional and must be quoted. Without one, an empty string is
                // written.
                if (c.peek() && c.peek()->kind == Token::Kind::String) name = c.string("a name");
                std::vector<std::string> params;
                c.expect_punct('(');
                while (!c.punct(')')) {
                    params.push_back(c.name("a parameter"));
                    c.punct(',');
                }
                // The body is assembled before the header is written, since the header has to
                // state its size.
                const Bytes code_body = body(c, after);
                put_str(p, name);
                put_u16(p, static_cast<std::uint16_t>(params.size()));
                for (const auto& s : params) put_str(p, s);
                put_u16(p, body_size(code_body, n));
                long_action(out, code, p, n);
                put_bytes(out, code_body);
                after->expect_end();
                return item;
            }
            case OpCode::DefineFunction2: {
                std::string name;
                if (c.peek() && c.peek()->kind == Token::Kind::String) name = c.string("a name");
                std::uint8_t regs = 0;
                std::uint16_t flags = 0;
                // regs and flags may come in either order or be left out, in which case they are
                // 0. A repeated one replaces the earlier value.
                for (;;) {
                    if (c.word("regs")) {
                        c.expect_punct('=');
                        regs = static_cast<std::uint8_t>(c.integer("a register count", 0, 255));
                    } else if (c.word("flags")) {
                        c.expect_punct('=');
                        flags = static_cast<std::uint16_t>(c.flags(kFunctionFlags, 0xFFFF));
                    } else {
                        break;
                    }
                }
                std::vector<std::pair<std::uint8_t, std::string>> params;
                c.expect_punct('(');
                while (!c.punct(')')) {
                    // Read in its own statement because C++ doesn't fix the order in which
                    // function arguments are evaluated, and the register has to be consumed before
                    // the name. A parameter without a register is written with 0.
                    const auto r = c.register_operand();
                    params.emplace_back(r.value_or(0), c.name("a parameter"));
                    c.punct(',');
                }
                const Bytes code_body = body(c, after);
                put_str(p, name);
                put_u16(p, static_cast<std::uint16_t>(params.size()));
                put_u8(p, regs);
                put_u16(p, flags);
                for (const auto& [r, s] : params) {
                    put_u8(p, r);
                    put_str(p, s);
                }
                put_u16(p, body_size(code_body, n));
                long_action(out, code, p, n);
                put_bytes(out, code_body);
                after->expect_end();
                return item;
            }
            case OpCode::With: {
                const Bytes code_body = body(c, after);
                put_u16(p, body_size(code_body, n));
                long_action(out, code, p, n);
                put_bytes(out, code_body);
                after->expect_end();
                return item;
            }
            case OpCode::Try: {
                const Bytes try_body = body(c, after);
                std::optional<Bytes> catch_body, finally_body;
                std::optional<std::uint8_t> catch_register;
                std::string catch_name;
                // catch and finally must stand on the same line as the '}' before them, since
                // `after` covers just the rest of that line.
                if (after->word("catch")) {
                    catch_register = after->register_operand();
                    // A register wins over a name, and "catch {" with neither leaves the name
                    // empty.
                    if (!catch_register && after->peek() && after->peek()->text != "{")
                        catch_name = after->name("a catch variable");
                    // body() replaces `after` while it works, so it is given a copy to read from.
                    Cursor here = *after;
                    catch_body = body(here, after);
                }
                if (after->word("finally")) {
                    Cursor here = *after;
                    finally_body = body(here, after);
                }
                after->expect_end();
                // 1 marks a catch body, 2 a finally body and 4 a catch held in a register: "catch
                // r:1" together with finally gives 7.
                put_u8(p, static_cast<std::uint8_t>((catch_body ? 1 : 0) | (finally_body ? 2 : 0) |
                                                    (catch_register ? 4 : 0)));
                put_u16(p, body_size(try_body, n));
                put_u16(p, catch_body ? body_size(*catch_body, n) : 0);
                put_u16(p, finally_body ? body_size(*finally_body, n) : 0);
                // This field is written even when there is no catch; it is then an empty name, a
                // single zero byte.
                if (catch_register) put_u8(p, *catch_register);
                else put_str(p, catch_name);
                long_action(out, code, p, n);
                put_bytes(out, try_body);
                if (catch_body) put_bytes(out, *catch_body);
                if (finally_body) put_bytes(out, *finally_body);
                return item;
            }
            default:
                c.expect_end();
                if (code >= 0x80) long_action(out, code, {}, n);  // Call: a long code without payload
                else put_u8(out, code);
                return item;
        }
        // Tokens left over after the operands are an error rather than being ignored.
        c.expect_end();
        long_action(out, code, p, n);
        return item;
    }

    const std::vector<Line>& lines_;
    // The next line to read, shared by the nested block() calls so that an outer block carries on
    // where the inner one stopped.
    std::size_t pos_;
    std::size_t end_;
};

}  // namespace

// Turns a Fail from any depth of nesting into an error value. Other exceptions, such as a failed
// allocation, pass through.
std::expected<Bytes, AsmError> assemble_lines(const std::vector<Line>& lines, std::size_t begin, std::size_t end) {
    try {
        return Assembler(lines, begin, end).top();
    } catch (const Fail& f) {
        return std::unexpected(AsmError{f.line, f.message});
    }
}

}  // namespace avm1asm::detail

namespace avm1asm {

std::expected<Bytes, AsmError> assemble_block(std::string_view source) {
    auto lines = detail::tokenize(source);
    PENNON_TRY_VOID(lines);
    // Done before assembling, so a directive is reported ahead of errors on earlier lines, even
    // when it stands inside a nested body.
    for (const auto& l : *lines) {
        if (l.tokens[0].text == ".")
            return std::unexpected(AsmError{l.number, "directives belong to movies, not blocks"});
    }
    return detail::assemble_lines(*lines, 0, lines->size());
}

}  // namespace avm1asm
