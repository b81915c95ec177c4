// MPEG audio frames through libmpg123, fed one whole frame at a time.
#include <mpg123.h>

#include <mutex>

#include "core/audio/mp3_library.hpp"

namespace pennon_core::backend::audio::mp3 {

namespace {

class Mpg123Frames final : public FrameDecoder {
public:
    explicit Mpg123Frames(mpg123_handle* handle) : handle_(handle) {}
    ~Mpg123Frames() override { mpg123_delete(handle_); }

    bool decode(std::span<const std::uint8_t> frame, bool keep, FrameBuffer& out) override {
        if (mpg123_feed(handle_, frame.data(), frame.size()) != MPG123_OK) return false;
        bool got = false;
        for (;;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            std::size_t bytes = 0;
            const int r = mpg123_decode_frame(handle_, &number, &audio, &bytes);
            if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                channels_ = static_cast<std::uint8_t>(channels);
                continue;
            }
            // Wanting the next frame, or a damaged one that gives nothing.
            if (r != MPG123_OK) return got;
            if (!keep || bytes == 0) continue;
            const auto* samples = reinterpret_cast<const float*>(audio);
            const std::size_t count = bytes / sizeof(float);
            if (channels_ == 1) out.refer_planar_stereo(samples, samples, count);
            else if (channels_ == 2) out.refer_interleaved_stereo(samples, count / 2);
            else out.clear();
            got = !out.empty();
        }
    }

    // The output format stays as it was; the library tells it again only
    // when it changes.
    bool restart() override { return mpg123_open_feed(handle_) == MPG123_OK; }

private:
    mpg123_handle* handle_;
    std::uint8_t channels_ = 0;  // of the library's float output
};

}  // namespace

std::expected<std::unique_ptr<FrameDecoder>, Error> open_mpg123(const FrameHeader& first) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        const char* text = mpg123_plain_strerror(err);
        return std::unexpected(Error::library(text ? text : "the MP3 decoder could not be made"));
    }
    auto frames = std::make_unique<Mpg123Frames>(h);
    // Whole frames are fed, so each decodes as soon as it is in; positions
    // count every frame's samples, the codec's delay included, as ffmpeg
    // gives them; the pool keeps feeding free of allocations.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_FEEDPOOL, 4, 0);
    mpg123_param(h, MPG123_FEEDBUFFER, 4096, 0);
    mpg123_format_none(h);
    if (mpg123_format(h, static_cast<long>(first.sample_rate), MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) !=
        MPG123_OK)
        return std::unexpected(Error::library("libmpg123 gives no float output at the stream's rate"));
    if (!frames->restart()) return std::unexpected(Error::library("the MP3 decoder could not be opened"));
    return frames;
}

}  // namespace pennon_core::backend::audio::mp3
