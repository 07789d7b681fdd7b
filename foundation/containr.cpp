// Helpers over the container control and the container sort callback.
// Layer: foundation; calls platform/pm.
#include "foundation/containr.h"

#include <cstring>
#include <new>

#include "foundation/errors.h"
#include "platform/pm/pmerror.h"

namespace {

// The status of a container message that answered failure: the window
// system's error, or a message naming the request when the control left
// none.
long Refused(const char* request, const char* file, long line) {
    // A non-zero status from SetPMError already carries the window system's error; only a zero one
    // falls through to the text naming the request.
    if (long rc = SetPMError(file, line)) return rc;
    return SetErrorText("The container refused to %s.", request);
}
// A macro rather than a call, so that the file and line recorded are those of the failing helper
// and not of Refused.
#define CNR_REFUSED(request) Refused(request, __FILE_NAME__, __LINE__)

// The reply starts at 0, so a message that sets none reads as 0. Setting, allocating and inserting
// take 0 as failure; searching, removing and querying emphasis test for -1 instead.
MRESULT Send(KVWINDOW& container, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT reply = 0;
    container.SendMsg(msg, mp1, mp2, &reply);
    return reply;
}

// Folds only A to Z and compares bytes as unsigned, so bytes above 127 order after ASCII. "Ab"
// against "aC" passes the equal first letters, then gives 98 - 99 = -1.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        // A shorter string stops here by its 0 differing from the other's byte, equal strings by
        // both being 0, so neither pointer passes its terminator.
        if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// The fields mask tells the control which members of info to take; the others, left zero by the
// callers, do not disturb its settings.
long SetInfo(KVWINDOW& container, const CNRINFO& info, ULONG fields, const char* request) {
    MRESULT ok = Send(container, CM_SETCNRINFO, pm::MPFromPtr(&info), static_cast<MPARAM>(fields));
    return ok ? 0 : CNR_REFUSED(request);
}

} // namespace

int ContainerStringCompare(RECORDCORE* p1, RECORDCORE* p2, void*) {
    const char* a = p1 && p1->pszName ? p1->pszName : "";
    const char* b = p2 && p2->pszName ? p2->pszName : "";
    return CompareNoCase(a, b);
}

long AllocContainerRecords(KVWINDOW& container, RECORDCORE** out, unsigned long count,
                           unsigned long extraBytes) {
    *out = pm::PtrFromMP<RECORDCORE>(
        Send(container, CM_ALLOCRECORD, static_cast<MPARAM>(extraBytes), static_cast<MPARAM>(count)));
    return *out ? 0 : KV_SETERROR(ERR_NO_MEMORY);
}

long InsertContainerRecords(KVWINDOW& container, RECORDCORE* first, RECORDCORE* order,
                            bool invalidate, unsigned long zOrder, unsigned long count,
                            RECORDCORE* parent) {
    RECORDINSERT insert{sizeof(RECORDINSERT), order, parent, invalidate ? 1u : 0u,
                        static_cast<ULONG>(zOrder), static_cast<ULONG>(count)};
    // The control answers with its number of records after the insertion, so 0 means failure.
    MRESULT inserted = Send(container, CM_INSERTRECORD, pm::MPFromPtr(first), pm::MPFromPtr(&insert));
    return inserted != 0 ? 0 : CNR_REFUSED("insert the records");
}

long AddContainerItem(KVWINDOW& container, const char* name, HPOINTER miniIcon) {
    RECORDCORE* record = nullptr;
    if (long rc = AllocContainerRecords(container, &record, 1, 0)) return rc;
    const char* text = name ? name : "";
    char* copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (!copy) {
        // The record would otherwise stay allocated, unused, until the
        // container goes.
        Send(container, CM_FREERECORD, pm::MPFromPtr(&record), 1);
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    std::memcpy(copy, text, std::strlen(text) + 1);
    // The control keeps this pointer, not the text, so the copy must live as long as the record.
    // The name is also what FindContainerItem searches and ContainerStringCompare reads.
    record->pszName = copy;
    record->hptrMiniIcon = miniIcon;
    if (long rc = InsertContainerRecords(container, record, CnrOrder(CMA_END), true, CMA_TOP, 1, nullptr)) {
        // Cleared first, so that the record does not point at freed memory when the control frees
        // it.
        record->pszName = nullptr;
        delete[] copy;
        Send(container, CM_FREERECORD, pm::MPFromPtr(&record), 1);
        return rc;
    }
    // The item is in the container by now; the replies to this and the scrolling are not checked,
    // and the result stays 0.
    Send(container, CM_SETRECORDEMPHASIS, pm::MPFromPtr(record), pm::MPFromShorts(TRUE, CRA_CURSORED));
    Send(container, CM_SCROLLWINDOW, CMA_VERTICAL, 64);
    Send(container, CM_SCROLLWINDOW, CMA_VERTICAL, -64);
    return 0;
}

long FindContainerItem(KVWINDOW& container, const char* text, RECORDCORE** out) {
    *out = nullptr;
    // TRUE asks for a prefix match and FALSE ignores case: "Disk" also finds "disk 2" if that
    // comes first.
    SEARCHSTRING search{sizeof(SEARCHSTRING), text ? text : "", TRUE, FALSE, CV_NAME};
    MRESULT found = Send(container, CM_SEARCHSTRING, pm::MPFromPtr(&search), pm::MPFromPtr(CnrOrder(CMA_FIRST)));
    // -1 is a failed search and must be caught before the reply is taken as a pointer; 0 becomes
    // null, no match.
    if (found == -1) return CNR_REFUSED("search its records");
    *out = pm::PtrFromMP<RECORDCORE>(found);
    return 0;
}

long RemoveContainerItem(KVWINDOW& container, const char* text) {
    RECORDCORE* record = nullptr;
    if (long rc = FindContainerItem(container, text, &record)) return rc;
    if (!record) return 0;
    // Fetched before the removal, because CMA_FREE frees the record that holds the pointer.
    const char* copy = record->pszName;
    MRESULT left = Send(container, CM_REMOVERECORD, pm::MPFromPtr(&record),
                        pm::MPFromShorts(1, CMA_FREE | CMA_INVALIDATE));
    // On failure the copy is not deleted, since the record may still be using it.
    if (left == -1) return CNR_REFUSED("remove the record");
    // Matches the new[] in AddContainerItem; a record inserted another way must have a name
    // allocated likewise to be removed here.
    delete[] copy;
    return 0;
}

long QueryContainerEmphasis(KVWINDOW& container, RECORDCORE* after, unsigned long flags,
                            RECORDCORE** out) {
    *out = nullptr;
    // The search begins behind the given record, so passing each result back as after visits the
    // matching records in turn until null.
    MRESULT found = Send(container, CM_QUERYRECORDEMPHASIS, pm::MPFromPtr(after ? after : CnrOrder(CMA_FIRST)),
                         static_cast<MPARAM>(flags));
    if (found == -1) return CNR_REFUSED("query the emphasis of its records");
    *out = pm::PtrFromMP<RECORDCORE>(found);
    return 0;
}

long SetContainerWindowAttr(KVWINDOW& container, unsigned long attributes) {
    CNRINFO info{};
    info.cb = sizeof info;
    // Replaces the whole attribute word, so callers pass every view flag they want kept.
    info.flWindowAttr = static_cast<ULONG>(attributes);
    return SetInfo(container, info, CMA_FLWINDOWATTR, "set its view");
}

long SetContainerSortFunction(KVWINDOW& container, PFNCNRCOMPARE compare) {
    CNRINFO info{};
    info.cb = sizeof info;
    info.pSortRecord = compare;
    return SetInfo(container, info, CMA_PSORTRECORD, "set its sort function");
}

long SetContainerIconSize(KVWINDOW& container, unsigned short cx, unsigned short cy) {
    CNRINFO info{};
    info.cb = sizeof info;
    info.slBitmapOrIcon = SIZEL{cx, cy};
    return SetInfo(container, info, CMA_SLBITMAPORICON, "set its icon size");
}
