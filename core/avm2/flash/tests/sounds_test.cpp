// Sound, SoundChannel and SoundMixer through a player whose audio backend is
// the real mixer, mixed by the test one frame's worth after each frame on the
// fake clock: the haxe program Sounds with ffmpeg's MP3 files (an embedded
// one, one loaded with its ID3 tag, one set from a ByteArray while a URL load
// of the same Sound still runs), durations against ffprobe, the waveform
// against the mixer's own history, and the FFT peak against a plain DFT in
// Python (tools/bands_dft.py) of the same frames; a NetStream's sound under
// its soundTransform. The ID3 slot rules run on tags made here.
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/audio/backend.hpp"
#include "core/audio/mixer.hpp"
#include "core/avm2/flash/media/frequency_bands.hpp"
#include "core/avm2/flash/media/id3_slots.hpp"
#include "core/player/player_builder.hpp"
#include "net_movie.hpp"
#include "testlib/logs/log_lines.hpp"

namespace sounds_test {

namespace {

namespace audio = pennon_core::backend::audio;
namespace fs = std::filesystem;

struct MixRecord {
    std::vector<std::string> calls;
    audio::HistoryFrames last_history{};
};

// The mixer behind the AudioBackend interface; each start, stop and
// transform is written down, and the history last handed out is kept.
class MixingAudio final : public audio::AudioBackend {
public:
    explicit MixingAudio(std::shared_ptr<MixRecord> r) : r_(std::move(r)) {}
    void mix_frames(std::size_t frames) {
        std::vector<std::int16_t> buf(frames * 2);
        proxy_.mix(buf);
    }

    void play() override {}
    void pause() override {}
    std::optional<audio::SoundHandle> register_sound(const swf::types::Sound& s) override {
        return mixer_.register_sound(s);
    }
    std::expected<audio::SoundHandle, audio::decoders::Error> register_mp3(std::span<const std::uint8_t> d) override {
        return mixer_.register_mp3(d);
    }
    void unregister_sound(audio::SoundHandle s) override {
        r_->calls.push_back("unregister " + s.debug());
        mixer_.unregister_sound(s);
    }
    std::expected<audio::SoundInstanceHandle, audio::decoders::Error> start_sound_transformed(
        audio::SoundHandle s, const swf::types::SoundInfo& info, const audio::MixTransform& m) override {
        auto h = mixer_.start_sound_transformed(s, info, m);
        r_->calls.push_back(fmt::format("start in {} loops {} mix {:.3f} {:.3f} {:.3f} {:.3f}",
                                        info.in_sample ? std::to_string(*info.in_sample) : "none", info.num_loops,
                                        m.left_to_left, m.left_to_right, m.right_to_left, m.right_to_right));
        return h;
    }
    std::expected<audio::SoundInstanceHandle, audio::decoders::Error> start_stream_transformed(
        const pennon_common::tag_utils::SwfSlice& c, const swf::types::SoundStreamHead& h,
        const audio::MixTransform& m) override {
        return mixer_.start_stream_transformed(c, h, m);
    }
    std::expected<audio::SoundInstanceHandle, audio::decoders::Error> start_substream(
        const pennon_common::Substream& s, const audio::SoundStreamInfo& i) override {
        return mixer_.start_substream(s, i);
    }
    void stop_sound(audio::SoundInstanceHandle h) override {
        r_->calls.push_back("stop");
        mixer_.stop_sound(h);
    }
    void stop_all_sounds() override {
        r_->calls.push_back("stop all");
        mixer_.stop_all_sounds();
    }
    std::optional<double> get_sound_position(audio::SoundInstanceHandle h) override {
        return mixer_.get_sound_position(h);
    }
    std::optional<double> get_sound_duration(audio::SoundHandle s) override { return mixer_.get_sound_duration(s); }
    std::optional<std::uint32_t> get_sound_size(audio::SoundHandle s) override { return mixer_.get_sound_size(s); }
    std::optional<swf::types::SoundFormat> get_sound_format(audio::SoundHandle s) override {
        return mixer_.get_sound_format(s);
    }
    void set_sound_transform(audio::SoundInstanceHandle h, const audio::MixTransform& m) override {
        r_->calls.push_back(fmt::format("mix {:.3f} {:.3f} {:.3f} {:.3f}", m.left_to_left, m.left_to_right,
                                        m.right_to_left, m.right_to_right));
        mixer_.set_sound_transform(h, m);
    }
    std::optional<std::pair<float, float>> get_sound_peak(audio::SoundInstanceHandle h) override {
        return mixer_.get_sound_peak(h);
    }
    void tick() override {}
    float volume() override { return mixer_.volume(); }
    void set_volume(float v) override { mixer_.set_volume(v); }
    std::array<std::array<float, 2>, 1024> get_sample_history() override {
        r_->last_history = mixer_.get_sample_history();
        return r_->last_history;
    }
    bool is_sound_playing(audio::SoundInstanceHandle h) override { return mixer_.is_sound_playing(h); }

private:
    std::shared_ptr<MixRecord> r_;
    audio::AudioMixer mixer_{2, 44100};
    audio::AudioMixerProxy proxy_ = mixer_.proxy();
};

fs::path sounds_dir() { return fs::path(AVM2_FLASH_PROGRAMS) / "sounds"; }

double ffprobe_ms(const std::string& name) {
    std::ifstream in(sounds_dir() / (name + ".duration"));
    double s = 0;
    in >> s;
    return s * 1000.0;
}

// The number at the end of "prefix N" among the lines.
std::string after(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return "<missing " + prefix + ">";
}

// 44,100 frames a second at the movie's 30.
constexpr std::size_t kFramesPerStep = 1470;

// Options that give the player a mixer recording into `record`; `backend`
// points at it once the player is made.
flash_net_test::NetMovie::Options mixed_by(const std::shared_ptr<MixRecord>& record, MixingAudio*& backend) {
    return [record, &backend](pennon_loading::testing::HeadlessOptions& o) {
        o.configure = [record, &backend](pennon_core::PlayerBuilder& b) {
            auto a = std::make_unique<MixingAudio>(record);
            backend = a.get();
            b.with_audio(std::move(a));
        };
    };
}

TEST(FlashSounds, PlaysLoadsAndSpectrumThroughTheMixer) {
    pennon::testing::LogLines logs(std::vector<std::string>{"pennon_core::avm2", "pennon_core::loader"});
    auto record = std::make_shared<MixRecord>();
    MixingAudio* backend = nullptr;
    flash_net_test::NetMovie movie("Sounds", mixed_by(record, backend), [](const fs::path& dir) {
        for (const char* f : {"tagged.mp3", "short.mp3", "embedded.mp3"}) fs::copy_file(sounds_dir() / f, dir / f);
    });
    ASSERT_TRUE(movie.ok());
    ASSERT_NE(backend, nullptr);
    audio::HistoryFrames spectrum_frames{};
    std::size_t frames_at_spectrum = 0;
    for (int i = 0; i < 95; ++i) {
        const std::size_t before = movie.lines().size();
        movie.step();
        for (std::size_t l = before; l < movie.lines().size(); ++l)
            if (movie.lines()[l].rfind("fft peak", 0) == 0) {
                spectrum_frames = record->last_history;
                frames_at_spectrum = static_cast<std::size_t>(i);
            }
        backend->mix_frames(kFramesPerStep);
    }
    const auto& t = movie.lines();
    const std::string all = movie.out();
    ASSERT_EQ(after(t, "done"), "") << all;

    // A Sound that never loads, and the mixer's edge rules.
    const std::vector<std::string> rules = {
        "idle length 0 bytesTotal 0 id3 null",
        "waiting peak undefined position 0 volume 1 ll 1 lr 0 rl 0 rr 1",
        "refused after 32 queued 9",
        "null channel transform TypeError 2007",
        "extract length 15 position 15",
        "too few bytes ArgumentError 2084 position 10",
        "null bytes TypeError 2007",
        "load after pcm Error 2037",
        "second load Error 2037",
        "spectrum of 10 bytes length 2048 position 0",
        "silent fft length 2048 nonzero 0",
        "null spectrum TypeError 2007",
        "null mixer transform TypeError 2007",
        "bufferTime 2",
        "mixer volume 1 ll 1 lr 0 rl 0 rr 1 fresh true",
    };
    for (const auto& r : rules) EXPECT_NE(std::find(t.begin(), t.end(), r), t.end()) << r << "\n" << all;

    // The embedded sound and the loaded one, their lengths as ffprobe reads
    // them (within an MP3 frame).
    const auto near_ms = [](const std::string& text, double want) { return std::fabs(std::stod(text) - want) <= 27.0; };
    const std::string embedded = after(t, "embedded length ");
    EXPECT_TRUE(near_ms(embedded.substr(0, embedded.find(' ')), ffprobe_ms("embedded"))) << embedded;
    EXPECT_EQ(after(t, "past the end "), "true");
    EXPECT_EQ(after(t, "loops "), "true true");
    EXPECT_EQ(after(t, "loading length "), "0 id3 null");
    EXPECT_EQ(after(t, "pending "), "volume 0.25 ll 1 lr 0 rl 0 rr 1");
    const std::size_t tagged_bytes = fs::file_size(sounds_dir() / "tagged.mp3");
    EXPECT_EQ(after(t, "tagged progress "), fmt::format("{}/{}", tagged_bytes, tagged_bytes));
    EXPECT_EQ(after(t, "tagged id3 "),
              "album Sound Fixtures artist Pennon Tones comment null genre Test songName Kilohertz track 3 year 1999");
    EXPECT_TRUE(near_ms(after(t, "tagged complete length "), ffprobe_ms("tagged"))) << all;
    // A file without a tag: an empty ID3Info and no "id3" event.
    EXPECT_EQ(after(t, "untagged id3 "),
              "album null artist null comment null genre null songName null track null year null");
    EXPECT_EQ(all.find("untagged id3 event"), std::string::npos);
    // open, progress, id3, complete.
    std::vector<std::string> tagged_order;
    for (const auto& l : t)
        if (l.rfind("tagged ", 0) == 0) tagged_order.push_back(l.substr(7, l.find(' ', 7) - 7));
    EXPECT_EQ(tagged_order, (std::vector<std::string>{"open", "progress", "id3", "complete"}));

    // The queued plays: the first with pan -1 at half volume, the second given
    // a quarter volume while waiting, the third stopped while waiting.
    EXPECT_EQ(after(t, "playing "),
              "volume 0.5 ll 1.41 lr 0 rl 0 rr 0 | volume 0.25 ll 1 lr 0 rl 0 rr 1 | third position 0");
    // A stopped channel keeps the position last read, which the mixed frames
    // since its start give.
    const std::string stopped = after(t, "second stopped at ");
    const std::string stopped_ms = stopped.substr(0, stopped.find(' '));
    EXPECT_EQ(stopped, stopped_ms + " reads " + stopped_ms);
    EXPECT_EQ(after(t, "second still ").rfind(stopped_ms + " first ", 0), 0u) << all;
    EXPECT_GT(std::stod(stopped_ms), 0.0);

    // The mended Sound keeps the ByteArray's sound; the late URL load is
    // dropped with one line and no events.
    const std::size_t short_bytes = fs::file_size(sounds_dir() / "short.mp3");
    EXPECT_EQ(after(t, "mended progress "), fmt::format("{}/{}", short_bytes, short_bytes));
    EXPECT_EQ(after(t, "mended id3 "),
              "album null artist null comment null genre null songName Short track null year null");
    const std::string mended = after(t, "mended length ");
    EXPECT_TRUE(near_ms(mended.substr(0, mended.find(' ')), ffprobe_ms("short"))) << mended;
    EXPECT_EQ(mended.substr(mended.find(' ') + 1), fmt::format("position {}", short_bytes));
    EXPECT_EQ(std::count(t.begin(), t.end(), std::string("mended complete")), 0);
    const auto dropped = logs.starting("Sound load of");
    ASSERT_EQ(dropped.size(), 1u) << all;
    EXPECT_NE(dropped[0].find("tagged.mp3"), std::string::npos) << dropped[0];

    // soundComplete on the fake clock; a stopped and a stopAll'd play never
    // complete.
    // The embedded play began in frame 1; its end is heard in the frame
    // after the mix ran out.
    const int embedded_end = std::stoi(after(t, "embedded soundComplete at "));
    const int embedded_frames = static_cast<int>(std::ceil(ffprobe_ms("embedded") / (1000.0 / 30.0)));
    EXPECT_GE(embedded_end, 1 + embedded_frames - 1) << all;
    EXPECT_LE(embedded_end, 1 + embedded_frames + 2) << all;
    // After the end a channel gives the position it last read (frame 30's).
    const std::string still = after(t, "second still ");
    const std::string first_ms =
        still.substr(still.find("first ") + 6, still.find(" mended") - still.find("first ") - 6);
    const std::string first_end = after(t, "first soundComplete at ");
    EXPECT_EQ(first_end.substr(first_end.find(" position ") + 10), first_ms) << all;
    EXPECT_GT(std::stoi(first_end), 30 + 30) << all;
    EXPECT_EQ(all.find("stopped sound completed"), std::string::npos) << all;
    EXPECT_EQ(std::count(record->calls.begin(), record->calls.end(), std::string("stop all")), 1);

    // The waveform is the mixer's own history; the pan left nothing on the
    // right.
    std::istringstream wave(after(t, "wave "));
    double w0, w1, w100, w255;
    std::string right_word, max_word;
    double right_max = -1;
    wave >> w0 >> w1 >> w100 >> w255 >> right_word >> max_word >> right_max;
    EXPECT_EQ(w0, static_cast<double>(spectrum_frames[0][0]));
    EXPECT_EQ(w1, static_cast<double>(spectrum_frames[1][0]));
    EXPECT_EQ(w100, static_cast<double>(spectrum_frames[100][0]));
    EXPECT_EQ(w255, static_cast<double>(spectrum_frames[255][0]));
    EXPECT_EQ(right_max, 0.0);
    EXPECT_GT(std::fabs(w0) + std::fabs(w1) + std::fabs(w100) + std::fabs(w255), 0.0);

    // The FFT peak where Python's DFT of the same frames puts it.
    testlib::TempFolder tmp("spectrum");
    {
        std::ofstream f(tmp.path / "frames.txt");
        f.precision(9);
        for (const auto& fr : spectrum_frames) f << fr[0] << " " << fr[1] << "\n";
    }
    const std::string oracle = flash_net_test::shell(
        "python3 '" + (flash_net_test::source_dir() / "core/avm2/flash/tests/tools/bands_dft.py").string() + "' '" +
        (tmp.path / "frames.txt").string() + "'");
    std::istringstream want(oracle), got(after(t, "fft peak "));
    int want_bin = -1, got_bin = -2;
    double want_value = 0, got_value = 0;
    want >> want_bin >> want_value;
    got >> got_bin >> got_value;
    EXPECT_EQ(got_bin, want_bin) << oracle << " | " << after(t, "fft peak ");
    EXPECT_NEAR(got_value, want_value, 1e-3);
    // 1 kHz in bins of 44,100 / 2,048 Hz, every second one written.
    EXPECT_NEAR(got_bin, 1000.0 / (44100.0 / 2048.0) / 2.0, 1.0);
    (void)frames_at_spectrum;

    // The backend heard each start with its loop count and mix, and the
    // global half volume.
    const std::string calls = fmt::format("{}", fmt::join(record->calls, "\n"));
    EXPECT_NE(calls.find("start in none loops 1 mix 0.705 0.000 0.000 0.000"), std::string::npos) << calls;
    EXPECT_NE(calls.find("start in 11025 loops 3"), std::string::npos) << calls;
    EXPECT_NE(calls.find("mix 0.352 0.000 0.000 0.000"), std::string::npos) << calls;
    EXPECT_EQ(after(t, "global "), "volume 0.5 ll 1 lr 0 rl 0 rr 1");

    // The three queued plays start in request order when the sound arrives:
    // the second takes its waiting transform at once, the third its stop.
    const auto& c = record->calls;
    const auto first_start = std::find(c.begin(), c.end(), "start in none loops 1 mix 0.705 0.000 0.000 0.000");
    ASSERT_NE(first_start, c.end()) << calls;
    const std::vector<std::string> rest(first_start + 1, c.end());
    ASSERT_GE(rest.size(), 8u) << calls;
    EXPECT_EQ(rest[0], "start in none loops 1 mix 1.000 0.000 0.000 1.000") << calls;
    const auto quarter = std::find(rest.begin(), rest.end(), "mix 0.250 0.000 0.000 0.250");
    ASSERT_NE(quarter, rest.end()) << calls;
    ASSERT_LT(quarter + 2, rest.end());
    EXPECT_EQ(*(quarter + 1), "start in none loops 1 mix 1.000 0.000 0.000 1.000") << calls;
    EXPECT_EQ(*(quarter + 2), "stop") << calls;
}

audio::Id3Tag tag_of(std::initializer_list<std::pair<const char*, const char*>> frames) {
    audio::Id3Tag tag;
    for (const auto& [id, text] : frames)
        tag.frames.push_back(
            {id, std::string_view(id) == "COMM" ? audio::Id3Frame::Kind::Comment : audio::Id3Frame::Kind::Text, text});
    return tag;
}

// A NetStream's own sound is mixed by the stream's soundTransform with the
// global one folded in: from its start, when the script changes it, and when
// SoundMixer's changes.
TEST(FlashSounds, AStreamSoundFollowsItsTransform) {
    auto record = std::make_shared<MixRecord>();
    MixingAudio* backend = nullptr;
    flash_net_test::NetMovie movie("StreamSounds", mixed_by(record, backend), [](const fs::path& dir) {
        const std::string make =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
            "-c:a libmp3lame -ar 44100 " +
            (dir / "tone.flv").string();
        ASSERT_EQ(std::system(make.c_str()), 0);
    });
    ASSERT_TRUE(movie.ok());
    ASSERT_NE(backend, nullptr);
    for (int i = 0; i < 150 && movie.starting("done").empty(); ++i) {
        movie.step();
        backend->mix_frames(kFramesPerStep);
    }
    const std::vector<std::string> want = {
        "default volume 1 ll 1 lr 0 rl 0 rr 1",
        "fresh each read true",
        "kept volume 0.5 ll 1 lr 0 rl 0 rr 1",
        "cut volume 0.33 ll 1 lr 0 rl 0 rr 1",
        "null 2007",
        "quarter",
        "mixer at 0.4",
        "done",
    };
    EXPECT_EQ(movie.lines(), want) << movie.out();
    // Each change once; a restart of the sound repeats the mix it had.
    std::vector<std::string> mixes;
    for (const auto& c : record->calls)
        if (c.rfind("mix ", 0) == 0 && (mixes.empty() || mixes.back() != c)) mixes.push_back(c);
    const std::vector<std::string> want_mixes = {"mix 0.500 0.000 0.000 0.500", "mix 0.250 0.000 0.000 0.250",
                                                 "mix 0.100 0.000 0.000 0.100"};
    EXPECT_EQ(mixes, want_mixes) << fmt::format("{}", fmt::join(record->calls, "\n"));
}

TEST(FlashSounds, Id3SlotsReadTrackAndYearAsNumbers) {
    struct Case {
        const char* track;
        const char* year;
        std::optional<std::string> want_track, want_year;
    };
    const Case cases[] = {
        {"3/12", "01999", "3", "1999"},          {"0007", "0000", "7", std::nullopt},
        {"+5", "0199x", "5", std::nullopt},      {"-1", "-0012", std::nullopt, "-12"},
        {"4294967296", "+7", std::nullopt, "7"}, {"", "2147483648", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto slots = pennon_avm2_flash::id3_slots(tag_of({{"TRCK", c.track}, {"TYER", c.year}}));
        EXPECT_EQ(slots[5], c.want_track) << c.track;
        EXPECT_EQ(slots[6], c.want_year) << c.year;
    }
    // The first frame of each id; a comment from the first comment frame.
    const auto slots = pennon_avm2_flash::id3_slots(tag_of({{"TALB", "A"},
                                                            {"TALB", "B"},
                                                            {"COMM", "c1"},
                                                            {"COMM", "c2"},
                                                            {"TPE1", "P"},
                                                            {"TCON", "(17)"},
                                                            {"TIT2", "T"}}));
    EXPECT_EQ(slots[0], "A");
    EXPECT_EQ(slots[1], "P");
    EXPECT_EQ(slots[2], "c1");
    EXPECT_EQ(slots[3], "(17)");
    EXPECT_EQ(slots[4], "T");
}

TEST(FlashSounds, SpectrumStretchesAndFftOfAConstant) {
    pennon_avm2_flash::frequency_bands::History h{};
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = {static_cast<float>(i), -static_cast<float>(i)};
    const auto every_second = pennon_avm2_flash::frequency_bands::compute(h, false, 0);
    EXPECT_EQ(every_second[3], 6.0f);
    EXPECT_EQ(every_second[256 + 255], -510.0f);
    for (const std::int32_t s : {1, 2, -7})
        EXPECT_EQ(pennon_avm2_flash::frequency_bands::compute(h, false, s)[200], 200.0f);
    const auto twice = pennon_avm2_flash::frequency_bands::compute(h, false, 3);
    EXPECT_EQ(twice[0], 0.0f);
    EXPECT_EQ(twice[1], 0.0f);
    EXPECT_EQ(twice[255], 127.0f);
    // -2^31 wraps to 2^31 - 1 repeats: frame 0 fills every slot.
    EXPECT_EQ(pennon_avm2_flash::frequency_bands::compute(h, false, INT32_MIN)[255], 0.0f);
    // A full-scale constant: the first bin is ln 512 / 4.
    pennon_avm2_flash::frequency_bands::History one{};
    for (auto& f : one) f = {1.0f, 1.0f};
    const auto fft = pennon_avm2_flash::frequency_bands::compute(one, true, 0);
    EXPECT_NEAR(fft[0], std::log(512.0) / 4.0, 1e-5);
    EXPECT_NEAR(fft[256], std::log(512.0) / 4.0, 1e-5);
}

}  // namespace

}  // namespace sounds_test
