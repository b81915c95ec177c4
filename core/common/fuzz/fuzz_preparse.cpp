// Pre-parsing over a tag stream from outside: the first byte is the SWF
// version, the second's low bit lists ABC too, the rest is the stream after
// the movie header. Every listed tag lies inside the stream, in order, and each
// is parsed as a worker would; a font's offsets give back the ranges that
// reading the body directly gives.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "core/common/preparse.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_common::preparse;
    if (size < 2) return 0;
    const std::uint8_t version = data[0];
    const bool include_abc = data[1] & 1;
    std::span<const std::uint8_t> stream(data + 2, size - 2);
    TagList list = build_tag_list(stream, include_abc);
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < list.size; ++i) {
        const Tag& t = list.tags[i];
        check(t.offset >= end && std::uint64_t{t.offset} + t.len <= stream.size());
        end = std::uint64_t{t.offset} + t.len;
        auto body = stream.subspan(t.offset, t.len);
        auto parsed = parse_tag(t.code, body, version);
        if (!parsed) continue;
        if (auto* font = std::get_if<OffsetFont>(&*parsed)) {
            auto direct = CompactFont::read(body, version, t.code == 75 ? 3 : 2);
            check(bool(direct));
            CompactFont again = font->with_body(body);
            check(again.has_glyph_data == direct->has_glyph_data);
            check(again.font.name.data() == direct->font.name.data() &&
                  again.font.name.size() == direct->font.name.size());
            check(again.font.glyph_data.size() == direct->font.glyph_data.size());
            for (std::size_t g = 0; g < again.font.glyph_data.size(); ++g)
                check(again.font.glyph_data[g].data() == direct->font.glyph_data[g].data());
        }
    }
    return 0;
}
