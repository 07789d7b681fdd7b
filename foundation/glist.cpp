// The doubly linked list of untyped pointers.  Layer: foundation.
#include "foundation/glist.h"

#include <new>

// Links only the neighbours and knows nothing of a list's head, so whoever creates a new first
// node must set head as well.
KVGLISTITEM::KVGLISTITEM(void* d, KVGLISTITEM* p, KVGLISTITEM* n) : data(d), next(n), prev(p) {
    if (prev) prev->next = this;
    if (next) next->prev = this;
}

KVGLISTITEM::~KVGLISTITEM() {
    if (prev) prev->next = next;
    if (next) next->prev = prev;
}

// Remove finds the head at its first step, so emptying the list takes one pass.
KVGLIST::~KVGLIST() {
    while (head) Remove(head);
}

KVGLISTITEM* KVGLIST::Add(void* d) {
    if (!head) return InsertFirst(d);
    return new (std::nothrow) KVGLISTITEM(d, Last(), nullptr);
}

// When allocation fails no constructor runs, so head and the old links stay as they were.
KVGLISTITEM* KVGLIST::InsertFirst(void* d) {
    KVGLISTITEM* n = new (std::nothrow) KVGLISTITEM(d, nullptr, head);
    if (n) head = n;
    return n;
}

KVGLISTITEM* KVGLIST::InsertBefore(KVGLISTITEM* item, void* d) {
    if (!item) return Add(d);
    if (!Contains(item)) return nullptr;
    // A node placed before the head must go through InsertFirst, or head would still point at the
    // second node.
    if (item == head) return InsertFirst(d);
    return new (std::nothrow) KVGLISTITEM(d, item->prev, item);
}

KVGLISTITEM* KVGLIST::InsertAfter(KVGLISTITEM* item, void* d) {
    if (!item) return InsertFirst(d);
    if (!Contains(item)) return nullptr;
    return new (std::nothrow) KVGLISTITEM(d, item, item->next);
}

void* KVGLIST::Remove(KVGLISTITEM* item) {
    if (!item || !Contains(item)) return nullptr;
    // Head moves on and the data is read before the delete, as both come from the node being
    // freed.
    if (item == head) head = item->next;
    void* d = item->data;
    delete item;
    return d;
}

// Takes out just the first node holding this pointer; duplicates stay.
void* KVGLIST::RemoveData(void* d) {
    KVGLISTITEM* n = Find(d);
    return n ? Remove(n) : nullptr;
}

KVGLISTITEM* KVGLIST::Find(void* d) const {
    for (KVGLISTITEM* n = head; n; n = n->next)
        if (n->data == d) return n;
    return nullptr;
}

// Compares addresses without reading through item, so a node of another list simply gives null.
KVGLISTITEM* KVGLIST::Contains(KVGLISTITEM* item) const {
    for (KVGLISTITEM* n = head; n; n = n->next)
        if (n == item) return n;
    return nullptr;
}

KVGLISTITEM* KVGLIST::Last() const {
    KVGLISTITEM* n = head;
    while (n && n->next) n = n->next;
    return n;
}

long KVGLIST::Count() const {
    long c = 0;
    for (KVGLISTITEM* n = head; n; n = n->next) ++c;
    return c;
}

// A position past the end gives null: in a list of two, Item(2) steps twice and runs off the end.
KVGLISTITEM* KVGLIST::Item(long index) const {
    if (index < 0) return nullptr;
    KVGLISTITEM* n = head;
    while (n && index-- > 0) n = n->next;
    return n;
}

long KVGLIST::Index(KVGLISTITEM* item) const {
    long i = 0;
    for (KVGLISTITEM* n = head; n; n = n->next, ++i)
        if (n == item) return i;
    return -1;
}
