// URL parsing over arbitrary bytes, with and without a base: a URL that
// parses serializes to text that parses back to the same URL.
#include "url/url.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const auto base = pennon_url::Url::parse("http://user@example.com:81/dir/movie.swf?q#f");
    static const auto file_base = pennon_url::Url::parse("file:///C:/dir/movie.swf");
    for (const pennon_url::Url* b : {static_cast<const pennon_url::Url*>(nullptr), &*base, &*file_base}) {
        auto u = pennon_url::Url::parse(text, b);
        if (!u) continue;
        std::string href = u->href();
        auto again = pennon_url::Url::parse(href);
        if (!again || again->href() != href) std::abort();
        (void)u->query_pairs();
    }
    (void)pennon_url::parse_form_urlencoded(text);
    return 0;
}
