// The binary-tree node.  Layer: foundation.
#include "foundation/btree.h"

#include "foundation/errors.h"

namespace {
constexpr long ERR_HAS_PARENT = 500;
constexpr long ERR_HAS_CHILD = 501;
constexpr long ERR_PARENT_HAS_SUBTREE = 502;

// Puts n in q's place under q's parent.
void TakePlaceOf(KVGBTREE* n, KVGBTREE* q) {
    // Read before q->parent is overwritten below; null means q was a root, so n becomes the root.
    KVGBTREE* p = q->parent;
    n->parent = p;
    if (p) {
        if (p->left == q) p->left = n;
        else p->right = n;
    }
    // The caller must still hang q under n, left or right; until then q names a parent that has no
    // link back to it.
    q->parent = n;
}

// First node in post-order of the subtree of n.
KVGBTREE* FirstPostOrder(KVGBTREE* n) {
    for (;;) {
        if (n->left) n = n->left;
        else if (n->right) n = n->right;
        else return n;
    }
}
} // namespace

// The node may bring a right subtree along, but its left slot must be free because q goes there.
// Both checks run before any link changes, so a refusal leaves the tree as it was.
long KVGBTREE::InsertAboveLeft(KVGBTREE* q) {
    if (parent) return KV_SETERROR(ERR_HAS_PARENT);
    if (left) return KV_SETERROR(ERR_HAS_CHILD);
    if (q) {
        TakePlaceOf(this, q);
        left = q;
    }
    return 0;
}

long KVGBTREE::InsertAboveRight(KVGBTREE* q) {
    if (parent) return KV_SETERROR(ERR_HAS_PARENT);
    if (right) return KV_SETERROR(ERR_HAS_CHILD);
    if (q) {
        TakePlaceOf(this, q);
        right = q;
    }
    return 0;
}

long KVGBTREE::AttachLeft(KVGBTREE* q) {
    if (parent) return KV_SETERROR(ERR_HAS_PARENT);
    if (!q) return 0;
    // An occupied slot is refused, since overwriting it would cut off the subtree already there.
    if (q->left) return KV_SETERROR(ERR_PARENT_HAS_SUBTREE);
    q->left = this;
    parent = q;
    return 0;
}

long KVGBTREE::AttachRight(KVGBTREE* q) {
    if (parent) return KV_SETERROR(ERR_HAS_PARENT);
    if (!q) return 0;
    if (q->right) return KV_SETERROR(ERR_PARENT_HAS_SUBTREE);
    q->right = this;
    parent = q;
    return 0;
}

void KVGBTREE::Detach() {
    if (parent) {
        if (parent->left == this) parent->left = nullptr;
        if (parent->right == this) parent->right = nullptr;
    }
    parent = nullptr;
}

void KVGBTREE::DeleteSubtree() {
    // Cuts the link from above, so the climb ends at this node, the only one left without a
    // parent.
    Detach();
    // Iterative post-order walk, so that deep trees cannot exhaust the stack.
    KVGBTREE* n = FirstPostOrder(this);
    for (;;) {
        KVGBTREE* p = n->parent;
        bool wasLeft = p && p->left == n;
        if (p) {
            // Clearing the link leaves p childless once both sides are gone. With children B and C
            // under A, the order is B, C, A.
            if (wasLeft) p->left = nullptr;
            else p->right = nullptr;
        }
        delete n;
        if (!p) return;
        n = (wasLeft && p->right) ? FirstPostOrder(p->right) : p;
    }
}

KVGBTREE* KVGBTREE::Root() {
    KVGBTREE* n = this;
    while (n->parent) n = n->parent;
    return n;
}

KVGBTREE* KVGBTREE::First() { return Leftmost(Root()); }
KVGBTREE* KVGBTREE::Last() { return Rightmost(Root()); }

KVGBTREE* KVGBTREE::Leftmost(KVGBTREE* n) {
    while (n && n->left) n = n->left;
    return n;
}

KVGBTREE* KVGBTREE::Rightmost(KVGBTREE* n) {
    while (n && n->right) n = n->right;
    return n;
}

KVGBTREE* KVGBTREE::Next() {
    if (right) return Leftmost(right);
    KVGBTREE* n = this;
    while (n->parent && n->parent->right == n) n = n->parent;
    // Null when the climb came up right links all the way to the root: this was the last node in
    // order.
    return n->parent;
}

KVGBTREE* KVGBTREE::NextInSubtree(KVGBTREE* root) {
    if (right) return Leftmost(right);
    KVGBTREE* n = this;
    while (n != root && n->parent && n->parent->right == n) n = n->parent;
    // Stopping at root keeps the walk from climbing into the tree above it.
    if (n == root) return nullptr;
    return n->parent;
}

// In-order walk that also returns to a node after its right subtree. *descend is non-zero while
// the right side is still to be visited. From B, left child of A with right child C, it gives A
// (1), C (1), A (0), then null.
KVGBTREE* KVGBTREE::Step(KVGBTREE* root, short* descend) {
    KVGBTREE* n = this;
    if (*descend) {
        if (n->right) return Leftmost(n->right);
        *descend = 0;
    }
    if (n == root || !n->parent) return nullptr;
    KVGBTREE* p = n->parent;
    *descend = (p->right == n) ? 0 : 1;
    return p;
}
