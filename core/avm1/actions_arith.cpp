// Arithmetic, bitwise, comparison, logic, string and stack actions.
#include <cmath>
#include <new>

#include "core/avm1/actions.hpp"
#include "core/avm1/property_map.hpp"
#include "core/common/string_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

namespace {

using K = swf::avm1::types::ActionKind;

Value str(AvmString s) { return Value::string(s); }

// Joins r to l and hands back l unchanged when the join cannot be made. There is no error path, so
// callers push the result without a check.
template <class Right>
AvmString concat(Activation& a, AvmString l, Right r) {
    // A long new buffer asks the memory admission first; a refusal keeps the
    // left part and ends the script at its next step count. An append into
    // room the left side's buffer holds asks nothing: asking at every append
    // to a long string read the process's footprint each time.
    const uint64_t bytes = AvmString::concat_allocation(l, r);
    // The size test comes first, so joins below kAdmitStorageFrom never reach the admission call.
    if (bytes >= kAdmitStorageFrom && !admit_script_storage(bytes)) return l;
    if (bytes >= kAdmitStorageFrom) {
        // Admission does not promise the memory. If the allocation still throws, the refusal is
        // recorded and the left part stands, just as when admission says no.
        try {
            auto s = AvmString::concat_checked(a.gc(), l, r);
            return s ? *s : l;
        } catch (const std::bad_alloc&) {
            refuse_script_storage();
            return l;
        }
    }
    auto s = AvmString::concat_checked(a.gc(), l, r);
    return s ? *s : l;  // a result past the longest string keeps the left part
}

// An empty string has no unit to read, so it gives 0; the character code actions then push 0 for
// "".
uint16_t first_unit(AvmString s) { return s.len() == 0 ? 0 : s.as_wstr().at(0); }

// NaN and infinities give none; else the code modulo 65536, made positive.
std::optional<uint16_t> char_code(double n) {
    if (!std::isfinite(n)) return std::nullopt;
    // fmod keeps the sign of its first operand, so negatives need the step below: 65601 gives 65,
    // while -1 stays -1 and then becomes 65535.
    double m = std::fmod(std::trunc(n), 65536.0);
    if (m < 0) m += 65536.0;
    return static_cast<uint16_t>(std::clamp(m, 0.0, 65535.0));
}

bool is_surrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

}  // namespace

// Runs one action against the stack. The right operand lies on top and is popped first;
// declarators of one declaration are evaluated from left to right, so the order of r and l there
// matters. Conversions run after the pops in an order set per action, and when both would fail the
// first one decides which error leaves. A failing conversion returns at once, with its operand
// already gone and no result pushed.
Result<ActionOutcome> arith_action(Activation& a, K kind) {
    const uint8_t v = a.swf_version();
    switch (kind) {
        case K::Add: {
            const Value r = pop(a), l = pop(a);
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            stack_push(a, number(ln + rn));
            break;
        }
        case K::Subtract: {
            const Value r = pop(a), l = pop(a);
            // The right side is converted first here, while Add and Multiply start with the left.
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            stack_push(a, number(ln - rn));
            break;
        }
        case K::Multiply: {
            const Value r = pop(a), l = pop(a);
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            stack_push(a, number(ln * rn));
            break;
        }
        case K::Divide: {
            const Value r = pop(a), l = pop(a);
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            // Before version 5 a zero divisor, negative zero included, pushes a text instead of a
            // number. From version 5 the floating-point division decides: 1 / 0 is Infinity and 0
            // / 0 is NaN.
            if (rn == 0 && v < 5) stack_push(a, str(ascii(a, "#ERROR#")));
            else stack_push(a, number(ln / rn));
            break;
        }
        case K::Modulo: {
            const Value r = pop(a), l = pop(a);
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            stack_push(a, number(modulo(ln, rn)));
            break;
        }
        case K::Add2: {
            // The right operand is popped and made primitive before the left one leaves the stack.
            // The choice between joining and adding is made on the primitives, not on the values
            // first popped.
            const Value r = PENNON_TRY(pop(a).to_primitive(a));
            const Value l = PENNON_TRY(pop(a).to_primitive(a));
            // One string is enough to make this a join: 1 and "2" give "12", not 3.
            if (r.is_string()) {
                const AvmString ls = l.is_string() ? l.get_string() : PENNON_TRY(l.coerce_to_string(a));
                stack_push(a, str(concat(a, ls, r.get_string())));
            } else if (l.is_string()) {
                // `s + i`: the digits join the text without a string of their own.
                char digits[12];
                // A length of 0 stands both for a right side that is not a number and for a number
                // int32_digits did not write, and leads to the general string conversion. The
                // longest 32-bit integer, -2147483648, takes 11 characters and so fits the buffer.
                const size_t len = r.is_number() ? int32_digits(r.get_number(), digits) : 0;
                if (len != 0) {
                    stack_push(a, str(concat(a, l.get_string(), WStr::from_latin1(std::string_view(digits, len)))));
                } else {
                    const AvmString rs = PENNON_TRY(r.coerce_to_string(a));
                    stack_push(a, str(concat(a, l.get_string(), rs)));
                }
            } else {
                // With no string on either side this is plain addition, again converting the left
                // side first.
                const double ln = PENNON_TRY(l.coerce_to_f64(a));
                const double rn = PENNON_TRY(r.coerce_to_f64(a));
                stack_push(a, number(ln + rn));
            }
            break;
        }
        case K::Increment:
        case K::Decrement: {
            const double n = PENNON_TRY(pop(a).coerce_to_f64(a));
            stack_push(a, number(kind == K::Increment ? n + 1 : n - 1));
            break;
        }
        case K::ToInteger: {
            const double n = PENNON_TRY(pop(a).coerce_to_f64(a));
            stack_push(a, Value::number(f64_to_i32(n)));
            break;
        }
        case K::ToNumber: stack_push(a, number(PENNON_TRY(pop(a).coerce_to_f64(a)))); break;
        case K::ToString: stack_push(a, str(PENNON_TRY(pop(a).coerce_to_string(a)))); break;
        case K::BitAnd:
        case K::BitOr:
        case K::BitXor: {
            const Value r = pop(a), l = pop(a);
            // Both sides become 32-bit integers before the operator is chosen, the right one
            // first.
            const int32_t rn = f64_to_i32(PENNON_TRY(r.coerce_to_f64(a)));
            const int32_t ln = PENNON_TRY(l.coerce_to_i32(a));
            const int32_t out = kind == K::BitAnd ? (ln & rn) : kind == K::BitOr ? (ln | rn) : (ln ^ rn);
            stack_push(a, Value::number(out));
            break;
        }
        case K::BitLShift:
        case K::BitRShift:
        case K::BitURShift: {
            const Value nv = pop(a), vv = pop(a);
            // Only the low five bits of the count are used: 33 shifts by 1 and -1 shifts by 31.
            // The mask also keeps the count below 32, since C++ leaves a wider shift of a 32-bit
            // value undefined.
            const uint32_t n = static_cast<uint32_t>(f64_to_i32(PENNON_TRY(nv.coerce_to_f64(a)))) & 31;
            const int32_t x = PENNON_TRY(vv.coerce_to_i32(a));
            double out;
            if (kind == K::BitLShift) {
                // Shifting as unsigned lets bits fall off the top without signed overflow; 1
                // shifted by 31 becomes -2147483648 when read as signed again.
                out = static_cast<int32_t>(static_cast<uint32_t>(x) << n);
            } else if (kind == K::BitRShift) {
                // x is signed, so the sign bit fills in from the left: -8 shifted by 1 is -4.
                out = x >> n;
            } else {
                // Zeros fill in from the left here, so -1 shifted by 28 is 15.
                const uint32_t u = static_cast<uint32_t>(x) >> n;
                // Versions 8 and 9 read the result as signed. This shows only for a count of 0
                // with the top bit set: -1 stays -1 there and is 4294967295 in other versions. Any
                // larger count clears the top bit, and both readings agree.
                out = (v == 8 || v == 9) ? static_cast<double>(static_cast<int32_t>(u)) : static_cast<double>(u);
            }
            stack_push(a, Value::number(out));
            break;
        }
        case K::Equals: {
            const Value r = pop(a), l = pop(a);
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            // This is a comparison of doubles, so NaN on either side pushes false, even against
            // another NaN.
            stack_push(a, Value::boolean(ln == rn));
            break;
        }
        case K::Less: {
            const Value r = pop(a), l = pop(a);
            const double ln = PENNON_TRY(l.coerce_to_f64(a));
            const double rn = PENNON_TRY(r.coerce_to_f64(a));
            stack_push(a, Value::boolean(ln < rn));
            break;
        }
        case K::Equals2: {
            const Value r = pop(a), l = pop(a);
            stack_push(a, Value::boolean(PENNON_TRY(l.abstract_eq(r, a))));
            break;
        }
        case K::Less2: {
            const Value r = pop(a), l = pop(a);
            // The value abstract_lt yields is pushed as it stands, not wrapped in Value::boolean
            // as the result of Less is.
            stack_push(a, PENNON_TRY(l.abstract_lt(r, a)));
            break;
        }
        case K::Greater: {
            const Value r = pop(a), l = pop(a);
            // l > r is asked as r < l, with the operands swapped: for 5 > 3 the question is
            // whether 3 < 5.
            stack_push(a, PENNON_TRY(r.abstract_lt(l, a)));
            break;
        }
        case K::StrictEquals: {
            const Value r = pop(a), l = pop(a);
            // Compares the values directly, without the activation and without an error path,
            // unlike Equals2.
            stack_push(a, Value::boolean(l == r));
            break;
        }
        case K::And:
        case K::Or: {
            const Value r = pop(a), l = pop(a);
            const bool lb = l.as_bool(v);
            // Both operands are already off the stack, so the short circuit skips only the truth
            // test of the right one and leaves the stack height the same.
            const bool out = kind == K::And ? (lb && r.as_bool(v)) : (lb || r.as_bool(v));
            stack_push(a, Value::boolean(out));
            break;
        }
        case K::Not: stack_push(a, Value::boolean(!pop(a).as_bool(v))); break;
        case K::StringAdd: {
            const Value r = pop(a), l = pop(a);
            // The right text is made first, although it ends up behind the left one in the result.
            const AvmString rs = PENNON_TRY(r.coerce_to_string(a));
            const AvmString ls = PENNON_TRY(l.coerce_to_string(a));
            stack_push(a, str(concat(a, ls, rs)));
            break;
        }
        case K::StringEquals:
        case K::StringLess: {
            const Value r = pop(a), l = pop(a);
            const AvmString rs = PENNON_TRY(r.coerce_to_string(a));
            const AvmString ls = PENNON_TRY(l.coerce_to_string(a));
            const auto order = pennon_wstr::ops::str_cmp(ls, rs);
            // str_cmp orders the two texts in one pass: zero means equal, and below zero means the
            // left one sorts first.
            stack_push(a, Value::boolean(kind == K::StringEquals ? order == 0 : order < 0));
            break;
        }
        case K::StringGreater: {
            const Value r = pop(a), l = pop(a);
            // Left converts before right here, the reverse of StringEquals and StringLess, so this
            // case cannot simply be folded into theirs.
            const AvmString ls = PENNON_TRY(l.coerce_to_string(a));
            const AvmString rs = PENNON_TRY(r.coerce_to_string(a));
            stack_push(a, Value::boolean(pennon_wstr::ops::str_cmp(ls, rs) > 0));
            break;
        }
        case K::StringLength:
        // Both forms push the same len() of the text; the MB form makes no difference here.
        case K::MBStringLength: stack_push(a, Value::number(PENNON_TRY(pop(a).coerce_to_string(a)).len())); break;
        case K::StringExtract:
        case K::MBStringExtract: {
            // Count lies on top, then the index, then the text. The conversions below follow that
            // same order.
            const Value cv = pop(a), iv = pop(a), sv = pop(a);
            const int32_t count = f64_to_i32(PENNON_TRY(cv.coerce_to_f64(a)));
            const int32_t index = PENNON_TRY(iv.coerce_to_i32(a));
            const AvmString s = PENNON_TRY(sv.coerce_to_string(a));
            const int64_t length = s.len();
            // The index counts from 1, and anything below 1 means the first character. For "hello"
            // with index 2 and count 3, start is 1 and end is 4, which cuts out "ell". The 64-bit
            // sums cannot overflow even with the largest index and count.
            const int64_t start = index < 1 ? 0 : int64_t{index} - 1;
            int64_t end = start + count;
            // A negative count takes everything up to the end of the text, and a count reaching
            // too far is cut there.
            if (count < 0 || end > length) end = length;
            // A start behind the text is pulled back to the end: with length 5 and index 11, start
            // 10 becomes 5, and the cut from 5 to 5 is empty.
            const int64_t from = std::min(start, end);
            stack_push(a, str(a.strings().substring(s, static_cast<uint32_t>(from), static_cast<uint32_t>(end))));
            break;
        }
        case K::CharToAscii: {
            const uint16_t u = first_unit(PENNON_TRY(pop(a).coerce_to_string(a)));
            // Half of a surrogate pair is no character by itself, so it is reported as 65533, the
            // code of the replacement character.
            stack_push(a, Value::number(is_surrogate(u) ? 65533 : u));
            break;
        }
        case K::MBCharToAscii: {
            const uint16_t u = first_unit(PENNON_TRY(pop(a).coerce_to_string(a)));
            // Below version 6 only the low byte counts, so unit 0x3042 gives 66. The surrogate
            // test applies from version 6 on.
            stack_push(a, Value::number(v < 6 ? (u & 0xFF) : is_surrogate(u) ? 65533 : u));
            break;
        }
        case K::AsciiToChar:
        case K::MBAsciiToChar: {
            const auto code = char_code(PENNON_TRY(pop(a).coerce_to_f64(a)));
            // Code 0 gives an empty string, not a string holding a zero unit. Codes wrap before
            // this test, so 65536 ends up here as well.
            if (!code || *code == 0) {
                stack_push(a, str(a.common().empty()));
                break;
            }
            uint16_t c = *code;
            // AsciiToChar before version 6 is the one case that keeps a lone surrogate; the others
            // turn it into the replacement character.
            if (is_surrogate(c) && (kind == K::MBAsciiToChar || v >= 6)) c = 0xFFFD;
            stack_push(a, str(a.strings().make_char(c)));
            break;
        }
        case K::Pop: pop(a); break;
        case K::PushDuplicate: {
            const Value x = pop(a);
            stack_push(a, x);
            stack_push(a, x);
            break;
        }
        case K::StackSwap: {
            const Value x = pop(a), y = pop(a);
            // x was on top and goes back first, which leaves y on top.
            stack_push(a, x);
            stack_push(a, y);
            break;
        }
        case K::RandomNumber: {
            const double n = PENNON_TRY(pop(a).coerce_to_f64(a));
            // The limits are tested before the cast, because casting a NaN or a double outside the
            // 32-bit range to an integer is undefined in C++.
            const int32_t max = std::isnan(n)        ? 0
                                : n >= 2147483647.0  ? INT32_MAX
                                : n <= -2147483648.0 ? INT32_MIN
                                                     : static_cast<int32_t>(n);
            // A limit below 1 pushes 0 without drawing from the generator, which also keeps the
            // remainder from dividing by zero. A limit of 10 gives 0 to 9.
            stack_push(a, Value::number(max < 1 ? 0 : a.avm1->random() % static_cast<uint32_t>(max)));
            break;
        }
        // A kind not listed leaves the stack as it was and the script goes on.
        default: break;
    }
    return ActionOutcome::cont();
}

}  // namespace pennon_core::avm1::detail
