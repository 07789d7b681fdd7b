// The notebook (class WC_NOTEBOOK): pages with major tabs, page windows
// sized to the page, a status line and page buttons; its styles, messages,
// answers and notification.  Layer: platform/pm.
//
// Pages are named by page ids the notebook gives out (never 0, never given
// twice in a run).  One page is on top and shows its window; the others'
// windows are hidden.  Inserting the first page puts it on top without a
// notification; every later change of the top page (a tab clicked, a key,
// a page button, BKM_TURNTOPAGE, the top page deleted) sends the owner
// WM_CONTROL (id, BKN_PAGESELECTED) with a PAGESELECTNOTIFY*.
//
// The major tabs stand on the right edge of the pages, one below the other.
// Messages that fail answer 0 (FALSE), and those that look a page up answer
// BOOKERR_INVALID_PARAMETERS (-1) for a page id that is no page, so that the
// caller can tell "none" from "no such page".
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// ---- Styles (low half of the window style) ------------------------------
constexpr ULONG BKS_BACKPAGESBR = 0x0000;     // back pages at the bottom right (the only placement)
constexpr ULONG BKS_MAJORTABRIGHT = 0x0000;   // major tabs on the right (the only placement)
constexpr ULONG BKS_SOLIDBIND = 0x0001;       // a solid binding on the left
constexpr ULONG BKS_SPIRALBIND = 0x0002;      // a spiral binding on the left
constexpr ULONG BKS_STATUSTEXTRIGHT = 0x0010; // the status line right-aligned (left by default)
constexpr ULONG BKS_STATUSTEXTCENTER = 0x0020;
constexpr ULONG BKS_TABTEXTLEFT = 0x0100;     // tab texts left-aligned (centred by default)
constexpr ULONG BKS_TABTEXTRIGHT = 0x0200;

// ---- Page styles and orders (BKA_) -----------------------------------------
constexpr USHORT BKA_MAJOR = 0x0001;          // the page has a major tab
constexpr USHORT BKA_MINOR = 0x0002;          // the page is a minor page (no tab is drawn for it)
constexpr USHORT BKA_AUTOPAGESIZE = 0x0004;   // its window is sized to the page area
constexpr USHORT BKA_STATUSTEXTON = 0x0008;   // accepted: the status line shows whenever it has text

constexpr USHORT BKA_FIRST = 1;   // insertion and query orders
constexpr USHORT BKA_LAST = 2;
constexpr USHORT BKA_NEXT = 3;    // after the reference page
constexpr USHORT BKA_PREV = 4;    // before the reference page
constexpr USHORT BKA_TOP = 5;     // (query) the page on top

// Which dimensions BKM_SETDIMENSIONS sets.
constexpr USHORT BKA_MAJORTAB = 1;
constexpr USHORT BKA_MINORTAB = 2;
constexpr USHORT BKA_PAGEBUTTON = 3;

// Colour regions of BKM_SETNOTEBOOKCOLORS (colour indexes).
constexpr USHORT BKA_BACKGROUNDPAGECOLORINDEX = 1;    // the page area
constexpr USHORT BKA_BACKGROUNDMAJORCOLORINDEX = 2;   // tabs not on top
constexpr USHORT BKA_FOREGROUNDMAJORCOLORINDEX = 3;   // tab texts
constexpr USHORT BKA_BACKGROUNDMINORCOLORINDEX = 4;   // kept for minor tabs
constexpr USHORT BKA_FOREGROUNDMINORCOLORINDEX = 5;

// BKM_DELETEPAGE.
constexpr USHORT BKA_SINGLE = 1;   // the page given
constexpr USHORT BKA_ALL = 2;      // every page

constexpr MRESULT BOOKERR_INVALID_PARAMETERS = -1;

// ---- Messages -------------------------------------------------------------
// mp1 reference page id (for BKA_NEXT and BKA_PREV), mp2 (page style BKA_*,
// order BKA_FIRST / LAST / NEXT / PREV).  Reply the new page id, 0 on
// failure (a reference that is no page, an unknown order).
constexpr ULONG BKM_INSERTPAGE = PM_BLOCK_NOTEBOOK + 0;
// mp1 page id, mp2 const char* text (UTF-8, copied; null empties it).
// Reply TRUE, FALSE for no such page.
constexpr ULONG BKM_SETSTATUSLINETEXT = PM_BLOCK_NOTEBOOK + 1;
// mp1 page id, mp2 const char* text ("~" marks the tab's mnemonic).
constexpr ULONG BKM_SETTABTEXT = PM_BLOCK_NOTEBOOK + 2;
// mp1 page id, mp2 the page window (0: none).  The window becomes a child
// of the notebook; it is shown while its page is on top, sized to the page
// area with BKA_AUTOPAGESIZE, else placed at the area's top-left corner.
// Reply TRUE, FALSE for no such page or no such window.
constexpr ULONG BKM_SETPAGEWINDOWHWND = PM_BLOCK_NOTEBOOK + 3;
// mp1 (width, height), mp2 BKA_MAJORTAB, BKA_MINORTAB or BKA_PAGEBUTTON.
// Reply TRUE, FALSE for another mp2 or negative sizes.  (0, 0) for major tabs
// sizes them to their texts.
constexpr ULONG BKM_SETDIMENSIONS = PM_BLOCK_NOTEBOOK + 4;
// mp1 colour index, mp2 region BKA_*COLORINDEX.  Reply TRUE, FALSE for
// another region.
constexpr ULONG BKM_SETNOTEBOOKCOLORS = PM_BLOCK_NOTEBOOK + 5;
// mp1 reference page id, mp2 (order BKA_FIRST / LAST / NEXT / PREV / TOP,
// filter: 0 any page, BKA_MAJOR or BKA_MINOR pages only).  Reply the page
// id; 0 when there is none (no pages, or none in that direction);
// BOOKERR_INVALID_PARAMETERS for a reference that is no page or an unknown
// order.
constexpr ULONG BKM_QUERYPAGEID = PM_BLOCK_NOTEBOOK + 6;
// mp1 page id.  Reply its window; 0 when it has none;
// BOOKERR_INVALID_PARAMETERS for no such page.
constexpr ULONG BKM_QUERYPAGEWINDOWHWND = PM_BLOCK_NOTEBOOK + 7;
// mp1 page id: that page goes on top.  Reply TRUE, FALSE for no such page.
constexpr ULONG BKM_TURNTOPAGE = PM_BLOCK_NOTEBOOK + 8;
// mp1 page id, mp2 BKA_SINGLE or BKA_ALL.  The pages' windows are hidden,
// not destroyed.  Reply TRUE, FALSE for no such page.
constexpr ULONG BKM_DELETEPAGE = PM_BLOCK_NOTEBOOK + 9;
// mp2 filter (0, BKA_MAJOR, BKA_MINOR).  Reply the number of such pages.
constexpr ULONG BKM_QUERYPAGECOUNT = PM_BLOCK_NOTEBOOK + 10;
// mp1 page id, mp2 BOOKTEXT*.  Reply the text's length in bytes (copied
// into the buffer, cut to whole characters), BOOKERR_INVALID_PARAMETERS for
// no such page.
constexpr ULONG BKM_QUERYTABTEXT = PM_BLOCK_NOTEBOOK + 11;
constexpr ULONG BKM_QUERYSTATUSLINETEXT = PM_BLOCK_NOTEBOOK + 12;

// A buffer for BKM_QUERYTABTEXT and BKM_QUERYSTATUSLINETEXT.
struct BOOKTEXT {
    char* pString;    // receives the text and a NUL
    ULONG textLen;    // the buffer's size in bytes
};

// ---- Notification (WM_CONTROL) ----------------------------------------------
constexpr USHORT BKN_PAGESELECTED = 130;   // another page is on top; mp2 PAGESELECTNOTIFY*

struct PAGESELECTNOTIFY {
    HWND hwndBook;
    ULONG ulPageIdCur;   // the page that was on top (0 when it was deleted)
    ULONG ulPageIdNew;   // the page on top now (0 when none is left)
};

namespace pm {

// Registers WC_NOTEBOOK and its style names.
BOOL RegisterNotebookClass(HAB hab);

} // namespace pm
