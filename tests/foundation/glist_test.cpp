// The linked list keeps its nodes in order and never deletes elements unless
// it is the typed form.
#include "foundation/glist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small lists over characters or counted objects and checks the order of the nodes, their
// links and who owns the elements. The characters are locals of the tests, so the untyped list
// must never free them. Contents turns a list into a string, one letter per node, so that a whole
// order is compared at once; it also checks that each following node points back.
std::string Contents(const KVGLIST& l) {
    std::string s;
    for (KVGLISTITEM* n = l.head; n; n = n->next) {
        s += *static_cast<const char*>(n->data);
        if (n->next && n->next->prev != n) return "broken links";
    }
    return s;
}

TEST(KVGListTest, InsertionsAndPositions) {
    char a = 'a', b = 'b', c = 'c', d = 'd', e = 'e';
    KVGLIST l;
    EXPECT_EQ(nullptr, l.Last());
    KVGLISTITEM* nb = l.InsertBefore(nullptr, &b);   // empty: becomes head
    ASSERT_NE(nullptr, nb);
    EXPECT_EQ(nb, l.head);
    l.Add(&d);
    l.InsertFirst(&a);
    KVGLISTITEM* nc = l.InsertAfter(nb, &c);
    l.InsertAfter(nullptr, &e);                       // none: first, even when not empty
    // The order grows as b, bd, abd, abcd, eabcd.
    EXPECT_EQ("eabcd", Contents(l));
    EXPECT_EQ(5, l.Count());
    // Positions count from 0, so c in "eabcd" is item 3.
    EXPECT_EQ(nc, l.Item(3));
    EXPECT_EQ(nullptr, l.Item(l.Count()));
    EXPECT_EQ(nullptr, l.Item(-1));
    EXPECT_EQ(3, l.Index(nc));
    KVGLISTITEM* oldHead = l.head;
    // The same element may be in the list twice; each insertion gets its own node.
    KVGLISTITEM* before = l.InsertBefore(oldHead, &e);
    EXPECT_EQ(before, l.head) << "InsertBefore the head inserts first";
    EXPECT_EQ(oldHead, before->next);
    EXPECT_EQ("eeabcd", Contents(l));
}

TEST(KVGListTest, RemoveAndForeignNodes) {
    char a = 'a', b = 'b', c = 'c';
    KVGLIST l, other;
    KVGLISTITEM* na = l.Add(&a);
    l.Add(&b);
    l.Add(&c);
    // This node holds the same data pointer as na, so the refusals below must go by the node and
    // its list, not by the element.
    KVGLISTITEM* foreign = other.Add(&a);

    EXPECT_EQ(nullptr, l.Remove(foreign));
    EXPECT_EQ(nullptr, l.InsertBefore(foreign, &b));
    EXPECT_EQ(nullptr, l.InsertAfter(foreign, &b));
    EXPECT_EQ(-1, l.Index(foreign));
    EXPECT_EQ("abc", Contents(l)) << "foreign nodes change nothing";
    EXPECT_EQ(1, other.Count());

    EXPECT_EQ(&a, l.Remove(na));
    EXPECT_EQ("bc", Contents(l)) << "removing the head moves it on";
    // RemoveData searches by pointer and returns the element; the second call finds nothing and
    // gives null.
    EXPECT_EQ(&c, l.RemoveData(&c));
    EXPECT_EQ(nullptr, l.RemoveData(&c));
    EXPECT_EQ("b", Contents(l));
    EXPECT_EQ(l.head, l.Find(&b));
    EXPECT_EQ(l.head, l.Contains(l.head));
}

// Counts living instances in a counter owned by the test: up on construction, down on destruction.
struct Counted {
    explicit Counted(int* c) : count(c) { ++*count; }
    ~Counted() { --*count; }
    int* count;
};

TEST(KVGListTest, OnlyTheTypedListDeletesElements) {
    int alive = 0;
    Counted* kept = new Counted(&alive);
    {
        KVGLIST l;
        l.Add(kept);
    }
    EXPECT_EQ(1, alive) << "the untyped list leaves elements alive";
    {
        KVLIST<Counted> t;
        t.Add(kept);
        t.Add(new Counted(&alive));
        t.Add(new Counted(&alive));
        EXPECT_EQ(3, alive);
        // Removing frees only the node, so three objects are still alive; Delete on the next one
        // brings the count to 2, and the list's destructor takes the last it holds.
        Counted* back = t.Remove(t.head);
        EXPECT_EQ(kept, back) << "Remove hands the element back";
        t.Delete(t.head);
        EXPECT_EQ(2, alive);
    }
    EXPECT_EQ(1, alive) << "destroying the typed list deletes what it still holds";
    // The list gave this element back, so the test owns it again and must free it.
    delete kept;
}

} // namespace
