#include "core/display/static_text.hpp"

#include <algorithm>

#include "swf/read.hpp"

namespace pennon_display {

std::expected<std::shared_ptr<TextShared>, swf::Error> TextShared::from_define_text(swf::read::Reader& body,
                                                                                    std::uint8_t version) {
    auto text = body.read_define_text(version);
    if (!text) return std::unexpected(text.error());
    auto shared = std::make_shared<TextShared>();
    shared->id = text->id;
    shared->bounds = text->bounds;
    shared->text_matrix = pennon_render::Matrix::from_swf(text->matrix);
    shared->records = std::move(text->records);
    return shared;
}

DisplayObject instantiate_text(pennon_gc::Mutation& mc, const DisplayObject& tmpl) {
    const auto& from = *tmpl.as<StaticTextRecord>();
    auto made = mc.alloc<StaticTextRecord>(tmpl.base().movie, from.shared);
    auto& to = made.write(mc);
    clone_base(to, from);
    to.render_settings = from.render_settings;
    return DisplayObject(Kind::Text, made);
}

std::optional<pennon_wstr::WString> static_text_chars(const DisplayObject&) {
    // Every glyph's character comes from its font, and the library has no
    // fonts until text fields arrive: a missing font makes the text none.
    return std::nullopt;
}

Gc<TextSnapshot> TextSnapshot::make(pennon_gc::Mutation& mc, const DisplayObject& container) {
    std::vector<TextSnapshotEntry> entries;
    std::uint32_t total = 0;
    if (const auto* c = container_of(container)) {
        auto list = c->render_list();
        for (const auto& child : *list) {
            if (child.kind() != Kind::Text) continue;
            auto chars = static_text_chars(child);
            if (!chars) continue;
            std::uint32_t len = chars->len();
            entries.push_back(TextSnapshotEntry{child, std::move(*chars), total});
            total += len;
        }
    }
    return mc.alloc<TextSnapshot>(std::move(entries));
}

std::uint32_t TextSnapshot::total_len() const {
    std::uint32_t total = 0;
    for (const auto& e : entries_) total += e.chars.len();
    return total;
}

pennon_wstr::WString TextSnapshot::get_text(std::int32_t from, std::int32_t to, bool line_endings) const {
    pennon_wstr::WString out;
    std::int64_t total = total_len();
    if (total == 0) return out;
    std::int64_t start = std::clamp<std::int64_t>(from, 0, total - 1);
    std::int64_t end = std::clamp<std::int64_t>(to, 0, total);
    end = std::max(end, start + 1);
    bool first = true;
    for (const auto& e : entries_) {
        std::int64_t lo = e.first, len = e.chars.len(), hi = lo + len;
        if (hi <= start || lo >= end) continue;
        if (!first && line_endings) out.push(u'\n');
        first = false;
        auto a = static_cast<std::uint32_t>(std::max<std::int64_t>(start - lo, 0));
        auto b = static_cast<std::uint32_t>(std::min<std::int64_t>(end - lo, len));
        out.push_str(e.chars.as_wstr().slice(a, b));
    }
    return out;
}

}  // namespace pennon_display
