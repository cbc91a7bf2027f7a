// The assembler's reading of one line of source: the comment, a label, the first word and its
// operands (or an equate), the operands split at their commas and each one classified as the
// instruction templates name it.
#pragma once
#include <string>
#include <vector>

struct AsmLine {
    std::string label; // the label before a colon ("name", or ".name" for a local one); empty when none
    std::string word;  // the first word as written (a mnemonic or a directive), or an equate's name
    std::string rest;  // the operands, trimmed, or an equate's expression
    bool equate = false; // NAME equ EXPR, NAME = EXPR
};

// False when the line holds nothing (blank, or a comment only); a label alone leaves `word` empty.
bool asm_lex_line(const std::string& text, AsmLine* out);

std::string asm_trim(const std::string& s);
std::string asm_lower(std::string s);
// The line up to its comment (a ';' outside strings and character literals).
std::string asm_strip_comment(const std::string& line);
// Splits at commas that are outside brackets, parentheses and quotes.
std::vector<std::string> asm_split_operands(const std::string& s);
// A name of a label, constant or entry: a letter or '_', then letters, digits and '_'.
bool asm_valid_identifier(const std::string& s);
// One operand as a pattern token (a register, a fixed memory form, "[*]", "sp+*" or "*") and
// the expression it carries.
void asm_classify_operand(const std::string& op, std::string* token, std::string* expr);
