// The statement grammar: SELECT, INSERT ... SELECT, UPDATE and DELETE into
// chains of clause nodes; FindClause, IsClauseKeyword and the parser's test
// entry.  Layer: data; calls foundation.
//
// Every expression inside a statement is read by the condition grammar of
// parse.cpp.  A clause node is put above the chain built so far, which
// becomes its left child; its body is its right child.
#include <string>

#include "data/parser.h"
#include "foundation/errors.h"

namespace {

// Words that end a table list. TableEntry also tests them, so none can be an alias; the table name
// itself is not tested, which lets "from order where" name a table order.
const char* const kTableListEnd[] = {"SET", "WHERE", "GROUP", "HAVING", "ORDER", nullptr};
const char* const kJoinWords[] = {"JOIN", "INNER", "LEFT", "RIGHT", "OUTER", nullptr};
const char* const kAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", nullptr};
const char* const kSortWords[] = {"ASC", "DESC", nullptr};
// What may follow each clause of a SELECT.
const char* const kAfterWhere[] = {"GROUP", "HAVING", "ORDER", nullptr};
const char* const kAfterGroupBy[] = {"HAVING", "ORDER", nullptr};
const char* const kAfterHaving[] = {"ORDER", nullptr};
// GROUP BY and ORDER BY are held with one blank, the form ExpressionList gives its clause node.
const char* const kClauseKeywords[] = {"SELECT", "INTO",   "SET",      "FROM",
                                       "WHERE",  "GROUP BY", "HAVING", "ORDER BY", nullptr};

} // namespace

// Peek leaves the token in place, so each method called here reads its own keyword again. Select
// builds straight into out and may leave part of a chain there on failure; the other three hand
// theirs over once complete.
long KVPARSER::Statement(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    if (IsWord(t, "SELECT")) return Select(out, true);
    if (IsWord(t, "INSERT")) return Insert(out);
    if (IsWord(t, "UPDATE")) return Update(out);
    if (IsWord(t, "DELETE")) return Delete(out);
    return PARSE_FAIL_AHEAD(t, ERR_STATEMENT_EXPECTED);
}

// chain: the clauses before SELECT (INSERT's INTO chain), or empty.  A SELECT
// inside an INSERT has no INTO of its own: the statement's destination is
// the INSERT's.
long KVPARSER::Select(SYNTAXOWNER& chain, bool intoAllowed) {
    KVSCANTOKEN t = Peek();
    if (!IsWord(t, "SELECT")) return PARSE_FAIL_AHEAD(t, ERR_SELECT_EXPECTED);
    SYNTAXOWNER select;
    if (long rc = TakeNode(select, t)) return rc;
    if (chain) {
        if (long rc = AttachLeft(chain, select.get())) return rc;
    }
    chain = std::move(select);
    // The item list hangs to the right of SELECT, or of DISTINCT when that word is present: SELECT
    // DISTINCT a gives SELECT, on its right DISTINCT, and on the right of that the list.
    SYNTAXTREE* listParent = chain.get();
    t = Peek();
    if (IsWord(t, "DISTINCT")) {
        SYNTAXOWNER distinct;
        if (long rc = TakeNode(distinct, t)) return rc;
        listParent = distinct.get();
        if (long rc = AttachRight(distinct, chain.get())) return rc;
        t = Peek();
    }
    // Caught here so that the missing column is reported, rather than FROM being read as the first
    // item.
    if (IsWord(t, "FROM")) return PARSE_FAIL_AHEAD(t, ERR_COLUMN_NAME_EXPECTED);
    KVLISTBUILDER items;
    std::string_view comma;
    do {
        SYNTAXOWNER item;
        if (long rc = SelectItem(item)) return rc;
        if (long rc = items.Add(item, comma)) return rc;
    } while (TakeComma(comma));
    if (long rc = AttachRight(items.list, listParent)) return rc;

    if (intoAllowed && IsWord(Peek(), "INTO")) {
        if (long rc = Into(chain)) return rc;
    }
    // Each clause is optional but the order is fixed, since the words are tested once, in
    // sequence. SELECT a FROM t WHERE b ORDER BY c ends with ORDER BY on top and WHERE, FROM and
    // SELECT down its left side.
    t = Peek();
    if (IsWord(t, "FROM")) {
        SYNTAXOWNER from;
        if (long rc = TakeNode(from, t)) return rc;
        if (long rc = TableList(from)) return rc;
        if (long rc = PutAbove(from, chain)) return rc;
    }
    if (IsWord(Peek(), "WHERE")) {
        if (long rc = Where(chain, kAfterWhere)) return rc;
    }
    if (IsWord(Peek(), "GROUP")) {
        if (long rc = GroupBy(chain)) return rc;
    }
    if (IsWord(Peek(), "HAVING")) {
        if (long rc = Where(chain, kAfterHaving)) return rc;
    }
    if (IsWord(Peek(), "ORDER")) {
        if (long rc = OrderBy(chain)) return rc;
    }
    // Whatever is left is no clause of the statement: refused rather than
    // dropped, so that a stored query never loses part of its text.
    return ExpectEnd(ERR_CLAUSE_EXPECTED);
}

long KVPARSER::SelectItem(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    KVSCANTOKEN next = PeekAfter(t);
    if (IsAnyWord(t, kAggregates) && IsSymbol(next, "(")) {
        // Kept before Aggregate moves pos, so that a second reading can begin at the function's
        // name.
        const long start = pos;
        if (long rc = Aggregate(out)) return rc;
        // An aggregate that an operator follows is part of an expression
        // (SUM(x) * 2): the item is read again as one.
        OPERATOR op;
        if (PeekOperator(op)) {
            out.reset();
            pos = start;
            if (long rc = Condition(out)) return rc;
        }
    } else if (IsName(t) && IsSymbol(next, ".") && IsSymbol(PeekAfter(next), "*")) {
        // Taking the star passes the name and the dot too. The text is rebuilt from the name, so
        // blanks around the dot do not reach the node.
        KVSCANTOKEN star = PeekAfter(next);
        Take(star);
        std::string all(Text(t));
        all += ".*";
        if (long rc = NewNode(out, all)) return rc;
    } else if (IsSymbol(t, "*")) {
        if (long rc = TakeNode(out, t)) return rc;
    } else {
        if (long rc = Condition(out)) return rc;
    }
    // SUM(x) AS total gives AS on top, SUM on its left and total on its right. Without AS the next
    // word stays unread for the caller, so an alias written without AS is refused there.
    t = Peek();
    if (!IsWord(t, "AS")) return 0;
    Take(t);
    KVSCANTOKEN alias = Peek();
    if (!IsName(alias)) return PARSE_FAIL_AHEAD(alias, ERR_COLUMN_NAME_EXPECTED);
    Take(alias);
    SYNTAXOWNER as, name;
    if (long rc = NewNode(as, Text(t))) return rc;
    if (long rc = NewNode(name, Text(alias))) return rc;
    if (long rc = AttachRight(name, as.get())) return rc;
    return PutAbove(as, out);
}

// The caller must have checked the function word and the "(", as both are taken here untested. The
// parentheses get no node of their own: they are counted in openCount and closeCount of the first
// and last node between them.
long KVPARSER::Aggregate(SYNTAXOWNER& out) {
    KVSCANTOKEN word = Peek();
    Take(word);
    Take(Peek());   // "("
    SYNTAXOWNER aggregate;
    if (long rc = NewNode(aggregate, Text(word))) return rc;
    aggregate->Item()->callFlag = 1;
    KVSCANTOKEN t = Peek();
    // The star is first and last node at once, so it carries both counts. This branch is for
    // COUNT; a star in another function goes on to Condition.
    if (IsWord(word, "COUNT") && IsSymbol(t, "*")) {
        SYNTAXOWNER star;
        if (long rc = TakeNode(star, t)) return rc;
        star->Item()->openCount = 1;
        star->Item()->closeCount = 1;
        if (long rc = AttachRight(star, aggregate.get())) return rc;
        t = Peek();
        if (!IsSymbol(t, ")")) return PARSE_FAIL_AHEAD(t, ERR_RIGHT_PAREN_EXPECTED);
        Take(t);
        out = std::move(aggregate);
        return 0;
    }
    // An optional DISTINCT or ALL carries the "(", else the argument does.
    SYNTAXTREE* argumentParent = aggregate.get();
    bool quantified = IsWord(t, "DISTINCT") || IsWord(t, "ALL");
    if (quantified) {
        SYNTAXOWNER quantifier;
        if (long rc = TakeNode(quantifier, t)) return rc;
        quantifier->Item()->openCount = 1;
        argumentParent = quantifier.get();
        if (long rc = AttachRight(quantifier, aggregate.get())) return rc;
    }
    SYNTAXOWNER argument;
    if (long rc = Condition(argument)) return rc;
    t = Peek();
    if (!IsSymbol(t, ")")) return PARSE_FAIL_AHEAD(t, ERR_RIGHT_PAREN_EXPECTED);
    Take(t);
    // In SUM(a + b) the leftmost node a gets the "(" and the rightmost b the ")". The counts are
    // raised, not set, so parentheses already counted on those nodes stay. After DISTINCT or ALL
    // the "(" has been counted on that word.
    if (!quantified) SYNTAXTREE::Typed(KVGBTREE::Leftmost(argument.get()))->Item()->openCount++;
    SYNTAXTREE::Typed(KVGBTREE::Rightmost(argument.get()))->Item()->closeCount++;
    if (long rc = AttachRight(argument, argumentParent)) return rc;
    out = std::move(aggregate);
    return 0;
}

long KVPARSER::Into(SYNTAXOWNER& chain) {
    KVSCANTOKEN t = Peek();
    SYNTAXOWNER into;
    if (long rc = TakeNode(into, t)) return rc;
    t = Peek();
    if (!IsName(t)) return FailAheadText(t, "Table name expected after INTO.");
    SYNTAXOWNER table;
    if (long rc = TakeNode(table, t)) return rc;
    // Held because a database, if given, becomes the table node's right child: INTO, then the
    // table, then the file text, each to the right of the one before.
    SYNTAXTREE* tableNode = table.get();
    if (long rc = AttachRight(table, into.get())) return rc;
    t = Peek();
    if (IsWord(t, "IN")) {
        Take(t);
        t = Peek();
        if (t.code || (t.kind != TOKEN_DQUOTED && t.kind != TOKEN_SQUOTED))
            return FailAheadText(t, "Database filespec enclosed in single or double quotes expected after IN keyword.");
        SYNTAXOWNER database;
        if (long rc = TakeNode(database, t)) return rc;
        if (long rc = AttachRight(database, tableNode)) return rc;
    }
    return PutAbove(into, chain);
}

// clause: the FROM or UPDATE node, which receives the list as its body.
long KVPARSER::TableList(SYNTAXOWNER& clause) {
    KVLISTBUILDER entries;
    std::string_view comma;
    // The list serves SELECT, UPDATE and DELETE alike, so a closing word that is wrong for the
    // statement, such as GROUP in an UPDATE, passes here and is refused by the caller. A trailing
    // comma fails in TableEntry, which then finds no name.
    for (;;) {
        SYNTAXOWNER entry;
        if (long rc = TableEntry(entry)) return rc;
        if (long rc = entries.Add(entry, comma)) return rc;
        if (TakeComma(comma)) continue;
        KVSCANTOKEN t = Peek();
        if (IsEnd(t) || IsAnyWord(t, kTableListEnd)) break;
        return PARSE_FAIL_AHEAD(t, ERR_CLAUSE_EXPECTED);
    }
    return AttachRight(entries.list, clause.get());
}

// A table name with an alias or a join; every word after the name is put
// above the entry's top node, so the entry is a chain of left children.
long KVPARSER::TableEntry(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    if (!IsName(t)) return PARSE_FAIL_AHEAD(t, ERR_TABLE_NAME_EXPECTED);
    if (long rc = TakeNode(out, t)) return rc;
    t = Peek();
    if (!IsName(t) || IsAnyWord(t, kTableListEnd)) return 0;
    if (IsAnyWord(t, kJoinWords)) return Join(out);
    SYNTAXOWNER alias;
    if (long rc = TakeNode(alias, t)) return rc;
    return PutAbove(alias, out);
}

// Reads one join with one equality. After t LEFT JOIN u ON t.a = u.b the top is u.b, with =, t.a,
// ON, u, JOIN, LEFT and t down the left side. The = thus has no right operand of its own, unlike
// the = of an UPDATE assignment.
long KVPARSER::Join(SYNTAXOWNER& top) {
    // Takes the token and puts its node above the entry.
    auto push = [this, &top](const KVSCANTOKEN& t) -> long {
        SYNTAXOWNER node;
        if (long rc = TakeNode(node, t)) return rc;
        return PutAbove(node, top);
    };
    KVSCANTOKEN t = Peek();
    bool joinWord = IsWord(t, "JOIN");
    if (long rc = push(t)) return rc;
    // At most one word may stand before JOIN, so the next token must be JOIN itself.
    if (!joinWord) {
        t = Peek();
        if (!IsWord(t, "JOIN")) return FailAheadText(t, "Key word JOIN expected.");
        if (long rc = push(t)) return rc;
    }
    t = Peek();
    if (!IsName(t)) return FailAheadText(t, "Table name expected.");
    if (long rc = push(t)) return rc;
    t = Peek();
    if (!IsWord(t, "ON")) return FailAheadText(t, "Key word ON expected.");
    if (long rc = push(t)) return rc;
    for (int side = 0; side < 2; ++side) {
        if (side == 1) {
            t = Peek();
            if (!IsSymbol(t, "=")) return FailAheadText(t, "Equal sign (=) expected.");
            if (long rc = push(t)) return rc;
        }
        SYNTAXOWNER reference;
        if (long rc = ColumnRef(reference)) return rc;
        if (long rc = PutAbove(reference, top)) return rc;
    }
    return 0;
}

// A name, or a name, "." and a name, as one node.
long KVPARSER::ColumnRef(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    if (!IsName(t)) return FailAheadText(t, "Column reference expected.");
    Take(t);
    // Joined without blanks, so t . a and t.a give the same text. One dot is read; of a.b.c the
    // rest is left to the caller, whose next check refuses it.
    std::string reference(Text(t));
    t = Peek();
    if (IsSymbol(t, ".")) {
        Take(t);
        t = Peek();
        if (!IsName(t)) return PARSE_FAIL_AHEAD(t, ERR_COLUMN_NAME_EXPECTED);
        Take(t);
        reference += '.';
        reference += Text(t);
    }
    return NewNode(out, reference);
}

// WHERE or HAVING and its condition; followers: the clause words that may
// come next.
long KVPARSER::Where(SYNTAXOWNER& chain, const char* const* followers) {
    // The node takes its text from the word read, which lets one method serve WHERE and HAVING.
    // UPDATE and DELETE also pass kAfterWhere, so a GROUP after their condition gets through here
    // and is stopped by EndOfStatement.
    KVSCANTOKEN t = Peek();
    SYNTAXOWNER clause, condition;
    if (long rc = TakeNode(clause, t)) return rc;
    if (long rc = Condition(condition)) return rc;
    if (long rc = AttachRight(condition, clause.get())) return rc;
    if (long rc = PutAbove(clause, chain)) return rc;
    t = Peek();
    if (IsEnd(t) || IsAnyWord(t, followers)) return 0;
    return PARSE_FAIL_AHEAD(t, ERR_CLAUSE_EXPECTED);
}

// GROUP BY or ORDER BY: the two words as one clause node and a list of
// expressions (with ASC or DESC for ORDER BY).
long KVPARSER::ExpressionList(SYNTAXOWNER& chain, bool sortItems) {
    KVSCANTOKEN first = Peek();
    Take(first);
    KVSCANTOKEN by = Peek();
    if (!IsWord(by, "BY")) return PARSE_FAIL_AHEAD(by, ERR_BY_EXPECTED);
    Take(by);
    // The two words are joined by one blank however they were spaced, so that FindClause can match
    // "ORDER BY"; their case stays as written.
    std::string keyword(Text(first));
    keyword += ' ';
    keyword += Text(by);
    SYNTAXOWNER clause;
    if (long rc = NewNode(clause, keyword)) return rc;
    KVLISTBUILDER items;
    std::string_view comma;
    do {
        SYNTAXOWNER item;
        if (long rc = Condition(item)) return rc;
        KVSCANTOKEN t = Peek();
        // DESC goes above its expression, which becomes its left child. With sortItems false the
        // word stays unread and GroupBy refuses it.
        if (sortItems && IsAnyWord(t, kSortWords)) {
            SYNTAXOWNER direction;
            if (long rc = TakeNode(direction, t)) return rc;
            if (long rc = PutAbove(direction, item)) return rc;
        }
        if (long rc = items.Add(item, comma)) return rc;
    } while (TakeComma(comma));
    if (long rc = AttachRight(items.list, clause.get())) return rc;
    return PutAbove(clause, chain);
}

long KVPARSER::GroupBy(SYNTAXOWNER& chain) {
    if (long rc = ExpressionList(chain, false)) return rc;
    KVSCANTOKEN t = Peek();
    if (IsEnd(t) || IsAnyWord(t, kAfterGroupBy)) return 0;
    return PARSE_FAIL_AHEAD(t, ERR_CLAUSE_EXPECTED);
}

// ORDER BY is the last clause, so the end of the text is demanded here, with an error of its own.
long KVPARSER::OrderBy(SYNTAXOWNER& chain) {
    if (long rc = ExpressionList(chain, true)) return rc;
    return ExpectEnd(ERR_END_OF_STATEMENT_EXPECTED);
}

long KVPARSER::Insert(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    SYNTAXOWNER chain;
    if (long rc = TakeNode(chain, t)) return rc;
    // Points at the INSERT node, which remains the same node when Into puts INTO above it; the
    // first column name hangs from it.
    SYNTAXTREE* previous = chain.get();
    t = Peek();
    if (!IsWord(t, "INTO")) return FailAheadText(t, "Keyword INTO expected");
    if (long rc = Into(chain)) return rc;
    t = Peek();
    if (!IsSymbol(t, "(")) return FailAheadText(t, "'(' expected at beginning of column list in INSERT statement.");
    Take(t);
    // Column names, each the right child of the one before; the commas
    // between them are not kept and may be left out.
    const char kNameExpected[] = "Column name expected in column list of INSERT statement.";
    t = Peek();
    if (!IsName(t)) return FailAheadText(t, kNameExpected);
    // At the top of each round t holds a name, whether or not a comma came before it. An empty
    // list is refused before the loop, and a comma directly before ")" inside it.
    for (;;) {
        SYNTAXOWNER name;
        if (long rc = TakeNode(name, t)) return rc;
        SYNTAXTREE* added = name.get();
        if (long rc = AttachRight(name, previous)) return rc;
        previous = added;
        t = Peek();
        if (IsSymbol(t, ",")) {
            Take(t);
            t = Peek();
            if (!IsName(t)) return FailAheadText(t, kNameExpected);
            continue;
        }
        if (IsName(t)) continue;
        if (IsSymbol(t, ")")) break;
        return FailAheadText(t, "')' expected at end of column list in INSERT statement.");
    }
    Take(t);
    // INSERT INTO t (a, b) SELECT c FROM u ends as FROM, SELECT, INTO and INSERT down the left
    // side, with a and then b to the right of INSERT.
    if (long rc = Select(chain, false)) return rc;
    out = std::move(chain);
    return 0;
}

long KVPARSER::Update(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    SYNTAXOWNER chain;
    if (long rc = TakeNode(chain, t)) return rc;
    if (long rc = TableList(chain)) return rc;
    t = Peek();
    if (!IsWord(t, "SET")) return FailAheadText(t, "SET keyword expected in UPDATE statement.");
    SYNTAXOWNER set;
    if (long rc = TakeNode(set, t)) return rc;
    KVLISTBUILDER assignments;
    std::string_view comma;
    do {
        // The column is read by ColumnRef because Condition could take a = 1 whole as a
        // comparison. The assignment is an = node with the column on its left and the value on its
        // right.
        SYNTAXOWNER column, value, assignment;
        if (long rc = ColumnRef(column)) return rc;
        t = Peek();
        if (!IsSymbol(t, "=")) return FailAheadText(t, "Equal sign (=) expected.");
        if (long rc = TakeNode(assignment, t)) return rc;
        if (long rc = Condition(value)) return rc;
        if (long rc = AttachLeft(column, assignment.get())) return rc;
        if (long rc = AttachRight(value, assignment.get())) return rc;
        if (long rc = assignments.Add(assignment, comma)) return rc;
    } while (TakeComma(comma));
    if (long rc = AttachRight(assignments.list, set.get())) return rc;
    if (long rc = PutAbove(set, chain)) return rc;
    if (IsWord(Peek(), "WHERE")) {
        if (long rc = Where(chain, kAfterWhere)) return rc;
    }
    if (long rc = EndOfStatement()) return rc;
    out = std::move(chain);
    return 0;
}

// DELETE stays at the bottom of the chain without a body; FROM above it holds the tables, and
// WHERE, if present, ends on top. out is filled after the last check, so an error leaves it as it
// was.
long KVPARSER::Delete(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    SYNTAXOWNER chain;
    if (long rc = TakeNode(chain, t)) return rc;
    t = Peek();
    if (!IsWord(t, "FROM")) return FailAheadText(t, "Delete statement must have a FROM clause.");
    SYNTAXOWNER from;
    if (long rc = TakeNode(from, t)) return rc;
    if (long rc = TableList(from)) return rc;
    if (long rc = PutAbove(from, chain)) return rc;
    if (IsWord(Peek(), "WHERE")) {
        if (long rc = Where(chain, kAfterWhere)) return rc;
    }
    if (long rc = EndOfStatement()) return rc;
    out = std::move(chain);
    return 0;
}

// A token with an error code is reported first, at its end. Otherwise the message quotes the rest
// of the text from pos, which Peek has not moved.
long KVPARSER::EndOfStatement() {
    KVSCANTOKEN t = Peek();
    if (IsEnd(t)) return 0;
    if (t.code) return PARSE_FAIL(t.code, t.end);
    return SetErrorText("Unexpected characters at end of SQL statement '%s'.", s + pos);
}

// ---------------------------------------------------------------------------
// Entry points

long ParseSQL(const KVSTRING& text, long& position, KVBTREE<KVSYNTAXNODE>*& tree) {
    // On success the tree belongs to the caller, who frees it with DeleteSyntaxTree, as
    // TestParseSQL does.
    return RunParser(text, position, tree, 0, [](KVPARSER& p, SYNTAXOWNER& out) { return p.Statement(out); });
}

// Starts at the root whichever node is given and follows left children alone, which is the chain
// of clauses. A matching word inside a clause's body, on a right side, is not found; an absent
// clause gives nullptr.
KVBTREE<KVSYNTAXNODE>* FindClause(const char* keyword, KVBTREE<KVSYNTAXNODE>* node) {
    if (!keyword || !node) return nullptr;
    for (KVGBTREE* n = node->Root(); n; n = n->left) {
        KVBTREE<KVSYNTAXNODE>* clause = KVBTREE<KVSYNTAXNODE>::Typed(n);
        if (clause->Item()->text.IComp(keyword) == 0) return clause;
    }
    return nullptr;
}

// Judges by the text alone, ignoring case, and not by the node's place in the tree. INSERT,
// UPDATE, DELETE and the join words are not in the table and give 0.
long IsClauseKeyword(KVBTREE<KVSYNTAXNODE>* node) {
    if (!node) return 0;
    for (const char* const* k = kClauseKeywords; *k; ++k)
        if (node->Item()->text.IComp(*k) == 0) return 1;
    return 0;
}

// Shows the text beside what is written back from its tree, so a difference can be seen. A null
// statement runs the sample, where order is first a table name and then a clause word. The result
// is 0 even when parsing fails.
long TestParseSQL(const char* statement) {
    static const char kSample[] =
        "select date, sum(amt) from order where amt>10 group by date having sum(amt)>1000 order by amt desc";
    KVSTRING text(statement ? statement : kSample);
    long position = 0;
    KVBTREE<KVSYNTAXNODE>* tree;
    long rc = ParseSQL(text, position, tree);
    if (rc == 0) {
        KVSTRING written;
        SyntaxTreeToText(tree, written);
        DeleteSyntaxTree(tree);
        ShowMessageF(MB_OK | MB_MOVEABLE, nullptr, "Str: |%s|\nExp: |%s|", text.Str(), written.Str());
        return 0;
    }
    // The position set by the failed parse is where the mark goes in, so the message shows the
    // place of the error.
    KVSTRING marked(text);
    marked.Insert("\xDD", static_cast<unsigned long>(position));
    ShowMessageF(MB_OK | MB_MOVEABLE, nullptr, "Str: |%s|\nStatus %ld", marked.Str(), rc);
    ClearError();
    return 0;
}
