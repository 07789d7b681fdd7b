// The statement parser reads SELECT, INSERT, UPDATE and DELETE into chains of
// clause nodes that FindClause walks, refuses malformed statements and
// trailing text with their codes, messages and positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/token.h"
#include "foundation/errors.h"
#include "platform/pm/msgbox.h"
#include "syntaxtest.h"

namespace {

using tbytest::PARSED;
using tbytest::SyntaxTest;
using tbytest::TREE;

// The shapes read from the inside out: a clause's left child is the clause before it and its right
// child is what the clause applies to. "select a from t" gives from at the root, select on its
// left holding a, and t on its right. The first clause has "_" on its left, and a bare DELETE has
// neither child, so it prints as a leaf.
TEST_F(SyntaxTest, StatementsToClauseTrees) {
    // Each statement becomes its chain of clauses, the last at the root, with
    // lists, aggregates, aliases, joins and sort items in their shapes.
    struct {
        // Words keep the spelling they have here, so the expected shape must match in case too.
        // Only the blanks inside a two-word clause are reduced: "group   by" becomes the node
        // "group by".
        const char* text;
        // Parentheses are counts on the outermost leaves they enclose, not nodes. In SUM(ABS(x))
        // the opening one of SUM lands on ABS (o1) and x closes both (c2). A join is a chain of
        // left children with its last word on top. INSERT's column list hangs under INSERT, linked
        // by right children without commas, although it is written after INTO.
        const char* shape;
    } cases[] = {
        {"select a from t", "from(select(_, a), t)"},
        {"SELECT DISTINCT a, b FROM t", "FROM(SELECT(_, DISTINCT(_, ,(a, b))), t)"},
        {"SELECT COUNT(*), SUM(DISTINCT x) AS s FROM t",
         "FROM(SELECT(_, ,(COUNT{call}(_, *{o1c1}), AS(SUM{call}(_, DISTINCT{o1}(_, x{c1})), s))), t)"},
        {"SELECT SUM(ABS(x)) AS s, y FROM t",
         "FROM(SELECT(_, ,(AS(SUM{call}(_, ABS{o1call}(_, x{o1c2})), s), y)), t)"},
        {"SELECT Max(ALL a + 1) FROM t", "FROM(SELECT(_, Max{call}(_, ALL{o1}(_, +(a, 1{c1})))), t)"},
        {"SELECT * FROM t", "FROM(SELECT(_, *), t)"},
        {"SELECT t.*, [a b].* AS x FROM t", "FROM(SELECT(_, ,(t.*, AS([a b].*, x))), t)"},
        {"SELECT t.x, a + 1 AS [Sum] FROM t", "FROM(SELECT(_, ,(t.x, AS(+(a, 1), [Sum]))), t)"},
        {"SELECT a", "SELECT(_, a)"},
        {"SELECT a FROM t1 x, t2 y", "FROM(SELECT(_, a), ,(x(t1, _), y(t2, _)))"},
        {"SELECT a FROM A INNER JOIN B ON A.x = B.y",
         "FROM(SELECT(_, a), B.y(=(A.x(ON(B(JOIN(INNER(A, _), _), _), _), _), _), _))"},
        {"SELECT a FROM A, B, A JOIN B ON A.x=[B].[y]",
         "FROM(SELECT(_, a), ,(A, ,(B, [B].[y](=(A.x(ON(B(JOIN(A, _), _), _), _), _), _))))"},
        {"SELECT a INTO n IN 'c:\\db' FROM t", "FROM(INTO(SELECT(_, a), n(_, 'c:\\db')), t)"},
        {"SELECT a FROM t WHERE b = 1 GROUP BY a, c HAVING SUM(b) > 2 ORDER BY a DESC, c",
         "ORDER BY(HAVING(GROUP BY(WHERE(FROM(SELECT(_, a), t), =(b, 1)), ,(a, c)), "
         ">(SUM{call}(_, b{o1c1}), 2)), ,(DESC(a, _), c))"},
        {"SELECT a FROM t group   by a", "group by(FROM(SELECT(_, a), t), a)"},
        {"INSERT INTO t (a b) SELECT x, y FROM s", "FROM(SELECT(INTO(INSERT(_, a(_, b)), t), ,(x, y)), s)"},
        {"insert into t ([a], b, c) select * from s", "from(select(into(insert(_, [a](_, b(_, c))), t), *), s)"},
        {"UPDATE t SET a = a + 1, b = 'x' WHERE c = 2",
         "WHERE(SET(UPDATE(_, t), ,(=(a, +(a, 1)), =(b, 'x'))), =(c, 2))"},
        {"UPDATE t x, u SET x.a = NOT b", "SET(UPDATE(_, ,(x(t, _), u)), =(x.a, b{not!1}))"},
        {"DELETE FROM t WHERE a = 1", "WHERE(FROM(DELETE, t), =(a, 1))"},
        {"delete from t", "from(delete, t)"},
    };
    // A new PARSED for each row matters, since its destructor frees the tree and the parser is
    // handed a null tree and position 0 every time.
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Statement(p, c.text);
        // A row that fails to parse ends the whole test here, so the rows after it are not tried.
        // The row's text in the message tells which one it was.
        ASSERT_EQ(0, p.rc) << c.text << ": " << GetErrorText();
        EXPECT_EQ(c.shape, p.Shape()) << "tree of " << c.text;
        // The position counts the characters consumed, so success also means that the whole text
        // was read: "delete from t" must end at 13.
        EXPECT_EQ(long(std::string(c.text).size()), p.position) << c.text;
        // The fixture clears the error state only around the whole test, so an error recorded by a
        // successful parse would otherwise carry over into the next row.
        EXPECT_EQ(0, GetErrorCode()) << c.text;
    }
}

TEST_F(SyntaxTest, FindClauseWalksTheChain) {
    // FindClause finds clause nodes from any node of the tree, without regard
    // to case and with one blank in two-word clauses; IsClauseKeyword tells
    // clause words from others.
    PARSED p;
    // The three blanks between group and by are deliberate. The node's text holds a single blank,
    // which is why "GROUP BY" is found below and "GROUP  BY" with two is not.
    tbytest::Statement(p, "select a from t where b = 1 group   by a order by a");
    ASSERT_EQ(0, p.rc);
    // In order, the tree starts with select, followed by a. Searching from this deep leaf shows
    // that FindClause is not limited to the subtree it is given, because order by is the root, far
    // above it.
    TREE* leaf = TREE::Typed(p.tree->First()->Next());   // the select list's a
    struct {
        const char* keyword;
        // Null means that no clause may be found. The row for "a" is the telling one: a node with
        // that text exists, but it is no clause word and must not be returned.
        const char* found;
    } cases[] = {
        {"SELECT", "select"}, {"FROM", "from"}, {"Where", "where"}, {"GROUP BY", "group by"},
        {"ORDER BY", "order by"}, {"HAVING", nullptr}, {"INTO", nullptr}, {"a", nullptr},
        {"GROUP  BY", nullptr},
    };
    for (const auto& c : cases) {
        TREE* clause = FindClause(c.keyword, leaf);
        if (!c.found) {
            EXPECT_EQ(nullptr, clause) << "no clause " << c.keyword;
            continue;
        }
        ASSERT_NE(nullptr, clause) << "clause " << c.keyword;
        // STREQ respects case, so this proves that the node found carries the statement's own
        // spelling: asking for "Where" returns the node "where".
        EXPECT_STREQ(c.found, clause->Item()->text.Str());
        EXPECT_EQ(1, IsClauseKeyword(clause)) << c.keyword << " is a clause word";
    }
    EXPECT_EQ(nullptr, FindClause("SELECT", nullptr));
    EXPECT_EQ(0, IsClauseKeyword(leaf)) << "a is no clause word";
    EXPECT_EQ(0, IsClauseKeyword(nullptr));
    // The table list is read in order up to the next clause word.
    PARSED update;
    // The alias x is the parent of its table a, which is its left child, so walking in order still
    // gives the table before its alias, then the comma node and b.
    tbytest::Statement(update, "UPDATE a x, b SET c = 1");
    ASSERT_EQ(0, update.rc);
    std::string tables;
    // Next walks in order over the whole tree and would run on into SET and its assignments. The
    // clause word test is what ends the list; the null test covers a list that ends the tree.
    for (KVGBTREE* n = FindClause("UPDATE", update.tree)->Next(); n && !IsClauseKeyword(TREE::Typed(n));
         n = n->Next())
        tables += std::string(TREE::Typed(n)->Item()->text.Str()) + " ";
    EXPECT_EQ("a x , b ", tables) << "the UPDATE table list in order";
}

// The position is the end of the last text accepted, before any blanks: "SELECT a FROM t, 5" stops
// at 16, just after the comma. An unclosed quote runs to the end of the text, so "'select" gives
// 7. Many rows share ERROR_FREE_MESSAGE, and there only the message tells the failures apart.
// WHERE after GROUP BY still reports a missing clause, while after ORDER BY the end of the
// statement is expected.
TEST_F(SyntaxTest, MalformedStatementsFail) {
    // Each malformed statement gives its code and message, no tree, and the
    // position where parsing stopped.
    const tbytest::FAILURE cases[] = {
        {"", ERR_STATEMENT_EXPECTED, 0, "SQL statement expected."},
        {"CREATE TABLE t", ERR_STATEMENT_EXPECTED, 0, "SQL statement expected."},
        {"'select", ERR_MISMATCHED_SQUOTES, 7, "Mismatched single quotes."},
        {"SELECT FROM t", ERR_COLUMN_NAME_EXPECTED, 6, "Column name expected."},
        {"SELECT DISTINCT FROM t", ERR_COLUMN_NAME_EXPECTED, 15, "Column name expected."},
        {"SELECT a AS 5 FROM t", ERR_COLUMN_NAME_EXPECTED, 11, "Column name expected."},
        {"SELECT a AS", ERR_COLUMN_NAME_EXPECTED, 11, "Column name expected."},
        {"SELECT", ERR_VALUE_EXPECTED, 6, "Value expected."},
        {"SELECT COUNT(* FROM t", ERR_RIGHT_PAREN_EXPECTED, 14, "Right parenthesis ')' expected."},
        {"SELECT SUM(a", ERR_RIGHT_PAREN_EXPECTED, 12, "Right parenthesis ')' expected."},
        {"SELECT a FROM", ERR_TABLE_NAME_EXPECTED, 13, "Table name expected."},
        {"SELECT a FROM t, 5", ERR_TABLE_NAME_EXPECTED, 16, "Table name expected."},
        {"SELECT a FROM t1 x INNER JOIN t2 ON t1.k = t2.k", ERR_CLAUSE_EXPECTED, 18, "SQL clause expected."},
        {"SELECT a FROM t WHERE b = 1 c", ERR_CLAUSE_EXPECTED, 27, "SQL clause expected."},
        {"SELECT a FROM t WHERE", ERR_VALUE_EXPECTED, 21, "Value expected."},
        {"SELECT a FROM t GROUP a", ERR_BY_EXPECTED, 21, "BY expected."},
        {"SELECT a FROM t GROUP BY a WHERE b", ERR_CLAUSE_EXPECTED, 26, "SQL clause expected."},
        {"SELECT a FROM t HAVING a > 1 GROUP BY a", ERR_CLAUSE_EXPECTED, 28, "SQL clause expected."},
        {"SELECT a FROM t ORDER a", ERR_BY_EXPECTED, 21, "BY expected."},
        {"SELECT a FROM t ORDER BY a WHERE b = 1", ERR_END_OF_STATEMENT_EXPECTED, 26,
         "End of SQL statement expected."},
        {"SELECT a FROM t1 LEFT OUTER JOIN t2 ON t1.k = t2.k", ERROR_FREE_MESSAGE, 21, "Key word JOIN expected."},
        {"SELECT a FROM t1 JOIN 5 ON x", ERROR_FREE_MESSAGE, 21, "Table name expected."},
        {"SELECT a FROM t1 JOIN t2 t1.k = t2.k", ERROR_FREE_MESSAGE, 24, "Key word ON expected."},
        {"SELECT a FROM t1 JOIN t2 ON 1 = t2.k", ERROR_FREE_MESSAGE, 27, "Column reference expected."},
        {"SELECT a FROM t1 JOIN t2 ON t1. = t2.k", ERR_COLUMN_NAME_EXPECTED, 31, "Column name expected."},
        {"SELECT a FROM t1 JOIN t2 ON t1.k > t2.k", ERROR_FREE_MESSAGE, 32, "Equal sign (=) expected."},
        {"SELECT a INTO 'x'", ERROR_FREE_MESSAGE, 13, "Table name expected after INTO."},
        {"SELECT a INTO x IN y", ERROR_FREE_MESSAGE, 18,
         "Database filespec enclosed in single or double quotes expected after IN keyword."},
        {"INSERT t (a) SELECT a", ERROR_FREE_MESSAGE, 6, "Keyword INTO expected"},
        {"INSERT INTO t VALUES (1)", ERROR_FREE_MESSAGE, 13,
         "'(' expected at beginning of column list in INSERT statement."},
        {"INSERT INTO t () SELECT a", ERROR_FREE_MESSAGE, 15,
         "Column name expected in column list of INSERT statement."},
        {"INSERT INTO t (a,) SELECT a", ERROR_FREE_MESSAGE, 17,
         "Column name expected in column list of INSERT statement."},
        {"INSERT INTO t (a 5) SELECT b", ERROR_FREE_MESSAGE, 16,
         "')' expected at end of column list in INSERT statement."},
        {"INSERT INTO t (a) VALUES (1)", ERR_SELECT_EXPECTED, 17, "SELECT expected."},
        {"UPDATE t WHERE a = 1", ERROR_FREE_MESSAGE, 8, "SET keyword expected in UPDATE statement."},
        {"UPDATE t a = 1", ERR_CLAUSE_EXPECTED, 10, "SQL clause expected."},
        {"UPDATE t SET a", ERROR_FREE_MESSAGE, 14, "Equal sign (=) expected."},
        {"UPDATE t SET 'a' = 1", ERROR_FREE_MESSAGE, 12, "Column reference expected."},
        {"UPDATE t SET a = 1 ORDER BY a", ERROR_FREE_MESSAGE, 18,
         "Unexpected characters at end of SQL statement ' ORDER BY a'."},
        {"UPDATE t SET a = 1 WHERE b = 2 GROUP BY b", ERROR_FREE_MESSAGE, 30,
         "Unexpected characters at end of SQL statement ' GROUP BY b'."},
        {"DELETE t WHERE a = 1", ERROR_FREE_MESSAGE, 6, "Delete statement must have a FROM clause."},
        {"DELETE FROM t SET a", ERROR_FREE_MESSAGE, 13, "Unexpected characters at end of SQL statement ' SET a'."},
        {"DELETE FROM t WHERE a = 1 'b", ERR_MISMATCHED_SQUOTES, 28, "Mismatched single quotes."},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Statement(p, c.text);
        // This also clears the error state, so each row's check of GetErrorCode sees the failure
        // of its own parse and not that of the row before.
        tbytest::ExpectFailure(p, c.code, c.position, c.message, c.text);
    }
}

TEST_F(SyntaxTest, SelectRefusesTrailingText) {
    // A SELECT followed by anything that is none of its clauses is refused,
    // not cut short: the rest would otherwise be lost without a word.
    struct {
        const char* text;
        // Code and message are the same for all rows, so only the position varies. The INSERT row
        // stops at 26, right after "SELECT b": a SELECT inside INSERT may not have an INTO of its
        // own, though a plain SELECT may.
        long position;
    } cases[] = {
        {"SELECT a b FROM t", 8},
        {"SELECT a FROM t SET b = 1", 15},
        {"SELECT a INTO x y FROM t", 15},
        {"INSERT INTO t (a) SELECT b INTO u FROM s", 26},
        {"SELECT a FROM t ;", 15},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Statement(p, c.text);
        tbytest::ExpectFailure(p, ERR_CLAUSE_EXPECTED, c.position, "SQL clause expected.", c.text);
    }
}

TEST_F(SyntaxTest, StatementsAreWrittenBackAsSql) {
    // Every statement written back from its tree parses again to the same
    // text: INSERT's column list after its INTO, IN before the database, an
    // aggregate inside an expression, COUNT(*) inside a condition, and NOT
    // before a predicate of a criteria cell.
    struct {
        const char* text;
        // The written text has its own spacing and punctuation: "(a b)" gains a comma and "SUM(x)"
        // a blank. Words with a node keep their case, as "into" does, but IN has no node in the
        // tree, so the writer supplies it and "in" comes back in capitals.
        const char* written;
    } cases[] = {
        {"INSERT INTO t (a b) SELECT x, y FROM s", "INSERT INTO t (a, b) SELECT x, y FROM s"},
        {"select a into n in 'db.TBY' from t", "select a into n IN 'db.TBY' from t"},
        {"INSERT INTO t IN \"x\" (a) SELECT b FROM s", "INSERT INTO t IN \"x\" (a) SELECT b FROM s"},
        {"SELECT SUM(x) * 2 FROM t", "SELECT SUM (x) * 2 FROM t"},
        {"SELECT SUM(DISTINCT x) AS s, COUNT(*) FROM t GROUP BY y HAVING COUNT(*) > 1 ORDER BY COUNT(*) DESC",
         "SELECT SUM (DISTINCT x) AS s, COUNT (*) FROM t GROUP BY y HAVING COUNT (*) > 1 ORDER BY COUNT (*) DESC"},
        {"UPDATE t SET a = a + 1 WHERE b = 2", "UPDATE t SET a = a + 1 WHERE b = 2"},
        {"DELETE FROM t x WHERE NOT a = 1", "DELETE FROM t x WHERE NOT a = 1"},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Statement(p, c.text);
        ASSERT_EQ(0, p.rc) << c.text << "\n" << GetErrorText();
        EXPECT_EQ(c.written, p.Text()) << "written back from " << c.text;
        PARSED again;
        // Parsing the output again catches text that looks right but is no longer valid SQL. Only
        // the two texts are compared, not the two trees.
        tbytest::Statement(again, p.Text().c_str());
        ASSERT_EQ(0, again.rc) << p.Text() << "\n" << GetErrorText();
        EXPECT_EQ(p.Text(), again.Text()) << "the written text is stable";
    }
    struct {
        const char* text;
        // A criteria cell leaves out its column, and the parser puts it before every predicate,
        // with "=" when no operator is given: "5" becomes "Amount = 5". In "NOT > 1 AND < 9" the
        // NOT covers only the first predicate, which the added parentheses make visible. With LIKE
        // a single NOT moves behind the column.
        const char* written;
    } criteria[] = {
        {"NOT 5", "NOT Amount = 5"},
        {"NOT > 1 AND < 9", "(NOT Amount > 1) AND Amount < 9"},
        {"NOT LIKE 'a*'", "Amount NOT LIKE 'a*'"},
        {"not not 'x'", "NOT NOT Amount = 'x'"},
    };
    for (const auto& c : criteria) {
        PARSED p;
        tbytest::Criteria(p, "Amount", c.text);
        ASSERT_EQ(0, p.rc) << c.text;
        EXPECT_EQ(c.written, p.Text()) << "criteria " << c.text;
    }
}

TEST_F(SyntaxTest, TestEntryShowsTheStatementWrittenBack) {
    // The parser's test entry shows the sample statement and its tree written
    // back, or the text marked where parsing failed and the status.
    std::vector<std::string> shown;
    // The responder answers each box in place of a user and keeps a copy of its text. It holds a
    // reference to the local vector shown, so it must not stay installed after this test returns.
    auto old = pm::SetMessageBoxResponder([&shown](const pm::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return MBID_OK;
    });
    EXPECT_EQ(0, TestParseSQL());
    // The entry returns 0 even though this statement fails to parse; the failure appears only in
    // the text of the box.
    EXPECT_EQ(0, TestParseSQL("select a from t where"));
    // The old responder goes back before the ASSERT below, which may leave the test early and
    // would then leave the lambda installed with a dangling reference.
    pm::SetMessageBoxResponder(std::move(old));
    ASSERT_EQ(2u, shown.size()) << "one box per run";
    EXPECT_EQ("Str: |select date, sum(amt) from order where amt>10 group by date having sum(amt)>1000 "
              "order by amt desc|\nExp: |select date, sum (amt) from order where amt > 10 group by date "
              "having sum (amt) > 1000 order by amt desc|",
              shown[0]);
    // The byte \xDD is inserted where parsing stopped, here after all 21 characters because WHERE
    // lacks its value. The "|" ends the escape in the literal; a following hex digit would be read
    // as part of it.
    EXPECT_EQ("Str: |select a from t where\xDD|\nStatus 406", shown[1]) << "marked at the end";
    EXPECT_EQ(0, GetErrorCode()) << "the box handled the error";
}

} // namespace
