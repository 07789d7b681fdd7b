// Round trips over generated input: an expression parsed, written back and
// parsed again gives the same tree, and a tree of any shape written as text
// parses back to the same tree.  The generators are seeded, so a failure
// names the seed and case that reproduce it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/token.h"
#include "foundation/errors.h"
#include "syntaxtest.h"

namespace {

using tbytest::PARSED;
using tbytest::SyntaxTest;
using tbytest::TREE;

constexpr unsigned kSeed = 20240614;
constexpr int kCases = 1500;

// Valid expression texts from the grammar, with random blanks, keyword case
// and parentheses.
class TEXTGENERATOR {
public:
    explicit TEXTGENERATOR(unsigned seed) : random(seed) {}

    std::string Condition(int depth) {
        std::string s = Operand(depth);
        for (int n = Pick(depth > 0 ? 4 : 2); n > 0; --n) {
            switch (Pick(6)) {
            case 0:
                s += Space() + Word(Pick(2) ? "BETWEEN" : "NOT BETWEEN") + Space() + Arithmetic(depth) +
                     Space() + Word("AND") + Space() + Arithmetic(depth);
                inBound = true;
                break;
            case 1: {
                s += Space() + Word(Pick(2) ? "IN" : "NOT IN") + Blank() + "(" + Arithmetic(depth);
                for (int k = Pick(3); k > 0; --k) s += "," + Blank() + Arithmetic(depth);
                s += ")";
                inBound = false;
                break;
            }
            case 2:
                s += Space() + Word(Pick(2) ? "IS" : "IS NOT") + Space() + Word("NULL");
                inBound = false;
                break;
            default: {
                static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">=", "+", "-", "*", "/",
                                                  "&", "LIKE", "NOT LIKE", "AND", "OR"};
                const int which = Pick(15);
                const char* op = ops[which];
                const bool word = op[0] >= 'A';
                s += (word ? Space() : Blank()) + Word(op) + (word ? Space() : Blank());
                // An arithmetic operator after a BETWEEN extends its upper
                // bound, whose items are values or parenthesised conditions.
                if (inBound && which >= 6 && which <= 10) {
                    s += Item(depth);
                    inBound = true;
                } else {
                    s += Operand(depth);
                }
                break;
            }
            }
        }
        return s;
    }

    // A criteria cell: predicates with or without their comparison, joined by
    // AND and OR, and groups of them.
    std::string Cell(int depth) {
        std::string s = Predicate(depth);
        for (int n = Pick(3); n > 0; --n) s += Space() + Word(Pick(2) ? "AND" : "OR") + Space() + Predicate(depth);
        return s;
    }

private:
    std::string Predicate(int depth) {
        static const char* const comparisons[] = {"", "=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"};
        switch (Pick(depth > 0 ? 6 : 5)) {
        case 0:
            return Word(Pick(2) ? "BETWEEN" : "NOT BETWEEN") + Space() + Arithmetic(depth) + Space() +
                   Word("AND") + Space() + Arithmetic(depth);
        case 1: return Word(Pick(2) ? "IN" : "NOT IN") + Blank() + "(" + Arithmetic(depth) + ")";
        case 2: return Word(Pick(2) ? "IS" : "IS NOT") + Space() + Word("NULL");
        case 5: return "(" + Blank() + Cell(depth - 1) + Blank() + ")";
        default: {
            // Without a comparison, a "(" would open a group instead.
            const char* op = comparisons[Pick(9)];
            if (!*op) return Value(depth) + Blank() + "*" + Blank() + Arithmetic(depth);
            return Word(op) + (op[0] >= 'A' ? Space() : Blank()) + Arithmetic(depth);
        }
        }
    }

    // Sets inBound when the text ends inside a BETWEEN's upper bound (a
    // NOT condition reaches to the end, its bound with it).
    std::string Operand(int depth) {
        if (depth > 0) {
            int k = Pick(8);
            if (k == 0) return Word("NOT") + Space() + Condition(depth - 1);
            if (k == 1) {
                std::string s = "(" + Blank() + Condition(depth - 1) + Blank() + ")";
                inBound = false;
                return s;
            }
        }
        return Value(depth);
    }

    std::string Arithmetic(int depth) {
        std::string s = Item(depth);
        static const char* const ops[] = {"+", "-", "*", "/", "&"};
        for (int n = Pick(3); n > 0; --n) s += Blank() + ops[Pick(5)] + Blank() + Item(depth);
        return s;
    }

    std::string Item(int depth) {
        if (depth > 0 && Pick(5) == 0) {
            std::string s = "(" + Condition(depth - 1) + ")";
            inBound = false;
            return s;
        }
        return Value(depth);
    }

    std::string Value(int depth) {
        std::string s = Literal(depth);
        inBound = false;
        return s;
    }

    std::string Literal(int depth) {
        static const char* const names[] = {"a", "Amount", "[Order Date]", "t.x", "Forms:Main:Total",
                                            "TRUE", "x_1", "[a b].[c]"};
        static const char* const literals[] = {"1", "12.50", "'it''s'", "\"q\"", "''", "0"};
        switch (Pick(depth > 0 ? 6 : 5)) {
        case 0: return literals[Pick(6)];
        case 1: return std::string(Pick(2) ? "-" : "+") + Blank() + "7";
        case 5: {
            std::string s = std::string(Pick(2) ? "f" : "Sum") + Blank() + "(";
            int args = Pick(3);
            for (int k = 0; k < args; ++k) s += (k ? ", " : "") + Condition(depth - 1);
            return s + ")";
        }
        default: return names[Pick(8)];
        }
    }

    // The word in a random case.
    std::string Word(const char* w) {
        std::string s(w);
        int style = Pick(3);
        for (char& c : s)
            if (style == 1 || (style == 2 && Pick(2))) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Blanks between tokens, perhaps none; Space: at least one, as words need.
    std::string Blank() {
        static const char* const blanks[] = {" ", "", "  ", "\t", " \n "};
        return blanks[Pick(5)];
    }
    std::string Space() { return Pick(4) ? " " : "\t  "; }

    int Pick(int n) { return int(random() % unsigned(n)); }

    std::mt19937 random;
    bool inBound = false;
};

// Trees of any shape, parentheses counted nowhere.
class TREEGENERATOR {
public:
    explicit TREEGENERATOR(unsigned seed) : random(seed) {}

    TREE* Tree(int depth) {
        TREE* t = Shape(depth);
        if (Pick(6) == 0) tbytest::Not(t, 1 + Pick(2));
        return t;
    }

private:
    TREE* Shape(int depth) {
        if (depth <= 0 || Pick(4) == 0) return Leaf();
        static const char* const ops[] = {"*", "/", "+", "-", "&", "=", "<>", "<", "<=", "LIKE",
                                          "NOT LIKE", "AND", "OR"};
        switch (Pick(7)) {
        case 0:
            return tbytest::Op(Pick(2) ? "BETWEEN" : "NOT BETWEEN", Tree(depth - 1),
                               tbytest::Node("AND", Tree(depth - 1), Tree(depth - 1)));
        case 1: return tbytest::Op(Pick(2) ? "IN" : "NOT IN", Tree(depth - 1), List(depth - 1));
        case 2: return tbytest::Op(Pick(2) ? "IS" : "IS NOT", Tree(depth - 1), tbytest::Node("NULL"));
        case 3: return tbytest::Call("f", Pick(3) ? List(depth - 1) : nullptr);
        default: return tbytest::Op(ops[Pick(13)], Tree(depth - 1), Tree(depth - 1));
        }
    }

    TREE* List(int depth) {
        TREE* item = Tree(depth);
        return Pick(2) ? item : tbytest::Node(",", item, List(depth - 1));
    }

    TREE* Leaf() {
        static const char* const leaves[] = {"a", "-5", "'s'", "12.5", "[x y]", "t.c", "Sum"};
        return tbytest::Node(leaves[Pick(7)]);
    }

    int Pick(int n) { return int(random() % unsigned(n)); }

    std::mt19937 random;
};

TEST_F(SyntaxTest, ParsedExpressionsSurviveWritingBack) {
    // For generated expressions, parsing the written text of the tree gives
    // the tree again, parentheses counts included, and writing that tree
    // gives the same text.
    TEXTGENERATOR generate(kSeed);
    for (int i = 0; i < kCases; ++i) {
        std::string source = generate.Condition(3);
        PARSED first;
        tbytest::Condition(first, source.c_str(), true);
        ASSERT_EQ(0, first.rc) << "case " << i << " parses: " << source << "\n" << GetErrorText();
        std::string written = first.Text();
        PARSED second;
        tbytest::Condition(second, written.c_str(), true);
        ASSERT_EQ(0, second.rc) << "case " << i << ": written " << written << " parses";
        EXPECT_EQ("", tbytest::Difference(first.tree, second.tree, false))
            << "case " << i << ": " << source << "\nwritten " << written;
        EXPECT_EQ(written, second.Text()) << "case " << i << ": the text is stable";
    }
}

TEST_F(SyntaxTest, ParsedCriteriaSurviveWritingBack) {
    // Generated criteria written as expressions parse back to the criteria's
    // tree; on a plain column exactly, and a column that needs parentheses
    // of its own gets them.
    TEXTGENERATOR generate(kSeed + 1);
    for (int i = 0; i < kCases / 2; ++i) {
        const bool plain = i % 2 == 0;
        std::string column = plain ? "[Amount]" : generate.Condition(1);
        std::string cell = generate.Cell(2);
        PARSED criteria;
        tbytest::Criteria(criteria, column.c_str(), cell.c_str(), true);
        ASSERT_EQ(0, criteria.rc) << "case " << i << ": column " << column << ", cell " << cell << "\n"
                                  << GetErrorText();
        std::string written = criteria.Text();
        PARSED back;
        tbytest::Condition(back, written.c_str(), true);
        ASSERT_EQ(0, back.rc) << "case " << i << ": " << written << " parses";
        EXPECT_EQ("", tbytest::Difference(criteria.tree, back.tree, !plain))
            << "case " << i << ": column " << column << ", cell " << cell << "\nwritten " << written;
    }
}

TEST_F(SyntaxTest, TreesOfAnyShapeKeepTheirMeaning) {
    // Trees built without parentheses are written with those their shape
    // needs and parse back to the same tree.
    TREEGENERATOR generate(kSeed + 2);
    for (int i = 0; i < kCases; ++i) {
        TREE* tree = generate.Tree(4);
        KVSTRING text;
        SyntaxTreeToText(tree, text);
        PARSED back;
        tbytest::Condition(back, text.Str(), true);
        EXPECT_EQ(0, back.rc) << "case " << i << ": " << text.Str() << " parses: " << GetErrorText();
        if (back.rc == 0) {
            EXPECT_EQ("", tbytest::Difference(tree, back.tree, true))
                << "case " << i << ": " << tbytest::Shape(tree) << "\nwritten " << text.Str();
        }
        ClearError();
        DeleteSyntaxTree(tree);
    }
}

} // namespace
