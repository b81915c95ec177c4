// DefineFont2 and DefineFont3 bodies.
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/types/font.hpp"

namespace swf::read {

// Reads the fixed fields in order, then follows offsets into the body for glyphs and codes, and
// goes on from the end of the code table for the layout.
Result<types::SwfFont> Reader::read_define_font_2_inner(std::uint8_t version, bool parse_outlines) {
    using types::FontFlag;
    types::SwfFont font;
    const Bytes body = input_;
    font.version = version;
    font.id = PENNON_TRY(read_u16());
    font.flags = PENNON_TRY(read_u8());
    font.language = PENNON_TRY(read_u8());
    if (font.language >= 6) return std::unexpected(Error::invalid_data("Invalid language code"));
    auto name_len = PENNON_TRY(read_u8());
    auto name = PENNON_TRY(read_slice(name_len));
    // The name ends at its first zero byte, or at its full length without one. All name_len bytes
    // are consumed either way.
    std::size_t nul = 0;
    while (nul < name.size() && name[nul] != 0) ++nul;
    font.name = name.first(nul);

    const bool wide_offsets = (font.flags & FontFlag::HAS_WIDE_OFFSETS) != 0;
    const bool wide_codes = (font.flags & FontFlag::HAS_WIDE_CODES) != 0;
    std::uint16_t n = PENNON_TRY(read_u16());
    // An offset past the body gives an empty view, so the read that follows meets the end of
    // input. The second test catches a sum that wrapped around where size_t has 32 bits.
    auto at_offset = [&](std::size_t table_start, std::uint32_t offset) {
        std::size_t pos = table_start + offset;
        if (pos > body.size() || pos < table_start) pos = body.size();
        return body.subspan(pos);
    };
    if (n > 0) {
        // Offsets count from the offset table itself, not from the body. With a body of 100 bytes
        // and 88 left, the table is at 12 and an offset of 10 means position 22.
        const std::size_t table = body.size() - input_.size();
        std::vector<std::uint32_t> offsets;
        offsets.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            offsets.push_back(wide_offsets ? PENNON_TRY(read_u32()) : PENNON_TRY(read_u16()));
        std::uint32_t code_table = wide_offsets ? PENNON_TRY(read_u32()) : PENNON_TRY(read_u16());
        font.glyphs.resize(n);
        if (parse_outlines) {
            for (std::uint32_t i = 0; i < n; ++i) {
                // A glyph's view runs to the end of the body, not to the next offset, and its own
                // reader leaves this one's position alone.
                Reader glyph_reader(at_offset(table, offsets[i]), version_);
                font.glyphs[i].shape_records = PENNON_TRY(glyph_reader.read_glyph_shape());
            }
        } else {
            font.glyph_data.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) font.glyph_data.push_back(at_offset(table, offsets[i]));
        }
        // Jumps over the shapes, which were not consumed from this reader in either mode. The
        // layout later continues right behind the codes.
        input_ = at_offset(table, code_table);
        for (std::uint32_t i = 0; i < n; ++i)
            font.glyphs[i].code = wide_codes ? PENNON_TRY(read_u16()) : PENNON_TRY(read_u8());
    } else {
        // Without glyphs the code table offset may be missing; it is skipped if it is there in
        // full.
        std::size_t skip_len = wide_offsets ? 4 : 2;
        if (input_.size() >= skip_len) input_ = input_.subspan(skip_len);
    }

    if ((font.flags & FontFlag::HAS_LAYOUT) != 0) {
        types::SwfFontLayout layout;
        layout.ascent = PENNON_TRY(read_u16());
        layout.descent = PENNON_TRY(read_u16());
        layout.leading = PENNON_TRY(read_i16());
        for (std::uint32_t i = 0; i < n; ++i) font.glyphs[i].advance = PENNON_TRY(read_u16());
        // Input may end after the advances. The layout is then kept with default bounds and no
        // kerning.
        if (!input_.empty()) {
            if (n > 0)
                for (std::uint32_t i = 0; i < n; ++i) font.glyphs[i].bounds = PENNON_TRY(read_rectangle());
            if (!input_.empty()) {
                auto count = PENNON_TRY(read_u16());
                // Room for what the remaining bytes could hold, at most the count.
                std::size_t per_pair = wide_codes ? 6 : 4;
                // A count of 65535 with 40 bytes left and narrow codes reserves 10 pairs.
                layout.kerning.reserve(std::min<std::size_t>(count, input_.size() / per_pair));
                for (std::uint32_t i = 0; i < count; ++i)
                    layout.kerning.push_back(PENNON_TRY(read_kerning_record(wide_codes)));
            }
        }
        font.layout = std::move(layout);
    }
    return font;
}

// A pair takes 6 bytes with wide codes and 4 with narrow ones; the caller's reserve relies on
// these sizes.
Result<types::KerningPair> Reader::read_kerning_record(bool wide_codes) {
    types::KerningPair pair;
    pair.left_code = wide_codes ? PENNON_TRY(read_u16()) : PENNON_TRY(read_u8());
    pair.right_code = wide_codes ? PENNON_TRY(read_u16()) : PENNON_TRY(read_u8());
    pair.adjustment = types::Twips{PENNON_TRY(read_i16())};
    return pair;
}

}  // namespace swf::read
