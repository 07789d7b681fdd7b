// The tree node links, walks and deletes subtrees as a parser relies on, and
// refuses links that would break a tree.
#include "foundation/btree.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"

namespace {

// A node that counts live nodes and names itself.
int g_alive = 0;
struct Node : KVGBTREE {
    explicit Node(char n) : name(n) { ++g_alive; }
    ~Node() override { --g_alive; }
    char name;
};
// The cast is unchecked, so this may only be given nodes created as Node; a null link reads as
// '-'.
char Name(KVGBTREE* n) { return n ? static_cast<Node*>(n)->name : '-'; }

// b(a, d(c, e)) built by attaching.
struct Sample {
    Node* a = new Node('a');
    Node* b = new Node('b');
    Node* c = new Node('c');
    Node* d = new Node('d');
    Node* e = new Node('e');
    // The receiver of an attach call is the child and the argument its parent, so a becomes the
    // left child of b. Sample has no destructor: each test must delete the tree through its
    // topmost node, or g_alive stays above 0 for the tests after it.
    Sample() {
        EXPECT_EQ(0, a->AttachLeft(b));
        EXPECT_EQ(0, d->AttachRight(b));
        EXPECT_EQ(0, c->AttachLeft(d));
        EXPECT_EQ(0, e->AttachRight(d));
    }
};

TEST(KVGBTreeTest, InOrderWalks) {
    Sample t;
    std::string order;
    for (KVGBTREE* n = t.e->First(); n; n = n->Next()) order += Name(n);
    EXPECT_EQ("abcde", order);
    EXPECT_EQ(t.b, t.c->Root());
    EXPECT_EQ(t.e, t.a->Last());
    std::string sub;
    for (KVGBTREE* n = KVGBTREE::Leftmost(t.d); n; n = n->NextInSubtree(t.d)) sub += Name(n);
    EXPECT_EQ("cde", sub) << "the walk stays in the subtree";
    t.b->DeleteSubtree();
    EXPECT_EQ(0, g_alive);
}

TEST(KVGBTreeTest, StepMeetsInnerNodesTwice) {
    Node* root = new Node('r');
    Node* l = new Node('l');
    Node* r = new Node('s');
    l->AttachLeft(root);
    r->AttachRight(root);
    // Step both reads and updates this flag, so the same variable must be passed through the whole
    // walk. From the leaf l the walk rises to r with the flag still set, since the right side is
    // pending, goes down to s, then meets r again with the flag at 0 and ends.
    short descend = 1;
    std::string seen;
    for (KVGBTREE* n = l->Step(root, &descend); n; n = n->Step(root, &descend))
        seen += std::string(1, Name(n)) + (descend ? "+" : "-");
    EXPECT_EQ("r+s+r-", seen);
    root->DeleteSubtree();
    EXPECT_EQ(0, g_alive);
}

TEST(KVGBTreeTest, RefusedLinksChangeNothing) {
    Sample t;
    Node* x = new Node('x');
    ClearError();
    EXPECT_EQ(500, t.a->AttachLeft(x)) << "a node with a parent";
    EXPECT_STREQ("Subtree already has parent.", GetErrorText());
    // Here x is free to be attached, but b already has a as its left child.
    EXPECT_EQ(502, x->AttachLeft(t.b));
    EXPECT_STREQ("Parent already has subtree.", GetErrorText());
    EXPECT_EQ(nullptr, x->parent);
    EXPECT_EQ(t.a, t.b->left);
    Node* y = new Node('y');
    // This makes y the parent of x, which fills y's left side for the next check and lets deleting
    // y free both nodes.
    x->AttachLeft(y);
    EXPECT_EQ(501, y->InsertAboveLeft(t.a)) << "y already has a left child";
    EXPECT_EQ(500, t.a->InsertAboveRight(x));
    EXPECT_EQ(0, y->AttachRight(nullptr)) << "nothing with none";
    ClearError();
    y->DeleteSubtree();
    t.b->DeleteSubtree();
    EXPECT_EQ(0, g_alive);
}

TEST(KVGBTreeTest, InsertAboveTakesThePlace) {
    Sample t;
    Node* op = new Node('+');
    ASSERT_EQ(0, op->InsertAboveLeft(t.d));
    EXPECT_EQ(op, t.b->right) << "the new node sits where d was";
    EXPECT_EQ(t.d, op->left);
    EXPECT_EQ(op, t.d->parent);
    Node* top = new Node('^');
    // b has no parent, so the new node becomes the root and the final delete must start from it.
    ASSERT_EQ(0, top->InsertAboveRight(t.b));
    EXPECT_EQ(top, t.a->Root());
    EXPECT_EQ(t.b, top->right);
    top->DeleteSubtree();
    EXPECT_EQ(0, g_alive);
}

TEST(KVGBTreeTest, DeleteSubtreeUnhooksFromParent) {
    Sample t;
    t.d->DeleteSubtree();
    EXPECT_EQ(nullptr, t.b->right);
    // Deleting d takes c and e along, leaving a and b of the five.
    EXPECT_EQ(2, g_alive);
    t.b->DeleteSubtree();
    EXPECT_EQ(0, g_alive);
}

TEST(KVGBTreeTest, DeepTreesDeleteWithoutRecursion) {
    Node* root = new Node('0');
    KVGBTREE* cur = root;
    for (int i = 0; i < 200000; ++i) {
        // Each new node hangs below the previous one on alternating sides, giving a chain 200001
        // nodes deep, where a delete that recursed per level could exhaust the stack.
        Node* n = new Node('n');
        (i % 2 ? n->AttachLeft(cur) : n->AttachRight(cur));
        cur = n;
    }
    root->DeleteSubtree();
    EXPECT_EQ(0, g_alive);
}

} // namespace
