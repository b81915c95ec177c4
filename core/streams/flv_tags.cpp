// What the tick does with each FLV tag whose time has come: audio into the
// substream, video through the video backend, script data to the scripts.
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/audio/backend.hpp"
#include "core/display/display_object.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_internal.hpp"
#include "core/streams/stream_pictures.hpp"
#include "render/backend.hpp"
#include "video/backend.hpp"

namespace pennon_streams {

using pennon_core::UpdateContext;
using swf::types::AudioCompression;

namespace {

constexpr const char* kTagTarget = "pennon_core::streams";

void log_sound_error(const NetstreamError& e) {
    PENNON_ERROR(kTagTarget, "Error committing sound stream: {}", e.display());
}

// The description of the first audio tag; none for format 15.
std::optional<pennon_core::backend::audio::SoundStreamInfo> describe_audio(const flv_reader::sound::AudioData& a) {
    static constexpr std::uint16_t kRates[] = {5500, 11000, 22000, 44000};
    // The mask keeps the index inside the four entries: a rate of 3 gives 44000. Formats 7, 8 and
    // 14 replace the result with 8000 below.
    std::uint16_t rate = kRates[a.rate & 3];
    AudioCompression c{};
    switch (a.format) {
        case 0: c = AudioCompression::UncompressedUnknownEndian; break;
        case 1: c = AudioCompression::Adpcm; break;
        case 2: c = AudioCompression::Mp3; break;
        case 3: c = AudioCompression::Uncompressed; break;
        case 4: c = AudioCompression::Nellymoser16Khz; break;
        case 5: c = AudioCompression::Nellymoser8Khz; break;
        case 6: c = AudioCompression::Nellymoser; break;
        case 7:
            c = AudioCompression::G711ALawPCM;
            rate = 8000;
            break;
        case 8:
            c = AudioCompression::G711MuLawPCM;
            rate = 8000;
            break;
        case 10: c = AudioCompression::Aac; break;
        case 11: c = AudioCompression::Speex; break;
        case 14:
            c = AudioCompression::Mp3;
            rate = 8000;
            break;
        // With no description, flv_audio_tag logs an unknown codec and leaves the sound stream
        // unset, so the next audio tag tries again.
        default: return std::nullopt;
    }
    pennon_core::backend::audio::SoundStreamInfo info;
    info.stream_format = swf::types::SoundFormat{c, rate, a.sound_type == 1, a.size == 1};
    info.num_samples_per_block = 0;
    // Bare FLV audio tag bodies: no per-chunk header.
    info.headerless_mp3 = true;
    return info;
}

std::span<const std::uint8_t> audio_payload(const flv_reader::sound::AudioData& a) {
    // Every alternative of the variant needs a payload member, or this won't compile. The span
    // owns nothing and is valid only as long as the tag's bytes are.
    return std::visit([](const auto& d) -> std::span<const std::uint8_t> { return d.payload; }, a.data);
}

std::uint8_t saturating_u8(double v) {
    // Written as a negated test so that NaN lands here along with zero and negative numbers.
    // Otherwise 7.9 gives 7 and 300 gives 255.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}
std::uint32_t saturating_u32(double v) {
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

// An FLV stream declares no size of its own: every decoder sizes each picture
// from the stream's coded pictures (and VP6 from the tag's size adjustment).
void register_plain_stream(UpdateContext& ctx, FlvStream& flv, std::uint8_t codec_id) {
    // The callers have already checked that the codec id lies between 2 and 7, so the cast needs
    // no test here. On failure the stream stays empty, and that is how the caller learns of it.
    auto handle = ctx.video.register_video_stream(1, 0, 0, static_cast<swf::types::VideoCodec>(codec_id),
                                                  swf::types::VideoDeblocking::UseVideoPacketValue);
    if (!handle) {
        PENNON_ERROR(kTagTarget, "Got error when registering FLV video stream: {}", handle.error().display());
        return;
    }
    flv.video_stream = *handle;
}

void show_decoded(UpdateContext& ctx, NetStream stream, pennon_render::BitmapInfo frame) {
    stream->pictures->frame = std::move(frame);
    // The clip may be drawn from a cached bitmap, which would go on showing the previous picture
    // if it weren't invalidated.
    if (stream->audio_clip)
        pennon_display::invalidate_cached_bitmap(pennon_display::DisplayObject::from_base(*stream->audio_clip));
    ctx.needs_render = true;
}

}  // namespace

void flv_audio_tag(NetStreamSource& source, const flv_reader::sound::AudioData& audio,
                   const pennon_common::Slice& whole) {
    const auto payload = audio_payload(audio);
    // The first audio tag that can be described settles the format for the whole stream. Later
    // tags don't change it, apart from the decoder configuration of an AAC header.
    if (!source.sound_stream) {
        auto info = describe_audio(audio);
        if (!info) {
            log_sound_error(NetstreamError{NetstreamError::Kind::UnknownCodec, std::nullopt});
            return;
        }
        source.sound_stream = StreamSound{pennon_common::Substream(source.buffer), std::move(*info)};
    }
    auto& sound = *source.sound_stream;
    // This header carries the decoder's configuration and no sound, so it goes into the stream's
    // info and is not appended to the substream.
    if (std::holds_alternative<flv_reader::sound::AacSequenceHeader>(audio.data)) {
        sound.info.codec_config = std::vector<std::uint8_t>(payload.begin(), payload.end());
        return;
    }
    if (payload.empty()) return;
    // The payload must point into the bytes of whole, because the substream is given a range of
    // them.
    const auto range = whole.to_subslice(payload);
    // A tag can come round again, and its bytes must not be added twice. With last->second at 500,
    // a payload starting at 300 is left out and one starting at 500 goes in.
    if (const auto last = sound.substream.last_chunk(); last && last->second > range.start()) return;
    if (auto appended = sound.substream.append(range); !appended)
        log_sound_error(NetstreamError{NetstreamError::Kind::Substream, std::nullopt});
}

void start_stream_sound(UpdateContext& ctx, NetStream stream, NetStreamSource& source) {
    // The sound stream must exist by now; flv_audio_tag creates it, and there is no test for it
    // here.
    const auto& sound = *source.sound_stream;
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
        started;
    // A stream attached to a clip starts through the audio manager with that clip as its owner;
    // one without a clip goes straight to the backend.
    if (stream->audio_clip)
        started = ctx.root.audio_manager.start_substream(ctx.audio, ctx.sound_owners(), sound.substream, sound.info,
                                                         stream->audio_clip->erase());
    else started = ctx.audio.start_substream(sound.substream, sound.info);
    if (!started) {
        log_sound_error(NetstreamError{NetstreamError::Kind::Decoding, started.error()});
        return;
    }
    // Stored before the mix, since mix_stream_sound is given the stream but not the handle. After
    // a failed start the previous value stays.
    source.sound_handle = *started;
    mix_stream_sound(ctx, stream);
}

void flv_video_tag(UpdateContext& ctx, NetStream stream, NetStreamSource& source,
                   const flv_reader::video::VideoData& video, std::size_t position_after,
                   std::span<const std::uint8_t> bytes) {
    // The caller must have set stream_type; it is used here without a test.
    auto& flv = *source.stream_type;
    const std::uint8_t codec = video.codec_id;
    const bool screen = codec == 3 || codec == 6;
    // Tags that end before scanned_offset were passed earlier, so plain frames are preloaded only
    // from that offset on. With scanned_offset at 900, a tag ending at 700 is decoded without
    // another preload.
    const bool is_new = position_after >= source.scanned_offset;
    auto encoded = [&](std::span<const std::uint8_t> data, std::uint8_t size_adjust = 0) {
        if (screen) {
            // Screen Video decoders read the tag's first byte too.
            if (data.data() <= bytes.data() || data.data() > bytes.data() + bytes.size())
                pennon::panic("screen video data without its header byte");
            data = std::span<const std::uint8_t>(data.data() - 1, data.size() + 1);
        }
        return pennon_video::EncodedFrame{static_cast<swf::types::VideoCodec>(codec), data, flv.frame_id, size_adjust};
    };
    auto decode = [&](const pennon_video::EncodedFrame& frame) {
        // Needs a registered stream: both callers, the plain path and the AVC one, return earlier
        // if there is none.
        auto decoded = ctx.video.decode_video_stream_frame(*flv.video_stream, frame, ctx.renderer);
        if (!decoded) {
            // A decoder that reorders pictures holds the first few back: a
            // delay, not a fault.
            if (decoded.error().kind == pennon_video::ErrorKind::NoOutputFrame) return;
            auto text = decoded.error().display();
            // A broken stream tends to fail in the same way on frame after frame, so equal
            // messages in a row are logged once. A decoded picture clears the text, and the same
            // failure is then logged again.
            if (text != flv.last_error) {
                PENNON_ERROR(kTagTarget, "Decoding video frame {} failed: {}", flv.frame_id, text);
                flv.last_error = std::move(text);
            }
            return;
        }
        flv.last_error.clear();
        show_decoded(ctx, stream, std::move(*decoded));
    };
    // Returns whether the frame uses up its frame number. An invalid codec id does, but a failed
    // registration doesn't, so the next frame tries again with the same number.
    auto plain = [&](std::span<const std::uint8_t> data, std::uint8_t size_adjust) {
        if (codec < 2 || codec > 7) {
            PENNON_ERROR(kTagTarget, "FLV video tag has invalid codec id {}", codec);
            return true;
        }
        if (!flv.video_stream) register_plain_stream(ctx, flv, codec);
        // Without a stream the frame waits for the next plain frame's try.
        if (!flv.video_stream) return false;
        const auto frame = encoded(data, size_adjust);
        if (is_new) {
            // A failed preload is logged, and the decode below still runs.
            if (auto preloaded = ctx.video.preload_video_stream_frame(*flv.video_stream, frame); !preloaded)
                PENNON_ERROR(kTagTarget, "Preloading video frame {} failed: {}", flv.frame_id,
                             preloaded.error().display());
        }
        decode(frame);
        return true;
    };
    // Only the plain path can clear this. The returns inside the visitor leave just the lambda, so
    // AVC headers, command frames and packets without a video handle still advance the frame
    // number.
    bool counted = true;
    std::visit(
        [&](const auto& packet) {
            using T = std::decay_t<decltype(packet)>;
            using namespace flv_reader::video;
            if constexpr (std::is_same_v<T, Data>) {
                counted = plain(packet.payload, 0);
            } else if constexpr (std::is_same_v<T, Vp6Data>) {
                // The horizontal adjustment goes into the high four bits and the vertical one into
                // the low four: 3 and 5 give 0x35.
                counted = plain(packet.payload, static_cast<std::uint8_t>(packet.horizontal_adjust << 4 |
                                                                          (packet.vertical_adjust & 0x0F)));
            } else if constexpr (std::is_same_v<T, AvcSequenceHeader>) {
                // AVC packets never register a stream themselves. They rely on one that is already
                // there, such as the one flv_script_tag makes from the metadata.
                if (!flv.video_stream) {
                    PENNON_ERROR(kTagTarget, "No video handle");
                    return;
                }
                if (auto configured = ctx.video.configure_video_stream_decoder(*flv.video_stream, packet.payload);
                    !configured)
                    PENNON_ERROR(kTagTarget, "Configuring video decoder {} failed: {}", flv.frame_id,
                                 configured.error().display());
            } else if constexpr (std::is_same_v<T, AvcNalu>) {
                if (!flv.video_stream) {
                    PENNON_ERROR(kTagTarget, "No video handle");
                    return;
                }
                decode(encoded(packet.payload));
            } else if constexpr (std::is_same_v<T, AvcEndOfSequence>) {
                // Pictures the decoder still holds back would otherwise not be shown, as no
                // further packet pushes them out.
                flush_stream_video(ctx, stream, source);
            } else {
                PENNON_WARN(kTagTarget, "Stub: FLV command frame processing");
            }
        },
        video.data);
    if (counted) ++flv.frame_id;
}

void flush_stream_video(UpdateContext& ctx, NetStream stream, NetStreamSource& source) {
    if (!source.stream_type || !source.stream_type->video_stream) return;
    // A copy of the handle, so the loop doesn't depend on the source while pictures are being
    // shown.
    const auto handle = *source.stream_type->video_stream;
    // One picture a call; decoders hold a few at most, the bound only guards
    // against one that never runs dry.
    for (int i = 0; i < 64; ++i) {
        auto flushed = ctx.video.flush_video_stream_frame(handle, ctx.renderer);
        if (!flushed) {
            // NoOutputFrame is the normal end of the loop: the decoder has run dry. Other errors
            // end it too, but with a log line.
            if (flushed.error().kind != pennon_video::ErrorKind::NoOutputFrame)
                PENNON_ERROR(kTagTarget, "Flushing the video decoder failed: {}", flushed.error().display());
            return;
        }
        // Each picture replaces the one before it, so the last one flushed is what stays on the
        // stream.
        show_decoded(ctx, stream, std::move(*flushed));
    }
}

void drop_held_video(UpdateContext& ctx, NetStreamSource& source) {
    if (!source.stream_type || !source.stream_type->video_stream) return;
    // The counterpart of flush_stream_video: the decoder is told of a seek, and what it held is
    // discarded and not shown.
    if (auto dropped = ctx.video.seek_video_stream(*source.stream_type->video_stream); !dropped)
        PENNON_ERROR(kTagTarget, "Dropping the video decoder's held pictures failed: {}", dropped.error().display());
}

void flv_script_tag(UpdateContext& ctx, NetStream stream, NetStreamSource& source,
                    const flv_reader::script::ScriptData& script, std::size_t position_after) {
    // Read once before the loop, since the script handlers called in it may change the source. If
    // a stream is already there, the metadata isn't read for another one.
    const bool had_video = source.stream_type && source.stream_type->video_stream.has_value();
    // Declared outside the loop, so values from several onMetaData variables add up, and a later
    // one replaces an earlier one of the same name.
    std::optional<double> width, height, codec_id, frame_rate, duration;
    for (const auto& variable : script.variables) {
        const std::string_view name(reinterpret_cast<const char*>(variable.name.data()), variable.name.size());
        if (!had_video && name == "onMetaData") {
            const auto* object = variable.data.get<flv_reader::script::Value::Object>();
            const auto* array = variable.data.get<flv_reader::script::Value::EcmaArray>();
            if (object || array) {
                for (const auto& property : object ? object->variables : array->variables) {
                    const auto* number = property.data.get<flv_reader::script::Value::Number>();
                    // Properties that aren't numbers are passed over, so a width given as text
                    // counts as absent.
                    if (!number) continue;
                    const std::string_view key(reinterpret_cast<const char*>(property.name.data()),
                                               property.name.size());
                    if (key == "width") width = number->value;
                    else if (key == "height") height = number->value;
                    else if (key == "videocodecid") codec_id = number->value;
                    else if (key == "framerate") frame_rate = number->value;
                    else if (key == "duration") duration = number->value;
                }
            } else {
                PENNON_ERROR(kTagTarget, "Invalid FLV metadata tag!");
            }
        }
        // Scripts receive every variable, including metadata that was rejected above or not read
        // at all.
        handle_script_data(ctx, stream, name, variable.data);
    }
    // The handlers may have started another playback: its source is not this one.
    if (!width || !height || !codec_id || !frame_rate || !duration) return;
    // Tags already passed don't register again, and stream_type is tested once more because a
    // handler may have cleared it.
    if (position_after < source.scanned_offset || !source.stream_type) return;
    // Out-of-range metadata can't wrap round to a valid codec: 263 becomes 255, not 7, and NaN
    // becomes 0, so both are refused below.
    const std::uint8_t codec = saturating_u8(*codec_id);
    if (codec < 2 || codec > 7) {
        PENNON_ERROR(kTagTarget, "FLV video stream has invalid codec ID {}", codec);
        return;
    }
    // The metadata's width and height are not the pictures': see register_plain_stream.
    auto handle = ctx.video.register_video_stream(saturating_u32(*duration * *frame_rate), 0, 0,
                                                  static_cast<swf::types::VideoCodec>(codec),
                                                  swf::types::VideoDeblocking::UseVideoPacketValue);
    if (!handle) {
        PENNON_ERROR(kTagTarget, "Got error when registering FLV video stream: {}", handle.error().display());
        return;
    }
    // From here on the plain path finds this stream and doesn't register another.
    source.stream_type->video_stream = *handle;
}

}  // namespace pennon_streams
