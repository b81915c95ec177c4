#pragma once
// Texts handed to page functions: a JavaScript string literal in double quotes.
#include <string>
#include <string_view>

namespace pennon_launcher {

// Backslash escapes for the double quote, the backslash, \t, \r, \n and \0;
// "\u{..}" for other characters that don't print; the rest unchanged.
std::string quoted_literal(std::string_view text);

}  // namespace pennon_launcher
