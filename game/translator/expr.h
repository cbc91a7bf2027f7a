// Operand expressions: numbers ($ff, 0xff, %1010, 0b1010, 255, 'c'), symbols, the current
// location @, unary - ~ +, binary * / % + - << >> & ^ |, parentheses, and the functions
// bank(), low() and high().
#pragma once
#include <string>

#include "game/translator/asm_model.h"

// Resolves a symbol; false when it is not (yet) defined. `bank` receives the bank of a label
// (or -1 for a plain number).
struct ExprScope {
    bool (*lookup)(void* user, const std::string& name, i64* value, int* bank) = nullptr;
    void* user = nullptr;
    i64 location = 0;
    std::string local_prefix; // the global label that scopes ".local" names
};

enum ExprResult { EXPR_OK, EXPR_UNDEFINED, EXPR_SYNTAX };

// Evaluates `text`; on EXPR_UNDEFINED `*missing` names the first unknown symbol, on
// EXPR_SYNTAX `*missing` describes the problem.
ExprResult expr_eval(const std::string& text, const ExprScope& scope, i64* value, std::string* missing);
