#pragma once
// Typed reads of TOML items that warn instead of failing.
#include "frontend-utils/parse_warning.hpp"
#include "url/url.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace pennon_frontend {

std::optional<std::string> as_str_or_warn(const toml::node& item, ParseContext& cx);
std::optional<std::int64_t> as_integer_or_warn(const toml::node& item, ParseContext& cx);
std::optional<bool> as_bool_or_warn(const toml::node& item, ParseContext& cx);
// A number of either kind, under `key`; absent gives nothing without a warning.
std::optional<double> get_float_like(const toml::table& table, ParseContext& cx, std::string_view key);
// An absolute URL held as a string under `key`.
std::optional<pennon_url::Url> get_url(const toml::table& table, ParseContext& cx, std::string_view key);
std::optional<std::string> get_string(const toml::table& table, ParseContext& cx, std::string_view key);

}  // namespace pennon_frontend
