#pragma once
// Character and entity references in XML text and attribute values, by the
// rules of the AVM1 XML class and of E4X.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pennon_common::xml {

// The input was not UTF-8; `valid_up_to` is the length of its valid prefix.
struct Utf8Error {
    std::size_t valid_up_to = 0;
};

// Which runs of text are references: from a "&" to the first ";" after it,
// without another "&" between them (AVM1) or with any (AVM2).
enum class EntityPattern { Avm1, Avm2 };

using EntityFn = std::function<std::optional<std::string>(std::string_view)>;

// Every reference by `pattern` asks `entity` first, then the standard rules (the
// five named entities, &#N; and &#xH;); anything else stays as written. With
// `nul_for_zero`, a reference to character 0 becomes a NUL character.
std::expected<std::string, Utf8Error> custom_unescape_with(std::span<const std::uint8_t> text, EntityPattern pattern,
                                                           bool nul_for_zero, const EntityFn& entity);

// E4X: the AVM2 pattern, NUL for character 0, no extra entities.
std::expected<std::string, Utf8Error> custom_unescape(std::span<const std::uint8_t> text);

// The AVM1 XML class's own references: &nbsp; and lenient &#...; numbers
// wrapped to 16 bits.
std::optional<std::string> avm1_entity(std::string_view entity);

}  // namespace pennon_common::xml
