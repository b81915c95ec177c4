/*
 * Checks the binding to libavcodec and libavutil against the libraries installed where the tests
 * run. One test loads the process-wide table and calls a decoder through it; the other opens pairs
 * of library names that must fail and looks at the start of the error text.
 */
#include "libav/libav.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The names carry the major versions of the headers built against, so that each failing case below
// pairs its bad library with one expected to open.
const std::string kAvcodec = fmt::format("libavcodec.so.{}", LIBAVCODEC_VERSION_MAJOR);
const std::string kAvutil = fmt::format("libavutil.so.{}", LIBAVUTIL_VERSION_MAJOR);

TEST(Libav, TheSystemLibrariesGiveEveryEntry) {
    auto table = pennon_libav::load();
    ASSERT_TRUE(table) << table.error();
    const pennon_libav::Libav& av = **table;
#define PENNON_LIBAV_SET(name) EXPECT_NE(av.name, nullptr) << #name;
    PENNON_LIBAVCODEC_ENTRIES(PENNON_LIBAV_SET)
    PENNON_LIBAVUTIL_ENTRIES(PENNON_LIBAV_SET)
#undef PENNON_LIBAV_SET
    // One table for the process.
    EXPECT_EQ(&pennon_libav::loaded(), *table);
    // The entries are the libraries' own: a decoder the build of the
    // package has, through them.
    const AVCodec* aac = av.avcodec_find_decoder(AV_CODEC_ID_AAC);
    ASSERT_NE(aac, nullptr);
    AVCodecContext* context = av.avcodec_alloc_context3(aac);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->codec_id, AV_CODEC_ID_AAC);
    av.avcodec_free_context(&context);
    EXPECT_EQ(context, nullptr);
}

TEST(Libav, WhatCannotBeOpenedOrResolvedIsSaid) {
    const struct {
        std::string avcodec;
        std::string avutil;
        std::string said;
    } cases[] = {
        {kAvcodec, "libpennon-no-such-avutil.so.1", "Couldn't open libpennon-no-such-avutil.so.1"},
        {"libpennon-no-such-avcodec.so.1", kAvutil, "Couldn't open libpennon-no-such-avcodec.so.1"},
        // Libraries that open but hold none of the names.
        {"libz.so.1", kAvutil, "libz.so.1 or " + kAvutil + " lacks avcodec_find_decoder, "},
        {kAvcodec, "libz.so.1", kAvcodec + " or libz.so.1 lacks av_frame_alloc, "},
    };
    for (const auto& c : cases) {
        auto table = pennon_libav::open(c.avcodec, c.avutil);
        ASSERT_FALSE(table) << c.avcodec << " " << c.avutil;
        // rfind from position 0 matches at the start or not at all, so this compares a prefix and
        // leaves the rest of the message free.
        EXPECT_EQ(table.error().rfind(c.said, 0), 0u) << table.error();
    }
}

}  // namespace
