/*
 * Parses an ID3v2 tag into a list of frames with UTF-8 text. read_id3 checks the ten-byte header,
 * undoes unsynchronisation, steps over an extended header and walks the frames; frame_of then
 * sorts each readable body by id and uses take_string to decode it. The views are narrowed as
 * parsing advances and own nothing, so a buffer made by resync must outlive the views into it. A
 * bad tag header gives none, while damage further in gives the frames read up to there.
 */
#include "core/audio/id3.hpp"

#include "wstr/utf8_encode.hpp"

#include <algorithm>

namespace pennon_core::backend::audio {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Seven bits count in each of the four bytes, which the caller must supply: 00 00 02 01 is 2 * 128
// + 1 = 257.
std::uint32_t syncsafe(Bytes b) {
    return (std::uint32_t{b[0]} & 0x7f) << 21 | (std::uint32_t{b[1]} & 0x7f) << 14 | (std::uint32_t{b[2]} & 0x7f) << 7 |
           (std::uint32_t{b[3]} & 0x7f);
}
// The length of the view sets the width: three bytes for version 2.2 sizes, four for 2.3.
std::uint32_t big_endian(Bytes b) {
    std::uint32_t v = 0;
    for (auto c : b) v = v << 8 | c;
    return v;
}

// Unsynchronisation put a zero after every 0xFF; take those out.
std::vector<std::uint8_t> resync(Bytes b) {
    std::vector<std::uint8_t> out;
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        out.push_back(b[i]);
        // Only one zero goes for each 0xFF, so FF 00 00 becomes FF 00.
        if (b[i] == 0xff && i + 1 < b.size() && b[i + 1] == 0) ++i;
    }
    return out;
}

// One string of the given encoding from the front of `b`, up to its
// terminator (or the end); `b` moves past the terminator.
std::string take_string(Bytes& b, std::uint8_t encoding) {
    std::string out;
    const bool wide = encoding == 1 || encoding == 2;
    if (!wide) {
        std::size_t end = std::find(b.begin(), b.end(), 0) - b.begin();
        if (encoding == 0) {
            // Each byte is itself the code point, so one above 0x7F grows to two bytes in UTF-8.
            for (std::size_t i = 0; i < end; ++i) pennon_wstr::push_utf8_char(out, b[i]);
        } else {
            // UTF-8; bad sequences are the reader's to mend.
            out.assign(reinterpret_cast<const char*>(b.data()), end);
        }
        // Without a terminator end + 1 is past the end; the min then leaves b empty.
        b = b.subspan(std::min(end + 1, b.size()));
        return out;
    }
    bool big = encoding == 2;
    std::size_t i = 0;
    // Encoding 1 tells its byte order by a leading mark, which is skipped; without one it is read
    // as little endian.
    if (encoding == 1 && b.size() >= 2) {
        if (b[0] == 0xff && b[1] == 0xfe) i = 2;
        else if (b[0] == 0xfe && b[1] == 0xff) big = true, i = 2;
    }
    auto unit = [&](std::size_t at) -> std::uint32_t {
        return big ? (std::uint32_t{b[at]} << 8 | b[at + 1]) : (std::uint32_t{b[at + 1]} << 8 | b[at]);
    };
    // A unit needs two bytes, so a single byte left at the end is not decoded.
    while (i + 1 < b.size()) {
        std::uint32_t c = unit(i);
        i += 2;
        if (c == 0) break;
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < b.size()) {
            const std::uint32_t low = unit(i);
            if (low >= 0xdc00 && low < 0xe000) {
                i += 2;
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            } else {
                // The unit after a lone high surrogate is not consumed; the next round decodes it
                // by itself.
                c = 0xfffd;
            }
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;
        }
        pennon_wstr::push_utf8_char(out, c);
    }
    b = b.subspan(std::min(i, b.size()));
    return out;
}

// The id must not be empty. Early returns leave the kind as Other with no text, so the frame still
// keeps its place.
Id3Frame frame_of(std::string id, Bytes body) {
    Id3Frame f{std::move(id), Id3Frame::Kind::Other, {}};
    const bool text = f.id[0] == 'T' && f.id != "TXXX" && f.id != "TXX";
    const bool comment = f.id == "COMM" || f.id == "COM";
    if ((!text && !comment) || body.empty()) return f;
    const std::uint8_t encoding = body[0];
    if (encoding > 3) return f;
    body = body.subspan(1);
    if (comment) {
        if (body.size() < 3) return f;
        body = body.subspan(3);             // language
        (void)take_string(body, encoding);  // short description
    }
    f.kind = comment ? Id3Frame::Kind::Comment : Id3Frame::Kind::Text;
    // Several strings (version 2.4): the first stands for the frame.
    f.text = take_string(body, encoding);
    return f;
}

}  // namespace

std::optional<Id3Tag> read_id3(Bytes bytes) {
    if (bytes.size() < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3') return std::nullopt;
    const std::uint8_t major = bytes[3];
    if (major < 2 || major > 4 || bytes[4] == 0xff) return std::nullopt;
    // A size byte with its top bit set is not syncsafe, so the header is refused.
    if ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) return std::nullopt;
    const std::uint8_t flags = bytes[5];
    const std::uint32_t size = syncsafe(bytes.subspan(6, 4));
    // The size leaves out the ten header bytes, and the length check above keeps this subtraction
    // from wrapping.
    if (size > bytes.size() - 10) return std::nullopt;
    Id3Tag tag;
    tag.major_version = major;
    // Version 2.2 compression has no defined method: nothing readable.
    if (major == 2 && (flags & 0x40)) return tag;

    // Declared out here because body may point into it until the last frame is read.
    std::vector<std::uint8_t> whole;
    Bytes body = bytes.subspan(10, size);
    // Unsynchronisation of the whole tag (2.2, 2.3); 2.4 marks it per frame.
    if ((flags & 0x80) && major < 4) {
        whole = resync(body);
        body = whole;
    }
    if (major >= 3 && (flags & 0x40)) {
        if (body.size() < 4) return tag;
        // The 2.4 size counts its own four bytes and the 2.3 size does not: a stored 6 in version
        // 2.3 skips 10.
        const std::uint32_t ext = major == 4 ? syncsafe(body.first(4)) : big_endian(body.first(4)) + 4;
        if (ext > body.size()) return tag;
        body = body.subspan(ext);
    }

    // Version 2.2 has a three-byte id and a three-byte size; later ones have four of each and two
    // flag bytes.
    const std::size_t header = major == 2 ? 6 : 10;
    const std::size_t id_len = major == 2 ? 3 : 4;
    while (body.size() >= header) {
        if (body[0] == 0) break;  // padding
        std::string id(reinterpret_cast<const char*>(body.data()), id_len);
        if (!std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
            break;
        std::uint32_t len;
        std::uint16_t fflags = 0;
        if (major == 2) len = big_endian(body.subspan(3, 3));
        else if (major == 3) len = big_endian(body.subspan(4, 4));
        else len = syncsafe(body.subspan(4, 4));
        if (major >= 3) fflags = static_cast<std::uint16_t>(body[8] << 8 | body[9]);
        // The loop condition guarantees a whole header, so this cannot wrap.
        if (len > body.size() - header) break;
        Bytes data = body.subspan(header, len);
        // Moves on before the flags are looked at, so an unreadable frame can be passed over with
        // continue.
        body = body.subspan(header + len);

        std::vector<std::uint8_t> frame_bytes;
        bool readable = true;
        if (major == 3) {
            if (fflags & 0x00c0) readable = false;                                            // compressed or encrypted
            if (readable && (fflags & 0x0020)) data = data.empty() ? data : data.subspan(1);  // group id
        } else if (major == 4) {
            if (fflags & 0x000c) readable = false;  // compressed or encrypted
            if (readable && (fflags & 0x0040)) data = data.empty() ? data : data.subspan(1);
            if (readable && (fflags & 0x0001)) {
                if (data.size() < 4) readable = false;
                else data = data.subspan(4);  // data length indicator
            }
            // Resync runs after the extra fields are cut off, and the tag's own flag applies it to
            // each readable frame.
            if (readable && ((fflags & 0x0002) || (flags & 0x80))) {
                frame_bytes = resync(data);
                data = frame_bytes;
            }
        }
        if (!readable) {
            tag.frames.push_back(Id3Frame{std::move(id), Id3Frame::Kind::Other, {}});
            continue;
        }
        tag.frames.push_back(frame_of(std::move(id), data));
    }
    return tag;
}

}  // namespace pennon_core::backend::audio
