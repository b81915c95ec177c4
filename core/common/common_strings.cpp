// Building the table of common strings.
#include "core/common/common_strings.hpp"

#include <string_view>

#include "core/common/weak_set.hpp"

namespace pennon_common::avm_string::common {

namespace {

constexpr std::array<uint8_t, 128> make_ascii() {
    std::array<uint8_t, 128> a{};
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i);
    return a;
}

// Each name in the included list expands to +1, so the sum is the number of names. A list that
// grows or shrinks stops the build here until 368 is changed, and COUNT in the header uses the
// same number.
#define X(field, text) +1
static_assert(0
#include "core/common/common_names.inc"
                  == 368,
              "the table names 368 strings");
#undef X

}  // namespace

// The initializer is a constant expression, so the bytes are in place before any run-time
// initializer can use them.
const std::array<uint8_t, 128> ASCII_CHARS = make_ascii();

CommonStrings CommonStrings::make(WeakSet& set, pennon_gc::Mutation& mc) {
    // A static interned string, inserted without a lookup: the texts are
    // distinct by construction.
    auto add = [&](WStr text) {
        const auto repr = mc.alloc<AvmStringRepr>(text.data(), text.meta(), 0u, 0u);
        repr->set_interned();
        const AvmAtom atom(repr);
        set.insert(mc, atom, text_hash(text));
        return atom;
    };
    CommonStrings c;
    // The text of entry u is the single byte u, so ascii_char(65) gives "A".
    for (size_t u = 0; u < 128; ++u) c.ascii_chars_[u] = add(WStr::from_bytes({&ASCII_CHARS[u], 1}));
    c.str_ = add(WStr());
#define X(field, text) c.str_##field = add(WStr::from_latin1(text));
#include "core/common/common_names.inc"
#undef X
    return c;
}

// Visits the same three groups that make fills; a handle missing here would not be reported to the
// collector.
void CommonStrings::trace(pennon_gc::Tracer& t) const {
    t.visit(ascii_chars_);
    t.visit(str_);
#define X(field, text) t.visit(str_##field);
#include "core/common/common_names.inc"
#undef X
}

}  // namespace pennon_common::avm_string::common
