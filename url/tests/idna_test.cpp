// International host names against what node's URL (the same standard) gave
// for them: a table of a few hundred hosts written by idna_hosts.js.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.hpp"

namespace pennon_url::idna_test {
namespace {

struct Row {
    std::string host, expected;  // "FAIL": the URL doesn't parse
};

std::vector<Row> rows() {
    std::ifstream in(URL_IDNA_HOSTS);
    std::vector<Row> out;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.rfind('\t');
        if (tab == std::string::npos) continue;
        out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

// Labels node 20 lets through that UTS #46 refuses, as the URL standard
// runs it: the bidi rule (a left-to-right label holding a right-to-left
// letter, a label that begins with an Arabic-Indic digit), the joiner rule
// (a zero-width non-joiner after a letter that joins only on its right) and
// an "xn--" label whose Punycode is ASCII alone.
constexpr std::string_view kRefusedByTheStandard[] = {
    "\u0646\u0627\u200C\u0645\u0647", "a\u05D0", "1\u05D0", "\u0663", "abc\u06F3\u0663", "xn--a-", "xn--abc-"};

bool holds_refused_label(const std::string& host) {
    for (std::string_view label : kRefusedByTheStandard) {
        const auto at = host.find(label);
        if (at == std::string::npos) continue;
        const auto end = at + label.size();
        // Whole labels only: the dots of the table's hosts are ASCII or three bytes.
        const bool starts = at == 0 || host[at - 1] == '.' || static_cast<unsigned char>(host[at - 1]) >= 0x80;
        const bool ends = end == host.size() || host[end] == '.' || static_cast<unsigned char>(host[end]) >= 0x80;
        if (starts && ends) return true;
    }
    return false;
}

TEST(Idna, HostsAsNodesUrlGivesThem) {
    const auto table = rows();
    ASSERT_GT(table.size(), 500u);
    std::size_t failures = 0, mapped = 0, refused = 0;
    for (const Row& r : table) {
        const auto url = Url::parse("https://" + r.host + "/");
        const std::string got = url ? url->host().value_or("") : "FAIL";
        if (holds_refused_label(r.host)) {
            ++refused;
            EXPECT_EQ(got, "FAIL") << "host " << r.host << " (node: " << r.expected << ")";
            continue;
        }
        EXPECT_EQ(got, r.expected) << "host " << r.host;
        failures += r.expected == "FAIL";
        mapped += r.expected.find("xn--") != std::string::npos;
    }
    EXPECT_GT(failures, 50u);
    EXPECT_GT(mapped, 200u);
    EXPECT_EQ(refused, 21u);
}

// A movie's URL, a load against it and a shared object's key all see the
// host in its ASCII form.
TEST(Idna, JoinedAndSerializedUrlsCarryTheAsciiHost) {
    const auto movie = Url::parse("https://BÜCHER.example/m.swf?x=1");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->href(), "https://xn--bcher-kva.example/m.swf?x=1");
    const auto load = Url::parse("//faß.de/a.xml", &*movie);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->href(), "https://xn--fa-hia.de/a.xml");
    const auto file = Url::parse("file://münchen.de/share/a.swf");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->host(), "xn--mnchen-3ya.de");
    EXPECT_EQ(Url::parse("http://a\xFF.example/").error(), ParseError::IdnaError);
    EXPECT_EQ(Url::parse("http://xn--a.example/").error(), ParseError::IdnaError);
    EXPECT_EQ(Url::parse("http://a\xE3\x80\x80"
                         "b/")
                  .error(),
              ParseError::InvalidDomainCharacter);
}

}  // namespace
}  // namespace pennon_url::idna_test
