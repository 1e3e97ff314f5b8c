#pragma once
// The structure of an anonymous PL/SQL block: declarations and statements, with expressions kept as
// ranges of tokens (the translator renders them with the names in scope).

#include "platform/db/plsql/PlSqlLexer.h"

#include <QString>

#include <optional>
#include <vector>

namespace ora::plsql {

// Tokens [begin, end) of the block's token list.
struct Range {
    int begin = 0;
    int end = 0;
    bool empty() const { return begin >= end; }
};

struct Decl {
    enum class Kind {
        Variable,  // name [CONSTANT] type [NOT NULL] [:= | DEFAULT expr]
        Type,      // TYPE name IS TABLE OF elem [INDEX BY integer type] | VARRAY (n) OF elem
    };
    Kind kind = Kind::Variable;
    QString name;  // normalised (see normalizedName)
    int line = 0;
    Range type;  // variable: its type; type: the element type
    bool constant = false;
    bool notNull = false;
    std::optional<Range> init;
};

struct Stmt {
    enum class Kind { Null, Commit, Assign, Call, If, Loop, While, For, Exit, Continue, Block };
    Kind kind = Kind::Null;
    int line = 0;

    // Assign: target := value. Call: target is the callee's dotted name (no parentheses), args the
    // inside of its parentheses (empty range without them).
    Range target;
    Range value;
    Range args;

    // If: conditions[i] guards branches[i]; a further branch is the ELSE part.
    std::vector<Range> conditions;
    std::vector<std::vector<Stmt>> branches;

    // Loops and nested blocks.
    std::vector<Stmt> body;
    std::vector<Decl> decls;  // Block
    Range condition;          // While; Exit/Continue WHEN (empty: none)
    QString loopVar;          // For (normalised)
    Range low, high;          // For
    bool reverse = false;     // For
};

struct Block {
    std::vector<Decl> decls;
    std::vector<Stmt> body;
};

struct Parsed {
    std::vector<Token> tokens;
    std::vector<int> match;  // for each "(" the index of its ")" and back; -1 elsewhere
    Block block;
};

// Parses one anonymous block ([DECLARE ...] BEGIN ... END[;] [/]). Throws EDatabaseError naming the
// construct for PL/SQL outside the subset the translator runs.
Parsed parseBlock(const QString& text);

}  // namespace ora::plsql
