#pragma once
// LoadVars and the form text of objects: the pairs a send posts, the
// urlencoded request a sendAndLoad makes, and the query string of toString.
#include <string>
#include <utility>
#include <vector>

#include "core/avm1/globals/classes.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_core::avm1::globals::load_vars {

// "get" in any letter case is GET; anything else POST.
pennon_core::NavigationMethod method_from_text(pennon_wstr::WStr method);
// Every enumerable name of the chain with its value as text; a read or a
// conversion that throws gives "undefined".
std::vector<std::pair<std::string, std::string>> form_of(Activation& activation, Object object);
// application/x-www-form-urlencoded: letters, digits and *-._ kept, a space
// as "+", every other byte as %XX.
std::string urlencode_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);
pennon_core::Request object_into_request(std::string url, const std::vector<std::pair<std::string, std::string>>& form,
                                         pennon_core::NavigationMethod method);
// The escape() text of each name and value; errors propagate.
Result<std::string> query_string(Activation& activation, Object object);

}  // namespace pennon_core::avm1::globals::load_vars
