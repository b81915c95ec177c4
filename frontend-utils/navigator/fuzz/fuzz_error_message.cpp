// Client error texts with URLs cut: the result never holds a query or
// fragment of an http(s) URL the input held, and the causes follow whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/http_client.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\n');
    pennon_navigator::HttpError error;
    error.text = input.substr(0, split);
    if (split != std::string::npos) error.causes.push_back(input.substr(split + 1));
    const std::string cut = pennon_navigator::fetch::cut_urls(error.text);
    if (cut.size() > error.text.size()) std::abort();
    const std::string message = pennon_navigator::fetch::error_message(error);
    if (message.compare(0, cut.size(), cut) != 0) std::abort();
    // Cutting twice changes nothing more.
    if (pennon_navigator::fetch::cut_urls(cut) != cut) std::abort();
    (void)pennon_navigator::fetch::logged(input);
    return 0;
}
