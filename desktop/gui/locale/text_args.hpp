#pragma once
// Argument values of a text: a name and a text or a number.
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace pennon_gui::locale {

using TextArg = std::variant<std::string, double>;
using TextArgs = std::map<std::string, TextArg, std::less<>>;

}  // namespace pennon_gui::locale
