/*
 * Stores fonts under exact queries and falls back to another style when the wanted one is missing.
 * Each newly stored font advances a counter shared by the whole process, so a layout that noted
 * its value can tell when its lookups may answer differently.
 */
#include "core/library/font_map.hpp"

#include <array>
#include <atomic>
#include <utility>

namespace pennon_library {

namespace {
std::atomic<std::uint64_t> epoch{0};
}

std::uint64_t fonts_epoch() noexcept { return epoch.load(std::memory_order_relaxed); }
// Relaxed order keeps the count exact but orders no other memory between threads.
void note_fonts_changed() noexcept { epoch.fetch_add(1, std::memory_order_relaxed); }

void FontMap::register_with_descriptor(pennon_gc::Gc<Font> font, const FontDescriptor& descriptor) {
    // The type comes from the font, the name and style from the descriptor, so one font can stand
    // under several queries. A query already taken changes nothing and leaves the counter alone.
    if (fonts_.try_emplace(FontQuery{font->type, descriptor}, font).second) note_fonts_changed();
}

std::optional<pennon_gc::Gc<Font>> FontMap::get(const FontQuery& query) const {
    auto it = fonts_.find(query);
    if (it == fonts_.end()) return std::nullopt;
    return it->second;
}

std::optional<pennon_gc::Gc<Font>> FontMap::find(const FontQuery& query) const {
    if (auto f = get(query)) return f;
    const bool b = query.descriptor.is_bold;
    const bool i = query.descriptor.is_italic;
    using Style = std::pair<bool, bool>;
    std::array<Style, 3> order;
    // A bold query tries bold italic, then regular, then italic.
    if (b != i) order = {Style{true, true}, Style{false, false}, Style{!b, !i}};
    else if (b) order = {Style{false, false}, Style{true, false}, Style{false, true}};
    else order = {Style{true, false}, Style{false, true}, Style{true, true}};
    for (auto [bold, italic] : order)
        if (auto f = get(query.with_style(bold, italic))) return f;
    return std::nullopt;
}

std::vector<pennon_gc::Gc<Font>> FontMap::all() const {
    std::vector<pennon_gc::Gc<Font>> out;
    out.reserve(fonts_.size());
    // The order is that of the hash table, so callers cannot rely on it.
    for (const auto& [q, f] : fonts_) out.push_back(f);
    return out;
}

void FontMap::trace(pennon_gc::Tracer& t) const {
    for (const auto& [q, f] : fonts_) t.visit(f);
}

}  // namespace pennon_library
