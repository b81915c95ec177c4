#include "frontend-utils/curl/curl_library.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace curl_library_test {

namespace {

using pennon_curl::curl_library;
using pennon_curl::load_curl_library;

TEST(CurlLibrary, OpensLibcurlAndNamesWhatIsMissingElsewhere) {
    const auto& curl = curl_library();
    ASSERT_TRUE(curl) << fmt::format("{}", curl.error());
    // Usable as loaded: a list made and freed, an error's text.
    curl_slist* list = curl->curl_slist_append(nullptr, "Expect:");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->data, "Expect:");
    curl->curl_slist_free_all(list);
    EXPECT_STREQ(curl->curl_easy_strerror(CURLE_OK), "No error");
    EXPECT_EQ(&pennon_curl::loaded_curl(), &*curl);

    // present, but not libcurl: the first function of the table is missing
    auto other = load_curl_library("libz.so.1");
    ASSERT_FALSE(other);
    EXPECT_EQ(fmt::format("{}", other.error()), "libz.so.1: no function curl_global_init");

    auto absent = load_curl_library("libpennon-no-such-curl.so.4");
    ASSERT_FALSE(absent);
    EXPECT_NE(fmt::format("{}", absent.error()).find("libpennon-no-such-curl.so.4"), std::string::npos)
        << fmt::format("{}", absent.error());
}

}  // namespace

}  // namespace curl_library_test
