#pragma once
// The small typed shader form the translator builds: expressions carry their
// component count, statements nest as the program's ifs do, and the whole
// prints as GLSL 450 text.

#include <cstdint>
#include <string>
#include <vector>

namespace agal_ir {

// A value: its text and its component count (1 to 4).
struct Expr {
    std::string text;
    int size = 4;
};

struct Stmt;

struct Block {
    std::vector<Stmt> stmts;
};

struct Stmt {
    enum class Kind : std::uint8_t { Store, If, Discard };
    Kind kind = Kind::Store;
    std::string target;    // Store: the place written
    std::string value;     // Store: the value; If: the condition
    Block accept, reject;  // If
};

inline Stmt store_stmt(std::string target, std::string value) {
    Stmt s;
    s.target = std::move(target);
    s.value = std::move(value);
    return s;
}

inline Stmt if_stmt(std::string condition, Block accept, Block reject = {}) {
    Stmt s;
    s.kind = Stmt::Kind::If;
    s.value = std::move(condition);
    s.accept = std::move(accept);
    s.reject = std::move(reject);
    return s;
}

inline Stmt discard_stmt() {
    Stmt s;
    s.kind = Stmt::Kind::Discard;
    return s;
}

void print_block(const Block& block, int depth, std::string& out);

}  // namespace agal_ir
