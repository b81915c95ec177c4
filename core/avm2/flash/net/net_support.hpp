#pragma once
// What the flash.net natives share: the allowNetworking refusal, the root
// movie's URL, strings as UTF-8 and arguments as AMF0 message values.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "lso/value.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// SecurityError #2146 naming `api` when the player's allowNetworking is
// "none"; none otherwise.
std::optional<avm2::Error> networking_refused(avm2::Context& cx, std::string_view api);

// The root movie's URL; empty before there is one.
std::string root_movie_url(avm2::Context& cx);

// A String argument as UTF-8, a null one as "null".
std::string utf8_or_null(avm2::Value v);

// Arguments as AMF0 values for a message; the refusal (#1023, #1000) is
// logged with `label`.
avm2::Result<std::vector<lso_codec::Shared>> amf0_arguments(avm2::Context& cx, std::span<const avm2::Value> values,
                                                            bool one_table, std::string_view label);

// Error #2037 (a FileReference call out of order) and the errors that name a
// parameter.
avm2::Error named_error(avm2::ErrorClass cls, std::uint32_t code, std::string_view name);

}  // namespace pennon_avm2_flash
