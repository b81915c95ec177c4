// A "recents.toml" as anything may have left it: the recents list edited in
// place must stay a TOML document that holds the entries written.
#include "frontend-utils/recents.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = pennon_frontend::toml_edit::Document::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    auto array = pennon_frontend::get_or_create_array_of_tables(*doc, "recent");
    std::size_t n = array.size();
    if (n > 0) array.remove(0);
    auto url = pennon_url::Url::parse("file:///m.swf");
    array.push_back(pennon_frontend::create_recent_table({*url, std::nullopt, "m"}));
    if (!pennon_frontend::toml_edit::Document::parse(doc->text())) __builtin_trap();
    if (array.size() != (n > 0 ? n : 1)) __builtin_trap();
    return 0;
}
