/*
 * Looks up a text id in built-in FTL tables, one per locale, trying the best match first. The
 * first core_text call builds the static store by parsing the embedded tables, and a malformed one
 * panics. negotiate then orders the bundles that match the wanted language, core_text puts the
 * fallback locale behind them, and the first bundle holding the id answers. A text missing from
 * one locale can therefore still come from a later one in the chain.
 */
#include "core/services/core_texts.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/text.hpp"

namespace pennon_core::i18n {
namespace {

struct Embedded {
    std::string_view locale;
    std::string_view ftl;
};
constexpr Embedded kEmbedded[] = {
#include "core/services/core_texts_ftl.inc"
};

constexpr std::string_view kFallback = "en-US";

// The FTL the store holds: simple messages, `id = text`, and comments.
std::optional<std::map<std::string, std::string, std::less<>>> parse_ftl(std::string_view text) {
    // std::less<> lets core_text search by string_view without building a string.
    std::map<std::string, std::string, std::less<>> out;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        auto eq = line.find(" = ");
        // The first " = " splits, so "a = b = c" gives the id "a" and the text "b = c".
        if (eq == std::string_view::npos || eq == 0) return std::nullopt;
        std::string id(line.substr(0, eq));
        if (!std::all_of(id.begin(), id.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
            return std::nullopt;
        // A repeated id rejects the whole table rather than letting one text win over the other.
        if (!out.emplace(std::move(id), std::string(line.substr(eq + 3))).second) return std::nullopt;
    }
    return out;
}

struct Bundle {
    LanguageId locale;
    std::map<std::string, std::string, std::less<>> messages;
};

struct Store {
    std::vector<Bundle> bundles;  // in the order of the built-in list

    Store() {
        for (const auto& e : kEmbedded) {
            auto messages = parse_ftl(e.ftl);
            // The texts are fixed; one that does not parse is a fault of the program.
            if (!messages) pennon::panic("Failed to add FTL resources to the bundle.");
            bundles.push_back(Bundle{parse_language(e.locale), std::move(*messages)});
        }
    }

    // Filtering: the exact locale first, then the others of the same language
    // (same script first when one is asked for), in list order.
    std::vector<const Bundle*> negotiate(const LanguageId& want) const {
        std::vector<const Bundle*> out;
        auto lang = pennon::ascii_lowercase(want.language);
        // Both passes may match the same bundle; the search keeps it listed once, at its earlier
        // place.
        auto add = [&](auto pred) {
            for (const auto& b : bundles)
                if (pred(b) && std::find(out.begin(), out.end(), &b) == out.end()) out.push_back(&b);
        };
        auto region_eq = [&](const Bundle& b) {
            return want.region && b.locale.region &&
                   pennon::ascii_lowercase(*want.region) == pennon::ascii_lowercase(*b.locale.region);
        };
        // For pt-PT, bundles pt-BR and pt-PT come out as pt-PT, pt-BR; a wish without a region
        // matches nothing in this pass.
        add([&](const Bundle& b) { return pennon::ascii_lowercase(b.locale.language) == lang && region_eq(b); });
        add([&](const Bundle& b) { return pennon::ascii_lowercase(b.locale.language) == lang; });
        return out;
    }
};

const Store& store() {
    static const Store s;
    return s;
}

}  // namespace

LanguageId parse_language(std::string_view tag) {
    LanguageId id;
    int n = 0;
    while (!tag.empty()) {
        auto cut = tag.find_first_of("-_");
        std::string_view part = tag.substr(0, cut);
        tag = cut == std::string_view::npos ? std::string_view{} : tag.substr(cut + 1);
        // "zh-Hant_TW" gives zh, Hant and TW; a region may also be three characters led by a
        // digit, as in "es-419". What fits no free slot becomes a variant. Letter case is kept,
        // which is why negotiate lowercases.
        if (n++ == 0) {
            id.language = std::string(part);
        } else if (part.size() == 4 && !id.script && !id.region) {
            id.script = std::string(part);
        } else if ((part.size() == 2 || (part.size() == 3 && std::isdigit(static_cast<unsigned char>(part[0])))) &&
                   !id.region) {
            id.region = std::string(part);
        } else {
            id.variants.emplace_back(part);
        }
    }
    return id;
}

std::string core_text(const LanguageId& language, std::string_view id) {
    const Store& s = store();
    auto chain = s.negotiate(language);
    // For an English wish the fallback may be in the chain twice, which costs a second lookup at
    // most.
    for (const auto& b : s.bundles)
        if (b.locale == parse_language(kFallback)) chain.push_back(&b);
    for (const Bundle* b : chain) {
        if (auto it = b->messages.find(id); it != b->messages.end()) return it->second;
    }
    PENNON_ERROR("pennon_core::i18n", "Unknown core text id '{}'", id);
    return std::string(id);
}

}  // namespace pennon_core::i18n
