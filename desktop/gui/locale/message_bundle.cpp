/*
 * Keeps the parsed messages of one locale by id and turns a message's value or attribute into a
 * string. Formatting walks the pattern's elements in order, copying text and literals and filling
 * variables from the arguments. The outcome is either the complete text or one error, never a
 * partly filled text.
 */
#include "desktop/gui/locale/message_bundle.hpp"

#include <fmt/core.h>

#include <unordered_set>

namespace pennon_gui::locale {
namespace {

constexpr std::string_view first_strong_isolate = "\u2068";
constexpr std::string_view pop_directional_isolate = "\u2069";

std::string bundle_arg_text(const TextArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    // Without the L option fmt ignores the locale, so 1234.5 keeps its point and gets no digit
    // grouping in any language.
    return fmt::format("{}", std::get<double>(arg));
}

}  // namespace

std::expected<void, pennon::Error> MessageBundle::add_resource(const FtlResource& resource) {
    // The whole resource is checked before anything is stored, which is what makes a refusal leave
    // the bundle unchanged. The set holds views of ids that the resource owns throughout the call.
    std::unordered_set<std::string_view> seen;
    for (const auto& m : resource.messages)
        if (messages_.contains(m.id) || !seen.insert(m.id).second) return std::unexpected(pennon::Error(m.id));
    for (const auto& m : resource.messages) messages_.emplace(m.id, m);
    return {};
}

std::expected<std::string, LookupError> MessageBundle::format(std::string_view id, const TextArgs* args) const {
    std::string_view message_id = id, attribute;
    // The first dot splits the id: "volume.label" is the attribute "label" of the message
    // "volume".
    if (auto dot = id.find('.'); dot != std::string_view::npos) {
        message_id = id.substr(0, dot);
        attribute = id.substr(dot + 1);
    }
    auto found = messages_.find(std::string(message_id));
    if (found == messages_.end())
        return std::unexpected(LookupError{LookupError::Kind::MessageNotFound,
                                           fmt::format("Message '{}' not found in {}", message_id, language_.text())});
    const FtlPattern* pattern = nullptr;
    // Tests for the dot and not for an empty attribute, so "volume." fails as a missing attribute
    // instead of giving the message's value.
    if (id.find('.') != std::string_view::npos) {
        for (const auto& a : found->second.attributes)
            if (a.id == attribute) pattern = &a.value;
        if (pattern == nullptr)
            return std::unexpected(LookupError{LookupError::Kind::AttributeNotFound,
                                               fmt::format("Attribute '{}' not found in {}", id, language_.text())});
    } else if (found->second.value) {
        pattern = &*found->second.value;
    } else {
        return std::unexpected(LookupError{LookupError::Kind::MessageNotFound,
                                           fmt::format("Message '{}' has no value in {}", id, language_.text())});
    }
    std::string out;
    std::vector<std::string> errors;
    // A lone placeable has no text around it to protect, so it gets no marks. In longer patterns
    // variables are wrapped, and literals are not.
    bool isolate = pattern->elements.size() > 1;
    for (const auto& element : pattern->elements) {
        if (const auto* run = std::get_if<std::string>(&element)) {
            out += *run;
            continue;
        }
        const auto& placeable = std::get<FtlPlaceable>(element);
        if (const auto* literal = std::get_if<FtlStringLiteral>(&placeable)) {
            out += literal->value;
            continue;
        }
        const auto& variable = std::get<FtlVariable>(placeable);
        if (isolate) out += first_strong_isolate;
        const TextArg* value = nullptr;
        if (args != nullptr)
            if (auto a = args->find(variable.name); a != args->end()) value = &a->second;
        if (value != nullptr) {
            out += bundle_arg_text(*value);
        } else {
            out += "{$" + variable.name + "}";
            // The loop goes on after a missing argument, so the error names each unknown variable
            // of the pattern.
            errors.push_back(fmt::format("Unknown variable: ${}", variable.name));
        }
        if (isolate) out += pop_directional_isolate;
    }
    if (!errors.empty()) {
        std::string description = fmt::format("Formatting '{}' in {} failed:", id, language_.text());
        for (const auto& e : errors) description += " " + e;
        return std::unexpected(LookupError{LookupError::Kind::FormattingErrors, std::move(description)});
    }
    return out;
}

}  // namespace pennon_gui::locale
