// The notebook wrapper: its messages and their failure codes.  Layer:
// foundation; calls platform/pm.
#include "foundation/notebook.h"

#include "foundation/errors.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pmmsg.h"

namespace {

// A page id travels as a plain number in the first message parameter. InsertPage and QueryPageId
// pass a reference page this way, the other page methods the page they act on.
MPARAM PageParam(unsigned long pageId) { return static_cast<MPARAM>(pageId); }

// The code of a refused size: each dimension names itself.
long DimensionError(USHORT which) {
    switch (which) {
    case BKA_MINORTAB: return ERR_NOTEBOOK_MINOR_TAB_SIZE;
    case BKA_PAGEBUTTON: return ERR_NOTEBOOK_BUTTON_SIZE;
    default: return ERR_NOTEBOOK_MAJOR_TAB_SIZE;
    }
}

// The code of a refused colour: each region names itself.
long ColorError(USHORT region) {
    switch (region) {
    case BKA_BACKGROUNDMAJORCOLORINDEX: return ERR_NOTEBOOK_MAJOR_COLOR;
    case BKA_FOREGROUNDMAJORCOLORINDEX: return ERR_NOTEBOOK_MAJOR_TEXT_COLOR;
    case BKA_BACKGROUNDMINORCOLORINDEX: return ERR_NOTEBOOK_MINOR_COLOR;
    case BKA_FOREGROUNDMINORCOLORINDEX: return ERR_NOTEBOOK_MINOR_TEXT_COLOR;
    default: return ERR_NOTEBOOK_PAGE_COLOR;
    }
}

// The code of a look-up answer: 0 "none", -1 "no such page".
long LookupError(MRESULT answer) {
    // Callers come here only with a failed answer, so whatever is not the invalid-parameters value
    // is 0 and becomes 616.
    return KV_SETERROR(answer == BOOKERR_INVALID_PARAMETERS ? ERR_NOTEBOOK_INVALID_PAGE
                                                            : ERR_NOTEBOOK_NO_PAGES);
}

} // namespace

long KVNOTEBOOK::InsertPage(unsigned long& pageId, USHORT style, USHORT order) {
    // Starting at 0, the refusal value, makes a send that stores no answer count as a failure; the
    // methods below rely on the same start.
    MRESULT answer = 0;
    SendMsg(BKM_INSERTPAGE, PageParam(pageId), pm::MPFromShorts(style, order), &answer);
    // On a refusal pageId keeps the caller's reference page, whereas QueryPageId zeroes it.
    if (answer == 0) return KV_SETERROR(ERR_NOTEBOOK_INSERT_PAGE);
    pageId = static_cast<unsigned long>(answer);
    return 0;
}

long KVNOTEBOOK::SetStatusText(unsigned long pageId, const char* text) {
    MRESULT answer = 0;
    SendMsg(BKM_SETSTATUSLINETEXT, PageParam(pageId), pm::MPFromPtr(text), &answer);
    return answer ? 0 : KV_SETERROR(ERR_NOTEBOOK_STATUS_TEXT);
}

long KVNOTEBOOK::SetTabText(unsigned long pageId, const char* text) {
    MRESULT answer = 0;
    SendMsg(BKM_SETTABTEXT, PageParam(pageId), pm::MPFromPtr(text), &answer);
    return answer ? 0 : KV_SETERROR(ERR_NOTEBOOK_TAB_TEXT);
}

long KVNOTEBOOK::SetPageWindow(unsigned long pageId, HWND window) {
    MRESULT answer = 0;
    SendMsg(BKM_SETPAGEWINDOWHWND, PageParam(pageId), pm::MPFromHwnd(window), &answer);
    return answer ? 0 : KV_SETERROR(ERR_NOTEBOOK_PAGE_WINDOW);
}

long KVNOTEBOOK::SetDimensions(USHORT which, long width, long height) {
    MRESULT answer = 0;
    // The size goes first and the selector second. The same selector then picks the error code,
    // since the answer says only that the size was refused.
    SendMsg(BKM_SETDIMENSIONS, pm::MPFromShorts(static_cast<int>(width), static_cast<int>(height)),
            which, &answer);
    return answer ? 0 : KV_SETERROR(DimensionError(which));
}

long KVNOTEBOOK::SetColors(USHORT region, long color) {
    MRESULT answer = 0;
    SendMsg(BKM_SETNOTEBOOKCOLORS, pm::MPFromLong(color), region, &answer);
    return answer ? 0 : KV_SETERROR(ColorError(region));
}

long KVNOTEBOOK::QueryPageId(USHORT order, unsigned long& pageId, USHORT filter) {
    MRESULT answer = 0;
    SendMsg(BKM_QUERYPAGEID, PageParam(pageId), pm::MPFromShorts(order, filter), &answer);
    // Both failure values must be caught before the cast below, or the -1 answer would pass for a
    // page id. A walk that feeds pageId back with BKA_NEXT ends here after the last page: answer
    // 0, pageId 0, and 616 recorded although nothing went wrong.
    if (answer == 0 || answer == BOOKERR_INVALID_PARAMETERS) {
        pageId = 0;
        return LookupError(answer);
    }
    pageId = static_cast<unsigned long>(answer);
    return 0;
}

long KVNOTEBOOK::QueryPageWindow(unsigned long pageId, HWND& out) {
    MRESULT answer = 0;
    SendMsg(BKM_QUERYPAGEWINDOWHWND, PageParam(pageId), 0, &answer);
    // A 0 answer is a failure here too, so success always means a nonzero window handle in out.
    if (answer == 0 || answer == BOOKERR_INVALID_PARAMETERS) {
        out = 0;
        return LookupError(answer);
    }
    out = static_cast<HWND>(answer);
    return 0;
}

long KVNOTEBOOK::TurnToPage(unsigned long pageId) {
    MRESULT answer = 0;
    SendMsg(BKM_TURNTOPAGE, PageParam(pageId), 0, &answer);
    // The answer is only tested for zero, so every refusal gives 617, never 616 as the look-ups
    // can.
    return answer ? 0 : KV_SETERROR(ERR_NOTEBOOK_INVALID_PAGE);
}
