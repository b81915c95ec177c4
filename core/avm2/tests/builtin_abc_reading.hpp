#pragma once
// Test support: the builtin library's ABC read back, with the small readers of
// its constant pool the library tests share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/avm2/builtin_natives.hpp"
#include "swf/avm2/read.hpp"

namespace builtin_abc_reading {

namespace T = swf::avm2::types;

// A method_info flag: the method's body is the host's.
inline constexpr std::uint8_t kNative = 0x20;

inline T::AbcFile read_library() {
    swf::avm2::read::Reader r(pennon_core::avm2::builtin::builtin_abc());
    auto abc = r.read();
    EXPECT_TRUE(abc.has_value());
    return abc ? std::move(*abc) : T::AbcFile{};
}

inline const std::string& str(const T::AbcFile& abc, T::Index<T::String> i) {
    static const std::string empty;
    return i.value == 0 ? empty : abc.constant_pool.strings.at(i.value - 1);
}

// The text without the trailing version mark (U+E000..U+F8FF, three UTF-8
// bytes from EE 80 80 to EF A3 BF).
inline std::string unmarked(std::string uri) {
    if (uri.size() >= 3) {
        const auto b0 = static_cast<std::uint8_t>(uri[uri.size() - 3]);
        if (b0 == 0xEE || (b0 == 0xEF && static_cast<std::uint8_t>(uri[uri.size() - 2]) <= 0xA3))
            uri.resize(uri.size() - 3);
    }
    return uri;
}

}  // namespace builtin_abc_reading
