// Writing a syntax tree back as text: SyntaxTreeToText.  Layer: data; calls
// foundation.
//
// The nodes are written in order with the parentheses their counts give.  A
// tree that the parsers made needs nothing more; a tree put together or
// changed by other code may hold a subtree whose place calls for parentheses
// that its counts lack, and the writer adds them so that the text parses back
// to the same meaning.  Reading the text again, the parser places each
// operator by climbing from the current node (see parse.cpp), so a subtree
// needs parentheses when it is:
//   - an operator whose level is not tighter than that of the operator whose
//     right side holds it (the nearest ancestor reached from the right);
//   - the left operand of a tighter operator, unless it is an IN or IS
//     operation, which is complete once written and is itself the current
//     node when the next operator is read;
//   - a NOT condition with an operator of the same part after it (NOT reaches
//     to the end of its part);
//   - not a plain arithmetic item where one is needed (BETWEEN bounds, IN
//     items), or an argument or IN list (its parentheses are syntax).
// Each written pair of parentheses is matched to the subtree whose first and
// last nodes it surrounds, so that parentheses already there count.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/parser.h"
#include "foundation/errors.h"

namespace {

constexpr short UNBOUNDED = 100;
constexpr short ARITHMETIC_BOUND = 5;   // an arithmetic item holds only levels below this

// How a subtree stands in the text around it.
struct KVPLACE {
    enum ROLE { PART, BOUNDS, INCHAIN, CALLCHAIN };
    short rbound = UNBOUNDED;   // an operator here must be tighter than this level
    short leftOf = 0;           // level of the operator whose left operand this is
    bool tail = false;          // an operator of the same part follows it
    bool arithmetic = false;    // a BETWEEN bound or IN item
    short listParens = 0;       // 1: the parentheses of a list go around it
    ROLE role = PART;
};

enum FORM { OTHER, BINARY, BETWEEN, IN, IS, CALL };

FORM FormOf(const KVSYNTAXNODE* node) {
    if (node->precedence <= 0) return node->callFlag ? CALL : OTHER;
    const char* text = node->text.Str();
    if (EqualsIgnoringCase(text, "BETWEEN") || EqualsIgnoringCase(text, "NOT BETWEEN")) return BETWEEN;
    if (EqualsIgnoringCase(text, "IN") || EqualsIgnoringCase(text, "NOT IN")) return IN;
    if (EqualsIgnoringCase(text, "IS") || EqualsIgnoringCase(text, "IS NOT")) return IS;
    return BINARY;
}

bool IsComma(const KVSYNTAXNODE* node) { return node->text.Comp(",") == 0; }

KVPLACE ItemPlace(bool inList) {
    KVPLACE p;
    if (inList) {
        p.rbound = ARITHMETIC_BOUND;
        p.arithmetic = true;
    }
    return p;
}

// The place of a list (an IN list or argument list) as a whole.
KVPLACE ListPlace(SYNTAXTREE* list, bool inList) {
    KVPLACE p = IsComma(list->Item()) ? KVPLACE() : ItemPlace(inList);
    if (IsComma(list->Item())) p.role = inList ? KVPLACE::INCHAIN : KVPLACE::CALLCHAIN;
    p.listParens = 1;
    return p;
}

// An event of the written text at a node: "(" or "NOT " before it, ")" after.
struct KVMARK {
    long node;     // in-order index
    long key;      // opening: the index its part ends at; closing: where it began
    int layer;     // openings of one part: outer parentheses, NOT, inner parentheses
    long count;
    bool isNot;
};

// Everything the writer works out about a tree before writing it.
class KVTREELAYOUT {
public:
    explicit KVTREELAYOUT(SYNTAXTREE* root) {
        for (KVGBTREE* n = KVGBTREE::Leftmost(root); n; n = n->NextInSubtree(root)) {
            index[n] = long(order.size());
            order.push_back(SYNTAXTREE::Typed(n));
        }
        const long n = long(order.size());
        lo.resize(n);
        hi.resize(n);
        // lo needs the left child (met before), hi the right child (met after).
        for (long i = 0; i < n; ++i) lo[i] = order[i]->left ? lo[index[order[i]->left]] : i;
        for (long i = n - 1; i >= 0; --i) hi[i] = order[i]->right ? hi[index[order[i]->right]] : i;
        MatchParens();
        Place(root);
        std::sort(opens.begin(), opens.end(), [](const KVMARK& a, const KVMARK& b) {
            if (a.node != b.node) return a.node < b.node;
            if (a.key != b.key) return a.key > b.key;
            return a.layer < b.layer;
        });
        std::sort(closes.begin(), closes.end(), [](const KVMARK& a, const KVMARK& b) {
            if (a.node != b.node) return a.node < b.node;
            return a.key > b.key;
        });
    }

    std::vector<SYNTAXTREE*> order;   // the nodes in order
    std::vector<KVMARK> opens;        // sorted by node, outermost first
    std::vector<KVMARK> closes;       // sorted by node, innermost first

private:
    // Matches the written parentheses; a pair around exactly one subtree
    // counts for that subtree, any other is written where it stands.
    void MatchParens() {
        const long n = long(order.size());
        std::unordered_map<long long, long> bySpan;
        for (long i = 0; i < n; ++i) bySpan[Span(lo[i], hi[i])] = i;
        typed.assign(n, 0);
        std::vector<long> pending;
        for (long i = 0; i < n; ++i) {
            const KVSYNTAXNODE* item = order[i]->Item();
            for (long k = 0; k < item->openCount; ++k) pending.push_back(i);
            for (long k = 0; k < item->closeCount; ++k) {
                if (pending.empty()) {
                    closes.push_back({i, -1, 0, 1, false});
                    continue;
                }
                long start = pending.back();
                pending.pop_back();
                auto it = bySpan.find(Span(start, i));
                if (it != bySpan.end()) {
                    typed[it->second]++;
                } else {
                    opens.push_back({start, i, 0, 1, false});
                    closes.push_back({i, start, 0, 1, false});
                }
            }
        }
        for (long start : pending) opens.push_back({start, n, 0, 1, false});
    }

    // Works out, from the root down, the parentheses each subtree needs and
    // records what to write around it.
    void Place(SYNTAXTREE* root) {
        std::vector<std::pair<SYNTAXTREE*, KVPLACE>> stack{{root, KVPLACE()}};
        while (!stack.empty()) {
            auto [node, place] = stack.back();
            stack.pop_back();
            const long i = index[node];
            const KVSYNTAXNODE* item = node->Item();
            SYNTAXTREE* left = node->Left();
            SYNTAXTREE* right = node->Right();
            if (place.role != KVPLACE::PART) {
                // A list's "," chain or BETWEEN's pair of bounds.
                Mark(i, std::max(typed[i], long(place.listParens)), 0, 0);
                const bool inList = place.role != KVPLACE::CALLCHAIN;
                if (place.role == KVPLACE::BOUNDS) {
                    if (left) stack.push_back({left, ItemPlace(true)});
                    if (right) stack.push_back({right, ItemPlace(true)});
                    continue;
                }
                if (left) stack.push_back({left, ItemPlace(inList)});
                if (right) {
                    KVPLACE rest = IsComma(right->Item()) ? place : ItemPlace(inList);
                    rest.listParens = 0;
                    stack.push_back({right, rest});
                }
                continue;
            }
            const long nots = std::max(0L, item->notCount);
            const FORM form = FormOf(item);
            bool need = false;
            if (nots > 0) {
                need = place.tail || place.arithmetic;
            } else if (form != OTHER && form != CALL) {
                need = item->precedence >= place.rbound ||
                       (place.leftOf > 0 && form != IN && form != IS && item->precedence > place.leftOf);
            }
            const long required = place.listParens + (need ? 1 : 0);
            const long total = std::max(typed[i], required);
            Mark(i, nots > 0 ? required : total, nots, nots > 0 ? total - required : 0);
            // Inside parentheses of its own, or after NOT, a subtree is a part
            // of its own.
            KVPLACE inner;
            if (total == place.listParens && nots == 0) {
                inner = place;
                inner.listParens = 0;
                inner.leftOf = 0;
            }
            const short level = item->precedence;
            switch (form) {
            case BINARY:
            case BETWEEN:
            case IN:
            case IS: {
                KVPLACE l = inner;
                l.leftOf = level;
                l.tail = true;
                if (left) stack.push_back({left, l});
                if (!right) break;
                if (form == BINARY) {
                    KVPLACE r = inner;
                    r.rbound = level;
                    stack.push_back({right, r});
                } else if (form == BETWEEN) {
                    KVPLACE bounds;
                    bounds.role = KVPLACE::BOUNDS;
                    stack.push_back({right, bounds});
                } else if (form == IN) {
                    stack.push_back({right, ListPlace(right, true)});
                } else {
                    stack.push_back({right, KVPLACE()});
                }
                break;
            }
            case CALL:
                if (left) stack.push_back({left, KVPLACE()});
                if (right) stack.push_back({right, ListPlace(right, false)});
                break;
            case OTHER:
                if (left) stack.push_back({left, KVPLACE()});
                if (right) stack.push_back({right, KVPLACE()});
                break;
            }
        }
    }

    // Records around subtree i: outer "(", NOT, inner "(" and all the ")".
    void Mark(long i, long outer, long nots, long inner) {
        if (outer > 0) opens.push_back({lo[i], hi[i], 0, outer, false});
        if (nots > 0) opens.push_back({lo[i], hi[i], 1, nots, true});
        if (inner > 0) opens.push_back({lo[i], hi[i], 2, inner, false});
        if (outer + inner > 0) closes.push_back({hi[i], lo[i], 0, outer + inner, false});
    }

    long long Span(long a, long b) const { return (long long)a * (long long)(order.size() + 1) + b; }

    std::unordered_map<KVGBTREE*, long> index;
    std::vector<long> lo, hi;   // in-order indexes of each subtree's first and last node
    std::vector<long> typed;    // written pairs around exactly each subtree
};

long WriteTree(SYNTAXTREE* tree, KVSTRING& text, SYNTAXNODETEXT nodeText, void* context) {
    text.SetNull();
    if (!tree) return 0;
    KVTREELAYOUT layout(tree);
    std::string out;
    KVSTRING own;
    size_t open = 0, close = 0;
    for (long i = 0; i < long(layout.order.size()); ++i) {
        SYNTAXTREE* node = layout.order[i];
        const KVSYNTAXNODE* item = node->Item();
        if (!out.empty() && !IsComma(item)) out += ' ';
        for (; open < layout.opens.size() && layout.opens[open].node == i; ++open) {
            const KVMARK& m = layout.opens[open];
            for (long k = 0; k < m.count; ++k) out += m.isNot ? "NOT " : "(";
        }
        if (nodeText) {
            if (long rc = nodeText(context, node, own)) return rc;
            out += own.Str();
        } else {
            out += item->text.Str();
        }
        if (item->callFlag && !node->right) out += "()";
        for (; close < layout.closes.size() && layout.closes[close].node == i; ++close)
            out.append(size_t(layout.closes[close].count), ')');
    }
    return text.Str(out.c_str());
}

// Statement trees are written clause by clause, in statement order: the
// chain of left children from the root, bottom first.  Each clause is its
// keyword and its body; INSERT writes its INTO and then its column list, and
// INTO writes IN before the database text.
bool IsStatementClause(const KVSYNTAXNODE* item) {
    static const char* const kClauses[] = {"SELECT", "INTO",   "FROM",     "WHERE",  "GROUP BY", "HAVING",
                                           "ORDER BY", "SET",  "INSERT",   "UPDATE", "DELETE",   nullptr};
    if (item->callFlag || item->precedence) return false;
    for (const char* const* k = kClauses; *k; ++k)
        if (EqualsIgnoringCase(item->text.Str(), *k)) return true;
    return false;
}

// The clauses bottom first, or empty when the tree is no statement.
std::vector<SYNTAXTREE*> StatementClauses(SYNTAXTREE* root) {
    std::vector<SYNTAXTREE*> chain;
    for (SYNTAXTREE* n = root; n; n = n->Left()) {
        if (!IsStatementClause(n->Item())) return {};
        chain.insert(chain.begin(), n);
    }
    const char* first = chain.front()->Item()->text.Str();
    bool statement = EqualsIgnoringCase(first, "DELETE") ? chain.size() >= 2 : chain.front()->right != nullptr;
    if (!statement || !(EqualsIgnoringCase(first, "SELECT") || EqualsIgnoringCase(first, "INSERT") ||
                        EqualsIgnoringCase(first, "UPDATE") || EqualsIgnoringCase(first, "DELETE")))
        return {};
    return chain;
}

long WriteStatement(const std::vector<SYNTAXTREE*>& chain, KVSTRING& text, SYNTAXNODETEXT nodeText, void* context) {
    std::string out;
    KVSTRING part;
    SYNTAXTREE* insert = nullptr;
    auto body = [&](SYNTAXTREE* tree) -> long {
        if (long rc = WriteTree(tree, part, nodeText, context)) return rc;
        out += ' ';
        out += part.Str();
        return 0;
    };
    for (SYNTAXTREE* clause : chain) {
        const KVSYNTAXNODE* item = clause->Item();
        if (!out.empty()) out += ' ';
        out += item->text.Str();
        if (EqualsIgnoringCase(item->text.Str(), "INSERT")) {
            insert = clause;
            continue;
        }
        if (EqualsIgnoringCase(item->text.Str(), "INTO") && clause->Right()) {
            SYNTAXTREE* table = clause->Right();
            out += ' ';
            out += table->Item()->text.Str();
            if (table->Right()) {
                out += " IN ";
                out += table->Right()->Item()->text.Str();
            }
            if (insert) {
                out += " (";
                for (SYNTAXTREE* name = insert->Right(); name; name = name->Right()) {
                    out += name->Item()->text.Str();
                    if (name->Right()) out += ", ";
                }
                out += ')';
                insert = nullptr;
            }
            continue;
        }
        if (clause->Right())
            if (long rc = body(clause->Right())) return rc;
    }
    return text.Str(out.c_str());
}

long WriteAny(SYNTAXTREE* tree, KVSTRING& text, SYNTAXNODETEXT nodeText, void* context) {
    if (tree && !tree->Parent()) {
        std::vector<SYNTAXTREE*> chain = StatementClauses(tree);
        if (!chain.empty()) return WriteStatement(chain, text, nodeText, context);
    }
    return WriteTree(tree, text, nodeText, context);
}

} // namespace

const char* SyntaxTreeToText(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& text) {
    WriteAny(tree, text, nullptr, nullptr);
    return text.Str();
}

long SyntaxTreeToText(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& text, SYNTAXNODETEXT nodeText,
                      void* context) {
    long rc = WriteAny(tree, text, nodeText, context);
    if (rc) text.SetNull();
    return rc;
}
