#pragma once
// The SWF record reader: a borrowed view of the bytes still to read and the
// movie's SWF version, with the little-endian primitives, the bit reader and
// the bit-packed basic records. Record readers of shapes, fonts, filters,
// placements, buttons, sounds, bitmaps and texts are members too; they live in
// their own source files and their types are only declared here.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "base/try.hpp"
#include "swf/error.hpp"
#include "swf/swf_str.hpp"
#include "swf/types_fwd.hpp"
#include "swf/value_types.hpp"

namespace swf::read {

using Bytes = std::span<const std::uint8_t>;

// Reads bit-packed fields, most significant bit first, buffering up to 64 bits.
class BitReader {
public:
    explicit BitReader(Bytes input) : input_(input) {}

    Result<bool> read_bit() {
        if (count_ == 0 && !refill(1)) [[unlikely]]
            return std::unexpected(Error::eof());
        bool bit = (bits_ >> 63) != 0;
        bits_ <<= 1;
        --count_;
        return bit;
    }

    // The next n bits (0..32) as an unsigned number; n = 0 gives 0.
    Result<std::uint32_t> read_ubits(std::uint32_t n) {
        if (n == 0) return 0u;
        if (count_ < n && !refill(n)) [[unlikely]]
            return std::unexpected(Error::eof());
        auto v = static_cast<std::uint32_t>(bits_ >> (64 - n));
        bits_ <<= n;
        count_ -= n;
        return v;
    }

    // The next n bits as a two's complement number of n bits.
    Result<std::int32_t> read_sbits(std::uint32_t n) {
        auto raw = PENNON_TRY(read_ubits(n));
        if (n == 0) return 0;
        std::uint32_t m = 1u << (n - 1);
        return static_cast<std::int32_t>((raw ^ m) - m);
    }

    Result<types::Twips> read_sbits_twips(std::uint32_t n) {
        auto v = PENNON_TRY(read_sbits(n));
        return types::Twips{v};
    }

    template <std::uint32_t N>
    Result<std::uint32_t> read_ubits_ct() {
        static_assert(N <= 32);
        return read_ubits(N);
    }

    // The bytes from the first byte none of whose bits were consumed: where the
    // byte reader continues after a bit-packed record.
    Bytes remaining() const {
        std::size_t buffered_bytes = count_ / 8;
        return Bytes(input_.data() - buffered_bytes, input_.size() + buffered_bytes);
    }

private:
    // Loads whole bytes behind the buffered bits; false when fewer than `need`
    // bits are available in all.
    bool refill(std::uint32_t need);

    Bytes input_;
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
};

class Reader {
public:
    Reader(Bytes input, std::uint8_t version) : input_(input), version_(version) {}

    std::uint8_t version() const { return version_; }
    Bytes get_ref() const { return input_; }
    Bytes as_slice() const { return input_; }
    std::size_t remaining() const { return input_.size(); }
    bool empty() const { return input_.empty(); }
    void set_input(Bytes input) { input_ = input; }

    // The next n bytes as a view, or the end-of-data error.
    Result<Bytes> read_slice(std::size_t n) {
        if (input_.size() < n) [[unlikely]]
            return std::unexpected(Error::eof());
        Bytes out = input_.first(n);
        input_ = input_.subspan(n);
        return out;
    }
    // Every remaining byte.
    Bytes read_to_end() {
        Bytes out = input_;
        input_ = input_.subspan(input_.size());
        return out;
    }
    // Skips n bytes, or fails with the end-of-data error.
    Result<void> skip(std::size_t n) {
        if (input_.size() < n) [[unlikely]]
            return std::unexpected(Error::eof());
        input_ = input_.subspan(n);
        return {};
    }

    Result<std::uint8_t> read_u8() {
        if (input_.empty()) [[unlikely]]
            return std::unexpected(Error::eof());
        std::uint8_t v = input_[0];
        input_ = input_.subspan(1);
        return v;
    }
    Result<std::int8_t> read_i8() { return read_le<std::int8_t>(); }
    Result<std::uint16_t> read_u16() { return read_le<std::uint16_t>(); }
    Result<std::int16_t> read_i16() { return read_le<std::int16_t>(); }
    Result<std::uint32_t> read_u32() { return read_le<std::uint32_t>(); }
    Result<std::int32_t> read_i32() { return read_le<std::int32_t>(); }
    Result<std::uint64_t> read_u64() { return read_le<std::uint64_t>(); }
    Result<float> read_f32();
    Result<double> read_f64();
    Result<types::Fixed8> read_fixed8();
    Result<types::Fixed16> read_fixed16();
    Result<std::uint32_t> read_encoded_u32();
    Result<types::Color> read_rgb();
    Result<types::Color> read_rgba();
    // Bytes up to the first NUL; without a NUL nothing is consumed.
    std::expected<SwfStr, error::UnexpectedEof> read_str();
    // read_str with the end-of-data error of this package.
    Result<SwfStr> read_string() {
        auto s = read_str();
        if (!s) [[unlikely]]
            return std::unexpected(Error::eof());
        return *s;
    }

    // A bit reader on the current byte; continue with finish_bits().
    BitReader bits() const { return BitReader(input_); }
    // Continues at the first byte none of whose bits the bit reader consumed.
    void finish_bits(const BitReader& bits) { input_ = bits.remaining(); }

    Result<types::Rectangle<types::Twips>> read_rectangle();
    Result<types::Matrix> read_matrix();
    Result<types::ColorTransform> read_color_transform(bool with_alpha);

    // Shapes and styles.
    Result<types::Shape> read_define_shape(std::uint8_t version);
    Result<types::ShapeStylesRead> read_shape_styles(std::uint8_t shape_version);
    Result<types::FillStyle> read_fill_style(std::uint8_t shape_version);
    Result<std::optional<types::Gradient>> read_gradient(std::uint8_t shape_version);
    Result<std::optional<types::ShapeRecord>> read_shape_record(BitReader& bits, types::ShapeContext& context);
    Result<std::vector<types::ShapeRecord>> read_glyph_shape();

    // Fonts.
    Result<types::SwfFont> read_define_font_2_inner(std::uint8_t version, bool parse_outlines);
    Result<types::KerningPair> read_kerning_record(bool wide_codes);

    // Morph shapes.
    Result<types::DefineMorphShape> read_define_morph_shape(std::uint8_t version);
    Result<types::MorphFillStylePair> read_morph_fill_style();
    Result<types::MorphGradientPair> read_morph_gradient();

    // Filters.
    Result<types::Filter> read_filter();
    Result<types::GradientFilter> read_gradient_filter();

    // Placements.
    Result<types::PlaceObject> read_place_object();
    Result<types::PlaceObject> read_place_object_2_or_3(std::uint8_t version);
    Result<types::ClipActions> read_clip_actions();
    Result<types::RemoveObject> read_remove_object(std::uint8_t version);

    // Buttons and sounds.
    Result<std::optional<types::ButtonRecord>> read_button_record(std::uint8_t version);
    Result<types::Button> read_define_button_1();
    Result<types::Button> read_define_button_2();
    Result<types::ButtonColorTransform> read_define_button_cxform();
    Result<types::ButtonSounds> read_define_button_sound();
    Result<types::SoundFormat> read_sound_format();
    Result<types::SoundInfo> read_sound_info();
    Result<types::SoundStreamHead> read_sound_stream_head();
    Result<types::Sound> read_define_sound();
    Result<types::StartSound> read_start_sound();

    // Bitmaps, video and data.
    Result<types::DefineBits> read_define_bits();
    Result<types::DefineBits> read_define_bits_jpeg_2();
    Result<types::DefineBitsJpeg3> read_define_bits_jpeg_3(std::uint8_t version);
    Result<types::DefineBitsLossless> read_define_bits_lossless(std::uint8_t version);
    Result<types::DefineVideoStream> read_define_video_stream();
    Result<types::VideoFrame> read_video_frame();
    Result<types::DefineBinaryData> read_define_binary_data();

    // Texts, labels, assets and scripts.
    Result<types::Text> read_define_text(std::uint8_t version);
    Result<types::EditText> read_define_edit_text();
    Result<types::CsmTextSettings> read_csm_text_settings();
    Result<types::FontInfo> read_define_font_info(std::uint8_t version);
    Result<types::Font> read_define_font_1();
    Result<types::Font4> read_define_font_4();
    Result<types::FrameLabel> read_frame_label();
    Result<types::DefineSceneAndFrameLabelData> read_define_scene_and_frame_label_data();
    Result<types::DefineSprite> read_define_sprite();
    Result<types::DoInitAction> read_do_init_action();
    Result<types::DoAbc2> read_do_abc_2();
    Result<std::vector<types::SymbolClassLink>> read_symbol_class();
    Result<std::vector<types::ExportedAsset>> read_export_assets();
    Result<types::ImportAssets> read_import_assets(std::uint8_t version);
    Result<types::ScriptLimits> read_script_limits();
    Result<types::DefineScalingGrid> read_define_scaling_grid();

private:
    template <class T>
    Result<T> read_le() {
        if (input_.size() < sizeof(T)) [[unlikely]]
            return std::unexpected(Error::eof());
        T v;
        std::memcpy(&v, input_.data(), sizeof(T));  // little-endian host
        input_ = input_.subspan(sizeof(T));
        return v;
    }

    Bytes input_;
    std::uint8_t version_;
};

}  // namespace swf::read
