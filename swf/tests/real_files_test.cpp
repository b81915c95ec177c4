// Movies no one here wrote: compiled by haxe with embedded assets, and written
// by ffmpeg's swf muxer. Every tag and record must read, and the values that
// the sources fix must come out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/tests/support/parse_all.hpp"
#include "swf/types/bitmap.hpp"
#include "swf/types/button_sound.hpp"
#include "swf/types/font.hpp"
#include "swf/types/place_object.hpp"
#include "swf/types/text.hpp"
#include "swfbuild/swf_builder.hpp"

namespace real_files_test {

namespace {

using swf::TagCode;
using swf::read::Reader;
using swfbuild::Bytes;

// Loads fixture movies, decompresses them and compares what the record readers return with the
// values listed in expect.txt. open_movie turns a file into a Movie, which keeps the decompressed
// data and a copy of the tags; tests then pick tags by code and put a fresh Reader over a tag's
// body. The haxe asset checks are shared by the zlib, stored and LZMA forms of the movie, while
// the ffmpeg movies have tests of their own. The last test feeds ffmpeg's placements and removals
// back through the builder. A missing fixture is reported here as a failure, and the empty bytes
// are still returned.
std::vector<std::uint8_t> load(const std::string& name) {
    std::ifstream in(std::string(SWF_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits each line at its first '=', so a value may itself contain '='. Lines without one are
// skipped, and a repeated key keeps its last value. Tests index the parsed numbers directly, so a
// key they use must be present with all its numbers.
std::map<std::string, std::string> expectations() {
    std::ifstream in(std::string(SWF_FIXTURES) + "/expect.txt");
    std::map<std::string, std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Base 0 lets the prefix choose the radix: "320 0x10" gives 320 and 16, and a leading 0 means
// octal. A word that does not start with a number makes stol throw.
std::vector<long> numbers(const std::string& s) {
    std::istringstream in(s);
    std::vector<long> out;
    std::string word;
    while (in >> word) out.push_back(std::stol(word, nullptr, 0));
    return out;
}

// Every tag of a stream, with a copy of its body.
struct Tag {
    TagCode code;
    std::vector<std::uint8_t> body;
};
std::vector<Tag> tags_of(std::span<const std::uint8_t> stream, std::uint8_t version) {
    std::vector<Tag> out;
    Reader r(stream, version);
    auto walked = swf::tag_utils::decode_tags(r, [&](Reader& body, TagCode code, std::uint32_t) {
        out.push_back({code, std::vector<std::uint8_t>(body.as_slice().begin(), body.as_slice().end())});
        // The tag is stored before the walk is told to stop, so End itself is the last entry of
        // the list.
        return swf::tag_utils::HandlerResult(code == TagCode::End ? swf::tag_utils::ControlFlow::Exit
                                                                  : swf::tag_utils::ControlFlow::Continue);
    });
    EXPECT_TRUE(walked && *walked) << "stream did not end with End";
    return out;
}

TEST(RealFiles, EveryTagOfEveryFixtureReads) {
    for (const char* name : {"assets_cws.swf", "assets_fws.swf", "assets_zws.swf", "video.swf", "jpeg.swf"}) {
        auto file = load(name);
        swf_test::ParseReport report;
        std::string error;
        ASSERT_TRUE(swf_test::parse_file(file, report, &error)) << name << ": " << error;
        // The message is built when the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(report.failures.empty()) << name << ": " << report.failures.front();
        EXPECT_TRUE(report.walk_errors.empty()) << name;
        EXPECT_EQ(report.truncated, 0) << name;
        // Empty failure lists would also come from a walk that visited nothing; a counted
        // ShowFrame rules that out.
        EXPECT_GT(report.tags[static_cast<std::uint16_t>(TagCode::ShowFrame)], 0) << name;
    }
}

// Width and height of PNG or JPEG data, read the simple way.
std::pair<int, int> image_size(std::span<const std::uint8_t> d) {
    // In a PNG the 8-byte signature, the chunk length and the chunk type put the width at byte 16
    // and the height at byte 20, both big-endian.
    if (d.size() > 24 && d[0] == 0x89 && d[1] == 'P') {
        auto be32 = [&](std::size_t i) { return (d[i] << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3]; };
        return {be32(16), be32(20)};
    }
    // The bound keeps d[i + 8], the furthest byte read below, inside the data. Running out of data
    // gives {-1, -1}, which matches no real size.
    for (std::size_t i = 0; i + 9 < d.size();) {
        if (d[i] != 0xFF) return {-1, -1};
        std::uint8_t m = d[i + 1];
        // These markers stand alone with no length after them, so they are stepped over by their
        // two bytes. That also carries the walk past an end marker that is followed by another
        // start marker.
        if (m == 0xD8 || m == 0xD9 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        // A frame header stores the height before the width: 00 F0 01 40 from offset 5 is 240 high
        // and 320 wide, returned as {320, 240}.
        if (m >= 0xC0 && m <= 0xC2) return {(d[i + 7] << 8) | d[i + 8], (d[i + 5] << 8) | d[i + 6]};
        // The segment length counts its own two bytes but not the marker's, so a length of 16
        // moves on by 18.
        i += 2 + ((d[i + 2] << 8) | d[i + 3]);
    }
    return {-1, -1};
}

struct Movie {
    swf::SwfBuf buf;
    std::vector<Tag> tags;
    // The pointers lead into tags, so they hold while the Movie lives and its list is left
    // unchanged.
    std::vector<const Tag*> of(TagCode code) const {
        std::vector<const Tag*> out;
        for (const auto& t : tags)
            if (t.code == code) out.push_back(&t);
        return out;
    }
    // The Reader works on the tag's own copy of the body and takes the SWF version from the
    // movie's header. Each call starts again at the first byte.
    Reader reader(const Tag& t) const { return Reader(t.body, buf.header.header.version); }
};

Movie open_movie(const std::string& name) {
    auto file = load(name);
    auto buf = swf::read::decompress_swf(file);
    // ASSERT_TRUE cannot stand here, because it returns without a value and this function must
    // return a Movie.
    EXPECT_TRUE(buf) << name << ": " << (buf ? "" : buf.error().to_string());
    Movie m{std::move(*buf), {}};
    m.tags = tags_of(m.buf.data, m.buf.header.header.version);
    return m;
}

// Stage size in pixels, frame rate, background colour as given to -swf-header.
void expect_haxe_header(const Movie& m, const std::string& spec, swf::Compression compression) {
    auto v = numbers(spec);
    const auto& h = m.buf.header;
    EXPECT_EQ(h.header.compression, compression);
    EXPECT_EQ(h.header.stage_size.x_min.get(), 0);
    // Stage sizes are in twips, 20 to the pixel, so a width of 320 in the spec is expected as
    // 6400.
    EXPECT_EQ(h.header.stage_size.x_max.get(), v[0] * 20);
    EXPECT_EQ(h.header.stage_size.y_max.get(), v[1] * 20);
    EXPECT_EQ(h.header.frame_rate.to_f64(), static_cast<double>(v[2]));
    // A failed assertion leaves this helper but not the test that called it, so the later checks
    // of that test still run.
    ASSERT_TRUE(h.background_color);
    // The last word of the spec is parsed again as hexadecimal, which works with or without a 0x
    // prefix. 0x336699 then splits into 0x33, 0x66 and 0x99 as the casts drop the higher bits.
    long rgb = std::stol(spec.substr(spec.rfind(' ') + 1), nullptr, 16);
    EXPECT_EQ(*h.background_color,
              (swf::Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                          static_cast<std::uint8_t>(rgb), 255}));
    EXPECT_TRUE(h.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3));
    EXPECT_EQ(h.header.num_frames, 1);
}

// The embedded assets, found through the SymbolClass names haxe gives them.
void expect_haxe_assets(const Movie& m) {
    auto ex = expectations();
    std::map<std::string, std::uint16_t> ids;
    auto symbols = m.of(TagCode::SymbolClass);
    ASSERT_EQ(symbols.size(), 1u);
    auto r = m.reader(*symbols[0]);
    auto links = r.read_symbol_class();
    ASSERT_TRUE(links);
    for (const auto& link : *links) ids[std::string(link.class_name.as_view())] = link.id;
    // Presence is checked before the lookups below, because ids[...] would insert a missing name
    // with id 0.
    for (const char* cls : {"Img", "Photo", "Tone", "Face", "Blob"}) EXPECT_TRUE(ids.count(cls)) << cls;

    // Bitmaps: PNG and JPEG data whose sizes are the source images'.
    std::map<std::uint16_t, std::pair<int, int>> bitmap_sizes;
    // Both images, the PNG and the JPEG, are looked for under this one tag code; image_size tells
    // them apart by their first bytes.
    for (const Tag* t : m.of(TagCode::DefineBitsJpeg2)) {
        auto rr = m.reader(*t);
        auto bits = rr.read_define_bits_jpeg_2();
        ASSERT_TRUE(bits);
        bitmap_sizes[bits->id] = image_size(bits->jpeg_data);
    }
    auto img = numbers(ex["img_size"]);
    auto photo = numbers(ex["photo_size"]);
    // An id with no bitmap yields the pair {0, 0}, so a missing image shows up as a wrong size.
    EXPECT_EQ(bitmap_sizes[ids["Img"]], std::make_pair(int(img[0]), int(img[1])));
    EXPECT_EQ(bitmap_sizes[ids["Photo"]], std::make_pair(int(photo[0]), int(photo[1])));

    // The MP3 sound: format, rate and channels of the source.
    auto sounds = m.of(TagCode::DefineSound);
    ASSERT_EQ(sounds.size(), 1u);
    auto sr = m.reader(*sounds[0]);
    auto sound = sr.read_define_sound();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->id, ids["Tone"]);
    EXPECT_EQ(sound->format.compression, swf::types::AudioCompression::Mp3);
    EXPECT_EQ(sound->format.sample_rate, std::stoi(ex["tone_rate"]));
    EXPECT_EQ(sound->format.is_stereo, std::stoi(ex["tone_channels"]) == 2);
    EXPECT_GT(sound->num_samples, 0u);
    EXPECT_FALSE(sound->data.empty());

    // The font: every requested character has a glyph with an outline and an advance.
    auto fonts = m.of(TagCode::DefineFont3);
    ASSERT_EQ(fonts.size(), 1u);
    auto fr = m.reader(*fonts[0]);
    // With true, the outlines arrive decoded in each glyph's shape_records. The call with false
    // further down leaves them as raw bytes in glyph_data.
    auto font = fr.read_define_font_2_inner(3, true);
    ASSERT_TRUE(font) << font.error().to_string();
    EXPECT_EQ(font->id, ids["Face"]);
    EXPECT_EQ(std::string(font->name.begin(), font->name.end()), "DejaVu Sans");
    ASSERT_TRUE(font->layout);
    EXPECT_GT(font->layout->ascent, 0);
    // The characters are taken one byte at a time and compared with 16-bit codes, so font_chars
    // has to be plain ASCII.
    for (char ch : ex["font_chars"]) {
        auto it = std::find_if(font->glyphs.begin(), font->glyphs.end(),
                               [&](const auto& g) { return g.code == static_cast<std::uint16_t>(ch); });
        // This must be an assertion: the checks after it dereference the iterator.
        ASSERT_NE(it, font->glyphs.end()) << ch;
        EXPECT_FALSE(it->shape_records.empty()) << ch;
        EXPECT_GT(it->advance, 0) << ch;
        ASSERT_TRUE(it->bounds) << ch;
    }
    // Codes ascend, and the compact reading agrees with the full one.
    for (std::size_t i = 1; i < font->glyphs.size(); ++i) EXPECT_LT(font->glyphs[i - 1].code, font->glyphs[i].code);
    // The first reader has moved through the tag, so the second reading needs a new one.
    auto cr = m.reader(*fonts[0]);
    auto compact = cr.read_define_font_2_inner(3, false);
    ASSERT_TRUE(compact);
    ASSERT_EQ(compact->glyph_data.size(), font->glyphs.size());
    for (std::size_t i = 0; i < font->glyphs.size(); ++i) {
        EXPECT_EQ(compact->glyphs[i].code, font->glyphs[i].code);
        // Each entry of glyph_data is a complete outline that can be read alone; decoding it must
        // give the same records as the full reading.
        Reader gr(compact->glyph_data[i], m.buf.header.header.version);
        EXPECT_EQ(*gr.read_glyph_shape(), font->glyphs[i].shape_records);
    }

    // The binary data: the file's bytes.
    auto blobs = m.of(TagCode::DefineBinaryData);
    ASSERT_EQ(blobs.size(), 1u);
    auto br = m.reader(*blobs[0]);
    auto blob = br.read_define_binary_data();
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->id, ids["Blob"]);
    std::vector<std::uint8_t> want = load("blob.bin");
    EXPECT_EQ(std::vector<std::uint8_t>(blob->data.begin(), blob->data.end()), want);

    // The ABC block carries a name and lazy initialisation.
    auto abcs = m.of(TagCode::DoAbc2);
    ASSERT_EQ(abcs.size(), 1u);
    auto ar = m.reader(*abcs[0]);
    auto abc = ar.read_do_abc_2();
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->flags & swf::types::DoAbc2::LAZY_INITIALIZE, 1u);
    // The block opens with two 16-bit version numbers, so four bytes is the least it can hold.
    EXPECT_GE(abc->data.size(), 4u);
    EXPECT_EQ(abc->data[2], 46);  // ABC major version 46, little-endian after the minor
}

TEST(RealFiles, HaxeZlibMovie) {
    auto m = open_movie("assets_cws.swf");
    expect_haxe_header(m, expectations()["cws_header"], swf::Compression::Zlib);
    expect_haxe_assets(m);
}

TEST(RealFiles, HaxeStoredMovieWithMetadataBeforeTheBackground) {
    auto m = open_movie("assets_fws.swf");
    // Metadata stands between the file attributes and the background colour in this movie. The
    // header check passes only if the search for the colour goes on past it.
    expect_haxe_header(m, expectations()["fws_header"], swf::Compression::None);
    ASSERT_GE(m.tags.size(), 3u);
    EXPECT_EQ(m.tags[0].code, TagCode::FileAttributes);
    EXPECT_EQ(m.tags[1].code, TagCode::Metadata);
    EXPECT_EQ(m.tags[2].code, TagCode::SetBackgroundColor);
    EXPECT_TRUE(m.buf.header.file_attributes.contains(swf::FileAttributes::HAS_METADATA));
    expect_haxe_assets(m);
}

TEST(RealFiles, LzmaBodyFromAnOutsideEncoderMatchesTheStoredMovie) {
    auto z = open_movie("assets_zws.swf");
    auto f = open_movie("assets_fws.swf");
    EXPECT_EQ(z.buf.header.header.compression, swf::Compression::Lzma);
    // Both bodies are compared after decompression, so equality here covers every tag. Only the
    // container differs between the two files.
    EXPECT_EQ(z.buf.data, f.buf.data);
    EXPECT_EQ(z.buf.header.header.stage_size, f.buf.header.header.stage_size);
    expect_haxe_assets(z);
}

TEST(RealFiles, FfmpegVideoMovie) {
    auto v = numbers(expectations()["video"]);  // width height fps audio-rate
    auto m = open_movie("video.swf");
    const auto& h = m.buf.header.header;
    EXPECT_EQ(h.compression, swf::Compression::None);
    EXPECT_EQ(h.stage_size.x_max.get(), v[0] * 20);
    EXPECT_EQ(h.stage_size.y_max.get(), v[1] * 20);
    EXPECT_EQ(h.frame_rate.to_f64(), static_cast<double>(v[2]));

    auto streams = m.of(TagCode::DefineVideoStream);
    ASSERT_EQ(streams.size(), 1u);
    auto vr = m.reader(*streams[0]);
    auto stream = vr.read_define_video_stream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->width, v[0]);
    EXPECT_EQ(stream->height, v[1]);
    EXPECT_EQ(stream->codec, swf::types::VideoCodec::H263);
    auto frames = m.of(TagCode::VideoFrame);
    // The number of frames the stream declares must match the VideoFrame tags present, and there
    // is one of those for each ShowFrame.
    EXPECT_EQ(frames.size(), stream->num_frames);
    EXPECT_EQ(frames.size(), m.of(TagCode::ShowFrame).size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto fr = m.reader(*frames[i]);
        auto frame = fr.read_video_frame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->stream_id, stream->id);
        EXPECT_EQ(frame->frame_num, i);
        EXPECT_FALSE(frame->data.empty());
    }

    auto heads = m.of(TagCode::SoundStreamHead2);
    ASSERT_EQ(heads.size(), 1u);
    auto hr = m.reader(*heads[0]);
    auto head = hr.read_sound_stream_head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->stream_format.compression, swf::types::AudioCompression::Mp3);
    EXPECT_EQ(head->stream_format.sample_rate, v[3]);
    EXPECT_FALSE(head->stream_format.is_stereo);
    // One block of samples per frame.
    EXPECT_EQ(head->num_samples_per_block, v[3] / v[2]);

    // The video is placed once, then moved on with the frame number as its ratio.
    auto places = m.of(TagCode::PlaceObject2);
    ASSERT_EQ(places.size(), frames.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto pr = m.reader(*places[i]);
        auto p = pr.read_place_object_2_or_3(2);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->depth, 1);
        ASSERT_TRUE(p->ratio);
        EXPECT_EQ(*p->ratio, i);
        // Only the first tag brings in the character and its matrix. The later ones change what
        // already stands at depth 1, so no id is expected of them.
        if (i == 0) {
            EXPECT_EQ(p->action.kind, swf::types::PlaceObjectAction::Kind::Place);
            EXPECT_EQ(p->action.id, stream->id);
            EXPECT_EQ(p->matrix, swf::types::Matrix::identity());
        } else {
            EXPECT_EQ(p->action.kind, swf::types::PlaceObjectAction::Kind::Modify);
        }
    }
}

TEST(RealFiles, FfmpegJpegMovie) {
    auto v = numbers(expectations()["jpeg"]);  // width height fps
    auto m = open_movie("jpeg.swf");
    const auto& h = m.buf.header.header;
    EXPECT_EQ(h.stage_size.x_max.get(), v[0] * 20);
    EXPECT_EQ(h.stage_size.y_max.get(), v[1] * 20);
    EXPECT_EQ(h.frame_rate.to_f64(), static_cast<double>(v[2]));

    // One bitmap-filled shape drawn in pixel units...
    auto shapes = m.of(TagCode::DefineShape);
    ASSERT_EQ(shapes.size(), 1u);
    auto sr = m.reader(*shapes[0]);
    auto shape = sr.read_define_shape(1);
    ASSERT_TRUE(shape);
    // There is no factor of 20 here, unlike the stage size: a 320-pixel image gives a shape 320
    // twips wide, and the placement's scale brings it to 6400.
    EXPECT_EQ(shape->shape_bounds.x_max.get(), v[0]);
    EXPECT_EQ(shape->shape_bounds.y_max.get(), v[1]);
    ASSERT_EQ(shape->styles.fill_styles.size(), 1u);
    // get_if gives null for any other kind of fill. The pointer leads into shape, which stays
    // alive to the end of the test.
    auto* fill = shape->styles.fill_styles[0].get_if<swf::types::BitmapFill>();
    ASSERT_NE(fill, nullptr);

    // ...one JPEG per frame, each the source size...
    auto jpegs = m.of(TagCode::DefineBitsJpeg2);
    // As many images as frames per second means that the movie lasts one second.
    ASSERT_EQ(jpegs.size(), static_cast<std::size_t>(v[2]));
    for (const Tag* t : jpegs) {
        auto jr = m.reader(*t);
        auto bits = jr.read_define_bits_jpeg_2();
        ASSERT_TRUE(bits);
        // All the JPEG tags carry the same id, the one the shape's fill refers to, so the single
        // shape serves for the whole movie.
        EXPECT_EQ(bits->id, fill->id);
        EXPECT_EQ(image_size(bits->jpeg_data), std::make_pair(int(v[0]), int(v[1])));
    }
    // ...placed scaled by 20 so that a pixel unit becomes a pixel on the stage.
    auto places = m.of(TagCode::PlaceObject);
    ASSERT_EQ(places.size(), jpegs.size());
    for (const Tag* t : places) {
        auto pr = m.reader(*t);
        auto p = pr.read_place_object();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->action.id, shape->id);
        ASSERT_TRUE(p->matrix);
        EXPECT_EQ(p->matrix->a.to_f64(), 20.0);
        EXPECT_EQ(p->matrix->d.to_f64(), 20.0);
        EXPECT_EQ(p->matrix->b.get(), 0);
        EXPECT_FALSE(p->color_transform);
    }
    // Every placement but one is matched by a removal, so five placements go with four removals.
    EXPECT_EQ(m.of(TagCode::RemoveObject).size(), places.size() - 1);
}

}  // namespace

namespace {

// The builder re-encodes ffmpeg's placements so that they read back as the
// same records (ffmpeg picks wider bit fields, so the bytes may differ), and
// writes its removals byte for byte.
TEST(RealFiles, BuilderReencodesWhatFfmpegWrites) {
    int compared = 0;
    for (const char* name : {"jpeg.swf", "video.swf"}) {
        auto m = open_movie(name);
        for (const auto& t : m.tags) {
            Bytes rebuilt;
            auto r = m.reader(t);
            if (t.code == TagCode::PlaceObject || t.code == TagCode::PlaceObject2) {
                auto p = t.code == TagCode::PlaceObject ? r.read_place_object() : r.read_place_object_2_or_3(2);
                ASSERT_TRUE(p);
                swfbuild::Place b;
                b.version = t.code == TagCode::PlaceObject ? 1 : 2;
                b.depth = p->depth;
                // A modifying placement sets the move flag and leaves the id unset, since it names
                // no character; a new placement does the reverse.
                b.move = p->action.kind == swf::types::PlaceObjectAction::Kind::Modify;
                if (p->action.kind == swf::types::PlaceObjectAction::Kind::Place) b.id = p->action.id;
                if (p->matrix) {
                    swfbuild::Matrix mx;
                    // The raw integers are copied, not their values as doubles, so no rounding can
                    // hide or cause a difference.
                    mx.a = p->matrix->a.get();
                    mx.b = p->matrix->b.get();
                    mx.c = p->matrix->c.get();
                    mx.d = p->matrix->d.get();
                    mx.tx = p->matrix->tx.get();
                    mx.ty = p->matrix->ty.get();
                    b.matrix = mx;
                }
                b.ratio = p->ratio;
                rebuilt = swfbuild::place_object_body(b);
                Reader rr(rebuilt, m.buf.header.header.version);
                auto again = b.version == 1 ? rr.read_place_object() : rr.read_place_object_2_or_3(2);
                ASSERT_TRUE(again);
                // These four fields are the ones handed to the builder. Placements then skip the
                // byte comparison at the end of the loop, which is reached by removals alone.
                EXPECT_EQ(again->action, p->action);
                EXPECT_EQ(again->depth, p->depth);
                EXPECT_EQ(again->matrix, p->matrix);
                EXPECT_EQ(again->ratio, p->ratio);
                ++compared;
                continue;
            } else if (t.code == TagCode::RemoveObject) {
                auto ro = r.read_remove_object(1);
                ASSERT_TRUE(ro);
                swfbuild::TagStream s;
                s.remove_v1(*ro->character_id, ro->depth);
                // The first two bytes are the tag header. A removal's body is four bytes, an id
                // and a depth, so its length fits the short header form.
                rebuilt.assign(s.data().begin() + 2, s.data().end());
            } else {
                continue;
            }
            EXPECT_EQ(rebuilt, t.body) << name << " " << swf::tag_code_name(t.code);
            ++compared;
        }
    }
    // The minimum count keeps the test from passing when the loop found nothing to compare.
    EXPECT_GE(compared, 19);  // 5 + 10 placements, 4 removals
}

}  // namespace

}  // namespace real_files_test
