// KVNOTEBOOK, the program's wrapper of the window system's notebook
// (WC_NOTEBOOK, platform/pm/notebook.h): one method per notebook message the
// program sends, each turning the control's failure answer into an error of
// the 600 group.  Layer: foundation; calls platform/pm.
//
// The owner creates the window with KVWINDOW::Create and the class
// WC_NOTEBOOK, choosing its style (the owners use a visible notebook with a
// spiral binding, BKS_SPIRALBIND).  Pages are named by the notebook's page
// ids.  Every method returns 0, or records and returns its error code; the
// notebook keeps no state of its own.
#pragma once

#include "foundation/window.h"

// The errors of the notebook methods (the texts are the string table's).
constexpr long ERR_NOTEBOOK_INSERT_PAGE = 601;       // "Notebook insert page failed."
constexpr long ERR_NOTEBOOK_STATUS_TEXT = 602;       // "Notebook status text failed."
constexpr long ERR_NOTEBOOK_TAB_TEXT = 603;          // "Notebook tab text failed."
constexpr long ERR_NOTEBOOK_PAGE_WINDOW = 604;       // "Notebook page window failed."
constexpr long ERR_NOTEBOOK_MAJOR_TAB_SIZE = 605;    // "Notebook major tab size could not be set."
constexpr long ERR_NOTEBOOK_MINOR_TAB_SIZE = 606;    // "Notebook minor tab size could not be set."
constexpr long ERR_NOTEBOOK_BUTTON_SIZE = 607;       // "Notebook page button size could not be set."
constexpr long ERR_NOTEBOOK_PAGE_COLOR = 610;        // "Could not set notebook page color."
constexpr long ERR_NOTEBOOK_MAJOR_COLOR = 611;       // "Could not set notebook major tab color."
constexpr long ERR_NOTEBOOK_MAJOR_TEXT_COLOR = 612;  // "Could not set notebook major tab text color."
constexpr long ERR_NOTEBOOK_MINOR_COLOR = 613;       // "Could not set notebook minor tab color."
constexpr long ERR_NOTEBOOK_MINOR_TEXT_COLOR = 614;  // "Could not set notebook minor tab text color."
constexpr long ERR_NOTEBOOK_NO_PAGES = 616;          // "No pages have been added to the notebook."
constexpr long ERR_NOTEBOOK_INVALID_PAGE = 617;      // "Invalid page used to find a notebook page."

class KVNOTEBOOK : public KVWINDOW {
public:
    // A new page of the style (BKA_MAJOR, BKA_MINOR, BKA_AUTOPAGESIZE,
    // BKA_STATUSTEXTON) at the order (BKA_FIRST, BKA_LAST, or BKA_NEXT and
    // BKA_PREV of the reference page given in pageId); pageId becomes the
    // new page's id.  601 when refused.
    long InsertPage(unsigned long& pageId, USHORT style, USHORT order);
    // The status line text / tab text of a page ("~" marks the tab's
    // mnemonic).  602 / 603 when refused (no such page).
    long SetStatusText(unsigned long pageId, const char* text);
    long SetTabText(unsigned long pageId, const char* text);
    // The window shown on a page.  604 when refused.
    long SetPageWindow(unsigned long pageId, HWND window);
    // The size of the major tabs, the minor tabs or the page buttons (which:
    // BKA_MAJORTAB, BKA_MINORTAB, BKA_PAGEBUTTON).  Refused: 605, 606 or 607
    // by which (605 for any other).
    long SetDimensions(USHORT which, long width, long height);
    // A colour index of a region (BKA_BACKGROUNDPAGECOLORINDEX and the other
    // BKA_*COLORINDEX regions).  Refused: 610 to 614 by the region (610 for
    // any other).
    long SetColors(USHORT region, long color);
    // The page at the order (BKA_FIRST, BKA_LAST, BKA_TOP, or BKA_NEXT and
    // BKA_PREV of the reference page given in pageId) among the pages the
    // filter lets through (0 any, BKA_MAJOR, BKA_MINOR).  616 when there is
    // none, 617 for a reference that is no page; pageId is 0 after a failure.
    long QueryPageId(USHORT order, unsigned long& pageId, USHORT filter);
    // The window of a page into out.  616 when the page has none (the
    // control answers as for no pages), 617 for no such page; out is 0 after
    // a failure.
    long QueryPageWindow(unsigned long pageId, HWND& out);
    // Puts the page on top.  617 when refused.
    long TurnToPage(unsigned long pageId);
};
