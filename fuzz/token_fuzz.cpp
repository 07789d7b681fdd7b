// libFuzzer targets of the expression and SQL language: one source, built as
// fuzz_condition, fuzz_criteria and fuzz_sql (TBY_FUZZ_ENTRY 1, 2, 3).  Not
// part of the program; calls data (the parsers) and foundation (the error
// state).
//
// Besides running under AddressSanitizer and UndefinedBehaviorSanitizer (no
// crash, no leak) and libFuzzer's time-out (no hang), each input checks the
// parsers' contract: after a failure no tree and the error state holding the
// code returned, after a success a tree and a clear error state, the position
// within the text; and that a tree written back parses to the same tree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/token.h"
#include "foundation/errors.h"

namespace {

using TREE = KVBTREE<KVSYNTAXNODE>;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "contract broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void Check(bool ok, const char* what, const std::string& detail) {
    if (!ok) Fail(what, detail);
}

// Status, tree and position of one parse against the contract.
void CheckOutcome(long rc, TREE* tree, long position, const KVSTRING& text) {
    std::string detail = std::string("text: ") + text.Str() + "\nstatus " + std::to_string(rc) + ": " +
                         GetErrorText();
    Check(position >= 0 && position <= long(text.Length()), "position within the text", detail);
    if (rc) {
        Check(tree == nullptr, "no tree after a failure", detail);
        Check(GetErrorCode() == rc, "the error state holds the failure", detail);
    } else {
        Check(tree != nullptr, "a tree after a success", detail);
        Check(GetErrorCode() == 0, "a clear error state after a success", detail);
    }
}

// The trees are equal node for node (parentheses counts too unless
// ignoreParens); walks both at once without recursion.
bool SameTree(TREE* a, TREE* b, bool ignoreParens) {
    std::vector<std::pair<TREE*, TREE*>> stack{{a, b}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (!x || !y) {
            if (x != y) return false;
            continue;
        }
        const KVSYNTAXNODE* p = x->Item();
        const KVSYNTAXNODE* q = y->Item();
        if (p->text.Comp(q->text.Str()) != 0 || p->callFlag != q->callFlag || p->notFlag != q->notFlag ||
            p->notCount != q->notCount || p->precedence != q->precedence)
            return false;
        if (!ignoreParens && (p->openCount != q->openCount || p->closeCount != q->closeCount)) return false;
        stack.push_back({x->Left(), y->Left()});
        stack.push_back({x->Right(), y->Right()});
    }
    return true;
}

// Tokens move forward until the end of the text or a failure.
void CheckTokens(const KVSTRING& text) {
    long position = 0;
    TokenKind kind;
    KVSTRING token;
    for (;;) {
        long before = position;
        long rc = GetToken(text, position, kind, token);
        if (rc) {
            Check(kind == TOKEN_NONE, "a failed token has no kind", text.Str());
            Check(position >= before && position <= long(text.Length()), "a failure stays in the text", text.Str());
            break;
        }
        Check(position > before, "every token moves on", text.Str());
        Check(kind >= TOKEN_WORD && kind <= TOKEN_OPERATOR, "a token has a kind", text.Str());
        Check(token.Length() > 0, "a token has text", text.Str());
    }
    ClearError();
}

using PARSER = long (*)(const KVSTRING& text, long& position, TREE*& tree);

// Writes tree, parses the text again with parse and compares.
void CheckWrittenBack(TREE* tree, PARSER parse, bool ignoreParens, const char* what) {
    KVSTRING written;
    SyntaxTreeToText(tree, written);
    long position = 0;
    TREE* back = nullptr;
    long rc = parse(written, position, back);
    std::string detail = std::string("written: ") + written.Str() + "\nstatus " + std::to_string(rc) + ": " +
                         GetErrorText();
    Check(rc == 0, what, detail);
    Check(SameTree(tree, back, ignoreParens), what, detail);
    if (!ignoreParens) {
        KVSTRING again;
        SyntaxTreeToText(back, again);
        Check(again.Comp(written.Str()) == 0, "the written text is stable", detail + "\nagain: " + again.Str());
    }
    DeleteSyntaxTree(back);
}

// Each target calls one of the three Fuzz functions.
[[maybe_unused]] void FuzzCondition(const KVSTRING& text) {
    long position = 0;
    TREE* tree = nullptr;
    long rc = ParseCondition(text, position, tree);
    CheckOutcome(rc, tree, position, text);
    ClearError();
    long wholePosition = 0;
    TREE* whole = nullptr;
    long wholeRc = ParseWholeCondition(text, wholePosition, whole);
    CheckOutcome(wholeRc, whole, wholePosition, text);
    ClearError();
    if (wholeRc == 0) Check(rc == 0 && SameTree(tree, whole, false), "the whole text gives the same tree", text.Str());
    if (rc == 0) CheckWrittenBack(tree, ParseWholeCondition, false, "a parsed condition parses back from its text");
    DeleteSyntaxTree(tree);
    DeleteSyntaxTree(whole);
}

// The first line is the column, the rest the cell; without a line break the
// column is [Amount].  A column is a design reference or a grid column's
// expression, so it is cut at kColumnMax bytes: every predicate holds its
// own copy of the column, and a long column with many predicates makes a
// tree (and a text written back) of their product, large but not endless.
constexpr size_t kColumnMax = 200;

[[maybe_unused]] void FuzzCriteria(const std::string& input) {
    size_t cut = input.find('\n');
    std::string columnText = cut == std::string::npos ? "[Amount]" : input.substr(0, std::min(cut, kColumnMax));
    KVSTRING column(columnText.c_str());
    KVSTRING cell(cut == std::string::npos ? input.c_str() : input.substr(cut + 1).c_str());
    long position = 0;
    TREE* tree = nullptr;
    long rc = ParseCriteria(column, cell, position, tree);
    CheckOutcome(rc, tree, position, cell);
    ClearError();
    long wholePosition = 0;
    TREE* whole = nullptr;
    long wholeRc = ParseWholeCriteria(column, cell, wholePosition, whole);
    CheckOutcome(wholeRc, whole, wholePosition, cell);
    ClearError();
    if (wholeRc == 0) Check(rc == 0 && SameTree(tree, whole, false), "the whole cell gives the same tree", cell.Str());
    if (rc == 0) CheckWrittenBack(tree, ParseWholeCondition, true, "parsed criteria parse back from their text");
    DeleteSyntaxTree(tree);
    DeleteSyntaxTree(whole);
}

[[maybe_unused]] void FuzzSql(const KVSTRING& text) {
    long position = 0;
    TREE* tree = nullptr;
    long rc = ParseSQL(text, position, tree);
    CheckOutcome(rc, tree, position, text);
    ClearError();
    if (rc == 0) {
        Check(FindClause("SELECT", tree) || FindClause("UPDATE", tree) || FindClause("DELETE", tree),
              "a statement has its statement clause", text.Str());
        CheckWrittenBack(tree, ParseSQL, false, "a statement parses back from its text");
    }
    DeleteSyntaxTree(tree);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at a NUL byte, as every text of the system does.
    std::string input(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    KVSTRING text(input.c_str());
    ClearError();
    CheckTokens(text);
#if TBY_FUZZ_ENTRY == 1
    FuzzCondition(text);
#elif TBY_FUZZ_ENTRY == 2
    FuzzCriteria(input);
#elif TBY_FUZZ_ENTRY == 3
    FuzzSql(text);
#else
#error "TBY_FUZZ_ENTRY must be 1, 2 or 3"
#endif
    ClearError();
    return 0;
}
