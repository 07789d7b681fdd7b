// KVGLIST, a doubly linked list of untyped pointers, its node KVGLISTITEM and
// the typed form KVLIST<T>.  Layer: foundation.
//
// The untyped list owns its nodes, never the elements.  The typed list owns
// its elements too: Delete, Clear and its destructor delete them, while Remove
// and RemoveData hand them back.  Positions count from 0.  The list keeps only
// its head, so Add, Last, Count, Item, Index, Find and the membership tests
// walk from the head.
#pragma once

class KVGLISTITEM {
public:
    // Stores the three and links itself between prev and next.
    KVGLISTITEM(void* data, KVGLISTITEM* prev, KVGLISTITEM* next);
    // Unlinks itself: its neighbours are linked to each other.
    ~KVGLISTITEM();
    KVGLISTITEM(const KVGLISTITEM&) = delete;
    KVGLISTITEM& operator=(const KVGLISTITEM&) = delete;

    void* data;
    KVGLISTITEM* next;
    KVGLISTITEM* prev;
};

class KVGLIST {
public:
    KVGLIST() = default;
    // Removes every node; the elements are not deleted.
    ~KVGLIST();
    KVGLIST(const KVGLIST&) = delete;
    KVGLIST& operator=(const KVGLIST&) = delete;

    // Each returns the new node, or none when memory runs out or the given
    // node is not in this list.
    KVGLISTITEM* Add(void* data);
    KVGLISTITEM* InsertFirst(void* data);
    KVGLISTITEM* InsertBefore(KVGLISTITEM* item, void* data);   // none: appends
    KVGLISTITEM* InsertAfter(KVGLISTITEM* item, void* data);    // none: first

    // Unlinks and deletes the node and returns its data; none when the node
    // is not in the list.
    void* Remove(KVGLISTITEM* item);
    void* RemoveData(void* data);

    KVGLISTITEM* Find(void* data) const;
    KVGLISTITEM* Contains(KVGLISTITEM* item) const;
    KVGLISTITEM* First() const { return head; }
    KVGLISTITEM* Last() const;
    long Count() const;
    KVGLISTITEM* Item(long index) const;
    long Index(KVGLISTITEM* item) const;

    KVGLISTITEM* head = nullptr;
};

template <class T>
class KVLIST : public KVGLIST {
public:
    KVLIST() = default;
    ~KVLIST() { Clear(); }

    KVGLISTITEM* Add(T* item) { return KVGLIST::Add(item); }
    KVGLISTITEM* InsertFirst(T* item) { return KVGLIST::InsertFirst(item); }
    KVGLISTITEM* InsertBefore(KVGLISTITEM* at, T* item) { return KVGLIST::InsertBefore(at, item); }
    KVGLISTITEM* InsertAfter(KVGLISTITEM* at, T* item) { return KVGLIST::InsertAfter(at, item); }
    T* Remove(KVGLISTITEM* at) { return static_cast<T*>(KVGLIST::Remove(at)); }
    T* RemoveData(T* item) { return static_cast<T*>(KVGLIST::RemoveData(item)); }
    KVGLISTITEM* Find(T* item) const { return KVGLIST::Find(item); }

    // The element at a position, or none.
    T* At(long index) const {
        KVGLISTITEM* n = Item(index);
        return n ? static_cast<T*>(n->data) : nullptr;
    }
    static T* DataOf(KVGLISTITEM* n) { return n ? static_cast<T*>(n->data) : nullptr; }

    // Removes the node and deletes its element.
    void Delete(KVGLISTITEM* at) { delete Remove(at); }
    // Deletes every node and element from the head on.
    void Clear() {
        while (head) Delete(head);
    }
};
