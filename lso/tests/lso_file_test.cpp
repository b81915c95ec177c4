/*
 * Builds small AMF0 and AMF3 files in memory, writes them to bytes and reads them back, then
 * damages those bytes and expects the reader to refuse them. Most tests follow one path: lso_of
 * makes the tree, write_file serialises it, read_file parses the result, and kind_of picks out why
 * a parse failed. The writer also stores the length it computed in the header it was given, so the
 * tests check that field after the write. The depth test feeds hand-made bytes to both the
 * pre-scan and the reader.
 */
#include <gtest/gtest.h>

#include "lso/amf_guard.hpp"
#include "lso/read.hpp"
#include "lso/tests/support.hpp"
#include "lso/write.hpp"

namespace lso_file_test {

using namespace lso_codec;
using namespace lso_test;

namespace {

// Leaves header.length at its default, because the writer fills it in.
Lso lso_of(AmfVersion version, std::string name, std::vector<Element> body) {
    Lso l;
    l.header.name = std::move(name);
    l.header.format_version = version;
    l.body = std::move(body);
    return l;
}

// Takes the file by non-const reference because writing updates l.header.length. A failed write
// records a test failure and returns an empty buffer, since gtest's fatal ASSERT macros cannot be
// used in a function that returns a value.
Buf write_file(Lso& l) {
    auto r = write::write_to_bytes(l);
    EXPECT_TRUE(r) << (r ? "" : to_string(r.error()));
    return r ? *r : Buf{};
}

// Uses a fresh Reader per call, so no parse sees state from an earlier one. An error may hold a
// view into b, so the buffer must outlive the result.
std::expected<Lso, Error> read_file(const Buf& b) { return read::Reader().parse(b); }

// Call this only on a failed result, as error() has no meaning on a successful one; the callers
// assert the failure first. For an error other than Garbled it returns Repetition, which no caller
// here expects, so the caller's comparison fails too instead of a null pointer being followed.
ParseErrorKind kind_of(const std::expected<Lso, Error>& r) {
    auto* g = r.error().get<err::Garbled>();
    EXPECT_TRUE(g);
    return g ? g->kind : ParseErrorKind::Repetition;
}

}  // namespace

TEST(LsoFile, EmptyAmf0FileBytes) {
    Lso l = lso_of(AmfVersion::AMF0, "test", {});
    Buf b = write_file(l);
    EXPECT_EQ(show(b), "00 bf 00 00 00 14 54 43 53 4f 00 04 00 00 00 00 00 04 74 65 73 74 00 00 00 00");
    // The length counts what follows the length field itself: 26 bytes in total, less the 2-byte
    // marker and the 4-byte length, gives 20, or 0x14.
    EXPECT_EQ(l.header.length, 20u);
    auto back = read_file(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header.length, 20u);
    EXPECT_EQ(back->header.name, "test");
    EXPECT_EQ(back->header.format_version, AmfVersion::AMF0);
    EXPECT_TRUE(back->body.empty());
}

TEST(LsoFile, EmptyAmf3FileReadsBack) {
    Lso l = lso_of(AmfVersion::AMF3, "s", {});
    Buf b = write_file(l);
    EXPECT_EQ(b.back(), 0x00);
    // With a one-letter name, 22 bytes run up to the end of the name's padding; the version byte
    // and a single body byte follow. An AMF3 file therefore has a body byte even with no members.
    EXPECT_EQ(b.size(), 22u + 1 + 1);
    auto back = read_file(b);
    ASSERT_TRUE(back) << to_string(back.error());
    EXPECT_TRUE(back->body.empty());
    EXPECT_EQ(back->header.format_version, AmfVersion::AMF3);
    EXPECT_TRUE(amf_guard::lso_within_depth(b));
}

TEST(LsoFile, MembersRoundTripInBothVersions) {
    for (AmfVersion version : {AmfVersion::AMF0, AmfVersion::AMF3}) {
        SCOPED_TRACE(static_cast<int>(version));
        // The name "score" appears twice on purpose: both members must survive, in order. The
        // array's id differs by version because equality compares ids, so the expected value has
        // to carry the id the reader gives it, 1 in AMF3 and INVALID in AMF0.
        std::vector<Element> body = {
            Element{"score", num(42)},
            Element{"name", str("player")},
            Element{"score", make(val::StrictArray{version == AmfVersion::AMF3 ? ObjectId{1} : ObjectId::INVALID,
                                                   {num(1), null()}})},
        };
        // Passes a copy of body, as the original is still needed for the comparison below.
        Lso l = lso_of(version, "game/save", body);
        Buf b = write_file(l);
        EXPECT_EQ(l.header.length + 6, b.size());
        EXPECT_TRUE(amf_guard::lso_within_depth(b));
        auto back = read_file(b);
        ASSERT_TRUE(back) << to_string(back.error());
        ASSERT_EQ(back->body.size(), body.size());
        for (std::size_t i = 0; i < body.size(); ++i) EXPECT_EQ(back->body[i], body[i]) << to_string(back->body[i]);
        if (version == AmfVersion::AMF3) {
            // The repeated name goes out as string reference 0.
            Buf second_name = hex("72 00 00 09");  // "player", padding, name reference 0, array
            auto at = std::search(b.begin(), b.end(), second_name.begin(), second_name.end());
            EXPECT_NE(at, b.end()) << show(b);
        }
    }
}

TEST(LsoFile, BrokenFilesFailAsAWhole) {
    Lso a0 = lso_of(AmfVersion::AMF0, "x", {Element{"a", num(1)}});
    Lso a3 = lso_of(AmfVersion::AMF3, "x", {Element{"a", num(1)}});
    // Both files are named "x", so their framing takes 23 bytes: 16 fixed, 2 for the name length,
    // 1 for the name, 3 of padding and the version byte at offset 22. The offsets below depend on
    // this.
    Buf good0 = write_file(a0), good3 = write_file(a3);

    // Drops the zero byte that ends the member. The file is 36 bytes long, so 35 remain, and the
    // error's rest holds 35 - 23 = 12 bytes: the reader reports the start of the member, not the
    // place where the data ran out.
    Buf no_pad0(good0.begin(), good0.end() - 1);
    auto r = read_file(no_pad0);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r), ParseErrorKind::Eof);
    EXPECT_EQ(r.error().get<err::Garbled>()->rest.size(), no_pad0.size() - 23);  // points at the member

    // The same cut in an AMF3 file gives Tag, not Eof.
    Buf no_pad3(good3.begin(), good3.end() - 1);
    r = read_file(no_pad3);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r), ParseErrorKind::Tag);

    // One surplus byte after a complete body is an error in both versions, even when it is zero.
    for (Buf extra : {good0, good3}) {
        extra.push_back(0x00);
        EXPECT_FALSE(read_file(extra));
    }

    Buf version1 = good0;
    version1[22] = 0x01;
    r = read_file(version1);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r), ParseErrorKind::Tag);

    // Offset 5 is the low byte of the big-endian length. The reader returns the stored 0x77 (119)
    // although 30 bytes follow the field, so header.length cannot be relied on as the real size.
    Buf wrong_length = good0;
    wrong_length[5] = 0x77;
    r = read_file(wrong_length);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header.length, 0x77u);

    Buf bad_magic = good0;
    bad_magic[7] = 'X';
    r = read_file(bad_magic);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r), ParseErrorKind::Tag);

    // Keeps the 23 framing bytes alone. AMF0 accepts this as an empty file, but AMF3 needs at
    // least one body byte.
    Buf empty_amf3_body(good3.begin(), good3.begin() + 23);
    r = read_file(empty_amf3_body);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r), ParseErrorKind::Tag);

    // Tries each proper prefix of both files, starting with the empty one.
    for (const Buf* full : {&good0, &good3}) {
        for (std::size_t n = 0; n < full->size(); ++n) {
            if (full == &good0 && n == 23) continue;  // the framing alone is an empty AMF0 file
            Buf cut(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(read_file(cut)) << "cut at " << n;
            EXPECT_FALSE(amf_guard::lso_within_depth(cut) && read_file(cut));
        }
    }
}

TEST(LsoFile, WriterRefusesWhatItsFieldsCannotHold) {
    // 65536 is one more than a 16-bit length field can hold (65535). The file name and the member
    // name are tried separately.
    Lso long_name = lso_of(AmfVersion::AMF0, std::string(65536, 'n'), {});
    EXPECT_FALSE(write::write_to_bytes(long_name));
    Lso long_member = lso_of(AmfVersion::AMF0, "x", {Element{std::string(65536, 'm'), null()}});
    EXPECT_FALSE(write::write_to_bytes(long_member));
    // val::Reference holds an AMF0 reference number, and the writer refuses it in an AMF3 body.
    Lso refused_amf3 = lso_of(AmfVersion::AMF3, "x", {Element{"r", make(val::Reference{Reference{1}})}});
    EXPECT_FALSE(write::write_to_bytes(refused_amf3));
}

TEST(LsoFile, DepthPreScan) {
    // An AMF0 member nested 2000 levels deep.
    Buf deep = hex("00 bf 00 00 00 00 54 43 53 4f 00 04 00 00 00 00 00 00 00 00 00 00 00 01 61");
    // Each round adds a strict array marker and a count of 1, so the next round becomes that
    // array's only item. The null and the member's padding byte then close the file, which leaves
    // depth as the reason to refuse it.
    for (int i = 0; i < 2000; ++i) deep.insert(deep.end(), {0x0A, 0, 0, 0, 1});
    deep.push_back(0x05);
    deep.push_back(0x00);
    EXPECT_FALSE(amf_guard::lso_within_depth(deep, 1024));
    EXPECT_TRUE(amf_guard::lso_within_depth(deep, 2001));
    // The reader refuses it on its own as well.
    auto r = read_file(deep);
    ASSERT_FALSE(r);
}

TEST(LsoFile, Amf3ValuesAcrossMembersOfAnAmf0File) {
    auto def = std::make_shared<const ClassDefinition>(ClassDefinition{"P", {}, {"x"}});
    // Wraps the object in val::AMF3, which carries an AMF3 value inside an AMF0 body. Both objects
    // point to the same definition.
    auto object = [&](double x) {
        return make(val::AMF3{make(val::Object{ObjectId{1}, {Element{"x", num(x)}}, def})});
    };
    Lso l = lso_of(AmfVersion::AMF0, "f", {Element{"a", object(1)}, Element{"b", object(2)}});
    Buf b = write_file(l);
    auto back = read_file(b);
    ASSERT_TRUE(back) << to_string(back.error());
    ASSERT_EQ(back->body.size(), 2u);
    // The second object's class comes by trait reference and its values stay its own.
    auto* second = back->body[1].value->get<val::AMF3>()->value->get<val::Object>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->class_def->name, "P");
    EXPECT_EQ(second->elements[0].value->get<val::Number>()->value, 2.0);
}

}  // namespace lso_file_test
