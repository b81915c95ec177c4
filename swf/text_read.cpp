// Text, label, asset and script tags.
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/types/text.hpp"

namespace swf::read {

// Reads records until a zero flag byte. Fields whose flag is clear keep the initial value of a new
// record; nothing is carried over from the record before. A failed read returns its error at once
// and drops the partly built text.
Result<types::Text> Reader::read_define_text(std::uint8_t version) {
    types::Text text;
    text.id = PENNON_TRY(read_u16());
    text.bounds = PENNON_TRY(read_rectangle());
    text.matrix = PENNON_TRY(read_matrix());
    auto glyph_bits = PENNON_TRY(read_u8());
    auto advance_bits = PENNON_TRY(read_u8());
    // Both widths apply to every glyph of the tag, so they are checked once, before the first bit
    // read. Zero passes the check.
    if (glyph_bits > 32 || advance_bits > 32)
        return std::unexpected(Error::invalid_data("invalid glyph/advance bit width"));
    for (;;) {
        auto flags = PENNON_TRY(read_u8());
        if (flags == 0) break;
        types::TextRecord rec;
        // Bit 0x08 governs two fields that are not adjacent: the font id comes first, the height
        // only after colour and offsets. The reads must keep this order because the fields carry
        // no markers of their own.
        if (flags & 0x08) rec.font_id = PENNON_TRY(read_u16());
        // Version 1 stores three colour bytes and later versions four, so a wrong version would
        // shift every field after it.
        if (flags & 0x04) rec.color = version >= 2 ? PENNON_TRY(read_rgba()) : PENNON_TRY(read_rgb());
        if (flags & 0x01) rec.x_offset = types::Twips{PENNON_TRY(read_i16())};
        if (flags & 0x02) rec.y_offset = types::Twips{PENNON_TRY(read_i16())};
        if (flags & 0x08) rec.height = types::Twips{PENNON_TRY(read_u16())};
        auto count = PENNON_TRY(read_u8());
        rec.glyphs.reserve(count);
        // Glyph entries are packed without byte alignment between them. With 5 index bits and 9
        // advance bits, three glyphs take 42 bits and end inside the sixth byte.
        BitReader bits(input_);
        for (std::uint32_t i = 0; i < count; ++i) {
            types::GlyphEntry g;
            g.index = PENNON_TRY(bits.read_ubits(glyph_bits));
            g.advance = PENNON_TRY(bits.read_sbits(advance_bits));
            rec.glyphs.push_back(g);
        }
        // Moves the byte input past the packed entries; without it the next flag byte would be
        // read from the start of the glyph data.
        finish_bits(bits);
        text.records.push_back(std::move(rec));
    }
    return text;
}

// The flag word decides which optional fields follow, and their order here is the order in the
// tag. The variable name has no flag and is read each time.
Result<types::EditText> Reader::read_define_edit_text() {
    using F = types::EditTextFlag;
    types::EditText t;
    t.id = PENNON_TRY(read_u16());
    t.bounds = PENNON_TRY(read_rectangle());
    t.flags = PENNON_TRY(read_u16());
    auto has = [&](std::uint16_t f) { return (t.flags & f) != 0; };
    if (has(F::HAS_FONT)) t.font_id = PENNON_TRY(read_u16());
    if (has(F::HAS_FONT_CLASS)) t.font_class = PENNON_TRY(read_string());
    // The height follows either kind of font reference and is stored once, even if both flags are
    // set.
    if (has(F::HAS_FONT) || has(F::HAS_FONT_CLASS)) t.height = types::Twips{PENNON_TRY(read_u16())};
    if (has(F::HAS_TEXT_COLOR)) t.color = PENNON_TRY(read_rgba());
    if (has(F::HAS_MAX_LENGTH)) t.max_length = PENNON_TRY(read_u16());
    if (has(F::HAS_LAYOUT)) {
        types::TextLayout layout;
        auto align = PENNON_TRY(read_u8());
        // Checked before the cast, so that align holds only values from 0 to 3.
        if (align > 3) return std::unexpected(Error::invalid_data("Invalid edit text alignment"));
        layout.align = static_cast<types::TextAlign>(align);
        layout.left_margin = types::Twips{PENNON_TRY(read_u16())};
        layout.right_margin = types::Twips{PENNON_TRY(read_u16())};
        // Indent and leading are signed and may be negative, unlike the margins.
        layout.indent = types::Twips{PENNON_TRY(read_i16())};
        layout.leading = types::Twips{PENNON_TRY(read_i16())};
        t.layout = layout;
    }
    t.variable_name = PENNON_TRY(read_string());
    if (has(F::HAS_TEXT)) t.initial_text = PENNON_TRY(read_string());
    return t;
}

Result<types::CsmTextSettings> Reader::read_csm_text_settings() {
    types::CsmTextSettings s;
    s.id = PENNON_TRY(read_u16());
    auto flags = PENNON_TRY(read_u8());
    s.use_advanced_rendering = (flags & 0x40) != 0;
    // Bits 3 and 4 hold the fit. Flags of 0x50 give advanced rendering and (0x50 >> 3) & 3 = 2;
    // the value 3 is rejected before the cast.
    auto fit = (flags >> 3) & 0x03;
    if (fit == 3) return std::unexpected(Error::invalid_data("Invalid text grid fitting"));
    s.grid_fit = static_cast<types::TextGridFit>(fit);
    s.thickness = PENNON_TRY(read_f32());
    s.sharpness = PENNON_TRY(read_f32());
    PENNON_TRY(read_u8());  // reserved, required
    return s;
}

// The code table has no count: it runs to the end of the tag, so the input must be limited to this
// tag's body.
Result<types::FontInfo> Reader::read_define_font_info(std::uint8_t version) {
    types::FontInfo info;
    info.version = version;
    info.id = PENNON_TRY(read_u16());
    auto name_len = PENNON_TRY(read_u8());
    auto name = PENNON_TRY(read_slice(name_len));
    // The name is cut at its first zero byte, though all name_len bytes are consumed. A length of
    // 6 holding five letters and a zero gives a five-byte name.
    std::size_t nul = 0;
    while (nul < name.size() && name[nul] != 0) ++nul;
    info.name = name.first(nul);
    info.flags = PENNON_TRY(read_u8());
    if (version >= 2) {
        info.language = PENNON_TRY(read_u8());
        if (info.language > 5) return std::unexpected(Error::invalid_data("Invalid language code"));
    }
    // Bit 0x01 selects two-byte codes. The loop conditions guarantee enough input, which is why
    // the reads are dereferenced without a check.
    if (info.flags & 0x01) {
        info.code_table.reserve(input_.size() / 2);
        while (input_.size() >= 2) info.code_table.push_back(*read_u16());
        // Drops an odd last byte, so five remaining bytes give two codes and still leave the input
        // empty.
        input_ = input_.subspan(input_.size());
    } else {
        info.code_table.reserve(input_.size());
        while (!input_.empty()) info.code_table.push_back(*read_u8());
    }
    return info;
}

Result<types::Font> Reader::read_define_font_1() {
    types::Font font;
    font.id = PENNON_TRY(read_u16());
    auto first = PENNON_TRY(read_u16());
    // The glyphs follow a table of two-byte offsets, and the first offset equals the table's size.
    // A first value of 8 therefore means four glyphs.
    std::uint32_t count = first / 2;
    if (first < 2) count = 0;
    // One entry has already been read, so four glyphs leave 6 bytes to skip. With a count of zero
    // the unsigned subtraction would wrap, hence the guard. The other offsets are not used: glyphs
    // are read one after another.
    if (count > 0) PENNON_TRY_VOID(skip((count - 1) * 2u));
    // Capped by the bytes left, so a large count in a short tag does not reserve memory for glyphs
    // that cannot be there.
    font.glyphs.reserve(std::min<std::size_t>(count, input_.size()));
    for (std::uint32_t i = 0; i < count; ++i) font.glyphs.push_back(PENNON_TRY(read_glyph_shape()));
    return font;
}

Result<types::Font4> Reader::read_define_font_4() {
    types::Font4 f;
    f.id = PENNON_TRY(read_u16());
    auto flags = PENNON_TRY(read_u8());
    f.is_bold = (flags & 0x01) != 0;
    f.is_italic = (flags & 0x02) != 0;
    f.name = PENNON_TRY(read_string());
    // Without bit 0x04 the data stays empty and any bytes left are not read.
    if (flags & 0x04) f.data = read_to_end();
    return f;
}

Result<types::FrameLabel> Reader::read_frame_label() {
    types::FrameLabel l;
    l.label = PENNON_TRY(read_string());
    // The anchor byte is optional; a label that ends the tag keeps the default.
    if (!input_.empty()) l.is_anchor = *read_u8() != 0;
    return l;
}

Result<types::DefineSceneAndFrameLabelData> Reader::read_define_scene_and_frame_label_data() {
    types::DefineSceneAndFrameLabelData d;
    auto scenes = PENNON_TRY(read_encoded_u32());
    // The count comes from the file and can be any 32-bit number, so only the reservation is
    // capped at 256. The loop still reads all entries and stops with an error if the input runs
    // out.
    d.scenes.reserve(std::min<std::uint32_t>(scenes, 256));
    for (std::uint32_t i = 0; i < scenes; ++i) {
        types::FrameLabelData e;
        e.frame_num = PENNON_TRY(read_encoded_u32());
        e.label = PENNON_TRY(read_string());
        d.scenes.push_back(e);
    }
    auto labels = PENNON_TRY(read_encoded_u32());
    d.frame_labels.reserve(std::min<std::uint32_t>(labels, 256));
    for (std::uint32_t i = 0; i < labels; ++i) {
        types::FrameLabelData e;
        e.frame_num = PENNON_TRY(read_encoded_u32());
        e.label = PENNON_TRY(read_string());
        d.frame_labels.push_back(e);
    }
    return d;
}

Result<types::DefineSprite> Reader::read_define_sprite() {
    types::DefineSprite s;
    s.id = PENNON_TRY(read_u16());
    s.num_frames = PENNON_TRY(read_u16());
    // Nested tags are kept as raw bytes and not parsed here.
    s.tags = read_to_end();
    return s;
}

Result<types::DoInitAction> Reader::read_do_init_action() {
    types::DoInitAction a;
    a.id = PENNON_TRY(read_u16());
    a.action_data = read_to_end();
    return a;
}

Result<types::DoAbc2> Reader::read_do_abc_2() {
    types::DoAbc2 d;
    d.flags = PENNON_TRY(read_u32());
    d.name = PENNON_TRY(read_string());
    d.data = read_to_end();
    return d;
}

Result<std::vector<types::SymbolClassLink>> Reader::read_symbol_class() {
    auto count = PENNON_TRY(read_u16());
    std::vector<types::SymbolClassLink> links;
    // An entry takes at least three bytes, a two-byte id and a string terminator. A count of 65535
    // with 30 bytes left reserves 10.
    links.reserve(std::min<std::size_t>(count, input_.size() / 3));
    for (std::uint32_t i = 0; i < count; ++i) {
        types::SymbolClassLink l;
        l.id = PENNON_TRY(read_u16());
        l.class_name = PENNON_TRY(read_string());
        links.push_back(l);
    }
    return links;
}

// Also reads the list inside import tags, which has the same layout, so a change here affects
// both.
Result<std::vector<types::ExportedAsset>> Reader::read_export_assets() {
    auto count = PENNON_TRY(read_u16());
    std::vector<types::ExportedAsset> assets;
    assets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        types::ExportedAsset a;
        a.id = PENNON_TRY(read_u16());
        a.name = PENNON_TRY(read_string());
        assets.push_back(a);
    }
    return assets;
}

Result<types::ImportAssets> Reader::read_import_assets(std::uint8_t version) {
    types::ImportAssets imp;
    imp.url = PENNON_TRY(read_string());
    // From version 2 two more bytes stand between the URL and the list; they are skipped without
    // checking their values.
    if (version >= 2) PENNON_TRY_VOID(skip(2));
    imp.imports = PENNON_TRY(read_export_assets());
    return imp;
}

Result<types::ScriptLimits> Reader::read_script_limits() {
    types::ScriptLimits l;
    l.max_recursion_depth = PENNON_TRY(read_u16());
    l.timeout_in_seconds = PENNON_TRY(read_u16());
    return l;
}

Result<types::DefineScalingGrid> Reader::read_define_scaling_grid() {
    types::DefineScalingGrid g;
    g.id = PENNON_TRY(read_u16());
    g.splitter_rect = PENNON_TRY(read_rectangle());
    return g;
}

}  // namespace swf::read
