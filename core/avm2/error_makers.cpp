#include "core/avm2/error_makers.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "core/avm2/error_messages.hpp"

namespace pennon_core::avm2 {

namespace {

std::string_view template_of(uint32_t code) {
    const auto text = error_message_text(code);
    if (!text) {
        fmt::print(stderr, "error maker: no message for error #{}\n", code);
        std::abort();
    }
    return *text;
}

MadeError made(std::string_view cls, uint32_t code, std::initializer_list<std::string_view> values) {
    return MadeError{cls, code, format_error_message(code, std::span(values.begin(), values.size()))};
}

}  // namespace

std::string format_error_message(uint32_t code, std::span<const std::string_view> values) {
    const std::string_view t = template_of(code);
    std::string out = fmt::format("Error #{}: ", code);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(t[i + 1] - '1');
            if (k < values.size()) out += values[k];
            ++i;
            continue;
        }
        out += t[i];
    }
    return out;
}

MadeError make_error_no_args(uint32_t code, std::string_view error_class) { return made(error_class, code, {}); }

MadeError make_error_1014(bool verify, std::string_view class_name) {
    return made(verify ? "VerifyError" : "ReferenceError", 1014, {class_name});
}

MadeError make_error_1027(uint32_t method_index, uint32_t method_count) {
    const std::string a = std::to_string(method_index), b = std::to_string(method_count);
    return made("VerifyError", 1027, {a, b});
}

MadeError make_error_1032(uint32_t index, uint32_t pool_entries) {
    const std::string a = std::to_string(index), b = std::to_string(uint64_t{pool_entries} + 1);
    return made("VerifyError", 1032, {a, b});
}

MadeError make_error_1033() { return made("VerifyError", 1033, {""}); }

MadeError make_error_1053(std::string_view trait_name, std::string_view class_name) {
    return made("VerifyError", 1053, {trait_name, class_name});
}

MadeError make_error_1059() { return made("VerifyError", 1059, {""}); }

MadeError make_error_1060(uint32_t class_index, uint32_t class_count) {
    const std::string a = std::to_string(class_index), b = std::to_string(class_count);
    return made("VerifyError", 1060, {a, b});
}

MadeError make_error_1103(std::string_view class_name) { return made("VerifyError", 1103, {class_name}); }

MadeError make_error_1110(std::string_view class_name, std::string_view base_name) {
    return made("VerifyError", 1110, {class_name, base_name});
}

MadeError make_error_1111(std::string_view class_name, std::string_view interface_name) {
    return made("VerifyError", 1111, {class_name, interface_name});
}

}  // namespace pennon_core::avm2
