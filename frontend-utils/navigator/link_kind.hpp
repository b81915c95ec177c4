#pragma once
// What kind of page a movie's link opens: a payment or a shop page of the
// maker's sites, or any other page. Named in the "Opening link" line only.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace pennon_navigator {

enum class LinkKind : std::uint8_t { Browser = 0, Purchase = 1 };
std::string_view link_kind_name(LinkKind kind);

LinkKind classify(const pennon_url::Url& url);
// The host equals a listed domain or lies below one.
bool on_any_domain(std::string_view host, std::span<const std::string_view> domains);
// Percent-decoded and lower-cased; the text itself, lower-cased, when the
// decoded bytes aren't UTF-8.
std::string decode_lower(std::string_view text);

}  // namespace pennon_navigator
