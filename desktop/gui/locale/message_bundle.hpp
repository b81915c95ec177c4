#pragma once
// The messages of one locale and their formatting, with isolating marks around
// placeables so that an argument's direction cannot reorder the text around it.
#include "base/error.hpp"
#include "desktop/gui/locale/ftl.hpp"
#include "desktop/gui/locale/lookup_error.hpp"
#include "desktop/gui/locale/text_args.hpp"
#include "desktop/preferences.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pennon_gui::locale {

class MessageBundle {
public:
    explicit MessageBundle(pennon_desktop::LanguageIdentifier language) : language_(std::move(language)) {}

    const pennon_desktop::LanguageIdentifier& language() const { return language_; }

    // Adds the resource's messages; refuses (and adds none) when an id is
    // already in the bundle or twice in the resource, naming the first such id.
    std::expected<void, pennon::Error> add_resource(const FtlResource& resource);

    // "id" names a message's value, "id.attr" one of its attributes. A pattern
    // that formats with errors (a missing argument) is an error too.
    std::expected<std::string, LookupError> format(std::string_view id, const TextArgs* args) const;

private:
    pennon_desktop::LanguageIdentifier language_;
    std::unordered_map<std::string, FtlMessage> messages_;
};

}  // namespace pennon_gui::locale
