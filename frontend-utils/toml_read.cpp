/*
 * Reads typed values out of parsed TOML nodes, warning through the ParseContext and returning
 * nullopt on a mismatch. The readers that take a key push it only once it is found and pop it
 * after the conversion, so a warning is raised while its key is on the context. An absent key and
 * a bad value both give nullopt; only the bad value warns.
 */
#include "frontend-utils/toml_read.hpp"

#include "frontend-utils/toml_type_name.hpp"

namespace pennon_frontend {

std::optional<std::string> as_str_or_warn(const toml::node& item, ParseContext& cx) {
    if (auto s = item.value<std::string>(); s && item.is_string()) return s;
    cx.unexpected_type("string", toml_type_name(item));
    return std::nullopt;
}

std::optional<std::int64_t> as_integer_or_warn(const toml::node& item, ParseContext& cx) {
    // Number kinds aren't converted here: 3.0 warns even though it has no fraction.
    if (item.is_integer()) return item.as_integer()->get();
    cx.unexpected_type("integer", toml_type_name(item));
    return std::nullopt;
}

std::optional<bool> as_bool_or_warn(const toml::node& item, ParseContext& cx) {
    if (item.is_boolean()) return item.as_boolean()->get();
    cx.unexpected_type("boolean", toml_type_name(item));
    return std::nullopt;
}

std::optional<double> get_float_like(const toml::table& table, ParseContext& cx, std::string_view key) {
    const toml::node* n = table.get(key);
    if (!n) return std::nullopt;
    cx.push_key(key);
    std::optional<double> out;
    // An integer is widened, so 2 reads as 2.0; past 2^53 in magnitude the double may round.
    if (n->is_integer()) out = static_cast<double>(n->as_integer()->get());
    else if (n->is_floating_point()) out = n->as_floating_point()->get();
    else cx.unexpected_type("float or integer", toml_type_name(*n));
    cx.pop_key();
    return out;
}

std::optional<std::string> get_string(const toml::table& table, ParseContext& cx, std::string_view key) {
    const toml::node* n = table.get(key);
    if (!n) return std::nullopt;
    cx.push_key(key);
    auto s = as_str_or_warn(*n, cx);
    cx.pop_key();
    return s;
}

std::optional<pennon_url::Url> get_url(const toml::table& table, ParseContext& cx, std::string_view key) {
    const toml::node* n = table.get(key);
    if (!n) return std::nullopt;
    cx.push_key(key);
    std::optional<pennon_url::Url> out;
    // A non-string has already warned inside as_str_or_warn, so the else below reports only
    // strings that don't parse.
    if (auto s = as_str_or_warn(*n, cx)) {
        if (auto u = pennon_url::Url::parse(*s)) out = std::move(*u);
        else cx.unsupported_value(*s);
    }
    cx.pop_key();
    return out;
}

}  // namespace pennon_frontend
