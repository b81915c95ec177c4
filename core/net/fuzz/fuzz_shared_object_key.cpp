// Shared-object keys from arbitrary movie URLs, names and local paths (the
// input split at its first two zero bytes): a key, when one comes, never
// holds a control character in its name part nor a piece beginning with a
// dot.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/shared_object/key.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto a = all.find('\0');
    const std::string_view url = all.substr(0, a);
    std::string_view rest = a == std::string_view::npos ? std::string_view() : all.substr(a + 1);
    const auto b = rest.find('\0');
    const std::string_view name = rest.substr(0, b);
    const std::optional<std::string_view> local =
        b == std::string_view::npos ? std::nullopt : std::optional<std::string_view>(rest.substr(b + 1));
    for (bool secure : {false, true}) {
        auto key = pennon_core::shared_object::local_shared_object_key(url, name, local, secure);
        if (!key) continue;
        if (!key->ends_with(name)) __builtin_trap();
        for (char c : name)
            if (pennon_core::shared_object::is_invalid_name_char(static_cast<unsigned char>(c))) __builtin_trap();
        std::size_t start = 0;
        while (start <= key->size()) {
            const std::size_t end = std::min(key->find('/', start), key->size());
            if (end > start && (*key)[start] == '.') __builtin_trap();
            start = end + 1;
        }
    }
    return 0;
}
