// The container (class WC_CONTAINER), state only: records it allocates and
// frees, their order, insertion in sorted order, emphasis, the container's
// information, search by string and scrolling of the view origin.
// Layer: platform/pm; calls platform/gpi.
//
// Not handled yet: drawing records in any view, record and field columns of
// the detail view, trees (records with parents), direct editing, drag and
// drop, and the CN_ notifications.
#include "platform/pm/container.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// The items are a subset of the allocated set and hold no record twice. Insert, Remove, Free and
// the message handlers below rely on this, so a record must leave items before its memory goes.
struct Container {
    HWND hwnd = 0;
    std::unordered_set<RECORDCORE*> allocated;   // every record of this container, inserted or not
    std::vector<RECORDCORE*> items;              // the inserted records in item order
    // Holds the view origin that scrolling moves and the comparison that Insert consults. The
    // record count in it is not kept current; QueryInfo works it out.
    CNRINFO info{};
};

Container* Get(HWND hwnd) { return ControlState<Container>(hwnd); }

// The pointer is looked up, not read through, so null or a pointer from elsewhere is turned down
// before any field of it is touched.
bool Owns(const Container* c, RECORDCORE* r) { return r && c->allocated.count(r); }

// A linear search giving the position in item order, or -1 for a record that is allocated but not
// inserted.
long IndexOf(const Container* c, RECORDCORE* r) {
    auto it = std::find(c->items.begin(), c->items.end(), r);
    return it == c->items.end() ? -1 : static_cast<long>(it - c->items.begin());
}

// Callers make sure the record is no longer in items, or a dangling pointer would stay there. The
// raw delete matches the raw new in Alloc.
void FreeRecord(Container* c, RECORDCORE* r) {
    c->allocated.erase(r);
    ::operator delete(r);
}

void Repaint(Container* c) { InvalidateRect(c->hwnd, nullptr, FALSE); }

// ---- Records ---------------------------------------------------------------------

MRESULT Alloc(Container* c, ULONG extra, ULONG count) {
    if (count == 0) return 0;
    // The caller's extra bytes lie directly behind the record core, in the same block.
    size_t bytes = sizeof(RECORDCORE) + extra;
    std::vector<RECORDCORE*> made;
    for (ULONG i = 0; i < count; ++i) {
        void* p = ::operator new(bytes, std::nothrow);
        // All or nothing: the records made so far go back, and none has been entered in the
        // allocated set yet.
        if (!p) {
            for (RECORDCORE* r : made) ::operator delete(r);
            return 0;
        }
        // Clearing the whole block leaves the texts null, the emphasis off, the extra bytes zero
        // and the last record's link null, which ends the chain.
        std::memset(p, 0, bytes);
        auto* r = static_cast<RECORDCORE*>(p);
        // The size recorded is that of the core alone, without the extra bytes.
        r->cb = sizeof(RECORDCORE);
        if (!made.empty()) made.back()->preccNextRecord = r;
        made.push_back(r);
    }
    for (RECORDCORE* r : made) c->allocated.insert(r);
    // The reply is the first record; the caller reaches the others through preccNextRecord, and
    // can pass the same chain to Insert.
    return MPFromPtr(made.front());
}

// A first pass checks the whole array and a second frees, so one foreign or still inserted record
// makes the call fail with nothing freed.
MRESULT Free(Container* c, RECORDCORE** recs, ULONG count) {
    if (!recs && count) return FALSE;
    for (ULONG i = 0; i < count; ++i)
        if (!Owns(c, recs[i]) || IndexOf(c, recs[i]) >= 0) return FALSE;
    // A record named twice passes the first loop both times; asking the set again keeps it from
    // being deleted twice.
    for (ULONG i = 0; i < count; ++i)
        if (c->allocated.count(recs[i])) FreeRecord(c, recs[i]);
    return TRUE;
}

void SortItems(Container* c, PFNCNRCOMPARE cmp, void* user) {
    if (!cmp) return;
    // Records that compare equal keep their present order. The comparison must be a consistent
    // ordering, as the standard sort requires. The links between records are left as they were:
    // item order lives in the vector.
    std::stable_sort(c->items.begin(), c->items.end(),
                     [&](RECORDCORE* a, RECORDCORE* b) { return cmp(a, b, user) < 0; });
}

MRESULT Insert(Container* c, RECORDCORE* first, const RECORDINSERT* ri) {
    if (!ri || ri->cb < sizeof(RECORDINSERT) || ri->pRecordParent || ri->cRecordsInsert == 0) return 0;
    // The whole chain is checked before anything is inserted.
    std::vector<RECORDCORE*> chain;
    for (RECORDCORE* r = first; chain.size() < ri->cRecordsInsert; r = r->preccNextRecord) {
        // Also stops on a null link, when the chain is shorter than the count asked for, and on a
        // link leading back into the chain, which would otherwise insert a record twice.
        if (!Owns(c, r) || IndexOf(c, r) >= 0 || std::find(chain.begin(), chain.end(), r) != chain.end()) return 0;
        chain.push_back(r);
    }
    long at;
    if (ri->pRecordOrder == CnrOrder(CMA_FIRST)) {
        at = 0;
    } else if (ri->pRecordOrder == CnrOrder(CMA_END)) {
        at = static_cast<long>(c->items.size());
    } else {
        // Any other order value is taken as the record to insert behind, which must itself be
        // inserted. This is checked even when a sort comparison then decides the place.
        long i = Owns(c, ri->pRecordOrder) ? IndexOf(c, ri->pRecordOrder) : -1;
        if (i < 0) return 0;
        at = i + 1;
    }
    if (PFNCNRCOMPARE cmp = c->info.pSortRecord) {
        // Each record goes after the last one that does not sort after it.
        for (RECORDCORE* r : chain) {
            // The binary search needs items to be in this comparison's order already; SetInfo
            // sorts them when it sets the comparison. With keys 10, 20, 20, 30 a new 20 goes in at
            // index 3, behind its equals.
            auto pos = std::upper_bound(c->items.begin(), c->items.end(), r,
                                        [&](RECORDCORE* a, RECORDCORE* b) { return cmp(a, b, nullptr) < 0; });
            c->items.insert(pos, r);
        }
    } else {
        // The chain stays together in its own order: with items A, B, C and order record A, at is
        // 1, and X, Y give A, X, Y, B, C.
        c->items.insert(c->items.begin() + at, chain.begin(), chain.end());
    }
    if (ri->fInvalidateRecord) Repaint(c);
    // The reply is the number inserted by this call, whereas Remove replies with the number left.
    return static_cast<MRESULT>(chain.size());
}

MRESULT Remove(Container* c, RECORDCORE** recs, USHORT count, USHORT flags) {
    std::vector<RECORDCORE*> gone;
    // A count of 0 means every inserted record, and the array is then not looked at. The list is
    // copied because the loop below erases from items.
    if (count == 0) {
        gone = c->items;
    } else {
        if (!recs) return -1;
        for (USHORT i = 0; i < count; ++i) {
            // Checked for the whole array before the first removal, so a reply of -1 means nothing
            // changed.
            if (!Owns(c, recs[i]) || IndexOf(c, recs[i]) < 0) return -1;
            gone.push_back(recs[i]);
        }
    }
    for (RECORDCORE* r : gone) {
        long i = IndexOf(c, r);
        if (i < 0) continue;   // named twice
        c->items.erase(c->items.begin() + i);
        // Emphasis does not outlast removal: a record kept by the caller and inserted again starts
        // without cursor or selection. This must come before the record may be freed.
        r->flRecordAttr = 0;
        if (flags & CMA_FREE) FreeRecord(c, r);
    }
    if (flags & CMA_INVALIDATE) Repaint(c);
    return static_cast<MRESULT>(c->items.size());
}

MRESULT Query(Container* c, RECORDCORE* r, USHORT cmd) {
    // Taking the front or back of an empty vector is undefined, so these two commands are answered
    // here.
    if (c->items.empty() && (cmd == CMA_FIRST || cmd == CMA_LAST)) return 0;
    switch (cmd) {
    case CMA_FIRST: return MPFromPtr(c->items.front());
    case CMA_LAST: return MPFromPtr(c->items.back());
    case CMA_NEXT:
    case CMA_PREV: {
        long i = Owns(c, r) ? IndexOf(c, r) : -1;
        if (i < 0) return -1;
        long k = i + (cmd == CMA_NEXT ? 1 : -1);
        // Stepping past either end gives 0, which callers can tell from the -1 for a record that
        // is not inserted.
        if (k < 0 || k >= static_cast<long>(c->items.size())) return 0;
        return MPFromPtr(c->items[k]);
    }
    default: return -1;
    }
}

// The index to start a walk at: after `after`, or 0 for CMA_FIRST; -1 when
// `after` is not inserted.
long StartAfter(Container* c, RECORDCORE* after) {
    if (after == CnrOrder(CMA_FIRST)) return 0;
    long i = Owns(c, after) ? IndexOf(c, after) : -1;
    return i < 0 ? -1 : i + 1;
}

MRESULT Search(Container* c, const SEARCHSTRING* ss, RECORDCORE* after) {
    if (!ss || ss->cb < sizeof(SEARCHSTRING) || !ss->pszSearch) return -1;
    // Starting behind the given record lets a caller pass each hit back in to find the next one.
    long start = StartAfter(c, after);
    if (start < 0) return -1;
    auto field = [&](RECORDCORE* r) -> const char* {
        switch (ss->usView) {
        case CV_TEXT: return r->pszText;
        case CV_ICON: return r->pszIcon;
        case CV_TREE: return r->pszTree;
        default: return r->pszName;
        }
    };
    // Without case sensitivity both sides are folded the same way, the wanted text once and each
    // record's text as it is reached.
    std::string want = ss->fsCaseSensitive ? std::string(ss->pszSearch) : ctl::FoldCase(ss->pszSearch);
    for (size_t i = static_cast<size_t>(start); i < c->items.size(); ++i) {
        const char* t = field(c->items[i]);
        if (!t) continue;
        std::string have = ss->fsCaseSensitive ? std::string(t) : ctl::FoldCase(t);
        // A text shorter than the prefix does not match: "ab" fails for "abc". An empty search
        // string matches any record that has a text.
        bool hit = ss->fsPrefix ? have.compare(0, want.size(), want) == 0 : have.find(want) != std::string::npos;
        if (hit) return MPFromPtr(c->items[i]);
    }
    return 0;
}

MRESULT SetEmphasis(Container* c, RECORDCORE* r, bool on, ULONG flags) {
    if (!Owns(c, r) || IndexOf(c, r) < 0) return FALSE;
    if (on) {
        // The cursor, and without CCS_MULTIPLESEL the selection, belong to
        // one record at a time.
        ULONG exclusive = CRA_CURSORED;
        if (!(QueryWindowStyle(c->hwnd) & CCS_MULTIPLESEL)) exclusive |= CRA_SELECTED;
        // With CCS_MULTIPLESEL, setting cursor and selection together takes just the cursor from
        // the other records; their selection stays.
        if (ULONG take = flags & exclusive)
            for (RECORDCORE* other : c->items)
                if (other != r) other->flRecordAttr &= ~take;
        r->flRecordAttr |= flags;
    } else {
        r->flRecordAttr &= ~flags;
    }
    Repaint(c);
    return TRUE;
}

MRESULT QueryEmphasis(Container* c, RECORDCORE* after, ULONG flags) {
    long start = StartAfter(c, after);
    if (start < 0) return -1;
    // A record must carry all the flags asked for, so one that is selected but lacks the cursor is
    // passed over when both are wanted.
    for (size_t i = static_cast<size_t>(start); i < c->items.size(); ++i)
        if ((c->items[i]->flRecordAttr & flags) == flags) return MPFromPtr(c->items[i]);
    return 0;
}

MRESULT SetInfo(Container* c, const CNRINFO* ci, ULONG fields) {
    if (!ci) return FALSE;
    // Fields whose flag is absent keep their values, so the caller need not fill them in.
    if (fields & CMA_FLWINDOWATTR) c->info.flWindowAttr = ci->flWindowAttr;
    if (fields & CMA_SLBITMAPORICON) c->info.slBitmapOrIcon = ci->slBitmapOrIcon;
    if (fields & CMA_CNRTITLE) c->info.pszCnrTitle = ci->pszCnrTitle;
    if (fields & CMA_PTLORIGIN) c->info.ptlOrigin = ci->ptlOrigin;
    if (fields & CMA_PSORTRECORD) {
        c->info.pSortRecord = ci->pSortRecord;
        // Records already inserted are put in the new order at once, which later sorted insertion
        // depends on. A null comparison leaves the order alone, and later records go where their
        // order value says.
        SortItems(c, c->info.pSortRecord, nullptr);
    }
    Repaint(c);
    return TRUE;
}

MRESULT QueryInfo(Container* c, CNRINFO* out, MPARAM size) {
    if (!out || size <= 0) return 0;
    CNRINFO ci = c->info;
    ci.cb = sizeof(CNRINFO);
    ci.cRecords = static_cast<ULONG>(c->items.size());
    // A smaller buffer gets just the leading bytes, and the reply says how many: a size of 8
    // copies 8 bytes.
    size_t n = std::min(static_cast<size_t>(size), sizeof(CNRINFO));
    std::memcpy(out, &ci, n);
    return static_cast<MRESULT>(n);
}

MRESULT Command(Container* c, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case CM_ALLOCRECORD: return Alloc(c, static_cast<ULONG>(mp1), static_cast<ULONG>(mp2));
    case CM_FREERECORD: return Free(c, PtrFromMP<RECORDCORE*>(mp1), static_cast<ULONG>(mp2));
    case CM_INSERTRECORD: return Insert(c, PtrFromMP<RECORDCORE>(mp1), PtrFromMP<const RECORDINSERT>(mp2));
    // The count and the flags share mp2, count in the low half, so one message names at most 65535
    // records.
    case CM_REMOVERECORD: return Remove(c, PtrFromMP<RECORDCORE*>(mp1), LoUShort(mp2), HiUShort(mp2));
    case CM_QUERYRECORD: return Query(c, PtrFromMP<RECORDCORE>(mp1), LoUShort(mp2));
    case CM_SEARCHSTRING: return Search(c, PtrFromMP<const SEARCHSTRING>(mp1), PtrFromMP<RECORDCORE>(mp2));
    case CM_SETRECORDEMPHASIS: return SetEmphasis(c, PtrFromMP<RECORDCORE>(mp1), LoUShort(mp2) != 0, HiUShort(mp2));
    case CM_QUERYRECORDEMPHASIS: return QueryEmphasis(c, PtrFromMP<RECORDCORE>(mp1), static_cast<ULONG>(mp2));
    case CM_SETCNRINFO: return SetInfo(c, PtrFromMP<const CNRINFO>(mp1), static_cast<ULONG>(mp2));
    case CM_QUERYCNRINFO: return QueryInfo(c, PtrFromMP<CNRINFO>(mp1), mp2);
    case CM_SCROLLWINDOW:
        if (mp1 == CMA_VERTICAL) c->info.ptlOrigin.y += static_cast<LONG>(mp2);
        else if (mp1 == CMA_HORIZONTAL) c->info.ptlOrigin.x += static_cast<LONG>(mp2);
        else return FALSE;
        Repaint(c);
        return TRUE;
    case CM_INVALIDATERECORD: Repaint(c); return TRUE;
    case CM_SORTRECORD:
        // This comparison serves for one sort and is not stored; mp2 reaches it as its user
        // argument, which is null for the stored one.
        SortItems(c, reinterpret_cast<PFNCNRCOMPARE>(mp1), PtrFromMP<void>(mp2));
        Repaint(c);
        return TRUE;
    default: return 0;
    }
}

MRESULT ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* c = new (std::nothrow) Container;
        if (!c || AttachControlState(hwnd, c)) return TRUE;
        // Repaint and the style test in SetEmphasis need the window handle.
        c->hwnd = hwnd;
        c->info.cb = sizeof(CNRINFO);
        c->info.flWindowAttr = CV_ICON;
        return FALSE;
    }
    Container* c = Get(hwnd);
    if (!c) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        // Frees inserted and uninserted records alike, and must run before the state that holds
        // the set is deleted.
        for (RECORDCORE* r : c->allocated) ::operator delete(r);
        DeleteControlState<Container>(hwnd);
        return 0;
    case WM_PAINT: {
        RECTL r;
        HPS hps = BeginPaint(hwnd, &r);
        if (hps) {
            // Just the rectangle BeginPaint reports is filled.
            gpi::FillRect(hps, r, QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW));
            EndPaint(hps);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Three lines of the control's font a notch, as CM_SCROLLWINDOW
        // would move them (positive: the view moves down the records).
        HPS hps = GetPS(hwnd);
        // Stays in use when no presentation space or no usable font height is to be had.
        LONG line = 16;
        if (hps) {
            SetControlFont(hwnd, hps);
            FONTMETRICS fm{};
            if (gpi::QueryFontMetrics(hps, &fm) == 0 && fm.lMaxBaselineExt > 0) line = fm.lMaxBaselineExt;
            ReleasePS(hps);
        }
        // The sign is turned round: a wheel value of 1 with a line of 16 gives -48, so the
        // origin's coordinate falls by 48.
        LONG by = -LoShort(mp2) * 3 * line;
        bool horizontal = (HiUShort(mp2) & WHEEL_HORIZONTAL) != 0;
        return Command(c, CM_SCROLLWINDOW, horizontal ? CMA_HORIZONTAL : CMA_VERTICAL, static_cast<MPARAM>(by));
    }
    default:
        if (msg >= PM_BLOCK_CONTAINER && msg < PM_BLOCK_CONTAINER + 0x40) return Command(c, msg, mp1, mp2);
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterContainerClass(HAB hab) {
    RegisterStyleNames(WC_CONTAINER, {
        {"CCS_SINGLESEL", CCS_SINGLESEL}, {"CCS_MULTIPLESEL", CCS_MULTIPLESEL}, {"CCS_READONLY", CCS_READONLY},
    });
    return RegisterClass(hab, WC_CONTAINER, ContainerProc, 0, kControlWords);
}

} // namespace pm
