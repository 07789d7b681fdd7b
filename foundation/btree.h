// KVGBTREE, the binary-tree node that gives every parsed expression and SQL
// statement its shape, and its typed form KVBTREE<T>.  Layer: foundation.
//
// A tree owns its nodes, never the items.  A node without a parent is the
// root of a subtree.  Failures (500, 501, 502) are recorded in the error
// state and leave the tree unchanged.
#pragma once

class KVGBTREE {
public:
    KVGBTREE() = default;
    explicit KVGBTREE(void* i) : item(i) {}
    // Deletes nothing: children are not deleted (DeleteSubtree does that).
    virtual ~KVGBTREE() = default;
    KVGBTREE(const KVGBTREE&) = delete;
    KVGBTREE& operator=(const KVGBTREE&) = delete;

    // This node takes q's place under q's parent and q becomes its left
    // (right) child.  500 when this node has a parent, 501 when it already has
    // that child.  With q none this node simply gets no such child.
    long InsertAboveLeft(KVGBTREE* q);
    long InsertAboveRight(KVGBTREE* q);
    // This node becomes the left (right) child of q.  500 when this node has a
    // parent, 502 when q has that child already; nothing with q none.
    long AttachLeft(KVGBTREE* q);
    long AttachRight(KVGBTREE* q);
    // Clears the parent's pointer to this node and this node's parent.
    void Detach();
    // Detaches, then deletes this node and all below it, children before
    // parents.  Items are not deleted.  The node must have been made by new.
    void DeleteSubtree();

    KVGBTREE* Root();
    KVGBTREE* First();    // leftmost node of the whole tree
    KVGBTREE* Last();     // rightmost node of the whole tree
    static KVGBTREE* Leftmost(KVGBTREE* n);
    static KVGBTREE* Rightmost(KVGBTREE* n);
    // In-order successor in the whole tree, or none.
    KVGBTREE* Next();
    // In-order successor within the subtree of root, or none at its end.
    KVGBTREE* NextInSubtree(KVGBTREE* root);
    // One step of a walk that meets each inner node after its left subtree
    // (*descend set) and again after its right subtree (*descend clear).
    KVGBTREE* Step(KVGBTREE* root, short* descend);

    void* item = nullptr;
    KVGBTREE* parent = nullptr;
    KVGBTREE* left = nullptr;
    KVGBTREE* right = nullptr;
};

// Typed form: the item is a T*.  The relation pointers keep their base type;
// Typed() casts a node back.
template <class T>
class KVBTREE : public KVGBTREE {
public:
    KVBTREE() = default;
    explicit KVBTREE(T* i) : KVGBTREE(i) {}
    T* Item() const { return static_cast<T*>(item); }
    void SetItem(T* i) { item = i; }
    static KVBTREE* Typed(KVGBTREE* n) { return static_cast<KVBTREE*>(n); }
    KVBTREE* Parent() const { return Typed(parent); }
    KVBTREE* Left() const { return Typed(left); }
    KVBTREE* Right() const { return Typed(right); }
};
