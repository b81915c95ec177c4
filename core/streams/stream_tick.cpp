// A stream's playback step: queued seeks, recognition of the file, the tags
// whose time has come, the sound, and the events at the end of the data.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/backend/navigator.hpp"
#include "core/backend/ui.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_internal.hpp"
#include "flv/header.hpp"
#include "flv/tag.hpp"

namespace pennon_streams {

using pennon_core::UpdateContext;

namespace {

constexpr const char* kTickTarget = "pennon_core::streams";
// Audio tags past the tick's end time appended ahead in one tick.
constexpr int kAudioLookAhead = 5;

void send_status(UpdateContext& ctx, NetStream stream, std::string_view code) {
    const StatusPair pairs[] = {{"code", code}, {"level", "status"}};
    trigger_status_event(ctx, stream, pairs);
}

void remove_playing_stream(UpdateContext& ctx, NetStream stream) {
    auto& list = ctx.root.playing_streams;
    list.erase(std::remove(list.begin(), list.end(), stream), list.end());
}

bool is_key_frame(const flv_reader::tag::Tag& tag) {
    const auto* v = std::get_if<flv_reader::video::VideoData>(&tag.data);
    return v && v->frame_type == 1;
}

std::string signature_text(std::span<const std::uint8_t> three) {
    return fmt::format("[{}, {}, {}]", three[0], three[1], three[2]);
}

}  // namespace

bool sniff_stream_type(UpdateContext& ctx, NetStream stream) {
    std::shared_ptr<NetStreamSource> keep = stream->source;
    NetStreamSource& source = *keep;
    if (source.scanned_offset != 0) return false;
    std::optional<std::string> unsupported_url;
    {
        const auto slice = source.buffer.to_full_slice();
        const auto data = slice.data();
        const auto bytes = data.bytes();
        if (bytes.size() < 3) return false;
        if (bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V') {
            PENNON_ERROR(kTickTarget, "Unrecognized file signature: {}", signature_text(bytes.first(3)));
            source.scanned_offset = 3;
            if (stream->url && !stream->url->empty()) unsupported_url = *stream->url;
        } else {
            std::uint64_t position = source.read_offset;
            auto header = flv_reader::Header::parse(bytes, position);
            if (!header) {
                if (header.error().kind == flv_reader::error::Kind::EndOfData) return false;
                PENNON_ERROR(kTickTarget, "FLV header parsing failed: {}", header.error());
                source.scanned_offset = 3;
                return false;
            }
            source.read_offset = header->data_offset;
            source.scanned_offset = header->data_offset;
            source.stream_type =
                FlvStream{header->data_offset, header->version, header->type_flags, std::nullopt, 0, {}};
            return true;
        }
    }
    if (unsupported_url) {
        auto resolved = ctx.navigator.resolve_url(*unsupported_url);
        if (resolved) ctx.ui.display_unsupported_video(resolved->href());
        else
            PENNON_ERROR(kTickTarget, "Could not parse URL because of {}, the corrupt URL was: {}", resolved.error(),
                         *unsupported_url);
    }
    return false;
}

namespace {

using flv_reader::Bytes;

// The FLV header's flag of a file with video.
constexpr std::uint8_t kHasVideo = 0x01;

// Where playback may start again: a video key frame, or any tag of a file
// without video.
bool is_landing(const flv_reader::tag::Tag& tag, bool video) { return !video || is_key_frame(tag); }

// Back from `position` to the first landing at or before `target`; the
// first tag when there is none.
std::uint64_t key_frame_behind(Bytes bytes, std::uint64_t position, double target, bool video, double& time) {
    for (;;) {
        if (position > bytes.size() || bytes.size() - position < 4) return position;
        const std::uint32_t previous_size = flv_reader::detail::u32(bytes, position);
        if (previous_size == 0) return position;
        if (std::uint64_t{previous_size} + 4 > position) {
            PENNON_ERROR(kTickTarget, "FLV tag parsing failed during seek backward: {}",
                         flv_reader::error::make(flv_reader::error::Kind::LengthTooLarge));
            return position + 4;
        }
        position -= std::uint64_t{previous_size} + 4;
        std::uint64_t after = position;
        auto tag = flv_reader::tag::Tag::parse(bytes, after);
        if (!tag) {
            if (tag.error().kind != flv_reader::error::Kind::EndOfData)
                PENNON_ERROR(kTickTarget, "FLV tag parsing failed during seek forward: {}", tag.error());
            return position;
        }
        time = static_cast<double>(tag->timestamp);
        if (time <= target && is_landing(*tag, video)) return position;
    }
}

// Where playback goes on after a seek to `target` from `position`: the
// nearest landing at or before the target, as far as the data has come.
// A file with few key frames lands well before the target, perhaps behind
// the position it left.
std::uint64_t seek_position(Bytes bytes, std::uint64_t position, double target, bool video, double& time) {
    if (time > target) return key_frame_behind(bytes, position, target, video, time);
    std::optional<std::uint64_t> found;
    double found_time = time;
    for (std::uint64_t at = position;;) {
        const std::uint64_t record = at;
        auto tag = flv_reader::tag::Tag::parse(bytes, at);
        if (!tag) {
            if (tag.error().kind != flv_reader::error::Kind::EndOfData)
                PENNON_ERROR(kTickTarget, "FLV tag parsing failed during seek forward: {}", tag.error());
            break;
        }
        const double tag_time = static_cast<double>(tag->timestamp);
        if (tag_time > target) break;
        if (is_landing(*tag, video)) {
            found = record;
            found_time = tag_time;
        }
    }
    if (found) {
        time = found_time;
        return *found;
    }
    return key_frame_behind(bytes, position, target, video, time);
}

// The search of a seek; false when it had nothing to do.
bool carry_out_seek(UpdateContext& ctx, NetStream stream, double target) {
    std::shared_ptr<NetStreamSource> keep = stream->source;
    NetStreamSource& source = *keep;
    if (!source.stream_type && !sniff_stream_type(ctx, stream)) return false;
    if (target == source.stream_time) return false;
    if (source.sound_handle) {
        stop_stream_sound(ctx, *source.sound_handle);
        source.sound_handle.reset();
        source.sound_stream.reset();
    }
    if (source.stream_type) {
        drop_held_video(ctx, source);
        const auto slice = source.buffer.to_full_slice();
        const auto data = slice.data();
        const bool video = (source.stream_type->type_flags & kHasVideo) != 0;
        source.read_offset = static_cast<std::size_t>(
            seek_position(data.bytes(), source.read_offset, target, video, source.stream_time));
        source.landing = true;
    }
    return true;
}

}  // namespace

void execute_seek(UpdateContext& ctx, NetStream stream, double target) {
    // The search comes first, so that the notification's handlers read the
    // time the seek landed on.
    const bool done = carry_out_seek(ctx, stream, target);
    send_status(ctx, stream, "NetStream.Seek.Notify");
    if (done && stream->script_object && stream->script_object->avm2) {
        const StatusPair pairs[] = {
            {"description", "Seek Complete -1"}, {"level", "status"}, {"code", "NetStream.Seek.Complete"}};
        trigger_status_event(ctx, stream, pairs);
    }
}

void tick(UpdateContext& ctx, NetStream stream, double dt_ms) {
    if (auto target = std::exchange(stream->source->pending_seek, std::nullopt)) {
        if (stream->ended) {
            auto& d = stream.write(ctx.mc);
            d.playing = true;
            d.ended = false;
        }
        execute_seek(ctx, stream, *target);
    }
    if (!stream->playing) {
        remove_playing_stream(ctx, stream);
        return;
    }
    if (!stream->source->stream_type && !sniff_stream_type(ctx, stream)) return;
    // The source this tick works on, whatever the handlers start meanwhile.
    const std::shared_ptr<NetStreamSource> keep = stream->source;
    NetStreamSource& source = *keep;
    if (!source.sound_handle || !ctx.audio.is_sound_playing(*source.sound_handle)) {
        source.sound_stream.reset();
        source.sound_handle.reset();
    }
    const bool landing = source.landing && dt_ms > 0;
    const double end_time = landing ? source.stream_time : source.stream_time + dt_ms;
    bool reached_end = false;
    bool any_tag = false;
    bool stop_after = false;
    {
        const auto whole = source.buffer.to_full_slice();
        const auto data = whole.data();
        const auto bytes = data.bytes();
        int allowance = kAudioLookAhead;
        bool last_late = false;
        std::uint64_t position = source.read_offset;
        for (;;) {
            const std::uint64_t before = position;
            auto tag = flv_reader::tag::Tag::parse(bytes, position);
            if (!tag) {
                if (tag.error().kind == flv_reader::error::Kind::EndOfData) {
                    if (!last_late) reached_end = true;
                } else if (!last_late) {
                    PENNON_ERROR(kTickTarget, "FLV tag parsing failed: {}", tag.error());
                    stop_after = true;
                }
                break;
            }
            any_tag = true;
            const double at = static_cast<double>(tag->timestamp);
            const bool late = landing ? at > end_time : at >= end_time;
            if (late && allowance == 0) {
                position = before;
                break;
            }
            last_late = late;
            if (const auto* audio = std::get_if<flv_reader::sound::AudioData>(&tag->data)) {
                flv_audio_tag(source, *audio, whole);
                if (late) --allowance;
            } else if (const auto* video = std::get_if<flv_reader::video::VideoData>(&tag->data)) {
                if (!late) flv_video_tag(ctx, stream, source, *video, position, bytes);
            } else if (const auto* script = std::get_if<flv_reader::script::ScriptData>(&tag->data)) {
                if (!late) flv_script_tag(ctx, stream, source, *script, position);
            } else if (const auto* invalid = std::get_if<flv_reader::error::Error>(&tag->data)) {
                PENNON_ERROR(kTickTarget, "FLV data parsing failed: {}", *invalid);
            }
            if (!late) {
                source.read_offset = static_cast<std::size_t>(position);
                source.scanned_offset = std::max(source.scanned_offset, source.read_offset);
            }
        }
    }
    source.stream_time = end_time;
    // Playback goes on from where a seek landed: players waiting in a buffering
    // state after the seek (Flex's VideoDisplay) hear that the buffer is full.
    const bool landed = landing && any_tag;
    if (landed) source.landing = false;
    // The buffer's lock is let go first: starting a sound reads the buffer.
    if ((!source.sound_handle || !ctx.audio.is_sound_playing(*source.sound_handle)) && source.sound_stream)
        start_stream_sound(ctx, stream, source);
    if (landed) {
        send_status(ctx, stream, "NetStream.Buffer.Full");
        if (stream->source != keep) return;
    }
    if (reached_end) {
        // The stream stops or waits here: what the decoder holds back is due.
        flush_stream_video(ctx, stream, source);
        const bool downloading = source.expected_length.has_value();
        send_status(ctx, stream, "NetStream.Buffer.Flush");
        if (downloading) {
            if (stream->source == keep) send_status(ctx, stream, "NetStream.Buffer.Empty");
        } else {
            send_status(ctx, stream, "NetStream.Play.Stop");
            if (stream->source == keep) {
                send_status(ctx, stream, "NetStream.Buffer.Empty");
                auto& d = stream.write(ctx.mc);
                d.playing = false;
                d.ended = true;
            }
        }
    }
    if (stop_after) stream.write(ctx.mc).playing = false;
}

}  // namespace pennon_streams
