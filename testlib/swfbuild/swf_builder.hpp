#pragma once
// Builds small SWF movies for tests: the file header in every compression,
// tags in both header forms, shapes with every style kind, sprites,
// DefineButton2, PlaceObject 1-4 and RemoveObject 1-2, frame labels and scenes, raw AVM1
// action blocks and ABC blocks. Test support only: it never links into the
// program. Values are given in twips and raw fixed-point units unless a name
// says otherwise.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swfbuild {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Rect {
    std::int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// MATRIX: scale and rotate-skew as raw 16.16 values, translation in twips.
// Scale is written when a or d is not 1.0 (or force_scale), rotate when b or c
// is not 0 (or force_rotate).
struct Matrix {
    std::int32_t a = 65536, b = 0, c = 0, d = 65536;
    std::int32_t tx = 0, ty = 0;
    bool force_scale = false;
    bool force_rotate = false;

    static Matrix translate(std::int32_t x, std::int32_t y) {
        Matrix m;
        m.tx = x;
        m.ty = y;
        return m;
    }
    static Matrix scale(double sx, double sy, std::int32_t x = 0, std::int32_t y = 0);
};

// CXFORM / CXFORMWITHALPHA: multipliers as raw 8.8 values, adds in channel units.
struct CxForm {
    std::int16_t mul[4] = {256, 256, 256, 256};  // r, g, b, a
    std::int16_t add[4] = {0, 0, 0, 0};
    bool force_mult = false;
    bool force_add = false;
};

// Bits most significant first, padded with zeros by flush().
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    ~BitWriter() { flush(); }
    BitWriter& ubits(std::uint32_t n, std::uint32_t value);
    BitWriter& sbits(std::uint32_t n, std::int32_t value) {
        for (; n > 32; --n) bit(value < 0);  // wider fields repeat the sign
        return ubits(n, static_cast<std::uint32_t>(value));
    }
    BitWriter& bit(bool b) { return ubits(1, b ? 1 : 0); }
    void flush();

private:
    Bytes& out_;
    std::uint32_t acc_ = 0;
    std::uint32_t count_ = 0;
};

// Bits a signed value needs (0 for 0).
std::uint32_t sbits_for(std::int32_t v);
// Bits an unsigned value needs (0 for 0).
std::uint32_t ubits_for(std::uint32_t v);

// Little-endian fields and the bit-packed basic records.
class ByteWriter {
public:
    ByteWriter& u8(std::uint8_t v);
    ByteWriter& u16(std::uint16_t v);
    ByteWriter& u32(std::uint32_t v);
    ByteWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    ByteWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteWriter& f32(float v);
    ByteWriter& f64(double v);
    ByteWriter& fixed8(double v);   // 8.8 from a value
    ByteWriter& fixed16(double v);  // 16.16 from a value
    ByteWriter& encoded_u32(std::uint32_t v);
    ByteWriter& bytes(std::span<const std::uint8_t> b);
    ByteWriter& str(std::string_view s);  // with its NUL
    ByteWriter& rgb(Rgba c);
    ByteWriter& rgba(Rgba c);
    ByteWriter& rect(const Rect& r);
    ByteWriter& rect_with_bits(const Rect& r, std::uint32_t nbits);
    ByteWriter& matrix(const Matrix& m);
    ByteWriter& cxform(const CxForm& c, bool with_alpha);

    Bytes& data() { return data_; }
    const Bytes& data() const { return data_; }
    std::size_t size() const { return data_.size(); }
    Bytes take() { return std::move(data_); }

private:
    Bytes data_;
};

// A tag: header (short form when the body is under 63 bytes, unless long_form)
// and body.
Bytes tag(std::uint16_t code, std::span<const std::uint8_t> body, bool long_form = false);

// Fill styles of every kind.
struct GradientStop {
    std::uint8_t ratio = 0;
    Rgba color;
};
struct Fill {
    std::uint8_t type = 0x00;  // 0x00 solid, 0x10/0x12/0x13 gradients, 0x40-0x43 bitmaps
    Rgba color;
    Matrix matrix;
    std::uint8_t spread = 0;         // gradient byte bits 7-6
    std::uint8_t interpolation = 0;  // gradient byte bits 5-4
    std::vector<GradientStop> stops;
    double focal = 0;
    std::uint16_t bitmap_id = 0;

    static Fill solid(Rgba c);
    static Fill linear(std::vector<GradientStop> stops, Matrix m = {});
    static Fill radial(std::vector<GradientStop> stops, Matrix m = {});
    static Fill focal_gradient(std::vector<GradientStop> stops, double focal, Matrix m = {});
    static Fill bitmap(std::uint16_t id, Matrix m = {}, std::uint8_t type = 0x40);
};

// Line styles: LINESTYLE (versions 1-3) or LINESTYLE2 (version 4: flags,
// miter limit, optional fill).
struct Line {
    std::uint16_t width = 20;
    Rgba color;
    std::uint16_t flags = 0;
    double miter = 0;
    std::optional<Fill> fill{};  // version 4 with HAS_FILL (0x0008) set in flags
};

// Writes a FILLSTYLE / LINESTYLE of a shape version.
void write_fill(ByteWriter& w, const Fill& f, std::uint8_t shape_version);
void write_line(ByteWriter& w, const Line& l, std::uint8_t shape_version);

// DefineShape 1-4 bodies and glyph outlines.
class ShapeBuilder {
public:
    ShapeBuilder(std::uint8_t version, std::uint16_t id) : version_(version), id_(id) {}

    ShapeBuilder& bounds(Rect r) {
        bounds_ = r;
        return *this;
    }
    ShapeBuilder& edge_bounds(Rect r) {
        edge_bounds_ = r;
        return *this;
    }
    ShapeBuilder& flags(std::uint8_t f) {
        flags_ = f;
        return *this;
    }
    // Adds a style to the initial arrays (1-based index returned).
    std::uint32_t fill(Fill f);
    std::uint32_t line(Line l);

    ShapeBuilder& move_to(std::int32_t x, std::int32_t y);
    ShapeBuilder& fill0(std::uint32_t index);
    ShapeBuilder& fill1(std::uint32_t index);
    ShapeBuilder& line_style(std::uint32_t index);
    // Straight edge: general, or vertical/horizontal when one delta is 0.
    ShapeBuilder& line_to(std::int32_t dx, std::int32_t dy);
    ShapeBuilder& curve_to(std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady);
    // A style-change record with new style arrays; later indexes refer to them.
    ShapeBuilder& new_styles(std::vector<Fill> fills, std::vector<Line> lines);

    std::uint8_t version() const { return version_; }
    std::uint16_t code() const;
    // The DefineShape body.
    Bytes body() const;
    // The style-less SHAPE of a glyph (index widths byte, records, end).
    Bytes glyph() const;

private:
    struct Record {
        enum Kind { StyleChange, Straight, Curve } kind;
        std::optional<std::pair<std::int32_t, std::int32_t>> move;
        std::optional<std::uint32_t> f0, f1, ls;
        std::optional<std::pair<std::vector<Fill>, std::vector<Line>>> styles;
        std::int32_t d[4] = {0, 0, 0, 0};
    };
    Record& pending_change();
    void write_styles(ByteWriter& w, const std::vector<Fill>& fills, const std::vector<Line>& lines,
                      std::uint8_t version) const;
    void write_records(ByteWriter& w, std::uint32_t fill_bits, std::uint32_t line_bits, std::uint8_t version) const;

    std::uint8_t version_;
    std::uint16_t id_;
    Rect bounds_;
    std::optional<Rect> edge_bounds_;
    std::uint8_t flags_ = 0;
    std::vector<Fill> fills_;
    std::vector<Line> lines_;
    std::vector<Record> records_;
};

// DefineMorphShape (version 1) and DefineMorphShape2 (version 2) bodies.
// Styles come in start/end pairs of the same type (gradient stops paired by
// index); the edges are written as two shapes' records, the end edges
// without style indexes.
class MorphShapeBuilder {
public:
    MorphShapeBuilder(std::uint8_t version, std::uint16_t id) : version_(version), id_(id) {}

    MorphShapeBuilder& bounds(Rect start, Rect end) {
        start_bounds_ = start;
        end_bounds_ = end;
        return *this;
    }
    // 1-based indexes into the paired arrays.
    std::uint32_t fill(Fill start, Fill end);
    std::uint32_t line(Line start, Line end);
    ShapeBuilder& start_edges() { return start_; }
    ShapeBuilder& end_edges() { return end_; }

    std::uint16_t code() const { return version_ >= 2 ? 84 : 46; }
    Bytes body() const;

private:
    void write_fill_pair(ByteWriter& w, const Fill& a, const Fill& b) const;

    std::uint8_t version_;
    std::uint16_t id_;
    Rect start_bounds_;
    Rect end_bounds_;
    std::vector<std::pair<Fill, Fill>> fills_;
    std::vector<std::pair<Line, Line>> lines_;
    ShapeBuilder start_{1, 0};
    ShapeBuilder end_{1, 0};
};

// Clip actions of a PlaceObject2/3: the event word is 16 bits below SWF 6.
struct ClipActionSpec {
    std::uint32_t events = 0;
    std::optional<std::uint8_t> key_code;
    Bytes actions;
};
Bytes clip_actions(std::uint8_t swf_version, const std::vector<ClipActionSpec>& records, bool terminate = true);

// FILTER records.
Bytes blur_filter(double blur_x, double blur_y, std::uint8_t passes);
Bytes glow_filter(Rgba color, double blur_x, double blur_y, double strength, std::uint8_t flags);
Bytes drop_shadow_filter(Rgba color, double blur_x, double blur_y, double angle, double distance, double strength,
                         std::uint8_t flags);
Bytes color_matrix_filter(const float (&matrix)[20]);

// A PlaceObject of any version. Version 1 writes id, depth, matrix and the
// optional colour transform; versions 2-4 write every field that is set.
struct Place {
    std::uint8_t version = 2;
    std::uint16_t depth = 1;
    std::optional<std::uint16_t> id;
    bool move = false;
    std::optional<Matrix> matrix{};
    std::optional<CxForm> cxform{};
    std::optional<std::uint16_t> ratio{};
    std::optional<std::string> name{};
    std::optional<std::uint16_t> clip_depth{};
    std::optional<std::string> class_name{};
    bool has_image = false;
    std::vector<Bytes> filters{};  // FILTER records; any sets the filter-list flag
    bool has_filters = false;
    std::optional<std::uint8_t> blend_mode{};
    std::optional<std::uint8_t> cache_as_bitmap{};  // the byte; see cache_flag_only
    bool cache_flag_only = false;                   // the flag without its byte
    std::optional<std::uint8_t> visible{};
    std::optional<Rgba> background{};
    std::optional<Bytes> clip_actions{};  // from clip_actions()
    Bytes amf{};                          // version 4: trailing AMF data
};
Bytes place_object_body(const Place& p);
std::uint16_t place_object_code(std::uint8_t version);

// DefineButton2: records (state flags up 0x01, over 0x02, down 0x04, hit test
// 0x08; filters and a blend mode when given) and condition actions (the
// condition word as read little-endian: bits 0-8 transitions, 9-15 key code).
struct ButtonRecordSpec {
    std::uint8_t states = 0x01;
    std::uint16_t id = 0;
    std::uint16_t depth = 1;
    Matrix matrix{};
    CxForm cxform{};
    std::vector<Bytes> filters{};
    std::optional<std::uint8_t> blend_mode{};
};
struct ButtonActionSpec {
    std::uint16_t conditions = 0;
    Bytes actions;  // written with a closing 0 when it has none
};
Bytes define_button_2_body(std::uint16_t id, const std::vector<ButtonRecordSpec>& records,
                           const std::vector<ButtonActionSpec>& actions, bool track_as_menu = false);

// A tag stream: a movie's or a sprite's.
class TagStream {
public:
    TagStream& raw(std::uint16_t code, std::span<const std::uint8_t> body, bool long_form = false);
    TagStream& raw_bytes(std::span<const std::uint8_t> bytes);  // already framed
    TagStream& show_frame();
    TagStream& frame_label(std::string_view name, bool anchor = false);
    TagStream& place(const Place& p);
    TagStream& remove(std::uint16_t depth);                       // RemoveObject2
    TagStream& remove_v1(std::uint16_t id, std::uint16_t depth);  // RemoveObject
    TagStream& do_action(std::span<const std::uint8_t> actions);
    TagStream& do_init_action(std::uint16_t sprite_id, std::span<const std::uint8_t> actions);
    TagStream& define_shape(const ShapeBuilder& shape);
    TagStream& define_sprite(std::uint16_t id, const TagStream& sprite);
    TagStream& define_button_2(std::uint16_t id, const std::vector<ButtonRecordSpec>& records,
                               const std::vector<ButtonActionSpec>& actions = {});
    // DefineVideoStream (deblocking 0-7, smoothing off) and one VideoFrame
    // tag carrying a frame's data as the codec's packet in a SWF holds it.
    TagStream& define_video_stream(std::uint16_t id, std::uint16_t num_frames, std::uint16_t width,
                                   std::uint16_t height, std::uint8_t codec, std::uint8_t deblocking = 0);
    TagStream& video_frame(std::uint16_t stream_id, std::uint16_t frame, std::span<const std::uint8_t> data);
    // The stream's frames one a movie frame: placed at depth 1 (ratio 0) on the
    // first, moved on to each next ratio after.
    TagStream& video_timeline(std::uint16_t stream_id, std::span<const Bytes> frames);
    TagStream& end();

    std::uint16_t frames() const { return frames_; }
    const Bytes& data() const { return data_; }

    bool ended() const { return ended_; }

protected:
    Bytes data_;
    std::uint16_t frames_ = 0;
    bool ended_ = false;
};

enum class Compression { None, Zlib, Lzma };

// A whole movie. The frame count is the number of ShowFrame tags unless set.
class MovieBuilder : public TagStream {
public:
    explicit MovieBuilder(std::uint8_t version = 10) : version_(version) {}

    MovieBuilder& compression(Compression c) {
        compression_ = c;
        return *this;
    }
    MovieBuilder& stage(std::int32_t width_px, std::int32_t height_px);
    MovieBuilder& stage_rect(Rect r) {
        stage_ = r;
        return *this;
    }
    MovieBuilder& frame_rate_raw(std::uint16_t raw) {
        frame_rate_ = raw;
        return *this;
    }
    MovieBuilder& frame_rate(double fps);
    MovieBuilder& num_frames(std::uint16_t n) {
        num_frames_ = n;
        return *this;
    }

    MovieBuilder& file_attributes(std::uint32_t flags);
    MovieBuilder& background(Rgba c);
    MovieBuilder& scenes(const std::vector<std::pair<std::uint32_t, std::string>>& scenes,
                         const std::vector<std::pair<std::uint32_t, std::string>>& labels);
    MovieBuilder& do_abc(std::span<const std::uint8_t> abc);
    MovieBuilder& do_abc2(std::uint32_t flags, std::string_view name, std::span<const std::uint8_t> abc);
    MovieBuilder& symbol_class(const std::vector<std::pair<std::uint16_t, std::string>>& links);

    std::uint8_t version() const { return version_; }
    // The uncompressed data after the 8-byte header.
    Bytes body() const;
    // The whole file.
    Bytes build() const;

private:
    std::uint8_t version_;
    Compression compression_ = Compression::None;
    Rect stage_{0, 550 * 20, 0, 400 * 20};
    std::uint16_t frame_rate_ = 24 << 8;
    std::optional<std::uint16_t> num_frames_;
};

// Wraps an uncompressed body (after the 8-byte header) as a file.
Bytes wrap_file(std::uint8_t version, Compression c, std::span<const std::uint8_t> body,
                std::optional<std::uint32_t> declared_len = std::nullopt);

// AVM1 action blocks, raw.
class ActionBuilder {
public:
    ActionBuilder& op(std::uint8_t code);  // a one-byte action (below 0x80)
    ActionBuilder& action(std::uint8_t code, std::span<const std::uint8_t> payload);
    ActionBuilder& push_string(std::string_view s);
    ActionBuilder& push_double(double v);
    ActionBuilder& push_int(std::int32_t v);
    ActionBuilder& constant_pool(const std::vector<std::string>& strings);
    ActionBuilder& get_variable() { return op(0x1C); }
    ActionBuilder& set_variable() { return op(0x1D); }
    ActionBuilder& trace() { return op(0x26); }
    ActionBuilder& stop() { return op(0x07); }
    ActionBuilder& play() { return op(0x06); }
    ActionBuilder& goto_frame(std::uint16_t frame);
    ActionBuilder& goto_label(std::string_view label);
    ActionBuilder& end() { return op(0x00); }
    const Bytes& bytes() const { return data_; }

private:
    Bytes data_;
};

}  // namespace swfbuild
