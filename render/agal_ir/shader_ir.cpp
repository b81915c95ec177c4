/*
 * Prints a statement tree as indented GLSL, four spaces a level, by appending to the caller's
 * string and calling itself for the branches of an if; an empty reject block prints no else.
 */
#include "render/agal_ir/shader_ir.hpp"

namespace agal_ir {

void print_block(const Block& block, int depth, std::string& out) {
    std::string pad(std::size_t(depth) * 4, ' ');
    for (const Stmt& s : block.stmts) {
        switch (s.kind) {
            case Stmt::Kind::Store: out += pad + s.target + " = " + s.value + ";\n"; break;
            case Stmt::Kind::Discard: out += pad + "discard;\n"; break;
            case Stmt::Kind::If:
                out += pad + "if (" + s.value + ") {\n";
                print_block(s.accept, depth + 1, out);
                if (!s.reject.stmts.empty()) {
                    out += pad + "} else {\n";
                    print_block(s.reject, depth + 1, out);
                }
                out += pad + "}\n";
                break;
        }
    }
}

}  // namespace agal_ir
