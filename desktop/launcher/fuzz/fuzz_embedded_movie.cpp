// The movie finder reads game pages from any web site.
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Aborts when a found movie breaks a rule checked here. The results of the other calls are
// dropped: they only have to return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_launcher::embedded_movie;
    // Static, so the address is parsed for the first input only.
    static const pennon_url::Url base = *pennon_url::Url::parse("https://games.example/play/page.html");
    std::string_view page(reinterpret_cast<const char*>(data), size);
    auto movies = EmbeddedMovie::find_all(page, base);
    for (const EmbeddedMovie& m : movies) {
        if (m.url.scheme() != "http" && m.url.scheme() != "https") std::abort();
        // Flashvars are either absent or non-empty.
        if (m.flashvars && m.flashvars->empty()) std::abort();
        (void)m.parameters();
    }
    (void)page_title(page);
    (void)decode(page);
    return 0;
}
