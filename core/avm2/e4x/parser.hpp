// Reading XML text into E4X nodes: a namespace-aware fragment parser.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "core/avm2/e4x/node.hpp"

namespace pennon_core::avm2::e4x {

struct ParseOptions {
    bool ignore_comments = true;
    bool ignore_processing_instructions = true;
    bool ignore_white = true;
    std::optional<Text> default_namespace;  // the script's "default xml namespace"
};

// The top-level nodes of the text, or the error the script sees.
std::expected<std::vector<Node*>, Failure> parse(NodePool& pool, const Text& input, const ParseOptions& options);

}  // namespace pennon_core::avm2::e4x
