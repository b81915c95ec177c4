#include "core/audio/mp3.hpp"

#include <mpg123.h>
#include <sys/types.h>

#include <mutex>

namespace pennon_core::backend::audio {

struct Mp3Decoder::Impl {
    std::unique_ptr<ByteSource> source;
    mpg123_handle* handle = nullptr;
    ~Impl() {
        if (handle) mpg123_delete(handle);
    }
};

namespace {

ssize_t read_cb(void* h, void* buf, size_t n) {
    auto* source = static_cast<ByteSource*>(h);
    return static_cast<ssize_t>(source->read(std::span(static_cast<std::uint8_t*>(buf), n)));
}

off_t lseek_cb(void* h, off_t offset, int whence) {
    Cursor* c = static_cast<ByteSource*>(h)->cursor();
    if (!c) return -1;
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(c->position())
                                      : static_cast<off_t>(c->len());
    off_t pos = base + offset;
    if (pos < 0) return -1;
    c->set_position(static_cast<std::size_t>(pos));
    return pos;
}

std::string library_text(mpg123_handle* h, int code) {
    const char* text = code == MPG123_ERR && h ? mpg123_strerror(h) : mpg123_plain_strerror(code);
    return text ? text : "unknown error";
}

}  // namespace

Mp3Decoder::Mp3Decoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Mp3Decoder::~Mp3Decoder() = default;

std::expected<std::unique_ptr<Mp3Decoder>, mp3::Error> Mp3Decoder::make(std::unique_ptr<ByteSource> source) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });

    auto impl = std::make_unique<Impl>();
    impl->source = std::move(source);
    int err = MPG123_OK;
    impl->handle = mpg123_new(nullptr, &err);
    if (!impl->handle) return std::unexpected(mp3::Error::library(library_text(nullptr, err)));
    mpg123_handle* h = impl->handle;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Positions count the frames as decoded, the codec's delay included.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_INDEX_SIZE, -1000, 0);
    mpg123_format_none(h);
    const long* rates;
    std::size_t num_rates;
    mpg123_rates(&rates, &num_rates);
    for (std::size_t i = 0; i < num_rates; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(h, read_cb, lseek_cb, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, impl->source.get()) != MPG123_OK)
        return std::unexpected(mp3::Error::library(library_text(h, MPG123_ERR)));

    long rate = 0;
    int channels = 0, encoding = 0;
    int r = mpg123_getformat(h, &rate, &channels, &encoding);
    if (r == MPG123_DONE) return std::unexpected(mp3::Error{mp3::Error::Kind::NoDefaultTrack, {}});
    if (r != MPG123_OK) return std::unexpected(mp3::Error::library(library_text(h, r)));
    if (rate <= 0 || rate > 65535) return std::unexpected(mp3::Error{mp3::Error::Kind::InvalidSampleRate, {}});
    if (channels < 1) return std::unexpected(mp3::Error{mp3::Error::Kind::InvalidChannels, {}});

    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder(std::move(impl)));
    d->sample_rate_ = static_cast<std::uint16_t>(rate);
    d->num_channels_ = static_cast<std::uint8_t>(channels);
    d->buffer_channels_ = d->num_channels_;
    return d;
}

bool Mp3Decoder::refill() {
    mpg123_handle* h = impl_->handle;
    for (;;) {
        off_t num;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int r = mpg123_decode_frame(h, &num, &audio, &bytes);
        if (r == MPG123_NEW_FORMAT) {
            long rate;
            int channels, encoding;
            mpg123_getformat(h, &rate, &channels, &encoding);
            buffer_channels_ = static_cast<std::uint8_t>(channels);
            if (bytes == 0) continue;
        } else if (r != MPG123_OK) {
            is_finished_ = true;
            return false;
        }
        if (bytes == 0) continue;
        frames_.assign_interleaved(reinterpret_cast<const std::int16_t*>(audio), bytes / 2, buffer_channels_);
        return true;
    }
}

std::optional<Frame> Mp3Decoder::next_after_refill() {
    while (!is_finished_ && refill())
        if (auto f = frames_.take()) return f;
    return std::nullopt;
}

std::size_t Mp3Decoder::read_frames(std::span<Frame> out) {
    if (out.empty()) return 0;
    while (frames_.empty())
        if (is_finished_ || !refill()) return 0;
    return frames_.take_into(out);
}

std::size_t Mp3Decoder::advance_by(std::size_t n) {
    for (;;) {
        n = frames_.skip(n);
        if (n == 0 || is_finished_ || !refill()) return n;
    }
}

void Mp3Decoder::seek_to_sample_frame(std::uint32_t frame) {
    off_t landed = mpg123_seek(impl_->handle, static_cast<off_t>(frame), SEEK_SET);
    frames_.clear();
    is_finished_ = false;
    if (landed >= 0 && landed < static_cast<off_t>(frame)) advance_by(static_cast<std::size_t>(frame - landed));
}

std::uint64_t Mp3Decoder::length() const {
    off_t n = mpg123_length(impl_->handle);
    return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

}  // namespace pennon_core::backend::audio
