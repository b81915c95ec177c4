// XML text from outside: parsed with every option set, then printed,
// copied and searched. Any failure must come back as an error value.
#include <cstddef>
#include <cstdint>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parser.hpp"
#include "core/avm2/e4x/printer.hpp"

using namespace pennon_core::avm2::e4x;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the options; the rest is Latin-1 text.
    const std::uint8_t flags = data[0];
    Text text(data + 1, data + size);
    ParseOptions options;
    options.ignore_comments = flags & 1;
    options.ignore_processing_instructions = flags & 2;
    options.ignore_white = flags & 4;
    if (flags & 8) options.default_namespace = u"u";
    NodePool pool;
    auto nodes = parse(pool, text, options);
    if (!nodes) return 0;
    ListItems found;
    for (Node* n : *nodes) {
        (void)try_to_xml_string(*n, PrettyPrint{(flags & 16) != 0, 2});
        (void)xml_to_string(*n);
        if (Node* copy = deep_copy(pool, n)) (void)descendants(copy, any_name(), found);
        (void)descendants(n, any_name(true), found);
    }
    if (nodes->size() >= 2) (void)insert(pool, (*nodes)[0], 0, ListItems(*nodes));
    return 0;
}
