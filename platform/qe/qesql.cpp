// The SQL rewriter: the library's dialects into the engine's SQL.
// Layer: platform/qe.
//
// Map of this file: the lexer; table references; the statement walk for
// SELECT, INSERT, UPDATE and DELETE; the parsers of CREATE and DROP; the
// reserved words.  Calls SQLite only to ask for its keywords.
#include "platform/qe/qesql.h"

#include <cstring>
#include <sqlite3.h>

#include "platform/qe/qedecimal.h"
#include "platform/qe/qevalue.h"

namespace qe {

namespace {

// ---------------------------------------------------------------- lexer

enum class Tok { End, Space, Word, Quoted, Bracket, String, Number, Op };

// A token is a half-open range [begin, end) of the source, not a copy of its text. The default
// kind End also stands for "no token yet" in prev_ and prev2_, which UnaryBefore relies on.
struct Token {
    Tok kind = Tok::End;
    size_t begin = 0, end = 0;
};

// Bytes from 0x80 up count as letters, so a name with non-ASCII characters stays one word whatever
// its encoding.
bool WordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool WordChar(unsigned char c) { return WordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }
// The range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return.
bool Blank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

Failure SyntaxError(const std::string& why) {
    return MakeFailure(QE_ERR_SYNTAX, "Syntax error in SQL statement: " + why + ".");
}

// Splits the text on demand: Next moves past one token, Peek looks ahead, and set_pos lets a
// caller go back or skip characters it has read itself. There is no state besides the position, so
// rewinding is enough to read a token again.
class Lexer {
public:
    explicit Lexer(const std::string& text) : s_(text) {}

    // The token at pos; false (with a failure) for an unclosed quote.
    bool Next(Token* t, Failure* failure) {
        t->begin = pos_;
        // At the end the position stays put, so further calls keep giving an empty End token.
        if (pos_ >= s_.size()) {
            t->kind = Tok::End;
            t->end = pos_;
            return true;
        }
        unsigned char c = static_cast<unsigned char>(s_[pos_]);
        // Comments count as blanks, and a whole run of blanks and comments becomes one Space
        // token. NextAfterBlanks depends on this: after one Space the next token cannot be
        // another.
        if (Blank(c) || (c == '-' && At(pos_ + 1) == '-') || (c == '/' && At(pos_ + 1) == '*')) {
            while (pos_ < s_.size()) {
                unsigned char d = static_cast<unsigned char>(s_[pos_]);
                if (Blank(d)) {
                    ++pos_;
                } else if (d == '-' && At(pos_ + 1) == '-') {
                    while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
                } else if (d == '/' && At(pos_ + 1) == '*') {
                    size_t close = s_.find("*/", pos_ + 2);
                    if (close == std::string::npos) {
                        *failure = SyntaxError("a comment is not closed");
                        return false;
                    }
                    pos_ = close + 2;
                } else {
                    break;
                }
            }
            t->kind = Tok::Space;
        } else if (WordStart(c)) {
            while (pos_ < s_.size() && WordChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            t->kind = Tok::Word;
        } else if (Digit(c) || (c == '.' && Digit(At(pos_ + 1)))) {
            while (Digit(At(pos_))) ++pos_;
            // A point needs no digits after it, so "1." is one number; ".5" comes in through the
            // test above.
            if (At(pos_) == '.') {
                ++pos_;
                while (Digit(At(pos_))) ++pos_;
            }
            // The exponent is taken only when a digit follows it, directly or after a sign. "2E-3"
            // is one number, while "2em" is the number 2 and the word em.
            if ((At(pos_) == 'e' || At(pos_) == 'E') &&
                (Digit(At(pos_ + 1)) || ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && Digit(At(pos_ + 2))))) {
                // Skips the letter and the character after it, a sign or the first digit; the loop
                // below takes the remaining digits.
                pos_ += 2;
                while (Digit(At(pos_))) ++pos_;
            }
            t->kind = Tok::Number;
        } else if (c == '\'' || c == '"' || c == '`') {
            // The token keeps its quotes and doubled quotes as written; UnquoteName and
            // TextOfDoubleQuoted take them off where the plain text is needed.
            if (!SkipQuoted(static_cast<char>(c), failure)) return false;
            t->kind = c == '\'' ? Tok::String : Tok::Quoted;
        } else if (c == '[') {
            // A bracketed name ends at the first ']', with no doubled form for a bracket inside
            // it.
            size_t close = s_.find(']', pos_);
            if (close == std::string::npos) {
                *failure = SyntaxError("a '[' has no ']'");
                return false;
            }
            pos_ = close + 1;
            t->kind = Tok::Bracket;
        } else {
            // These pairs become one token, so IsOp, which accepts single characters only, does
            // not take the "<" of "<=" for an operator of its own.
            static const char* pairs[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
            t->kind = Tok::Op;
            ++pos_;
            for (const char* p : pairs)
                if (c == static_cast<unsigned char>(p[0]) && At(pos_) == static_cast<unsigned char>(p[1])) {
                    ++pos_;
                    break;
                }
        }
        t->end = pos_;
        return true;
    }

    // The next token that is not blank, without moving.
    bool Peek(Token* t, Failure* failure) {
        // The position is put back on failure too, so Peek does not move the lexer in either case.
        size_t saved = pos_;
        bool ok;
        do {
            ok = Next(t, failure);
        } while (ok && t->kind == Tok::Space);
        pos_ = saved;
        return ok;
    }

    size_t pos() const { return pos_; }
    void set_pos(size_t p) { pos_ = p; }
    std::string Text(const Token& t) const { return s_.substr(t.begin, t.end - t.begin); }
    // Past the end this gives 0, which is no letter, digit, blank or quote, so look-ahead code
    // needs no bounds checks of its own.
    unsigned char At(size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }
    const std::string& source() const { return s_; }

private:
    bool SkipQuoted(char q, Failure* failure) {
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size()) {
                *failure = SyntaxError(std::string("a ") + (q == '\'' ? "string" : "quoted name") + " is not closed");
                return false;
            }
            if (s_[pos_] == q) {
                // A doubled quote stands for one quote character inside the text: 'it''s' is a
                // single token. At the last character At gives 0, so the closing quote is not
                // taken for half of a pair.
                if (At(pos_ + 1) == static_cast<unsigned char>(q)) {
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            ++pos_;
        }
    }

    // A reference, not a copy: the text must live as long as the lexer and must not change
    // meanwhile.
    const std::string& s_;
    size_t pos_ = 0;
};

// Only bare words match, so a quoted "FROM" or a bracketed [FROM] does not act as a keyword.
bool IsWord(const Lexer& lx, const Token& t, const char* word) {
    return t.kind == Tok::Word && EqualsNoCase(lx.Text(t), word);
}

bool IsOp(const Lexer& lx, const Token& t, char c) {
    return t.kind == Tok::Op && t.end - t.begin == 1 && lx.source()[t.begin] == c;
}

// The comparison is exact: callers pass the word in upper case, and the list must end with
// nullptr.
bool OneOf(const std::string& upper, const char* const* words) {
    for (const char* const* w = words; *w; ++w)
        if (upper == *w) return true;
    return false;
}

// Whether a "-" after this token is a sign rather than a subtraction: at the
// start, after an operator other than ")", or after a keyword that an operand
// follows.
bool UnaryBefore(const Lexer& lx, const Token& t) {
    static const char* const kBeforeOperand[] = {"SELECT", "WHERE", "AND",  "OR",     "NOT", "WHEN", "THEN",
                                                 "ELSE",   "LIKE",  "IS",   "CASE",   "ON",  "HAVING", "BETWEEN",
                                                 "DISTINCT", "ALL", "BY",   nullptr};
    // After "=" in "A = -1" the minus is a sign; after the word A in "A -1" it subtracts. End
    // means that no token came before.
    if (t.kind == Tok::End || (t.kind == Tok::Op && !IsOp(lx, t, ')'))) return true;
    return t.kind == Tok::Word && OneOf(UpperAscii(lx.Text(t)), kBeforeOperand);
}

// Words that end a FROM item: never read as an alias.
const char* const kNotAlias[] = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT",
                                 "INNER", "LEFT", "RIGHT", "OUTER", "CROSS", "NATURAL", "JOIN", "ON", "USING",
                                 "SET", "VALUES", "FOR", "WINDOW", "SELECT", "FROM", "AS", "DEFAULT", "OFFSET",
                                 nullptr};
// Words that close a FROM list.
const char* const kEndFrom[] = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT",
                                "WINDOW", "FOR", "SET", "VALUES", "RETURNING", nullptr};
// Reserved words of the engine that the program's SQL never uses as words
// but may well use as column names (a field named TABLE, INDEX, CHECK ...):
// in name position they are quoted.
const char* const kReservedNames[] = {"ADD", "ALTER", "AUTOINCREMENT", "CHECK", "COMMIT", "CONSTRAINT", "CREATE",
                                      "DEFERRABLE", "DROP", "FOREIGN", "INDEX", "NOTHING", "PRIMARY", "REFERENCES",
                                      "TABLE", "TO", "TRANSACTION", "UNIQUE", nullptr};
// These matter only inside the top select list, where a call to one of them makes a row that no
// longer stands for a single table row.
const char* const kAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT", nullptr};

// Whether a bracket token is a date-time literal: [dt'text'] where the text
// holds only what dates are written with (digits, blanks, - / : .), so that
// no quote inside can end the literal early.
bool IsDateLiteral(const std::string& token) {
    // Six characters is the shortest form, [dt'']. A shorter token could let one quote serve as
    // both the opening and the closing one.
    if (token.size() < 6 || (token[1] != 'd' && token[1] != 'D') || (token[2] != 't' && token[2] != 'T') ||
        token[3] != '\'' || token[token.size() - 2] != '\'')
        return false;
    // Runs over the text between the two quotes: from index 4 up to, but not including, the
    // closing quote at size - 2.
    for (size_t i = 4; i + 2 < token.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(token[i]);
        if (!Digit(c) && !std::strchr(" -/:.", c)) return false;
    }
    return true;
}

// Takes the quote character from the token itself, so it serves backquoted names as well as
// double-quoted text.
std::string TextOfDoubleQuoted(const std::string& token) {
    std::string inner;
    for (size_t i = 1; i + 1 < token.size(); ++i) {
        inner += token[i];
        // Skips the second half of a doubled quote, so "a""b" gives a"b. The bound i + 2 keeps the
        // closing quote from being read as that second half.
        if (token[i] == token[0] && i + 2 < token.size() && token[i + 1] == token[0]) ++i;
    }
    return inner;
}

// ---------------------------------------------------------------- the walk

class Rewriter {
public:
    // One object rewrites one statement. It keeps references to the text, the dialect and the
    // resolver and writes into *st and *f, so all of them must outlive Run.
    Rewriter(const std::string& text, const Dialect& d, TableResolver& r, SqlStatement* st, Failure* f)
        : lx_(text), d_(d), r_(r), st_(st), f_(f) {}

    bool Run();

private:
    // Returns false so that a caller can record the failure and leave in one statement; each
    // caller passes the false on up to Run.
    bool Fail(const Failure& f) {
        *f_ = f;
        return false;
    }
    bool Copy(const Token& t) {
        out_ += lx_.Text(t);
        return true;
    }
    bool CopySpaces();
    // The next token that is not blank, and the blanks before it.
    bool NextAfterBlanks(Token* t, std::string* blanks);
    bool ReadReference(bool forCreate, std::string* reference);
    bool TableItem(int depth);
    bool TableName(bool withAlias, int depth);
    bool ForUpdate();
    bool AtEnd();
    bool Walk();
    bool CreateTable();
    bool CreateIndex();
    bool DropTable();
    bool AlterTable();
    bool KeyColumns();
    bool NameToken(std::string* name);
    bool ExpectWord(const char* word);
    bool ExpectOp(char c);

    Lexer lx_;
    const Dialect& d_;
    TableResolver& r_;
    SqlStatement* st_;
    Failure* f_;
    // The rewritten text so far. selectListStart and selectListEnd are offsets into this string,
    // not into the source, so text before them must not change length later.
    std::string out_;
    // Count of parentheses open at the current token; 0 is the level of the statement itself.
    int depth_ = 0;
    // The innermost list is last. A comma or JOIN introduces a table only when the last depth
    // equals depth_.
    std::vector<int> fromDepths_;  // depths at which a FROM list is open
    bool topFromSeen_ = false;
    // Tables named by FROM lists at depth 0; singleTable needs exactly one.
    int topTables_ = 0;
    bool topOther_ = false;        // anything that makes the top SELECT not single-table
    bool inTopList_ = false;       // between the top SELECT and its FROM
    int caseDepth_ = 0;            // open CASE expressions (WHEN, THEN, ELSE are words only there)
    // Set by Walk alone: tokens that TableName and the other helpers consume do not show up here.
    Token prev_;                   // the last token that was not blank
    Token prev2_;                  // the one before it
};

// Moves past the token it returns; a caller that turns out not to want it must restore a position
// saved beforehand.
bool Rewriter::NextAfterBlanks(Token* t, std::string* blanks) {
    blanks->clear();
    if (!lx_.Next(t, f_)) return false;
    if (t->kind != Tok::Space) return true;
    *blanks = lx_.Text(*t);
    return lx_.Next(t, f_);
}

bool Rewriter::CopySpaces() {
    for (;;) {
        // The position is saved before each token so that the first one that is not blank is
        // handed back. Comments count as blanks and are copied along.
        size_t at = lx_.pos();
        Token t;
        if (!lx_.Next(&t, f_)) return false;
        if (t.kind != Tok::Space) {
            lx_.set_pos(at);
            return true;
        }
        Copy(t);
    }
}

// Reads a table reference at the current position.  With paths, the run of
// characters up to a blank, comma, parenthesis or semicolon; when the run
// names a path, later words may belong to it (a directory with blanks): the
// longest reading that names a table (or, to create, a directory) wins.
bool Rewriter::ReadReference(bool forCreate, std::string* reference) {
    Token t;
    // Peek has skipped the blanks, so t.begin is where the reference starts, although the lexer
    // has not moved yet.
    if (!lx_.Peek(&t, f_)) return false;
    // Without paths a reference is a name, quoted or not, and ".name" parts
    // after it (OWNER.NAME), kept as written.
    auto dotted = [&](size_t end) {
        while (lx_.At(end) == '.') {
            lx_.set_pos(end + 1);
            Token n;
            // Next, not Peek, so a blank after the period gives a Space token and fails: the parts
            // of OWNER.NAME must touch.
            if (!lx_.Next(&n, f_)) return false;
            if (n.kind != Tok::Word && n.kind != Tok::Quoted && n.kind != Tok::Bracket)
                return Fail(SyntaxError("a table name is incomplete"));
            end = n.end;
        }
        lx_.set_pos(end);
        *reference = lx_.source().substr(t.begin, end - t.begin);
        return true;
    };
    if (t.kind == Tok::Bracket || t.kind == Tok::Quoted) {
        // Where references can be paths, a quoted or bracketed token is the whole reference and
        // loses its quotes. Otherwise it may be one part of a dotted name, and its quotes stay.
        if (!d_.tablePaths) return dotted(t.end);
        lx_.set_pos(t.end);
        *reference = UnquoteName(lx_.Text(t));
        return true;
    }
    if (!d_.tablePaths) {
        if (t.kind != Tok::Word) return Fail(SyntaxError("a table name is missing"));
        return dotted(t.end);
    }
    // Paths.
    const std::string& s = lx_.source();
    // Paths are read character by character, because the lexer would split them at slashes, colons
    // and periods.
    size_t p = t.begin;
    auto runEnd = [&](size_t from) {
        size_t q = from;
        while (q < s.size() && !Blank(static_cast<unsigned char>(s[q])) && !std::strchr(",();", s[q])) ++q;
        return q;
    };
    size_t first = runEnd(p);
    // Nothing was read: the text ends here, or a comma, parenthesis or semicolon stands where the
    // name should be.
    if (first == p) return Fail(SyntaxError("a table name is missing"));
    // Each element is a possible end of the reference. The first is the end of the first run, and
    // each later one takes in one more word.
    std::vector<size_t> ends{first};
    std::string firstWord = s.substr(p, first - p);
    // Words are joined only to a run with a slash or backslash in it. In "orders o" the second
    // word is left to be read as the alias.
    if (firstWord.find_first_of("/\\") != std::string::npos) {
        size_t q = first;
        // At most seven further words are tried, and only across spaces: a tab or a line break
        // ends the path.
        while (ends.size() < 8 && q < s.size() && s[q] == ' ') {
            size_t w = q;
            while (w < s.size() && s[w] == ' ') ++w;
            size_t e = runEnd(w);
            if (e == w) break;
            ends.push_back(e);
            q = e;
        }
    }
    size_t chosen = first;
    // Goes from the longest reading down. For "/data/my files/orders o" it asks about the text
    // with "o" first, then about "/data/my files/orders". Index 0 is not asked about: it is the
    // fallback, and for a table that must exist the resolver then reports the failure.
    for (size_t i = ends.size(); i-- > 1;) {
        std::string candidate = s.substr(p, ends[i] - p);
        // A table about to be created does not exist yet, so the resolver is asked whether it
        // could be created there.
        if (forCreate ? r_.CanCreate(candidate) : r_.TableExists(candidate)) {
            chosen = ends[i];
            break;
        }
    }
    // Continues right behind the chosen reading; an alias or keyword tried as part of the path is
    // read again as a token.
    lx_.set_pos(chosen);
    *reference = s.substr(p, chosen - p);
    return true;
}

// A table name in FROM, JOIN, INTO or UPDATE, resolved, with its alias.
bool Rewriter::TableName(bool withAlias, int depth) {
    if (!CopySpaces()) return false;
    std::string reference, engine;
    if (!ReadReference(false, &reference)) return false;
    // The resolver turns the reference into the name the engine knows, and only that name goes
    // into the output.
    if (!r_.ResolveTable(reference, &engine, f_)) return false;
    out_ += engine;
    std::string alias;
    if (withAlias) {
        // Saved so that a word which is no alias goes back to Walk together with the blanks before
        // it.
        size_t at = lx_.pos();
        std::string spaces;
        Token t;
        if (!NextAfterBlanks(&t, &spaces)) return false;
        bool as = IsWord(lx_, t, "AS");
        if (as) {
            std::string more;
            Token n;
            // After AS the kNotAlias list is not consulted, so even a keyword is accepted as the
            // alias.
            if (!NextAfterBlanks(&n, &more)) return false;
            if (n.kind != Tok::Word && n.kind != Tok::Quoted && n.kind != Tok::Bracket)
                return Fail(SyntaxError("AS is not followed by an alias"));
            out_ += spaces + "AS" + more + lx_.Text(n);
            alias = lx_.Text(n);
        } else if ((t.kind == Tok::Word && !OneOf(UpperAscii(lx_.Text(t)), kNotAlias)) || t.kind == Tok::Bracket ||
                   (t.kind == Tok::Quoted && !d_.doubleQuotedStrings)) {
            // An alias without AS is copied as written. A double-quoted token counts as one only
            // in dialects where double quotes do not mark strings.
            out_ += spaces + lx_.Text(t);
            alias = lx_.Text(t);
        } else {
            lx_.set_pos(at);
        }
    }
    // Only tables of the top SELECT are recorded. A second table overwrites the first, so these
    // three fields describe the statement only when singleTable is set.
    if (depth == 0 && st_->kind == SqlKind::Select) {
        ++topTables_;
        st_->table = engine;
        // Columns are qualified by the alias when there is one: for "orders o" the correlation is
        // o and fromItem is "orders o". Quotes around the alias are kept.
        st_->correlation = alias.empty() ? engine : alias;
        st_->fromItem = alias.empty() ? engine : engine + " " + alias;
    }
    return true;
}

// One item of a FROM list: a table, or a parenthesised subquery.
bool Rewriter::TableItem(int depth) {
    if (!CopySpaces()) return false;
    Token t;
    if (!lx_.Peek(&t, f_)) return false;
    if (IsOp(lx_, t, '(')) {
        // The parenthesis is not consumed. Walk copies it and goes into the subquery, whose own
        // FROM opens a list one level deeper.
        if (depth == 0) topOther_ = true;
        return true;
    }
    return TableName(true, depth);
}

bool Rewriter::AtEnd() {
    for (;;) {
        Token t;
        if (!lx_.Next(&t, f_)) return false;
        if (t.kind == Tok::End) return true;
        // Blanks, comments and semicolons after the statement are accepted and dropped, since
        // nothing read here reaches out_.
        if (t.kind == Tok::Space || IsOp(lx_, t, ';')) continue;
        return Fail(MakeFailure(QE_ERR_UNSUPPORTED, "Only one SQL statement can be run at a time."));
    }
}

// FOR UPDATE [OF column, ...] at the end of a SELECT: taken off.
bool Rewriter::ForUpdate() {
    // Walk calls this before copying FOR, so no part of the clause is in out_. The result is in
    // forUpdate and forUpdateColumns instead.
    Token t;
    if (!lx_.Peek(&t, f_)) return false;
    if (!IsWord(lx_, t, "UPDATE")) return Fail(SyntaxError("FOR is not followed by UPDATE"));
    lx_.set_pos(t.end);
    st_->forUpdate = true;
    if (!lx_.Peek(&t, f_)) return false;
    if (IsWord(lx_, t, "OF")) {
        lx_.set_pos(t.end);
        for (;;) {
            std::string name;
            if (!NameToken(&name)) return false;
            // A qualified column (A.NAME) keeps its last part.
            while (lx_.At(lx_.pos()) == '.') {
                lx_.set_pos(lx_.pos() + 1);
                // Each part overwrites name, so A.B.NAME leaves NAME. NameToken has already taken
                // off its quotes.
                if (!NameToken(&name)) return false;
            }
            st_->forUpdateColumns.push_back(name);
            if (!lx_.Peek(&t, f_)) return false;
            if (!IsOp(lx_, t, ',')) break;
            lx_.set_pos(t.end);
        }
    }
    while (!out_.empty() && Blank(static_cast<unsigned char>(out_.back()))) out_.pop_back();
    // The clause must be the last thing in the statement; anything but blanks and semicolons after
    // it is a failure.
    return AtEnd();
}

// SELECT, INSERT, UPDATE and DELETE: tokens are copied, with table
// references resolved and the dialect's forms turned into the engine's.
bool Rewriter::Walk() {
    bool first = true;
    bool afterTopSelect = false;  // right after the top SELECT keyword
    for (;;) {
        Token t;
        if (!lx_.Next(&t, f_)) return false;
        if (t.kind == Tok::End) break;
        // Blanks are copied before prev_ is touched, so "A . B" still shows the period as the
        // token before B.
        if (t.kind == Tok::Space) {
            Copy(t);
            continue;
        }
        std::string text = lx_.Text(t);
        std::string upper = t.kind == Tok::Word ? UpperAscii(text) : std::string();
        // prev_ and prev2_ move on at once, so the branches below can leave early. They look back
        // through these two copies, which still describe the tokens before t.
        Token before = prev_;
        Token beforeThat = prev2_;
        prev2_ = prev_;
        prev_ = t;
        if (afterTopSelect) {
            afterTopSelect = false;
            if (upper == "DISTINCT") topOther_ = true;
            // The offset is taken before the token is copied, so it points at the first item of
            // the list. ALL keeps the flag set for the token behind it. After DISTINCT the start
            // is not set, and topOther_ rules out singleTable.
            if (upper != "ALL" && upper != "DISTINCT") st_->selectListStart = out_.size();
            else afterTopSelect = upper == "ALL";
        }
        if (first) {
            first = false;
            Copy(t);
            if (upper == "SELECT") {
                inTopList_ = true;
                afterTopSelect = true;
            } else if (upper == "INSERT") {
                // INSERT [OR action] INTO table
                for (;;) {
                    if (!CopySpaces()) return false;
                    Token n;
                    if (!lx_.Next(&n, f_)) return false;
                    // Words between INSERT and INTO, such as OR REPLACE, are copied without being
                    // checked; a token of another kind fails.
                    if (n.kind != Tok::Word) return Fail(SyntaxError("INSERT is not followed by INTO"));
                    Copy(n);
                    if (IsWord(lx_, n, "INTO")) break;
                }
                // No alias is looked for: the word or parenthesis after the table begins the
                // column list or the values.
                if (!TableName(false, 0)) return false;
            } else if (upper == "UPDATE") {
                Token n;
                if (!lx_.Peek(&n, f_)) return false;
                // In UPDATE OR action, both words are copied before the table name is read;
                // otherwise OR would be taken for the table.
                if (IsWord(lx_, n, "OR")) {
                    if (!CopySpaces() || !lx_.Next(&n, f_)) return false;
                    Copy(n);
                    if (!CopySpaces()) return false;
                    if (!lx_.Next(&n, f_)) return false;
                    Copy(n);
                }
                if (!TableName(true, 1)) return false;
            }
            continue;
        }
        switch (t.kind) {
        case Tok::Op:
            if (IsOp(lx_, t, '(')) {
                ++depth_;
                Copy(t);
            } else if (IsOp(lx_, t, ')')) {
                if (depth_ == 0) return Fail(SyntaxError("a ')' has no '('"));
                while (!fromDepths_.empty() && fromDepths_.back() >= depth_) fromDepths_.pop_back();
                // Lowered only after the FROM lists of this level are closed, so the comma after a
                // subquery belongs to the list around it.
                --depth_;
                Copy(t);
            } else if (IsOp(lx_, t, ';')) {
                if (depth_ != 0) return Fail(SyntaxError("a '(' has no ')'"));
                // The semicolon itself is not copied, and more text behind it is refused.
                return AtEnd();
            } else if (IsOp(lx_, t, ',')) {
                Copy(t);
                // In "FROM a, (SELECT f(x, y) FROM b), c" the comma after a is at depth 0, where a
                // list is open, so a table item follows. The comma in f(x, y) is at depth 2 with
                // the innermost list at 0 and is merely copied. The one before c is back at depth
                // 0.
                if (!fromDepths_.empty() && fromDepths_.back() == depth_) {
                    if (depth_ == 0) topOther_ = true;
                    if (!TableItem(depth_)) return false;
                }
            } else {
                Copy(t);
            }
            break;
        case Tok::Word: {
            // Names: after a "." always; reserved words where they cannot be
            // words (not before "(", ORDER and GROUP without BY, WHEN, THEN
            // and ELSE outside CASE).
            if (IsOp(lx_, before, '.')) {
                // Quoted whatever the word is, so A.ORDER or A.FROM names a column and does not
                // reach the keyword tests below.
                out_ += QuoteIdentifier(text);
                break;
            }
            // WHEN, THEN and ELSE are keywords only while this count is above zero; END lowers it
            // and does not take it below zero.
            if (upper == "CASE") ++caseDepth_;
            if (upper == "END" && caseDepth_ > 0) --caseDepth_;
            // Only a parenthesis directly behind the word counts as a call; with a blank between
            // them, a reserved word is treated as a name.
            bool call = lx_.At(t.end) == '(';
            bool name = !call && OneOf(upper, kReservedNames);
            if (!call && caseDepth_ == 0 && (upper == "WHEN" || upper == "THEN" || upper == "ELSE")) name = true;
            if (!call && (upper == "ORDER" || upper == "GROUP")) {
                Token n;
                if (!lx_.Peek(&n, f_)) return false;
                // Needs a look at the next token: ORDER BY is the clause, while ORDER followed by
                // anything else is a column of that name.
                name = !IsWord(lx_, n, "BY");
            }
            if (name) {
                out_ += QuoteIdentifier(text);
                break;
            }
            if (upper == "FROM") {
                // inTopList_ is cleared here, so a FROM after UNION does not move the end of the
                // list. A FROM inside parentheses is at a greater depth and is passed over.
                if (depth_ == 0 && inTopList_) {
                    st_->selectListEnd = out_.size();
                    inTopList_ = false;
                    topFromSeen_ = true;
                }
                Copy(t);
                // Pushed before the first item is read, so that commas and joins after it are
                // recognised as part of this list.
                fromDepths_.push_back(depth_);
                if (!TableItem(depth_)) return false;
            } else if (upper == "JOIN" && !fromDepths_.empty() && fromDepths_.back() == depth_) {
                if (depth_ == 0) topOther_ = true;
                Copy(t);
                if (!TableItem(depth_)) return false;
            } else if (upper == "FOR" && depth_ == 0 && st_->kind == SqlKind::Select) {
                // The rest of the statement belongs to ForUpdate, so its result is the result of
                // the walk.
                return ForUpdate();
            } else if (upper == "USER" && d_.userKeyword && !IsOp(lx_, before, '.') && lx_.At(t.end) != '.' &&
                       lx_.At(t.end) != '(') {
                out_ += QuoteLiteral(r_.UserName());
            } else {
                // ON is not among these words: in "FROM a JOIN b ON a.x = b.x, c" the list is
                // still open at the comma, and c is resolved as a table.
                if (OneOf(upper, kEndFrom) && !fromDepths_.empty() && fromDepths_.back() == depth_)
                    fromDepths_.pop_back();
                // ORDER gets here only when BY follows, or when a parenthesis touches it; as a
                // column name it was quoted above.
                if (depth_ == 0 && upper == "ORDER") st_->orderBy = true;
                if (depth_ == 0 && (upper == "GROUP" || upper == "HAVING" || upper == "UNION" ||
                                    upper == "INTERSECT" || upper == "EXCEPT"))
                    topOther_ = true;
                // inTopList_ does not look at the depth, so an aggregate in a subquery of the
                // select list also rules out singleTable.
                if (inTopList_ && (OneOf(upper, kAggregates) || upper == "OVER")) {
                    Token n;
                    if (!lx_.Peek(&n, f_)) return false;
                    // An aggregate's name counts only with a parenthesis behind it, blanks
                    // allowed, so a column named MAX does no harm.
                    if (IsOp(lx_, n, '(') || upper == "OVER") topOther_ = true;
                }
                Copy(t);
            }
            break;
        }
        case Tok::Quoted:
            // Where double quotes mark strings, the text becomes an ordinary string literal. A
            // backquoted token remains a name.
            if (d_.doubleQuotedStrings && text[0] == '"')
                out_ += QuoteLiteral(TextOfDoubleQuoted(text));
            else
                Copy(t);
            break;
        // In [dt'2001-02-03'], 16 characters long, the 12 from index 3 on are the text with both
        // its quotes, ready to be copied as a string literal.
        case Tok::Bracket:
            // [dt'...']: a date-time literal; its text is the engine's literal.
            // Any other bracket is a name, also one that merely begins and
            // ends like a literal ([dt'1'OR'1']).
            if (IsDateLiteral(text))
                out_ += text.substr(3, text.size() - 4);
            else
                Copy(t);
            break;
        case Tok::Number:
            // A number the engine would hold as a double only in part goes
            // in as its text, which decimal columns keep digit for digit and
            // compare by value; a minus sign before it joins it.
            if (LiteralNeedsText(text.data(), text.size())) {
                // Only a sign joins the number. In "A - n" the minus subtracts and must stay
                // outside the quotes.
                if (IsOp(lx_, before, '-') && UnaryBefore(lx_, beforeThat)) {
                    // Cuts the output from the last minus to the end, so blanks between sign and
                    // number go too: "- n" becomes '-n'.
                    out_.erase(out_.rfind('-'));
                    text.insert(0, "-");
                }
                out_ += QuoteLiteral(text);
            } else {
                Copy(t);
            }
            break;
        default: Copy(t); break;
        }
    }
    // Reached at the end of the text; a statement that ends in a semicolon had the same check made
    // there.
    if (depth_ != 0) return Fail(SyntaxError("a '(' has no ')'"));
    return true;
}

// ---------------------------------------------------------------- CREATE and DROP

bool Rewriter::NameToken(std::string* name) {
    Token t;
    do {
        if (!lx_.Next(&t, f_)) return false;
    } while (t.kind == Tok::Space);
    // Any bare word is accepted, keywords included, so a column may be named DATE or INDEX without
    // quotes.
    if (t.kind != Tok::Word && t.kind != Tok::Quoted && t.kind != Tok::Bracket)
        return Fail(SyntaxError("a name is missing"));
    *name = UnquoteName(lx_.Text(t));
    return true;
}

bool Rewriter::ExpectWord(const char* word) {
    Token t;
    do {
        if (!lx_.Next(&t, f_)) return false;
    } while (t.kind == Tok::Space);
    // The token is consumed whether it matches or not; on a mismatch the whole rewrite fails, so
    // nothing has to be put back.
    if (!IsWord(lx_, t, word)) return Fail(SyntaxError(std::string(word) + " is missing"));
    return true;
}

bool Rewriter::ExpectOp(char c) {
    Token t;
    do {
        if (!lx_.Next(&t, f_)) return false;
    } while (t.kind == Tok::Space);
    if (!IsOp(lx_, t, c)) return Fail(SyntaxError(std::string("'") + c + "' is missing"));
    return true;
}

// CREATE TABLE name (column type [(p[,s])] [NOT NULL], ...)
bool Rewriter::CreateTable() {
    // Blanks go to out_, but Run uses out_ only after Walk. For CREATE, DROP and ALTER the result
    // is in the fields of *st_, and sql stays as RewriteSql initialised it.
    if (!CopySpaces()) return false;
    if (!ReadReference(true, &st_->target)) return false;
    if (!ExpectOp('(')) return false;
    for (;;) {
        ColumnDef c;
        if (!NameToken(&c.name)) return false;
        Token t;
        std::string type;
        // Collects the words of a type in upper case with one blank between them, and stops in
        // front of a word that begins a constraint. It runs before and after the parentheses:
        // "char(10) for bit data" gives CHAR FOR BIT DATA with precision 10.
        auto typeWords = [&](std::string* into) {
            for (;;) {
                if (!lx_.Peek(&t, f_)) return false;
                if (t.kind != Tok::Word) return true;
                std::string u = UpperAscii(lx_.Text(t));
                if (u == "NOT" || u == "NULL" || u == "PRIMARY" || u == "UNIQUE" || u == "DEFAULT" ||
                    u == "CONSTRAINT" || u == "REFERENCES" || u == "CHECK")
                    return true;
                lx_.set_pos(t.end);
                *into += (into->empty() ? "" : " ") + u;
            }
        };
        if (!typeWords(&type)) return false;
        if (type.empty()) return Fail(SyntaxError("the column '" + c.name + "' has no type"));
        if (!lx_.Peek(&t, f_)) return false;
        if (IsOp(lx_, t, '(')) {
            lx_.set_pos(t.end);
            // DECIMAL(15,2) fills precision with 15 and scale with 2. CHAR(10) fills precision
            // alone and leaves scale at its default.
            int* numbers[] = {&c.precision, &c.scale};
            for (int k = 0; k < 2; ++k) {
                if (!lx_.Peek(&t, f_)) return false;
                // Digits only, so no sign, point or exponent. At most nine of them keep the value
                // up to 999999999, which std::stoi can hold in an int.
                if (t.kind != Tok::Number || lx_.Text(t).find_first_not_of("0123456789") != std::string::npos ||
                    lx_.Text(t).size() > 9)
                    return Fail(SyntaxError("the column '" + c.name + "' has no whole number in its type"));
                lx_.set_pos(t.end);
                *numbers[k] = std::stoi(lx_.Text(t));
                if (!lx_.Peek(&t, f_)) return false;
                lx_.set_pos(t.end);
                if (IsOp(lx_, t, ')')) break;
                // A comma after the second number would start a third, which no type here takes.
                if (!IsOp(lx_, t, ',') || k == 1)
                    return Fail(SyntaxError("the type of '" + c.name + "' is not closed"));
            }
            std::string more;
            if (!typeWords(&more)) return false;
            if (!more.empty()) type += " " + more;
        }
        c.type = type;
        // NULL and NOT NULL may follow in any order or number; a plain NULL is read and changes
        // nothing.
        for (;;) {
            if (!lx_.Peek(&t, f_)) return false;
            if (IsWord(lx_, t, "NOT")) {
                lx_.set_pos(t.end);
                if (!ExpectWord("NULL")) return false;
                c.notNull = true;
            } else if (IsWord(lx_, t, "NULL")) {
                lx_.set_pos(t.end);
            } else {
                break;
            }
        }
        st_->columns.push_back(c);
        if (!lx_.Peek(&t, f_)) return false;
        lx_.set_pos(t.end);
        if (IsOp(lx_, t, ')')) break;
        // This is also where PRIMARY, DEFAULT and the other words that end a type arrive: as
        // column constraints they fail with this message.
        if (!IsOp(lx_, t, ','))
            return Fail(SyntaxError("the column '" + c.name + "' is followed by '" + lx_.Text(t) + "'"));
    }
    return AtEnd();
}

// CREATE [UNIQUE] INDEX name ON table (column [ASC|DESC], ...)
bool Rewriter::CreateIndex() {
    // The index name is a single token; whether the index is unique was already noted by Run.
    if (!NameToken(&st_->indexName)) return false;
    if (!ExpectWord("ON")) return false;
    if (!CopySpaces()) return false;
    // The table is read but not resolved: target holds the reference, and ResolveTable is not
    // called for it.
    if (!ReadReference(false, &st_->target)) return false;
    return KeyColumns() && AtEnd();
}

// (column [ASC|DESC], ...) of an index or key.
bool Rewriter::KeyColumns() {
    if (!ExpectOp('(')) return false;
    for (;;) {
        std::string col;
        if (!NameToken(&col)) return false;
        Token t;
        if (!lx_.Peek(&t, f_)) return false;
        bool desc = false;
        if (IsWord(lx_, t, "DESC") || IsWord(lx_, t, "ASC")) {
            desc = IsWord(lx_, t, "DESC");
            lx_.set_pos(t.end);
            if (!lx_.Peek(&t, f_)) return false;
        }
        // indexColumns and descending grow together, so the same index in both describes one key
        // column. Without ASC or DESC the column is ascending.
        st_->indexColumns.push_back(col);
        st_->descending.push_back(desc);
        lx_.set_pos(t.end);
        if (IsOp(lx_, t, ')')) return true;
        if (!IsOp(lx_, t, ','))
            return Fail(SyntaxError("the key column '" + col + "' is followed by '" + lx_.Text(t) + "'"));
    }
}

// ALTER TABLE table [ADD] [CONSTRAINT name] PRIMARY KEY|UNIQUE (columns)
bool Rewriter::AlterTable() {
    if (!CopySpaces()) return false;
    if (!ReadReference(false, &st_->target)) return false;
    Token t;
    if (!lx_.Peek(&t, f_)) return false;
    // t holds the next unread token throughout: each optional part that is present is consumed and
    // then the one after it is looked at.
    if (IsWord(lx_, t, "ADD")) {
        lx_.set_pos(t.end);
        if (!lx_.Peek(&t, f_)) return false;
    }
    if (IsWord(lx_, t, "CONSTRAINT")) {
        lx_.set_pos(t.end);
        if (!NameToken(&st_->indexName)) return false;
        if (!lx_.Peek(&t, f_)) return false;
    }
    // Whatever the optional parts were, t is now the word that names the kind of key.
    lx_.set_pos(t.end);
    if (IsWord(lx_, t, "PRIMARY")) {
        if (!ExpectWord("KEY")) return false;
        // A primary key is also marked unique, so code that looks at unique alone covers both
        // kinds.
        st_->primaryKey = st_->unique = true;
    } else if (IsWord(lx_, t, "UNIQUE")) {
        st_->unique = true;
    } else {
        return Fail(MakeFailure(QE_ERR_UNSUPPORTED, "Only keys can be added with ALTER TABLE (PRIMARY KEY, UNIQUE)."));
    }
    return KeyColumns() && AtEnd();
}

bool Rewriter::DropTable() {
    if (!CopySpaces()) return false;
    if (!ReadReference(false, &st_->target)) return false;
    return AtEnd();
}

bool Rewriter::Run() {
    Token t;
    if (!lx_.Peek(&t, f_)) return false;
    // Empty when the statement does not begin with a word; the message below then shows the token
    // as written.
    std::string first = t.kind == Tok::Word ? UpperAscii(lx_.Text(t)) : std::string();
    Failure unsupported;
    unsupported.native = QE_ERR_UNSUPPORTED;
    unsupported.message = "The statement '" + (first.empty() ? lx_.Text(t) : first) +
                          "' is not one this data source runs (SELECT, INSERT, UPDATE, DELETE, CREATE TABLE, "
                          "CREATE INDEX, DROP TABLE, ALTER TABLE).";
    // These statements are parsed into fields rather than rewritten as text, so they do not go
    // through Walk.
    if (first == "CREATE" || first == "DROP" || first == "ALTER") {
        lx_.set_pos(t.end);
        Token n;
        if (!lx_.Peek(&n, f_)) return false;
        std::string second = n.kind == Tok::Word ? UpperAscii(lx_.Text(n)) : std::string();
        lx_.set_pos(n.end);
        if (first == "DROP" || first == "ALTER") {
            if (second != "TABLE") return Fail(unsupported);
            st_->kind = first == "DROP" ? SqlKind::DropTable : SqlKind::AlterTable;
            return first == "DROP" ? DropTable() : AlterTable();
        }
        if (second == "TABLE") {
            st_->kind = SqlKind::CreateTable;
            return CreateTable();
        }
        if (second == "UNIQUE") {
            // UNIQUE must be followed by INDEX; once that is read, the statement continues like a
            // plain CREATE INDEX.
            st_->unique = true;
            if (!ExpectWord("INDEX")) return false;
            second = "INDEX";
        }
        if (second != "INDEX") return Fail(unsupported);
        st_->kind = SqlKind::CreateIndex;
        return CreateIndex();
    }
    // The kind must be set before Walk, because TableName and the handling of FOR ask for it. The
    // verb was only peeked at, so Walk reads it again and copies it.
    if (first == "SELECT") st_->kind = SqlKind::Select;
    else if (first == "INSERT") st_->kind = SqlKind::Insert;
    else if (first == "UPDATE") st_->kind = SqlKind::Update;
    else if (first == "DELETE") st_->kind = SqlKind::Delete;
    else if (t.kind == Tok::End) return Fail(SyntaxError("the statement is empty"));
    else return Fail(unsupported);
    if (!Walk()) return false;
    while (!out_.empty() && Blank(static_cast<unsigned char>(out_.back()))) out_.pop_back();
    st_->sql = out_;
    if (st_->kind == SqlKind::Select) {
        // Without a FROM the list runs to the end of the text, as in SELECT 1. This comes after
        // the trimming above, so the offset stays within sql.
        if (!topFromSeen_) st_->selectListEnd = out_.size();
        // True only for one named table at the top level with no join, subquery in FROM, DISTINCT,
        // grouping, set operation, aggregate or OVER.
        st_->singleTable = topFromSeen_ && topTables_ == 1 && !topOther_;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- reserved words

namespace {
// Words that DB2/2 or Oracle7 reserve, or that mean a value there (USER,
// SYSDATE, ROWNUM), beyond the engine's own keywords.
const char* const kDialectWords[] = {
    "ACCESS", "AUDIT", "CHAR", "CHARACTER", "CLUSTER", "COMMENT", "COMPRESS", "CONNECT", "COUNT", "CURSOR",
    "DATE", "DAY", "DAYS", "DEC", "DECIMAL", "DOUBLE", "FALSE", "FETCH", "FILE", "FLOAT", "GRANT", "HOUR", "HOURS",
    "IDENTIFIED", "INCREMENT", "INITIAL", "INTEGER", "LEVEL", "LOCK", "LONG", "MAXEXTENTS", "MICROSECOND",
    "MICROSECONDS", "MINUS", "MINUTE", "MINUTES", "MLSLABEL", "MODE", "MODIFY", "MONTH", "MONTHS", "NOAUDIT",
    "NOCOMPRESS", "NOWAIT", "NUMBER", "OFFLINE", "ONLINE", "OPTION", "PCTFREE", "PRIOR", "PRIVILEGES",
    "PROCEDURE", "PUBLIC", "RAW", "RESOURCE", "REVOKE", "ROWID", "ROWLABEL", "ROWNUM", "SCHEMA", "SECOND",
    "SECONDS", "SESSION", "SHARE", "SIZE", "SMALLINT", "SOME", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE",
    "TIME", "TIMESTAMP", "TIMEZONE", "TRUE", "UID", "USER", "VALIDATE", "VARCHAR", "VARCHAR2", "WHENEVER",
    "YEAR", "YEARS", nullptr};
} // namespace

bool IsReservedWord(const std::string& word) {
    // Longer words are taken as not reserved without asking the engine; the bound also keeps the
    // cast to int in range.
    if (word.empty() || word.size() > 40) return false;
    // SQLite is asked for its own keywords, so the answer follows the library in use; it compares
    // without regard to case.
    if (sqlite3_keyword_check(word.data(), static_cast<int>(word.size()))) return true;
    return OneOf(UpperAscii(word), kDialectWords);
}

std::string UnquoteName(const std::string& name) {
    // Brackets are just cut off, matching the lexer, which knows no doubled form for them.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') return name.substr(1, name.size() - 2);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '`') && name.back() == name.front())
        return TextOfDoubleQuoted(name);
    // A name without a matching pair of quotes comes back unchanged, so passing a plain name
    // through is harmless.
    return name;
}

bool RewriteSql(const std::string& text, const Dialect& dialect, TableResolver& resolver, SqlStatement* out,
                Failure* failure) {
    *out = SqlStatement();
    // *out was reset first, so nothing from an earlier statement remains. When Run returns false,
    // *out may be partly filled and only *failure is meaningful.
    Rewriter r(text, dialect, resolver, out, failure);
    return r.Run();
}

} // namespace qe
