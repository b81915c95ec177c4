/*
 * Builds SWF movies in memory, from single bits up to the finished file. BitWriter and ByteWriter
 * append to byte buffers; the shape, morph, button, filter and place code uses them to make tag
 * bodies, and TagStream::raw puts the header on each body and tracks the frame count and the End
 * tag. MovieBuilder adds the movie header to its collected tags, and wrap_file adds the signature
 * and compression. Lengths, counts and bit widths are derived from the data as it is written, so
 * styles and tags must be added in the order the file is to hold them.
 */
#include "swfbuild/swf_builder.hpp"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace swfbuild {

// Scales become 16.16 fixed point, rounded to nearest: 0.5 is stored as 32768. The translation is
// taken as given, without scaling.
Matrix Matrix::scale(double sx, double sy, std::int32_t x, std::int32_t y) {
    Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(sx * 65536.0));
    m.d = static_cast<std::int32_t>(std::lround(sy * 65536.0));
    m.tx = x;
    m.ty = y;
    return m;
}

// Bits go in from the highest to the lowest and gather in `acc_` until eight are there. A call
// need not end on a byte boundary; the next one goes on in the same byte, so ubits(5, 11) adds
// 01011 and leaves room for three more bits.
BitWriter& BitWriter::ubits(std::uint32_t n, std::uint32_t value) {
    for (std::uint32_t i = n; i-- > 0;) {
        // Fields wider than the value (a reader's width check) are zero above it.
        std::uint32_t bit = i < 32 ? (value >> i) & 1u : 0u;
        acc_ = (acc_ << 1) | bit;
        if (++count_ == 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
    return *this;
}

// Moves the leftover bits to the top of the byte and fills up with zeros: 101 becomes 0xA0. On a
// byte boundary nothing is written, so a second flush is harmless.
void BitWriter::flush() {
    if (count_ > 0) {
        out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - count_)));
        acc_ = 0;
        count_ = 0;
    }
}

// Smallest two's complement width that holds `v`, sign bit included; zero needs no bits at all.
// For negatives the complement is measured, so -128 and 127 both take 8 bits, while -1 takes 1 and
// 1 takes 2.
std::uint32_t sbits_for(std::int32_t v) {
    if (v == 0) return 0;
    auto u = static_cast<std::uint32_t>(v < 0 ? ~v : v);
    return static_cast<std::uint32_t>(std::bit_width(u)) + 1;
}

// Width of an unsigned field, 0 for 0. Given a style count it yields the width of a style index: 3
// fills have indices 0 to 3 and need 2 bits.
std::uint32_t ubits_for(std::uint32_t v) { return static_cast<std::uint32_t>(std::bit_width(v)); }

ByteWriter& ByteWriter::u8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
}
ByteWriter& ByteWriter::u16(std::uint16_t v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}
ByteWriter& ByteWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
// The low half goes first, making plain little-endian order. ActionBuilder::push_double needs the
// halves the other way round and so does not use this.
ByteWriter& ByteWriter::f64(double v) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    u32(static_cast<std::uint32_t>(bits));
    return u32(static_cast<std::uint32_t>(bits >> 32));
}
// 8.8 fixed point in 16 bits: 1.5 becomes 384, written 80 01. Values must lie from -128 to just
// under 128 to survive the narrowing.
ByteWriter& ByteWriter::fixed8(double v) { return i16(static_cast<std::int16_t>(std::lround(v * 256.0))); }
ByteWriter& ByteWriter::fixed16(double v) { return i32(static_cast<std::int32_t>(std::lround(v * 65536.0))); }
// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 is written
// AC 02. The loop tests at its end so that zero still gives one byte.
ByteWriter& ByteWriter::encoded_u32(std::uint32_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v != 0) b |= 0x80;
        data_.push_back(b);
    } while (v != 0);
    return *this;
}
ByteWriter& ByteWriter::bytes(std::span<const std::uint8_t> b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}
ByteWriter& ByteWriter::str(std::string_view s) {
    data_.insert(data_.end(), s.begin(), s.end());
    data_.push_back(0);
    return *this;
}
ByteWriter& ByteWriter::rgb(Rgba c) { return u8(c.r).u8(c.g).u8(c.b); }
ByteWriter& ByteWriter::rgba(Rgba c) { return u8(c.r).u8(c.g).u8(c.b).u8(c.a); }

// All four edges share one width, that of the widest. For 0, 11000, 0, 8000 it is 15 bits, which
// makes 5 + 4 * 15 = 65 bits, padded to 9 bytes.
ByteWriter& ByteWriter::rect(const Rect& r) {
    std::uint32_t n = std::max({sbits_for(r.x_min), sbits_for(r.x_max), sbits_for(r.y_min), sbits_for(r.y_max)});
    return rect_with_bits(r, n);
}

// Lets the caller pick a width larger than needed. `n` has to fit the 5-bit field, so 31 is the
// limit, and it must be no smaller than sbits_for of each edge.
ByteWriter& ByteWriter::rect_with_bits(const Rect& r, std::uint32_t n) {
    // The writer pads to a whole byte when it is destroyed at the end of the method, so the next
    // field starts byte-aligned.
    BitWriter bw(data_);
    bw.ubits(5, n).sbits(n, r.x_min).sbits(n, r.x_max).sbits(n, r.y_min).sbits(n, r.y_max);
    return *this;
}

// The scale and rotate pairs are left out when they hold their defaults, unless a force flag asks
// for them. The translation is always there, if only as a zero width: an identity matrix is seven
// zero bits, padded to one zero byte.
ByteWriter& ByteWriter::matrix(const Matrix& m) {
    BitWriter bw(data_);
    bool has_scale = m.force_scale || m.a != 65536 || m.d != 65536;
    bw.bit(has_scale);
    if (has_scale) {
        std::uint32_t n = std::max(sbits_for(m.a), sbits_for(m.d));
        bw.ubits(5, n).sbits(n, m.a).sbits(n, m.d);
    }
    bool has_rotate = m.force_rotate || m.b != 0 || m.c != 0;
    bw.bit(has_rotate);
    if (has_rotate) {
        std::uint32_t n = std::max(sbits_for(m.b), sbits_for(m.c));
        bw.ubits(5, n).sbits(n, m.b).sbits(n, m.c);
    }
    std::uint32_t n = std::max(sbits_for(m.tx), sbits_for(m.ty));
    bw.ubits(5, n).sbits(n, m.tx).sbits(n, m.ty);
    return *this;
}

// A group of terms is written when a channel differs from its neutral value (256 for multiply, 0
// for add) or when it is forced. Without alpha the fourth channel is neither tested nor written.
ByteWriter& ByteWriter::cxform(const CxForm& c, bool with_alpha) {
    int channels = with_alpha ? 4 : 3;
    bool has_mult = c.force_mult;
    bool has_add = c.force_add;
    std::uint32_t n = 1;
    for (int i = 0; i < channels; ++i) {
        if (c.mul[i] != 256) has_mult = true;
        if (c.add[i] != 0) has_add = true;
    }
    // The width is measured in a second pass because one changed channel brings in the whole
    // group, including channels already passed. With multipliers 128, 256, 256 the neutral 256
    // sets the width, at 10 bits.
    for (int i = 0; i < channels; ++i) {
        if (has_mult) n = std::max(n, sbits_for(c.mul[i]));
        if (has_add) n = std::max(n, sbits_for(c.add[i]));
    }
    BitWriter bw(data_);
    // The add flag comes before the multiply flag, yet the multiply terms are written before the
    // add terms.
    bw.bit(has_add).bit(has_mult).ubits(4, n);
    if (has_mult)
        for (int i = 0; i < channels; ++i) bw.sbits(n, c.mul[i]);
    if (has_add)
        for (int i = 0; i < channels; ++i) bw.sbits(n, c.add[i]);
    return *this;
}

// The short header packs the length into the low six bits under the code; 63 there means a 32-bit
// length follows, so a body of exactly 63 bytes already needs the long form. An empty ShowFrame
// (code 1) is 40 00. `long_form` forces the long header on a small body. Codes must fit in 10
// bits.
Bytes tag(std::uint16_t code, std::span<const std::uint8_t> body, bool long_form) {
    ByteWriter w;
    if (!long_form && body.size() < 63) {
        w.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        w.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        w.u32(static_cast<std::uint32_t>(body.size()));
    }
    w.bytes(body);
    return w.take();
}

Fill Fill::solid(Rgba c) {
    Fill f;
    f.type = 0x00;
    f.color = c;
    return f;
}
Fill Fill::linear(std::vector<GradientStop> stops, Matrix m) {
    Fill f;
    f.type = 0x10;
    f.stops = std::move(stops);
    f.matrix = m;
    return f;
}
// Built through linear() because stops and matrix are stored alike; only the type differs.
// focal_gradient does the same and adds the focal point.
Fill Fill::radial(std::vector<GradientStop> stops, Matrix m) {
    Fill f = linear(std::move(stops), m);
    f.type = 0x12;
    return f;
}
Fill Fill::focal_gradient(std::vector<GradientStop> stops, double focal, Matrix m) {
    Fill f = linear(std::move(stops), m);
    f.type = 0x13;
    f.focal = focal;
    return f;
}
Fill Fill::bitmap(std::uint16_t id, Matrix m, std::uint8_t type) {
    Fill f;
    f.type = type;
    f.bitmap_id = id;
    f.matrix = m;
    return f;
}

// `v` is the shape version. Colours carry alpha from version 3 on, so the same Fill takes a
// different number of bytes in older shapes.
void write_fill(ByteWriter& w, const Fill& f, std::uint8_t v) {
    w.u8(f.type);
    auto color = [&](Rgba c) { v >= 3 ? w.rgba(c) : w.rgb(c); };
    switch (f.type) {
        case 0x00: color(f.color); break;
        case 0x10:
        case 0x12:
        case 0x13:
            w.matrix(f.matrix);
            // Spread sits in the top two bits, interpolation in the next two and the stop count in
            // the low four, so a gradient may have at most 15 stops. Two stops with the other
            // fields zero give 0x02.
            w.u8(static_cast<std::uint8_t>((f.spread << 6) | (f.interpolation << 4) | (f.stops.size() & 0x0F)));
            for (const auto& s : f.stops) {
                w.u8(s.ratio);
                color(s.color);
            }
            if (f.type == 0x13) w.fixed8(f.focal);
            break;
        // Types not listed above are written as bitmap fills, with id and matrix, so the type
        // passed to Fill::bitmap needs no check here.
        default:
            w.u16(f.bitmap_id);
            w.matrix(f.matrix);
            break;
    }
}

// Before version 4 a line is just a width and a colour. Version 4 adds the flags word, whose bits
// decide which of the later fields are present.
void write_line(ByteWriter& w, const Line& l, std::uint8_t v) {
    w.u16(l.width);
    if (v < 4) {
        v >= 3 ? w.rgba(l.color) : w.rgb(l.color);
        return;
    }
    w.u16(l.flags);
    // Bits 4-5 hold the join style, and the miter limit exists for the value 2 alone. Writing it
    // for other joins would shift what follows.
    if ((l.flags & 0x0030) == 0x0020) w.fixed8(l.miter);
    // When the fill bit is set but no fill was given, a solid fill of the line's colour stands in,
    // so the record still matches its flags.
    if (l.flags & 0x0008) write_fill(w, l.fill.value_or(Fill::solid(l.color)), v);
    else w.rgba(l.color);
}

// Returns the index to pass to fill0 or fill1. It counts from 1 because 0 means no fill in shape
// records; the first fill gets 1.
std::uint32_t ShapeBuilder::fill(Fill f) {
    fills_.push_back(std::move(f));
    return static_cast<std::uint32_t>(fills_.size());
}

std::uint32_t ShapeBuilder::line(Line l) {
    lines_.push_back(std::move(l));
    return static_cast<std::uint32_t>(lines_.size());
}

// Consecutive move and style calls share one record: move_to, fill1 and line_style before an edge
// give a single change, and a repeated call overwrites the earlier value. A record that holds new
// styles is not reused, because its indices are written before those styles and in the old widths;
// indices set after new_styles must go into a record of their own.
ShapeBuilder::Record& ShapeBuilder::pending_change() {
    if (records_.empty() || records_.back().kind != Record::StyleChange || records_.back().styles) {
        Record r{};
        r.kind = Record::StyleChange;
        records_.push_back(std::move(r));
    }
    return records_.back();
}

ShapeBuilder& ShapeBuilder::move_to(std::int32_t x, std::int32_t y) {
    pending_change().move = std::make_pair(x, y);
    return *this;
}
ShapeBuilder& ShapeBuilder::fill0(std::uint32_t i) {
    pending_change().f0 = i;
    return *this;
}
ShapeBuilder& ShapeBuilder::fill1(std::uint32_t i) {
    pending_change().f1 = i;
    return *this;
}
ShapeBuilder& ShapeBuilder::line_style(std::uint32_t i) {
    pending_change().ls = i;
    return *this;
}
// The end point is relative to the current position, unlike the pair given to move_to, which the
// format measures from the shape's origin.
ShapeBuilder& ShapeBuilder::line_to(std::int32_t dx, std::int32_t dy) {
    Record r{};
    r.kind = Record::Straight;
    r.d[0] = dx;
    r.d[1] = dy;
    records_.push_back(std::move(r));
    return *this;
}
// The control point is relative to the current position and the anchor is relative to the control
// point, as the format stores them.
ShapeBuilder& ShapeBuilder::curve_to(std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady) {
    Record r{};
    r.kind = Record::Curve;
    r.d[0] = cdx;
    r.d[1] = cdy;
    r.d[2] = adx;
    r.d[3] = ady;
    records_.push_back(std::move(r));
    return *this;
}
// Always starts a fresh record. Later indices count from 1 again within these lists, not on from
// the styles added by fill() and line().
ShapeBuilder& ShapeBuilder::new_styles(std::vector<Fill> fills, std::vector<Line> lines) {
    Record r{};
    r.kind = Record::StyleChange;
    r.styles = std::make_pair(std::move(fills), std::move(lines));
    records_.push_back(std::move(r));
    return *this;
}

std::uint16_t ShapeBuilder::code() const {
    switch (version_) {
        case 1: return 2;
        case 2: return 22;
        case 3: return 32;
        default: return 83;
    }
}

// Writes both style lists, then the byte with the index widths for the records that follow. Used
// for the first styles of a shape and again for each style change inside the records.
void ShapeBuilder::write_styles(ByteWriter& w, const std::vector<Fill>& fills, const std::vector<Line>& lines,
                                std::uint8_t v) const {
    // From version 2 a count byte of 0xFF announces a 16-bit count, so 255 itself must use the
    // long form too. Version 1 has only the single byte.
    auto count = [&](std::size_t n) {
        if (v >= 2 && n >= 0xFF) {
            w.u8(0xFF).u16(static_cast<std::uint16_t>(n));
        } else {
            w.u8(static_cast<std::uint8_t>(n));
        }
    };
    count(fills.size());
    for (const auto& f : fills) write_fill(w, f, v);
    count(lines.size());
    for (const auto& l : lines) write_line(w, l, v);
    // Indices start at 1, so the highest index equals the count and its width is enough: 3 fills
    // and 1 line give 0x21.
    w.u8(static_cast<std::uint8_t>((ubits_for(static_cast<std::uint32_t>(fills.size())) << 4) |
                                   ubits_for(static_cast<std::uint32_t>(lines.size()))));
}

// Writes the records as one bit stream with no alignment between them. `fill_bits` and `line_bits`
// are local copies that change whenever a record brings new styles.
void ShapeBuilder::write_records(ByteWriter& w, std::uint32_t fill_bits, std::uint32_t line_bits,
                                 std::uint8_t v) const {
    // Held by pointer so that it can be ended in the middle of the loop: style lists are whole
    // bytes appended to the same buffer and may not start while a partial byte is pending.
    auto bw = std::make_unique<BitWriter>(w.data());
    for (const auto& r : records_) {
        if (r.kind == Record::StyleChange) {
            // The flags must not all be zero, since a zero type bit with five zero flags is the
            // end record. The setters keep to this, as each one fills in a field of the record it
            // asks for.
            std::uint32_t flags =
                (r.styles ? 0x10 : 0) | (r.ls ? 0x08 : 0) | (r.f1 ? 0x04 : 0) | (r.f0 ? 0x02 : 0) | (r.move ? 0x01 : 0);
            bw->bit(false).ubits(5, flags);
            if (r.move) {
                std::uint32_t n = std::max(sbits_for(r.move->first), sbits_for(r.move->second));
                bw->ubits(5, n).sbits(n, r.move->first).sbits(n, r.move->second);
            }
            // The order is fixed as move, fill0, fill1, line, styles. The indices still use the
            // old widths here, even in a record that also carries new styles.
            if (r.f0) bw->ubits(fill_bits, *r.f0);
            if (r.f1) bw->ubits(fill_bits, *r.f1);
            if (r.ls) bw->ubits(line_bits, *r.ls);
            if (r.styles) {
                bw.reset();  // pads to the byte
                write_styles(w, r.styles->first, r.styles->second, v);
                // The records after this point index the new lists, so their widths must match
                // those write_styles has just put in its last byte.
                fill_bits = ubits_for(static_cast<std::uint32_t>(r.styles->first.size()));
                line_bits = ubits_for(static_cast<std::uint32_t>(r.styles->second.size()));
                bw = std::make_unique<BitWriter>(w.data());
            }
        } else if (r.kind == Record::Straight) {
            // The field stores the width less 2, hence the minimum of 2; its four bits allow up to
            // 17. A line of (100, 0) needs 8 bits, stores 6 and takes 16 bits in all.
            std::uint32_t n = std::max({2u, sbits_for(r.d[0]), sbits_for(r.d[1])});
            bw->bit(true).bit(true).ubits(4, n - 2);
            // With both deltas nonzero both are written. Otherwise one bit tells vertical from
            // horizontal and the zero delta is left out; an edge of no length goes out as vertical
            // with a delta of 0.
            if (r.d[0] != 0 && r.d[1] != 0) {
                bw->bit(true).sbits(n, r.d[0]).sbits(n, r.d[1]);
            } else if (r.d[0] == 0) {
                bw->bit(false).bit(true).sbits(n, r.d[1]);
            } else {
                bw->bit(false).bit(false).sbits(n, r.d[0]);
            }
        } else {
            // The four deltas of a curve share one width, stored less 2 as for straight edges.
            std::uint32_t n = 2;
            for (auto d : r.d) n = std::max(n, sbits_for(d));
            bw->bit(true).bit(false).ubits(4, n - 2);
            for (auto d : r.d) bw->sbits(n, d);
        }
    }
    // Type bit 0 and five zero flags end the record list.
    bw->bit(false).ubits(5, 0);
}

Bytes ShapeBuilder::body() const {
    ByteWriter w;
    w.u16(id_).rect(bounds_);
    // Version 4 adds bounds for the edges without their strokes, and a flags byte. When no edge
    // bounds were set the full bounds are repeated, since the field may not be missing.
    if (version_ >= 4) w.rect(edge_bounds_.value_or(bounds_)).u8(flags_);
    write_styles(w, fills_, lines_, version_);
    write_records(w, ubits_for(static_cast<std::uint32_t>(fills_.size())),
                  ubits_for(static_cast<std::uint32_t>(lines_.size())), version_);
    return w.take();
}

// The same records without style lists, for glyphs and for the two halves of a morph. The index
// widths come from the largest index the records use, so styles registered with fill() play no
// part: a glyph that uses only fill 1 starts with 0x10.
Bytes ShapeBuilder::glyph() const {
    std::uint32_t max_fill = 0, max_line = 0;
    for (const auto& r : records_) {
        max_fill = std::max({max_fill, r.f0.value_or(0), r.f1.value_or(0)});
        max_line = std::max(max_line, r.ls.value_or(0));
    }
    ByteWriter w;
    std::uint32_t fb = ubits_for(max_fill), lb = ubits_for(max_line);
    w.u8(static_cast<std::uint8_t>((fb << 4) | lb));
    write_records(w, fb, lb, 1);
    return w.take();
}

// Start and end are stored as a pair under one index from 1, so both halves of the morph refer to
// it by the same number.
std::uint32_t MorphShapeBuilder::fill(Fill start, Fill end) {
    fills_.emplace_back(std::move(start), std::move(end));
    return static_cast<std::uint32_t>(fills_.size());
}

std::uint32_t MorphShapeBuilder::line(Line start, Line end) {
    lines_.emplace_back(std::move(start), std::move(end));
    return static_cast<std::uint32_t>(lines_.size());
}

// The start fill's type decides the layout for both, and the end's type is never written, so the
// two must be of the same kind. Colours have alpha in every version.
void MorphShapeBuilder::write_fill_pair(ByteWriter& w, const Fill& a, const Fill& b) const {
    w.u8(a.type);
    switch (a.type) {
        case 0x00: w.rgba(a.color).rgba(b.color); break;
        case 0x10:
        case 0x12:
        case 0x13:
            w.matrix(a.matrix).matrix(b.matrix);
            w.u8(static_cast<std::uint8_t>((a.spread << 6) | (a.interpolation << 4) | (a.stops.size() & 0x0F)));
            for (std::size_t i = 0; i < a.stops.size(); ++i) {
                // A single count covers both gradients. If the end has fewer stops, the start's
                // stop is used for both sides; extra end stops are dropped.
                const auto& e = i < b.stops.size() ? b.stops[i] : a.stops[i];
                w.u8(a.stops[i].ratio).rgba(a.stops[i].color).u8(e.ratio).rgba(e.color);
            }
            if (a.type == 0x13) w.fixed8(a.focal).fixed8(b.focal);
            break;
        default: w.u16(a.bitmap_id).matrix(a.matrix).matrix(b.matrix); break;
    }
}

Bytes MorphShapeBuilder::body() const {
    ByteWriter w;
    w.u16(id_).rect(start_bounds_).rect(end_bounds_);
    // Version 2 wants edge bounds as well, so the shape bounds are written a second time, followed
    // by a flags byte.
    if (version_ >= 2) w.rect(start_bounds_).rect(end_bounds_).u8(0x01);
    // Styles are gathered apart because the offset written ahead of them spans the styles and the
    // start edges: 20 bytes of styles and 30 of edges give an offset of 50.
    ByteWriter styles;
    auto count = [&](std::size_t n) {
        if (n >= 0xFF) {
            styles.u8(0xFF).u16(static_cast<std::uint16_t>(n));
        } else {
            styles.u8(static_cast<std::uint8_t>(n));
        }
    };
    count(fills_.size());
    for (const auto& [a, b] : fills_) write_fill_pair(styles, a, b);
    count(lines_.size());
    for (const auto& [a, b] : lines_) {
        styles.u16(a.width).u16(b.width);
        if (version_ < 2) {
            styles.rgba(a.color).rgba(b.color);
            continue;
        }
        styles.u16(a.flags);
        // A version 2 line has one flags word and one miter limit for both ends, taken from the
        // start line; only widths, colours and fills come in pairs.
        if ((a.flags & 0x0030) == 0x0020) styles.fixed8(a.miter);
        if (a.flags & 0x0008) {
            write_fill_pair(styles, a.fill.value_or(Fill::solid(a.color)), b.fill.value_or(Fill::solid(b.color)));
        } else {
            styles.rgba(a.color).rgba(b.color);
        }
    }
    Bytes start = start_.glyph();
    // The offset counts from after itself to the end edges.
    w.u32(static_cast<std::uint32_t>(styles.size() + start.size()));
    w.bytes(styles.data()).bytes(start).bytes(end_.glyph());
    return w.take();
}

Bytes clip_actions(std::uint8_t swf_version, const std::vector<ClipActionSpec>& records, bool terminate) {
    ByteWriter w;
    // Event masks are 32 bits wide from SWF 6 and 16 bits before. The list, the union and the
    // terminator all go through this so their widths agree.
    auto word = [&](std::uint32_t v) { swf_version >= 6 ? w.u32(v) : w.u16(static_cast<std::uint16_t>(v)); };
    // The union of all event masks precedes the records, so it has to be gathered in a pass of its
    // own.
    std::uint32_t all = 0;
    for (const auto& r : records) all |= r.events;
    w.u16(0);
    word(all);
    for (const auto& r : records) {
        word(r.events);
        // The length counts the key code byte too: 10 bytes of actions with a key code give 11.
        w.u32(static_cast<std::uint32_t>(r.actions.size() + (r.key_code ? 1 : 0)));
        if (r.key_code) w.u8(*r.key_code);
        w.bytes(r.actions);
    }
    // A zero event mask ends the list. Passing false for `terminate` leaves it off, for inputs
    // that stop early.
    if (terminate) word(0);
    return w.take();
}

Bytes blur_filter(double bx, double by, std::uint8_t passes) {
    ByteWriter w;
    // The first byte is the filter's id, as in the other filters. The pass count sits above three
    // reserved bits, so 3 passes give 0x18 and 31 is the most that fit.
    w.u8(1).fixed16(bx).fixed16(by).u8(static_cast<std::uint8_t>(passes << 3));
    return w.take();
}

Bytes glow_filter(Rgba c, double bx, double by, double strength, std::uint8_t flags) {
    ByteWriter w;
    w.u8(2).rgba(c).fixed16(bx).fixed16(by).fixed8(strength).u8(flags);
    return w.take();
}

Bytes drop_shadow_filter(Rgba c, double bx, double by, double angle, double distance, double strength,
                         std::uint8_t flags) {
    ByteWriter w;
    w.u8(0).rgba(c).fixed16(bx).fixed16(by).fixed16(angle).fixed16(distance).fixed8(strength).u8(flags);
    return w.take();
}

// Taking the array by reference makes the compiler insist on exactly 20 values, which fixes the
// filter at 81 bytes.
Bytes color_matrix_filter(const float (&m)[20]) {
    ByteWriter w;
    w.u8(6);
    for (float v : m) w.f32(v);
    return w.take();
}

std::uint16_t place_object_code(std::uint8_t version) {
    switch (version) {
        case 1: return 4;
        case 2: return 26;
        case 3: return 70;
        default: return 94;
    }
}

// From version 2 on, flags are collected first and the fields follow in a fixed order, each under
// the same condition as its flag. A reader finds fields only by these flags, so a condition
// changed in one place must be changed in the other.
Bytes place_object_body(const Place& p) {
    ByteWriter w;
    if (p.version == 1) {
        // Version 1 has no flags. Id, depth and matrix are always written, with 0 and the default
        // matrix filling gaps, and the colour transform has no alpha.
        w.u16(p.id.value_or(0)).u16(p.depth).matrix(p.matrix.value_or(Matrix{}));
        if (p.cxform) w.cxform(*p.cxform, false);
        return w.take();
    }
    std::uint16_t flags = 0;
    if (p.move) flags |= 0x0001;
    if (p.id) flags |= 0x0002;
    if (p.matrix) flags |= 0x0004;
    if (p.cxform) flags |= 0x0008;
    if (p.ratio) flags |= 0x0010;
    if (p.name) flags |= 0x0020;
    if (p.clip_depth) flags |= 0x0040;
    if (p.clip_actions) flags |= 0x0080;
    if (p.has_filters || !p.filters.empty()) flags |= 0x0100;
    if (p.blend_mode) flags |= 0x0200;
    if (p.cache_as_bitmap || p.cache_flag_only) flags |= 0x0400;
    if (p.class_name) flags |= 0x0800;
    if (p.has_image) flags |= 0x1000;
    if (p.visible) flags |= 0x2000;
    if (p.background) flags |= 0x4000;
    if (p.version == 2) {
        // Flags above the low byte belong to version 3 and later. Throwing here keeps a field from
        // being written without the flag that announces it.
        if (flags > 0xFF) throw std::invalid_argument("PlaceObject2 has 8 flag bits");
        w.u8(static_cast<std::uint8_t>(flags));
    } else {
        w.u16(flags);
    }
    w.u16(p.depth);
    // The class name comes before the character id, although its flag bit is higher.
    if (p.class_name) w.str(*p.class_name);
    if (p.id) w.u16(*p.id);
    if (p.matrix) w.matrix(*p.matrix);
    if (p.cxform) w.cxform(*p.cxform, true);
    if (p.ratio) w.u16(*p.ratio);
    if (p.name) w.str(*p.name);
    if (p.clip_depth) w.u16(*p.clip_depth);
    // `has_filters` with an empty list still writes a count of 0, which gives a test a filter list
    // that is present but empty.
    if (p.has_filters || !p.filters.empty()) {
        w.u8(static_cast<std::uint8_t>(p.filters.size()));
        for (const auto& f : p.filters) w.bytes(f);
    }
    if (p.blend_mode) w.u8(*p.blend_mode);
    // `cache_flag_only` sets the flag and leaves the value byte out, even if a value was given.
    if (p.cache_as_bitmap && !p.cache_flag_only) w.u8(*p.cache_as_bitmap);
    if (p.visible) w.u8(*p.visible);
    if (p.background) w.rgba(*p.background);
    // Clip actions come after the version 3 fields although their flag is in the low byte; only
    // the version 4 data follows them.
    if (p.clip_actions) w.bytes(*p.clip_actions);
    if (p.version >= 4) w.bytes(p.amf);
    return w.take();
}

// The tag methods of the stream end here, so that `frames_` and `ended_` follow what was written.
// Tags are still accepted after End.
TagStream& TagStream::raw(std::uint16_t code, std::span<const std::uint8_t> body, bool long_form) {
    auto t = tag(code, body, long_form);
    data_.insert(data_.end(), t.begin(), t.end());
    if (code == 1) ++frames_;
    if (code == 0) ended_ = true;
    return *this;
}

// The bytes are not parsed: a ShowFrame or End among them changes neither `frames_` nor `ended_`.
TagStream& TagStream::raw_bytes(std::span<const std::uint8_t> bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

TagStream& TagStream::show_frame() { return raw(1, {}); }

TagStream& TagStream::frame_label(std::string_view name, bool anchor) {
    ByteWriter w;
    w.str(name);
    // A named anchor is marked by one extra byte after the label; without it the tag ends at the
    // terminator.
    if (anchor) w.u8(1);
    return raw(43, w.data());
}

TagStream& TagStream::place(const Place& p) { return raw(place_object_code(p.version), place_object_body(p)); }

TagStream& TagStream::remove(std::uint16_t depth) {
    ByteWriter w;
    w.u16(depth);
    return raw(28, w.data());
}

TagStream& TagStream::remove_v1(std::uint16_t id, std::uint16_t depth) {
    ByteWriter w;
    w.u16(id).u16(depth);
    return raw(5, w.data());
}

TagStream& TagStream::do_action(std::span<const std::uint8_t> actions) { return raw(12, actions); }

TagStream& TagStream::do_init_action(std::uint16_t sprite_id, std::span<const std::uint8_t> actions) {
    ByteWriter w;
    w.u16(sprite_id).bytes(actions);
    return raw(59, w.data());
}

TagStream& TagStream::define_shape(const ShapeBuilder& shape) { return raw(shape.code(), shape.body()); }

// Copies the sprite's tags as they are now, so later changes to `sprite` have no effect. Its frame
// count is the number of ShowFrame tags seen by raw(), and an End tag (two zero bytes) is added if
// it has none.
TagStream& TagStream::define_sprite(std::uint16_t id, const TagStream& sprite) {
    ByteWriter w;
    w.u16(id).u16(sprite.frames()).bytes(sprite.data());
    if (!sprite.ended()) w.u16(0);
    return raw(39, w.data());
}

TagStream& TagStream::define_video_stream(std::uint16_t id, std::uint16_t num_frames, std::uint16_t width,
                                          std::uint16_t height, std::uint8_t codec, std::uint8_t deblocking) {
    ByteWriter w;
    // Deblocking takes bits 1-3 of the flags byte, so a setting of 3 is written as 6; bit 0 stays
    // clear.
    w.u16(id).u16(num_frames).u16(width).u16(height).u8(static_cast<std::uint8_t>((deblocking & 7) << 1)).u8(codec);
    return raw(60, w.data());
}

TagStream& TagStream::video_frame(std::uint16_t stream_id, std::uint16_t frame, std::span<const std::uint8_t> data) {
    ByteWriter w;
    w.u16(stream_id).u16(frame).bytes(data);
    return raw(61, w.data(), true);
}

// Plays frame i of the stream on movie frame i. The first pass places the stream at depth 1; later
// ones only move it, with the ratio choosing the video frame. Three frames give ratios 0, 1 and 2,
// each followed by ShowFrame. The stream itself must be defined beforehand, and an empty span adds
// nothing.
TagStream& TagStream::video_timeline(std::uint16_t stream_id, std::span<const Bytes> frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto n = static_cast<std::uint16_t>(i);
        video_frame(stream_id, n, frames[i]);
        Place p;
        p.depth = 1;
        p.ratio = n;
        if (i == 0) p.id = stream_id;
        else p.move = true;
        place(p).show_frame();
    }
    return *this;
}

Bytes define_button_2_body(std::uint16_t id, const std::vector<ButtonRecordSpec>& records,
                           const std::vector<ButtonActionSpec>& actions, bool track_as_menu) {
    ByteWriter w;
    w.u16(id).u8(track_as_menu ? 1 : 0);
    // The offset to the actions is not known until the records are written, so its place is kept
    // here and filled in below. With no actions it stays 0.
    std::size_t offset_at = w.size();
    w.u16(0);
    for (const auto& r : records) {
        // Only the low four state bits are kept. A zero flags byte ends the record list, so a
        // record needs at least one state, a filter or a blend mode.
        std::uint8_t flags = r.states & 0x0F;
        if (!r.filters.empty()) flags |= 0x10;
        if (r.blend_mode) flags |= 0x20;
        w.u8(flags).u16(r.id).u16(r.depth).matrix(r.matrix).cxform(r.cxform, true);
        if (!r.filters.empty()) {
            w.u8(static_cast<std::uint8_t>(r.filters.size()));
            for (const auto& f : r.filters) w.bytes(f);
        }
        if (r.blend_mode) w.u8(*r.blend_mode);
    }
    w.u8(0);
    if (!actions.empty()) {
        // The offset counts from the offset field itself.
        auto offset = static_cast<std::uint16_t>(w.size() - offset_at);
        // Written low byte first over the placeholder. With no records the actions start 3 bytes
        // after the offset field: its own two bytes and the end marker.
        w.data()[offset_at] = static_cast<std::uint8_t>(offset);
        w.data()[offset_at + 1] = static_cast<std::uint8_t>(offset >> 8);
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        Bytes code = actions[i].actions;
        if (code.empty() || code.back() != 0) code.push_back(0);
        bool last = i + 1 == actions.size();
        // The size runs to the next block and counts its own two bytes and the two of the
        // conditions, so 10 bytes of code give 14. The last block has 0 instead.
        w.u16(last ? 0 : static_cast<std::uint16_t>(code.size() + 4)).u16(actions[i].conditions).bytes(code);
    }
    return w.take();
}

TagStream& TagStream::define_button_2(std::uint16_t id, const std::vector<ButtonRecordSpec>& records,
                                      const std::vector<ButtonActionSpec>& actions) {
    return raw(34, define_button_2_body(id, records, actions));
}

TagStream& TagStream::end() { return raw(0, {}); }

// Pixels in, twips out: 550 by 400 becomes 11000 by 8000.
MovieBuilder& MovieBuilder::stage(std::int32_t w, std::int32_t h) {
    stage_ = Rect{0, w * 20, 0, h * 20};
    return *this;
}

// The rate is 8.8 fixed point, so 24 frames per second is stored as 6144.
MovieBuilder& MovieBuilder::frame_rate(double fps) {
    frame_rate_ = static_cast<std::uint16_t>(std::lround(fps * 256.0));
    return *this;
}

MovieBuilder& MovieBuilder::file_attributes(std::uint32_t flags) {
    ByteWriter w;
    w.u32(flags);
    raw(69, w.data());
    return *this;
}

MovieBuilder& MovieBuilder::background(Rgba c) {
    ByteWriter w;
    w.rgb(c);
    raw(9, w.data());
    return *this;
}

// Two lists in a row, scenes and then frame labels, each with its own count. Counts and frame
// numbers have variable length, and an empty list is still written as a count of 0.
MovieBuilder& MovieBuilder::scenes(const std::vector<std::pair<std::uint32_t, std::string>>& scenes,
                                   const std::vector<std::pair<std::uint32_t, std::string>>& labels) {
    ByteWriter w;
    w.encoded_u32(static_cast<std::uint32_t>(scenes.size()));
    for (const auto& [frame, name] : scenes) w.encoded_u32(frame).str(name);
    w.encoded_u32(static_cast<std::uint32_t>(labels.size()));
    for (const auto& [frame, name] : labels) w.encoded_u32(frame).str(name);
    raw(86, w.data());
    return *this;
}

MovieBuilder& MovieBuilder::do_abc(std::span<const std::uint8_t> abc) {
    raw(72, abc);
    return *this;
}

// Unlike do_abc, which passes the bytecode on bare, this tag puts flags and a zero-ended name in
// front of it.
MovieBuilder& MovieBuilder::do_abc2(std::uint32_t flags, std::string_view name, std::span<const std::uint8_t> abc) {
    ByteWriter w;
    w.u32(flags).str(name).bytes(abc);
    raw(82, w.data());
    return *this;
}

// Links character ids to class names. In the format, id 0 stands for the main timeline.
MovieBuilder& MovieBuilder::symbol_class(const std::vector<std::pair<std::uint16_t, std::string>>& links) {
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(links.size()));
    for (const auto& [id, name] : links) w.u16(id).str(name);
    raw(76, w.data());
    return *this;
}

// Stage, rate and frame count come before the tags. The count is the number of ShowFrame tags
// unless one was set explicitly, and a missing End tag is added. The builder is left unchanged, so
// it can be extended and built again.
Bytes MovieBuilder::body() const {
    ByteWriter w;
    w.rect(stage_).u16(frame_rate_).u16(num_frames_.value_or(frames_)).bytes(data_);
    if (!ended_) w.u16(0);
    return w.take();
}

Bytes MovieBuilder::build() const { return wrap_file(version_, compression_, body()); }

// The first 8 bytes are never compressed, and the length in them is that of the uncompressed file:
// a body of 100 bytes gives 108 whatever the compression. `declared_len` replaces that number
// without touching the data.
Bytes wrap_file(std::uint8_t version, Compression c, std::span<const std::uint8_t> body,
                std::optional<std::uint32_t> declared_len) {
    ByteWriter w;
    const char* sig = c == Compression::Zlib ? "CWS" : c == Compression::Lzma ? "ZWS" : "FWS";
    w.u8(sig[0]).u8(sig[1]).u8(sig[2]).u8(version);
    w.u32(declared_len.value_or(static_cast<std::uint32_t>(body.size() + 8)));
    if (c == Compression::None) {
        w.bytes(body);
    } else if (c == Compression::Zlib) {
        // compressBound gives the worst case, so the buffer suffices for one call; compress2 then
        // sets `len` to the real size and the rest is cut off.
        uLongf len = compressBound(static_cast<uLong>(body.size()));
        Bytes out(len);
        if (compress2(out.data(), &len, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK)
            throw std::runtime_error("zlib compression failed");
        out.resize(len);
        w.bytes(out);
    } else {
        lzma_options_lzma opts;
        lzma_lzma_preset(&opts, LZMA_PRESET_DEFAULT);
        lzma_stream s = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&s, &opts) != LZMA_OK) throw std::runtime_error("lzma init failed");
        // Encoding is done in a single lzma_code call, so the buffer has room to spare for data
        // that does not shrink. If it still ran out, the result would not be LZMA_STREAM_END and
        // the check below would throw.
        Bytes out(body.size() + body.size() / 2 + 4096);
        s.next_in = body.data();
        s.avail_in = body.size();
        s.next_out = out.data();
        s.avail_out = out.size();
        lzma_ret rc = lzma_code(&s, LZMA_FINISH);
        std::size_t n = out.size() - s.avail_out;
        // Freed before the result is checked, so the encoder's memory is released on the throwing
        // path as well.
        lzma_end(&s);
        if (rc != LZMA_STREAM_END) throw std::runtime_error("lzma compression failed");
        // The encoder's output starts with 13 bytes: 5 of properties and 8 of uncompressed size.
        // SWF wants the compressed length, the properties and then the data, so the size field is
        // skipped and the length leaves out all 13: 1013 bytes of output give 1000.
        w.u32(static_cast<std::uint32_t>(n - 13));
        w.bytes(std::span(out.data(), 5));
        w.bytes(std::span(out.data() + 13, n - 13));
    }
    return w.take();
}

// For actions without a payload, which the format gives codes below 0x80. Codes from there up need
// the length that action() writes.
ActionBuilder& ActionBuilder::op(std::uint8_t code) {
    data_.push_back(code);
    return *this;
}

// The length is 16 bits, low byte first, and does not count the code or itself, so a payload may
// have up to 65535 bytes.
ActionBuilder& ActionBuilder::action(std::uint8_t code, std::span<const std::uint8_t> payload) {
    data_.push_back(code);
    data_.push_back(static_cast<std::uint8_t>(payload.size()));
    data_.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    data_.insert(data_.end(), payload.begin(), payload.end());
    return *this;
}

// A push payload begins with a type byte, 0 for a string. "Hi" gives 96 04 00, then 00 48 69 00.
ActionBuilder& ActionBuilder::push_string(std::string_view s) {
    ByteWriter w;
    w.u8(0).str(s);
    return action(0x96, w.data());
}

ActionBuilder& ActionBuilder::push_double(double v) {
    // AVM1 stores doubles as two little-endian 32-bit halves, high half first.
    auto bits = std::bit_cast<std::uint64_t>(v);
    ByteWriter w;
    // 1.0 is therefore written as 00 00 F0 3F 00 00 00 00 after the type byte 6.
    w.u8(6).u32(static_cast<std::uint32_t>(bits >> 32)).u32(static_cast<std::uint32_t>(bits));
    return action(0x96, w.data());
}

ActionBuilder& ActionBuilder::push_int(std::int32_t v) {
    ByteWriter w;
    w.u8(7).i32(v);
    return action(0x96, w.data());
}

// The strings are numbered from 0 in the order given, and the count before them is 16 bits.
ActionBuilder& ActionBuilder::constant_pool(const std::vector<std::string>& strings) {
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(strings.size()));
    for (const auto& s : strings) w.str(s);
    return action(0x88, w.data());
}

ActionBuilder& ActionBuilder::goto_frame(std::uint16_t frame) {
    ByteWriter w;
    w.u16(frame);
    return action(0x81, w.data());
}

ActionBuilder& ActionBuilder::goto_label(std::string_view label) {
    ByteWriter w;
    w.str(label);
    return action(0x8C, w.data());
}

}  // namespace swfbuild
