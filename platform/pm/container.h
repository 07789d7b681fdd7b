// The container (class WC_CONTAINER): records the container allocates, in
// an order of items, with emphasis, the container's information (CNRINFO),
// sorting and search by string; its styles, records and messages.
// Layer: platform/pm.
//
// The container keeps state only: it paints its background and nothing of
// its records (no icon, name, text, detail or tree view is drawn yet).
//
// Records are allocated by CM_ALLOCRECORD with extra bytes after the
// RECORDCORE for the caller, inserted, removed and freed by the container;
// every record pointer a message passes is checked against the records of
// this container, so that a stray pointer is refused rather than followed.
// Destroying the container frees every record it allocated.  The texts a
// record points to belong to the caller.
#pragma once

#include <cstdint>

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// ---- Styles (low half of the window style) ------------------------------
constexpr ULONG CCS_SINGLESEL = 0x0000;    // at most one record selected (the default)
constexpr ULONG CCS_MULTIPLESEL = 0x0001;  // any number selected
constexpr ULONG CCS_READONLY = 0x0002;     // accepted

// ---- A record -----------------------------------------------------------------
struct RECORDCORE {
    ULONG cb;                       // bytes of this structure (the extra bytes follow it)
    ULONG flRecordAttr;             // CRA_* emphasis
    RECORDCORE* preccNextRecord;    // the next record of an allocation by CM_ALLOCRECORD
    const char* pszIcon;            // text of the icon view
    const char* pszText;            // text of the text view
    const char* pszName;            // text of the name view
    const char* pszTree;            // text of the tree view
    HPOINTER hptrIcon;
    HPOINTER hptrMiniIcon;
    POINTL ptlIcon;                 // place in the icon view
};

// The caller's extra bytes of a record.
inline void* RecordExtra(RECORDCORE* r) { return r + 1; }

// Record emphasis.
constexpr ULONG CRA_SELECTED = 0x0001;
constexpr ULONG CRA_CURSORED = 0x0002;   // at most one record has it
constexpr ULONG CRA_INUSE = 0x0004;
constexpr ULONG CRA_DISABLED = 0x0008;

// Orders and flags (CMA_); the order marks stand where a record pointer
// may go (CM_INSERTRECORD's pRecordOrder, CM_QUERYRECORD's and
// CM_SEARCHSTRING's start).
constexpr uintptr_t CMA_FIRST = 0x0001;
constexpr uintptr_t CMA_END = 0x0002;
constexpr uintptr_t CMA_LAST = 0x0003;
constexpr uintptr_t CMA_NEXT = 0x0004;
constexpr uintptr_t CMA_PREV = 0x0005;
inline RECORDCORE* CnrOrder(uintptr_t mark) { return reinterpret_cast<RECORDCORE*>(mark); }

constexpr USHORT CMA_TOP = 1;            // RECORDINSERT::zOrder
constexpr USHORT CMA_BOTTOM = 2;
constexpr USHORT CMA_ITEMORDER = 1;      // CM_QUERYRECORD: in the order of items
constexpr USHORT CMA_FREE = 0x0001;      // CM_REMOVERECORD: free the records too
constexpr USHORT CMA_INVALIDATE = 0x0002;   // repaint afterwards
constexpr USHORT CMA_VERTICAL = 1;       // CM_SCROLLWINDOW
constexpr USHORT CMA_HORIZONTAL = 2;

// What CM_INSERTRECORD inserts.
struct RECORDINSERT {
    ULONG cb;                    // sizeof(RECORDINSERT)
    RECORDCORE* pRecordOrder;    // CnrOrder(CMA_FIRST), CnrOrder(CMA_END) or the record to insert after
    RECORDCORE* pRecordParent;   // must be null: records have no parents yet
    ULONG fInvalidateRecord;     // repaint afterwards
    ULONG zOrder;                // CMA_TOP or CMA_BOTTOM
    ULONG cRecordsInsert;        // records of the chain (preccNextRecord) to insert
};

// A compare function of records: negative, 0 or positive.
using PFNCNRCOMPARE = int (*)(RECORDCORE* p1, RECORDCORE* p2, void* user);

// The container's information.
struct CNRINFO {
    ULONG cb;                    // sizeof(CNRINFO)
    ULONG cRecords;              // records inserted (CM_QUERYCNRINFO only)
    ULONG flWindowAttr;          // CV_* view and CA_* attributes
    PFNCNRCOMPARE pSortRecord;   // keeps the records sorted; null: the order of insertion
    SIZEL slBitmapOrIcon;        // size of icons and bitmaps
    const char* pszCnrTitle;     // kept, not copied
    POINTL ptlOrigin;            // how far the view is scrolled
};

// CM_SETCNRINFO: which fields to set.
constexpr ULONG CMA_FLWINDOWATTR = 0x0001;
constexpr ULONG CMA_PSORTRECORD = 0x0002;
constexpr ULONG CMA_SLBITMAPORICON = 0x0004;
constexpr ULONG CMA_CNRTITLE = 0x0008;
constexpr ULONG CMA_PTLORIGIN = 0x0010;

// Views and attributes (flWindowAttr).
constexpr ULONG CV_TEXT = 0x0001;
constexpr ULONG CV_NAME = 0x0002;
constexpr ULONG CV_ICON = 0x0004;
constexpr ULONG CV_DETAIL = 0x0008;
constexpr ULONG CV_TREE = 0x0010;
constexpr ULONG CV_MINI = 0x0020;
constexpr ULONG CA_DRAWICON = 0x0100;
constexpr ULONG CA_CONTAINERTITLE = 0x0200;

// What CM_SEARCHSTRING looks for.
struct SEARCHSTRING {
    ULONG cb;                // sizeof(SEARCHSTRING)
    const char* pszSearch;
    ULONG fsPrefix;          // TRUE: the text begins with it; FALSE: contains it
    ULONG fsCaseSensitive;   // FALSE: case is ignored (in every script)
    ULONG usView;            // CV_NAME, CV_TEXT, CV_ICON or CV_TREE: which text is searched
};

// ---- Messages ---------------------------------------------------------------
// mp1 extra bytes per record, mp2 count (at least 1).  Reply the first of a
// chain of records linked by preccNextRecord, zeroed; 0 when out of memory
// or for a count of 0.
constexpr ULONG CM_ALLOCRECORD = PM_BLOCK_CONTAINER + 0;
// mp1 RECORDCORE** array, mp2 count: frees records that are not inserted.
// Reply TRUE; FALSE (and nothing freed) when one is inserted or not this
// container's.
constexpr ULONG CM_FREERECORD = PM_BLOCK_CONTAINER + 1;
// mp1 the first record of a chain, mp2 RECORDINSERT*.  Reply the number of
// records inserted now; 0 on failure.
constexpr ULONG CM_INSERTRECORD = PM_BLOCK_CONTAINER + 2;
// mp1 RECORDCORE** array (null with a count of 0: every record), mp2
// (count, CMA_FREE | CMA_INVALIDATE).  Reply the records left; -1 when one
// of them is not inserted.
constexpr ULONG CM_REMOVERECORD = PM_BLOCK_CONTAINER + 3;
// mp1 a record (ignored for CMA_FIRST and CMA_LAST), mp2 (CMA_FIRST, LAST,
// NEXT or PREV; CMA_ITEMORDER).  Reply the record; 0 when none; -1 for a
// record that is not inserted.
constexpr ULONG CM_QUERYRECORD = PM_BLOCK_CONTAINER + 4;
// mp1 SEARCHSTRING*, mp2 the record after which to start, or
// CnrOrder(CMA_FIRST).  Reply the first match; 0 when none; -1 for bad
// parameters.
constexpr ULONG CM_SEARCHSTRING = PM_BLOCK_CONTAINER + 5;
// mp1 a record, mp2 (TRUE to set / FALSE to clear, CRA_* flags).  Reply
// TRUE, FALSE for a record that is not inserted.
constexpr ULONG CM_SETRECORDEMPHASIS = PM_BLOCK_CONTAINER + 6;
// mp1 the record after which to start, or CnrOrder(CMA_FIRST); mp2 CRA_*
// flags.  Reply the first record with all of them; 0 when none; -1 for a
// record that is not inserted.
constexpr ULONG CM_QUERYRECORDEMPHASIS = PM_BLOCK_CONTAINER + 7;
// mp1 CNRINFO*, mp2 CMA_* fields to set.  Setting a sort function sorts
// the records at once.  Reply TRUE.
constexpr ULONG CM_SETCNRINFO = PM_BLOCK_CONTAINER + 8;
// mp1 CNRINFO*, mp2 its size.  Reply the bytes filled in.
constexpr ULONG CM_QUERYCNRINFO = PM_BLOCK_CONTAINER + 9;
// mp1 CMA_VERTICAL or CMA_HORIZONTAL, mp2 pixels.  Reply TRUE.
constexpr ULONG CM_SCROLLWINDOW = PM_BLOCK_CONTAINER + 10;
// mp1 RECORDCORE** array (null: all), mp2 (count, flags): repaints.  Reply TRUE.
constexpr ULONG CM_INVALIDATERECORD = PM_BLOCK_CONTAINER + 11;
// mp1 PFNCNRCOMPARE, mp2 user data: sorts the records once.  Reply TRUE.
constexpr ULONG CM_SORTRECORD = PM_BLOCK_CONTAINER + 12;

namespace pm {

// Registers WC_CONTAINER and its style names.
BOOL RegisterContainerClass(HAB hab);

} // namespace pm
