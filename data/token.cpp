// The tokenizer, the syntax-tree nodes and the parser's shared machinery
// (token tests, failures, node building).  Layer: data; calls foundation.
//
// Character classes are fixed bytes, independent of any locale: blanks are
// bytes 9 to 13 and 32, letters A-Z and a-z, digits 0-9; every other byte,
// 128 to 255 included, belongs to no class and outside a string or bracketed
// name is an operator token of its own.
#include "data/token.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/parser.h"
#include "foundation/errors.h"

namespace {

// The unsigned parameter turns a negative char into 128 to 255, so such a byte fails the range
// tests here and in the two functions below.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Sets value to bytes [start, end) of s.
long SetSlice(KVSTRING& value, const char* s, long start, long end) {
    // The slice is copied out before value is assigned, because value may be the very string that
    // s points into. The copy also supplies the terminating zero that Str needs.
    std::string slice(s + start, size_t(end - start));
    return value.Str(slice.c_str());
}

} // namespace

bool EqualsIgnoringCase(std::string_view text, const char* keyword) {
    size_t n = std::strlen(keyword);
    // Comparing lengths first keeps a prefix from matching: "IN" is not equal to "INTO".
    if (text.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Upper(text[i]) != Upper(keyword[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Tokenizer

KVSCANTOKEN ScanToken(const char* s, long len, long pos) {
    // Failures are only noted in the returned code, never in the error state, so a parser can look
    // ahead without recording anything. GetToken is what turns the code into an error.
    KVSCANTOKEN t;
    if (pos < 0) pos = 0;
    if (pos > len) pos = len;
    while (pos < len && IsBlank(s[pos])) ++pos;
    t.start = pos;
    // At the end of the text start and end both equal len, so the token's text is empty.
    if (pos >= len) {
        t.code = ERR_NO_MORE_TOKENS;
        t.end = len;
        return t;
    }
    const unsigned char c = s[pos];
    long p = pos + 1;
    if (IsLetter(c)) {
        while (p < len && (IsLetter(s[p]) || IsDigit(s[p]) || s[p] == '_')) ++p;
        t.kind = TOKEN_WORD;
    } else if (c == '[') {
        while (p < len && s[p] != ']') ++p;
        // An unclosed bracket swallows the rest of the text, so scanning cannot resume inside the
        // name.
        if (p >= len) {
            t.code = ERR_MISMATCHED_BRACKETS;
            t.end = len;
            return t;
        }
        ++p;
        t.kind = TOKEN_WORD;
    } else if (IsDigit(c)) {
        while (p < len && IsDigit(s[p])) ++p;
        if (p < len && s[p] == '.') {
            ++p;
            // For "12.x" the point is at 2 and p is now 3, where no digit follows: the scan fails
            // with end 3 and the token text "12.".
            if (p >= len || !IsDigit(s[p])) {
                t.code = ERR_NUMBER_EXPECTED;
                t.end = p;
                return t;
            }
            while (p < len && IsDigit(s[p])) ++p;
        }
        t.kind = TOKEN_NUMBER;
    } else if (c == '"' || c == '\'') {
        // A doubled quote inside the string is an escaped quote.
        for (;;) {
            if (p >= len) {
                t.code = c == '"' ? ERR_MISMATCHED_DQUOTES : ERR_MISMATCHED_SQUOTES;
                t.end = len;
                return t;
            }
            if (s[p] == char(c)) {
                // In 'it''s' the quote at 3 is followed by another at 4, so p jumps to 5; the
                // quote at 6 stands alone and ends the token at 7. The test against len keeps a
                // closing quote at the end of the text from looking past it.
                if (p + 1 < len && s[p + 1] == char(c)) {
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            ++p;
        }
        t.kind = c == '"' ? TOKEN_DQUOTED : TOKEN_SQUOTED;
    } else {
        // Only these three pairs join; "=<" gives "=" and then "<".
        if (p < len && ((c == '<' && (s[p] == '>' || s[p] == '=')) || (c == '>' && s[p] == '=')))
            ++p;
        t.kind = TOKEN_OPERATOR;
    }
    t.end = p;
    return t;
}

long GetToken(const KVSTRING& text, long& position, TokenKind& kind, KVSTRING& token) {
    kind = TOKEN_NONE;
    // Scanned before the token is touched, which may be the text itself.
    KVSCANTOKEN t = ScanToken(text.Str(), long(text.Length()), position);
    // The position moves even when the scan failed, so the caller can show where it stopped.
    position = t.end;
    if (t.code == ERR_NO_MORE_TOKENS) {
        token.SetNull();
    } else if (long rc = SetSlice(token, text.Str(), t.start, t.end)) {
        return rc;
    }
    // A malformed token has already been copied to token here, while kind stays TOKEN_NONE.
    if (t.code) return KV_SETERROR(t.code);
    kind = t.kind;
    return 0;
}

KVSTRING& PeekToken(const KVSTRING& text, long position, TokenKind& kind, KVSTRING& token) {
    if (GetToken(text, position, kind, token)) {
        kind = TOKEN_NONE;
        token.SetNull();
    }
    return token;
}

// ---------------------------------------------------------------------------
// Nodes and trees

short OperatorPrecedence(const char* op) {
    if (!op) return 0;
    struct LEVEL {
        const char* op;
        short level;
    };
    static const LEVEL symbols[] = {
        {"*", 3}, {"/", 3}, {"+", 4}, {"-", 4}, {"&", 4}, {"=", 5},
        {"<>", 5}, {"<", 5}, {">", 5}, {"<=", 5}, {">=", 5},
    };
    // The two-word operators match with exactly one blank between the words, so a caller must join
    // them that way.
    static const LEVEL words[] = {
        {"IS", 5}, {"IS NOT", 5}, {"IN", 5}, {"NOT IN", 5}, {"BETWEEN", 5},
        {"NOT BETWEEN", 5}, {"LIKE", 5}, {"NOT LIKE", 5}, {"AND", 7}, {"OR", 8},
    };
    for (const LEVEL& l : symbols)
        if (std::strcmp(op, l.op) == 0) return l.level;
    for (const LEVEL& l : words)
        if (EqualsIgnoringCase(op, l.op)) return l.level;
    return 0;
}

long NewSyntaxNode(KVBTREE<KVSYNTAXNODE>*& node, const char* text) {
    node = nullptr;
    KVSYNTAXNODE* item = new (std::nothrow) KVSYNTAXNODE;
    if (!item) return KV_SETERROR(ERR_NO_MEMORY);
    // Until the tree node exists, nothing else owns item, so both failure paths below delete it.
    if (long rc = item->text.Str(text)) {
        delete item;
        return rc;
    }
    node = new (std::nothrow) KVBTREE<KVSYNTAXNODE>(item);
    if (!node) {
        delete item;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

long NewParentNode(KVBTREE<KVSYNTAXNODE>*& node, const char* text) {
    // A separate variable is used because NewSyntaxNode nulls its argument first; node still
    // designates the old node if anything fails.
    KVBTREE<KVSYNTAXNODE>* parent;
    if (long rc = NewSyntaxNode(parent, text)) return rc;
    if (long rc = parent->InsertAboveLeft(node)) {
        DeleteSyntaxTree(parent);
        return rc;
    }
    node = parent;
    return 0;
}

long NewRightNode(KVBTREE<KVSYNTAXNODE>*& node, const char* text) {
    constexpr long ERR_PARENT_HAS_SUBTREE = 502;
    if (node && node->right) return KV_SETERROR(ERR_PARENT_HAS_SUBTREE);
    KVBTREE<KVSYNTAXNODE>* child;
    if (long rc = NewSyntaxNode(child, text)) return rc;
    if (long rc = child->AttachRight(node)) {
        DeleteSyntaxTree(child);
        return rc;
    }
    node = child;
    return 0;
}

void DeleteSyntaxTree(KVBTREE<KVSYNTAXNODE>* tree) {
    if (!tree) return;
    // The walk needs the links between nodes, so it frees only the items; the nodes themselves go
    // afterwards in one call.
    for (KVGBTREE* n = KVGBTREE::Leftmost(tree); n; n = n->NextInSubtree(tree)) {
        delete static_cast<KVSYNTAXNODE*>(n->item);
        n->item = nullptr;
    }
    tree->DeleteSubtree();
}

long CopySyntaxTree(SYNTAXTREE* from, SYNTAXTREE*& to) {
    to = nullptr;
    if (!from) return 0;
    // Pre-order with an explicit stack: (source, copy of its parent, right side).
    struct PENDING {
        SYNTAXTREE* source;
        SYNTAXTREE* parent;
        bool right;
    };
    std::vector<PENDING> stack{{from, nullptr, false}};
    // root owns the partial copy, so an early return leaves nothing behind and to stays null.
    SYNTAXOWNER root;
    while (!stack.empty()) {
        PENDING p = stack.back();
        stack.pop_back();
        SYNTAXTREE* copy;
        const KVSYNTAXNODE* src = p.source->Item();
        if (long rc = NewSyntaxNode(copy, src->text.Str())) return rc;
        KVSYNTAXNODE* item = copy->Item();
        // NewSyntaxNode copies only the text. A field added to KVSYNTAXNODE must be copied here
        // too.
        item->callFlag = src->callFlag;
        item->openCount = src->openCount;
        item->closeCount = src->closeCount;
        item->notFlag = src->notFlag;
        item->precedence = src->precedence;
        item->orProcessed = src->orProcessed;
        item->valueType = src->valueType;
        item->notCount = src->notCount;
        // Only the first entry has no parent. Every later copy is attached at once and so belongs
        // to root's tree.
        if (!p.parent) root.reset(copy);
        else if (p.right) copy->AttachRight(p.parent);
        else copy->AttachLeft(p.parent);
        // Right is pushed before left, so the left subtree is popped and copied first.
        if (p.source->Right()) stack.push_back({p.source->Right(), copy, true});
        if (p.source->Left()) stack.push_back({p.source->Left(), copy, false});
    }
    to = root.release();
    return 0;
}

long AttachLeft(SYNTAXOWNER& child, SYNTAXTREE* parent) {
    if (long rc = child->AttachLeft(parent)) return rc;
    // Ownership passes to the parent only after success; on failure the caller's child still holds
    // the subtree.
    child.release();
    return 0;
}

long AttachRight(SYNTAXOWNER& child, SYNTAXTREE* parent) {
    if (long rc = child->AttachRight(parent)) return rc;
    child.release();
    return 0;
}

long PutAbove(SYNTAXOWNER& node, SYNTAXOWNER& top) {
    if (long rc = node->InsertAboveLeft(top.get())) return rc;
    // The old top now hangs under node, so it must be released before the assignment, which would
    // otherwise delete it.
    top.release();
    top = std::move(node);
    return 0;
}

// Adding a, b, c: a becomes the list; b puts "," above a and goes to its right; c puts a second
// "," above b, giving "," (a, "," (b, c)).
long KVLISTBUILDER::Add(SYNTAXOWNER& item, std::string_view comma) {
    if (!list) {
        last = item.get();
        list = std::move(item);
        return 0;
    }
    SYNTAXTREE* node = last;
    if (long rc = NewParentNode(node, std::string(comma).c_str())) return rc;
    // True only for the second item, when the new comma becomes the root. Later commas are
    // inserted below it, so list stays as it is.
    if (last == list.get()) {
        list.release();
        list.reset(node);
    }
    SYNTAXTREE* added = item.get();
    if (long rc = AttachRight(item, node)) return rc;
    last = added;
    return 0;
}

// ---------------------------------------------------------------------------
// The parser's shared machinery

KVPARSER::KVPARSER(const KVSTRING& text, long position)
    : pos(position), s(text.Str()), len(long(text.Length())) {
    // s is the pointer that text.Str() returned, not a copy, so text must stay alive and unchanged
    // while the parser is used.
    if (pos < 0) pos = 0;
    if (pos > len) pos = len;
}

bool KVPARSER::IsWord(const KVSCANTOKEN& t, const char* keyword) const {
    // A bracketed name is also a TOKEN_WORD, but [FROM] must stay a name and never match a
    // keyword.
    return t.code == 0 && t.kind == TOKEN_WORD && s[t.start] != '[' &&
           EqualsIgnoringCase(Text(t), keyword);
}

bool KVPARSER::IsAnyWord(const KVSCANTOKEN& t, const char* const* keywords) const {
    // The keyword array must end with a null pointer.
    for (; *keywords; ++keywords)
        if (IsWord(t, *keywords)) return true;
    return false;
}

bool KVPARSER::IsSymbol(const KVSCANTOKEN& t, const char* symbol) const {
    return t.code == 0 && t.kind == TOKEN_OPERATOR && Text(t) == symbol;
}

long KVPARSER::Fail(long code, long at, const char* file, long line) {
    pos = at;
    return SetError(code, file, line);
}

long KVPARSER::FailAhead(const KVSCANTOKEN& t, long code, const char* file, long line) {
    // A malformed token outranks the caller's code: an unclosed quote reports 403 at the token's
    // end, not "operator expected". Otherwise pos stays put, or goes to len when the text has
    // ended.
    if (t.code && !IsEnd(t)) return Fail(t.code, t.end, file, line);
    return Fail(code, IsEnd(t) ? len : pos, file, line);
}

long KVPARSER::FailAheadText(const KVSCANTOKEN& t, const char* message) {
    if (t.code && !IsEnd(t)) return PARSE_FAIL(t.code, t.end);
    if (IsEnd(t)) pos = len;
    // The message goes through "%s" so that a percent sign in it is not taken as a format.
    return SetErrorText("%s", message);
}

long KVPARSER::ExpectEnd(long code) {
    KVSCANTOKEN t = Peek();
    if (IsEnd(t)) return 0;
    return PARSE_FAIL_AHEAD(t, code);
}

long KVPARSER::NewNode(SYNTAXOWNER& out, std::string_view text) {
    SYNTAXTREE* node;
    // A string_view need not end in a zero byte, hence the temporary string. out is replaced only
    // after the node was made.
    if (long rc = NewSyntaxNode(node, std::string(text).c_str())) return rc;
    out.reset(node);
    return 0;
}
