#pragma once
// What scripts send with a request: an object's enumerable properties as
// form values, and the navigation request that carries them (URL query text
// for GET, a URL-encoded body for POST).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/avm1/value.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_core::avm1 {

class Activation;

// Names and values in for..in order, both as UTF-8; a repeated name keeps its
// first place and takes the later value.
using FormValues = std::vector<std::pair<std::string, std::string>>;

// Never fails: unreadable properties count as undefined, values whose
// conversion throws as "undefined".
FormValues object_into_form_values(Activation& a, Object object);

// Without a method, a plain GET of the URL (the object is not read).
pennon_core::Request object_into_request(Activation& a, Object object, WStr url,
                                         std::optional<pennon_core::NavigationMethod> method);

// "GET" or "POST" in any letter case; none for anything else.
std::optional<pennon_core::NavigationMethod> from_method_str(WStr text);

// The pairs as application/x-www-form-urlencoded text.
std::string form_urlencode(const FormValues& values);

// The object of the activation's current scope (its local variables).
Object current_scope_object(Activation& a);

}  // namespace pennon_core::avm1
