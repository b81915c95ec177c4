// Button records and tags, sound formats, SOUNDINFO and sound tags.
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/types/button_sound.hpp"

namespace swf::read {
namespace {

// Decodes button and sound tags, sharing two building blocks: the one-byte sound format and the
// variable-length sound info. Button tags read records until a zero flags byte, then take actions
// from the bytes right after it. Flag bits decide which optional fields are present, so fields
// must be read in exactly this order or everything after them shifts.
std::optional<types::AudioCompression> compression_of(std::uint8_t code) {
    if (code == 9 || code > 11) return std::nullopt;
    return static_cast<types::AudioCompression>(code);
}

types::SoundFormat format_of(std::uint8_t byte, types::AudioCompression compression) {
    static constexpr std::uint16_t kRates[4] = {5512, 11025, 22050, 44100};
    // Bits 2 and 3 index the rate table, which keeps the index within its four entries. For byte
    // 0x2F the compression code is 2, the rate is kRates[3] = 44100 and both low flags are true.
    return types::SoundFormat{compression, kRates[(byte >> 2) & 0x03], (byte & 0x01) != 0, (byte & 0x02) != 0};
}

Result<types::SoundFormat> decode_format(std::uint8_t byte) {
    auto compression = compression_of(byte >> 4);
    if (!compression) return std::unexpected(Error::invalid_data("Invalid audio format."));
    return format_of(byte, *compression);
}

}  // namespace

Result<types::SoundFormat> Reader::read_sound_format() { return decode_format(PENNON_TRY(read_u8())); }

Result<std::optional<types::ButtonRecord>> Reader::read_button_record(std::uint8_t version) {
    using Opt = std::optional<types::ButtonRecord>;
    auto flags = PENNON_TRY(read_u8());
    // A zero flags byte ends the record list. It is returned as an empty optional, so callers can
    // tell the end from a failed read.
    if (flags == 0) return Opt();
    types::ButtonRecord rec;
    // The low four bits are the button states; the higher bits tested below announce optional
    // fields.
    rec.states = flags & 0x0F;
    rec.id = PENNON_TRY(read_u16());
    rec.depth = PENNON_TRY(read_u16());
    rec.matrix = PENNON_TRY(read_matrix());
    // Present only in the newer record layout. It sits before the filters and blend mode, so a
    // wrong version would misread both.
    if (version >= 2) rec.color_transform = PENNON_TRY(read_color_transform(true));
    if (flags & 0x10) {
        auto count = PENNON_TRY(read_u8());
        rec.filters.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) rec.filters.push_back(PENNON_TRY(read_filter()));
    }
    if (flags & 0x20) {
        auto mode = types::blend_mode_from_u8(PENNON_TRY(read_u8()));
        if (!mode) return std::unexpected(Error::invalid_data("Invalid blend mode"));
        rec.blend_mode = *mode;
    }
    return Opt(std::move(rec));
}

Result<types::Button> Reader::read_define_button_1() {
    types::Button b;
    b.id = PENNON_TRY(read_u16());
    for (;;) {
        auto rec = PENNON_TRY(read_button_record(1));
        if (!rec) break;
        b.records.push_back(std::move(*rec));
    }
    // This tag stores no condition, so all bytes after the records become a single action with a
    // fixed one. It is added even when no bytes remain.
    b.actions.push_back(types::ButtonAction{types::ButtonActionCondition::OVER_DOWN_TO_OVER_UP, read_to_end()});
    return b;
}

Result<types::Button> Reader::read_define_button_2() {
    types::Button b;
    b.id = PENNON_TRY(read_u16());
    b.is_track_as_menu = (PENNON_TRY(read_u8()) & 0x01) != 0;
    auto action_offset = PENNON_TRY(read_u16());
    for (;;) {
        auto rec = PENNON_TRY(read_button_record(2));
        if (!rec) break;
        b.records.push_back(std::move(*rec));
    }
    // The offset only tells whether actions exist. Its value is not used to seek, because the
    // record loop has already stopped just past the zero flags byte.
    if (action_offset != 0) {
        for (;;) {
            auto size = PENNON_TRY(read_u16());
            auto conditions = PENNON_TRY(read_u16());
            // Size 0 marks the last action, whose code runs to the end of the tag.
            if (size == 0) {
                b.actions.push_back(types::ButtonAction{conditions, read_to_end()});
                break;
            }
            // The size counts its own two bytes and the two condition bytes, so size 10 means 6
            // bytes of code. Anything below 4 would make the subtraction wrap around.
            if (size < 4) return std::unexpected(Error::invalid_data("Button action length is too short"));
            b.actions.push_back(types::ButtonAction{conditions, PENNON_TRY(read_slice(size - 4u))});
        }
    }
    return b;
}

Result<types::ButtonColorTransform> Reader::read_define_button_cxform() {
    types::ButtonColorTransform out;
    out.id = PENNON_TRY(read_u16());
    // Transforms until one fails to read; the failure only ends the list.
    for (;;) {
        auto ct = read_color_transform(false);
        if (!ct) break;
        out.color_transforms.push_back(*ct);
    }
    return out;
}

Result<types::ButtonSounds> Reader::read_define_button_sound() {
    types::ButtonSounds out;
    out.id = PENNON_TRY(read_u16());
    for (auto& entry : out.sounds) {
        // A tag that ends early is accepted: the remaining entries keep their default value.
        if (input_.size() < 2) break;
        types::ButtonSound sound;
        sound.id = PENNON_TRY(read_u16());
        // Id 0 means no sound, and no sound info follows it. The next two bytes are then already
        // the next entry's id.
        if (sound.id != 0) sound.sound_info = PENNON_TRY(read_sound_info());
        entry = std::move(sound);
    }
    return out;
}

Result<types::SoundInfo> Reader::read_sound_info() {
    types::SoundInfo info;
    auto flags = PENNON_TRY(read_u8());
    // Stop wins when both bits are set; with neither, the event keeps its default.
    if (flags & 0x20) info.event = types::SoundEvent::Stop;
    else if (flags & 0x10) info.event = types::SoundEvent::Start;
    if (flags & 0x01) info.in_sample = PENNON_TRY(read_u32());
    if (flags & 0x02) info.out_sample = PENNON_TRY(read_u32());
    if (flags & 0x04) info.num_loops = PENNON_TRY(read_u16());
    if (flags & 0x08) {
        auto count = PENNON_TRY(read_u8());
        std::vector<types::SoundEnvelopePoint> envelope;
        for (std::uint32_t i = 0; i < count; ++i) {
            types::SoundEnvelopePoint point;
            point.sample = PENNON_TRY(read_u32());
            // Volumes are fixed point with 32768 as full volume: 16384 gives 0.5, and the largest
            // stored value, 65535, gives just under 2.0.
            point.left_volume = static_cast<float>(PENNON_TRY(read_u16())) / 32768.0f;
            point.right_volume = static_cast<float>(PENNON_TRY(read_u16())) / 32768.0f;
            envelope.push_back(point);
        }
        info.envelope = std::move(envelope);
    }
    return info;
}

Result<types::SoundStreamHead> Reader::read_sound_stream_head() {
    types::SoundStreamHead head;
    head.playback_format = PENNON_TRY(read_sound_format());
    head.stream_format = PENNON_TRY(read_sound_format());
    head.num_samples_per_block = PENNON_TRY(read_u16());
    // The extra field belongs to MP3 streams only, and a tag that ends before it is still
    // accepted, leaving the default.
    if (head.stream_format.compression == types::AudioCompression::Mp3 && input_.size() >= 2)
        head.latency_seek = PENNON_TRY(read_i16());
    return head;
}

Result<types::Sound> Reader::read_define_sound() {
    types::Sound s;
    s.id = PENNON_TRY(read_u16());
    s.format = PENNON_TRY(read_sound_format());
    s.num_samples = PENNON_TRY(read_u32());
    s.data = read_to_end();
    return s;
}

Result<types::StartSound> Reader::read_start_sound() {
    types::StartSound s;
    s.id = PENNON_TRY(read_u16());
    s.sound_info = PENNON_TRY(read_sound_info());
    return s;
}

}  // namespace swf::read
