// Reading cross-domain policy files and what their entries grant.
#include <gtest/gtest.h>

#include "core/net/policy_file.hpp"

namespace pennon_core::policy_file_test {
namespace {

TEST(PolicyFile, ReadsEntriesPortsAndTheMetaPolicy) {
    // One document holds the awkward cases together. The byte order mark, the XML declaration, the
    // doctype and the comment all come before the root element and must be passed over without an
    // error.
    const auto policy = parse_policy_file(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE cross-domain-policy SYSTEM \"http://www.adobe.com/xml/dtds/cross-domain-policy.dtd\">\n"
        "<!-- kept for the game servers -->\n"
        "<cross-domain-policy>\n"
        "  <site-control permitted-cross-domain-policies=\"All\"/>\n"
        "  <allow-access-from domain=\" *.Example.COM \" to-ports=\"507, 516-523,x,9-2,0,70000\"/>\n"
        "  <allow-access-from domain='10.0.0.1' secure='FALSE'></allow-access-from>\n"
        "  <allow-access-from to-ports=\"*\"/>\n"
        "  <allow-http-request-headers-from domain=\"*\" headers=\"*\"/>\n"
        "  <nested><allow-access-from domain=\"deep.test\"/></nested>\n"
        "</cross-domain-policy>\n");
    ASSERT_TRUE(policy.has_value());
    // The file says "All" with a capital, so the word is matched without regard to case.
    EXPECT_EQ(policy->site_control, MetaPolicy::All);
    // Of the four allow-access-from elements two are kept. The one without a domain is dropped,
    // and so is the one inside nested, which is not a direct child of the root.
    ASSERT_EQ(policy->allow.size(), 2u);
    // The domain is trimmed and lowercased, and secure is true when the attribute is absent. Of
    // the port list only 507 and 516-523 survive: x is no number, 9-2 runs backwards, 0 is no
    // usable port and 70000 does not fit in 16 bits. A bad item is skipped without spoiling its
    // neighbours.
    EXPECT_EQ(policy->allow[0], (AllowAccessFrom{"*.example.com", true, {PortRange{507, 507}, PortRange{516, 523}}}));
    // Single quotes and a separate closing tag read the same as the other form, FALSE is taken in
    // capitals, and an absent to-ports gives an empty list of ranges.
    EXPECT_EQ(policy->allow[1], (AllowAccessFrom{"10.0.0.1", false, {}}));
}

TEST(PolicyFile, TheMetaPolicysWords) {
    // A word that is not known reads as None, and so does none-this-response, which has no value
    // of its own in MetaPolicy. The document itself is still accepted in both cases.
    const std::pair<const char*, MetaPolicy> cases[] = {
        {"none", MetaPolicy::None},
        {"master-only", MetaPolicy::MasterOnly},
        {"by-content-type", MetaPolicy::ByContentType},
        {"by-ftp-filename", MetaPolicy::ByFtpFilename},
        {"all", MetaPolicy::All},
        {"none-this-response", MetaPolicy::None},
        {"whatever", MetaPolicy::None},
    };
    for (const auto& [word, meta] : cases) {
        const auto policy = parse_policy_file(fmt::format(
            "<cross-domain-policy><site-control permitted-cross-domain-policies=\"{}\"/></cross-domain-policy>", word));
        ASSERT_TRUE(policy.has_value()) << word;
        EXPECT_EQ(policy->site_control, meta) << word;
    }
}

TEST(PolicyFile, RefusesWhatIsNoPolicyDocument) {
    // WrongRoot is kept for text that parses but has another root element. Everything else here is
    // NotXml: an empty text, tags left open or crossed, an attribute without quotes or given
    // twice, an undefined entity, a second root, and text before the root.
    const std::pair<const char*, PolicyFileError> cases[] = {
        {"", PolicyFileError::NotXml},
        {"HTTP/1.0 400 Bad Request", PolicyFileError::NotXml},
        {"<html><body>It works</body></html>", PolicyFileError::WrongRoot},
        {"<cross-domain-policy>", PolicyFileError::NotXml},
        {"<cross-domain-policy></policy>", PolicyFileError::NotXml},
        {"<cross-domain-policy><allow-access-from domain=\"*\"></cross-domain-policy>", PolicyFileError::NotXml},
        {"<cross-domain-policy><allow-access-from domain=*/></cross-domain-policy>", PolicyFileError::NotXml},
        {"<cross-domain-policy><allow-access-from domain=\"a\" domain=\"b\"/></cross-domain-policy>",
         PolicyFileError::NotXml},
        {"<cross-domain-policy><a domain=\"&bogus;\"/></cross-domain-policy>", PolicyFileError::NotXml},
        {"<cross-domain-policy/><cross-domain-policy/>", PolicyFileError::NotXml},
        {"text<cross-domain-policy/>", PolicyFileError::NotXml},
        {"<cross-domain-policy><!-- unclosed </cross-domain-policy>", PolicyFileError::NotXml},
    };
    for (const auto& [text, error] : cases) {
        const auto policy = parse_policy_file(text);
        ASSERT_FALSE(policy.has_value()) << text;
        EXPECT_EQ(policy.error(), error) << text;
    }
    // The forty elements are also left open, which alone would give NotXml as in the table.
    // Getting TooDeep shows that the depth is checked while reading, before the end of the text is
    // reached.
    std::string deep = "<cross-domain-policy>";
    for (int i = 0; i < 40; ++i) deep += "<a>";
    EXPECT_EQ(parse_policy_file(deep).error(), PolicyFileError::TooDeep);
}

TEST(PolicyFile, EntitiesInValuesAreRead) {
    // Character 42 in decimal is the asterisk and 2E in hexadecimal is the dot, so the value
    // becomes *.a.test. Decoding must come before the pattern is used, or the wildcard would not
    // be seen.
    const auto policy = parse_policy_file(
        "<cross-domain-policy><allow-access-from domain=\"&#42;.a&#x2E;test\"/></cross-domain-policy>");
    ASSERT_TRUE(policy.has_value());
    ASSERT_EQ(policy->allow.size(), 1u);
    EXPECT_EQ(policy->allow[0].domain, "*.a.test");
}

TEST(PolicyFile, DomainPatterns) {
    struct Case {
        const char* pattern;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"*", "anything.test", true},
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", false},
        {"*.example.com", "www.example.com", true},
        {"*.example.com", "a.b.example.com", true},
        {"*.example.com", "example.com", true},
        {"*.example.com", "badexample.com", false},
        {"*.example.com", "example.com.evil.test", false},
        {"*.", "example.com", false},
        {"127.0.0.1", "127.0.0.2", false},
    };
    for (const Case& c : cases) EXPECT_EQ(domain_matches(c.pattern, c.host), c.matches) << c.pattern << " " << c.host;
}

TEST(PolicyFile, WhatEntriesGrant) {
    // The two entries differ in every respect asked about below: safe.test has the default secure
    // and no ports, plain.test gives up secure and lists one single port and one range.
    const auto policy = parse_policy_file(
        "<cross-domain-policy>"
        "<allow-access-from domain=\"safe.test\"/>"
        "<allow-access-from domain=\"plain.test\" secure=\"false\" to-ports=\"843,5000-5010\"/>"
        "</cross-domain-policy>");
    ASSERT_TRUE(policy.has_value());
    // Over HTTP every entry speaks; over HTTPS a movie not itself on HTTPS
    // needs secure="false".
    EXPECT_TRUE(grants_data(*policy, "safe.test", false, false));
    // The first flag tells whether the movie is on HTTPS, the second whether the data is. This is
    // the one combination of them that the default secure="true" refuses.
    EXPECT_FALSE(grants_data(*policy, "safe.test", false, true));
    EXPECT_TRUE(grants_data(*policy, "safe.test", true, true));
    EXPECT_TRUE(grants_data(*policy, "plain.test", false, true));
    // No entry names this host, so the movie being on HTTPS does not help it.
    EXPECT_FALSE(grants_data(*policy, "other.test", true, false));
    // 5005 lies within 5000-5010, and 5011 is the first port past its end.
    EXPECT_TRUE(grants_port(*policy, "plain.test", 5005));
    EXPECT_FALSE(grants_port(*policy, "plain.test", 5011));
    // An entry without to-ports grants no port.
    EXPECT_FALSE(grants_port(*policy, "safe.test", 843));
}

}  // namespace
}  // namespace pennon_core::policy_file_test
