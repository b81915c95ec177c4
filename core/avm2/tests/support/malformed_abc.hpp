#pragma once
// Malformed ABC blocks with the error that loading each one as a movie's
// DoABC block (over the builtin library) must give: class, number and the
// whole message. Every case fails at one point only; the text says which.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace avm2_test {

struct MalformedAbcCase {
    std::string_view name;
    std::string_view what;  // the fault, in a few words
    std::vector<std::uint8_t> abc;
    std::string_view error_class;  // "VerifyError", "TypeError"
    std::uint32_t code;
    std::string message;  // "Error #1107: The ABC data is corrupt, attempt to read out of bounds."
};

std::vector<MalformedAbcCase> malformed_abc_cases();

}  // namespace avm2_test
