/*
 * Reads a shared-object file in one forward pass: fixed header bytes, name, version byte, then the
 * members in AMF0 or AMF3 form. The version byte picks which of the Reader's two decoders handles
 * the body, and that decoder serves every member in turn. parse does not reset the decoders
 * itself.
 */
#include "lso/read.hpp"

#include "base/try.hpp"
#include "lso/detail.hpp"

namespace lso_codec::read {

using namespace detail;

namespace {

constexpr std::uint8_t MAGIC[10] = {'T', 'C', 'S', 'O', 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};

}  // namespace

std::expected<Lso, Error> Reader::parse(Bytes in) {
    if (in.empty() || in[0] != 0x00) return std::unexpected(garbled(in, ParseErrorKind::Tag));
    in = in.subspan(1);
    if (in.empty() || in[0] != 0xBF) return std::unexpected(garbled(in, ParseErrorKind::Tag));
    in = in.subspan(1);
    if (in.size() < 4) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    Lso lso;
    // Stored as read; it is not compared with the number of bytes that follow.
    lso.header.length = be32(in.data());
    in = in.subspan(4);
    if (in.size() < 10 || !std::equal(std::begin(MAGIC), std::end(MAGIC), in.begin()))
        return std::unexpected(garbled(in, ParseErrorKind::Tag));
    in = in.subspan(10);
    auto name = PENNON_TRY(amf0::parse_string(in));
    in = name.first;
    lso.header.name = std::move(name.second);
    for (int i = 0; i < 3; ++i) {
        if (in.empty() || in[0] != 0x00) return std::unexpected(garbled(in, ParseErrorKind::Tag));
        in = in.subspan(1);
    }
    if (in.empty() || (in[0] != 0x00 && in[0] != 0x03)) return std::unexpected(garbled(in, ParseErrorKind::Tag));
    lso.header.format_version = in[0] == 0x03 ? AmfVersion::AMF3 : AmfVersion::AMF0;
    in = in.subspan(1);

    if (lso.header.format_version == AmfVersion::AMF0) {
        // A member counts only with its trailing 0x00, and the cursor moves only then. A broken
        // member thus stays unread and becomes an Eof error below, whatever error the decoder
        // gave.
        for (;;) {
            auto member = amf0.parse_element(in);
            if (!member || member->first.empty() || member->first[0] != 0x00) break;
            in = member->first.subspan(1);
            lso.body.push_back(std::move(member->second));
        }
        if (!in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
        return lso;
    }

    // AMF3: members separated by single 0x00 bytes, then one final 0x00.
    if (auto first = amf3.parse_body(in)) {
        in = first->first;
        lso.body.push_back(std::move(first->second));
        // The 0x00 is looked at but not consumed until a member follows it, so the final one is
        // left for the check after the loop. A body of just 0x00 is an empty file.
        while (!in.empty() && in[0] == 0x00) {
            auto next = amf3.parse_body(in.subspan(1));
            if (!next) break;
            in = next->first;
            lso.body.push_back(std::move(next->second));
        }
    }
    if (in.empty() || in[0] != 0x00) return std::unexpected(garbled(in, ParseErrorKind::Tag));
    in = in.subspan(1);
    if (!in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    return lso;
}

}  // namespace lso_codec::read
