/*
 * Turns plain descriptions of text tags into tag bodies. The three functions are independent: each
 * fills a ByteWriter in the field order of the SWF format and hands its bytes over with take().
 * Presence flags are derived from which optionals are set, so flags and fields agree.
 */
#include "swfbuild/text_tags.hpp"

#include <algorithm>

namespace swfbuild {

Bytes define_text(std::uint8_t version, std::uint16_t id, Rect bounds, Matrix matrix,
                  const std::vector<TextRecordSpec>& records) {
    // One width serves all glyphs of the tag, so the widest value sets it; the start at 1 holds
    // when all are zero. An advance of 20 needs 6 bits with its sign.
    std::uint32_t glyph_bits = 1, advance_bits = 1;
    for (const auto& r : records)
        for (const auto& g : r.glyphs) {
            glyph_bits = std::max(glyph_bits, ubits_for(g.index));
            advance_bits = std::max(advance_bits, sbits_for(g.advance));
        }
    ByteWriter w;
    w.u16(id)
        .rect(bounds)
        .matrix(matrix)
        .u8(static_cast<std::uint8_t>(glyph_bits))
        .u8(static_cast<std::uint8_t>(advance_bits));
    for (const auto& r : records) {
        std::uint8_t flags = 0x80;
        if (r.font_id) flags |= 0x08;
        if (r.color) flags |= 0x04;
        if (r.y_offset) flags |= 0x02;
        if (r.x_offset) flags |= 0x01;
        w.u8(flags);
        if (r.font_id) w.u16(*r.font_id);
        if (r.color) {
            if (version >= 2) w.rgba(*r.color);
            else w.rgb(*r.color);
        }
        if (r.x_offset) w.i16(*r.x_offset);
        if (r.y_offset) w.i16(*r.y_offset);
        if (r.font_id) w.u16(r.height);
        w.u8(static_cast<std::uint8_t>(r.glyphs.size()));
        Bytes bits;
        {
            // The inner scope ends the BitWriter, whose destructor flushes the last partial byte
            // into bits before they are copied.
            BitWriter b(bits);
            for (const auto& g : r.glyphs) b.ubits(glyph_bits, g.index).sbits(advance_bits, g.advance);
        }
        w.bytes(bits);
    }
    w.u8(0);
    return w.take();
}

Bytes define_edit_text(const EditTextSpec& s) {
    // Clears the presence bits a caller may have set, so a flag cannot announce a field that is
    // not written.
    std::uint16_t flags = s.flags & static_cast<std::uint16_t>(~(0x0001 | 0x0002 | 0x0004 | 0x0080 | 0x2000 | 0x8000));
    if (s.font_id) flags |= 0x0001;
    if (s.max_length) flags |= 0x0002;
    if (s.color) flags |= 0x0004;
    if (s.initial_text) flags |= 0x0080;
    if (s.layout) flags |= 0x2000;
    if (s.font_class) flags |= 0x8000;
    ByteWriter w;
    w.u16(s.id).rect(s.bounds).u8(static_cast<std::uint8_t>(flags)).u8(static_cast<std::uint8_t>(flags >> 8));
    if (s.font_id) w.u16(*s.font_id);
    if (s.font_class) w.str(*s.font_class);
    if (s.font_id || s.font_class) w.u16(s.height);
    if (s.color) w.rgba(*s.color);
    if (s.max_length) w.u16(*s.max_length);
    if (s.layout)
        w.u8(s.layout->align)
            .u16(s.layout->left_margin)
            .u16(s.layout->right_margin)
            .u16(s.layout->indent)
            .i16(s.layout->leading);
    w.str(s.variable_name);
    if (s.initial_text) w.str(*s.initial_text);
    return w.take();
}

Bytes csm_text_settings(std::uint16_t id, bool advanced, std::uint8_t grid_fit, float thickness, float sharpness) {
    ByteWriter w;
    // Advanced with grid fit 1 gives 0x40 | 1 << 3 = 0x48.
    w.u16(id).u8(static_cast<std::uint8_t>((advanced ? 0x40 : 0) | (grid_fit & 7) << 3));
    w.f32(thickness).f32(sharpness).u8(0);
    return w.take();
}

}  // namespace swfbuild
