// Helpers over the window system's container control (WC_CONTAINER) for
// lists of named items: adding an item by its name, finding and removing it
// by name, the container's view attributes, sort function and icon size, and
// the sort callback ContainerStringCompare.  Layer: foundation; calls
// platform/pm.
//
// The helpers address the container through its window object and send it
// the container messages.  An item is a container record whose name-view
// text is a copy of the caller's name made by AddContainerItem and freed by
// RemoveContainerItem; an item still in the container when it is destroyed
// keeps its copy, so callers remove their items first.  A container message
// that answers failure records the window system's error (or, when it left
// none, a message saying which request failed).
#pragma once

#include "foundation/window.h"
#include "platform/pm/container.h"
#include "platform/pm/pmmsg.h"

// Orders two records by their name-view texts without regard to ASCII case:
// negative, 0 or positive.  The user data is ignored.  A record without a
// name orders before any named one.
int ContainerStringCompare(RECORDCORE* p1, RECORDCORE* p2, void* user);

// Allocates count records with extraBytes after each for the caller, chained
// by preccNextRecord, into *out.  99 when the container cannot make them.
long AllocContainerRecords(KVWINDOW& container, RECORDCORE** out, unsigned long count,
                           unsigned long extraBytes);

// Inserts count records of the chain beginning at first after order (a
// record, or CnrOrder(CMA_FIRST) / CnrOrder(CMA_END)), at the top or bottom
// of the z-order (CMA_TOP, CMA_BOTTOM), under parent (null: top level),
// repainting them when invalidate is set.
long InsertContainerRecords(KVWINDOW& container, RECORDCORE* first, RECORDCORE* order,
                            bool invalidate, unsigned long zOrder, unsigned long count,
                            RECORDCORE* parent);

// Appends an item named name (a copy is kept) with a mini icon, at the top
// of the z-order, repainted, with the cursor emphasis, and scrolls the
// container down and back by 64 pixels so that it repaints.  99 when the
// name cannot be copied (the record is then freed again, not inserted).
long AddContainerItem(KVWINDOW& container, const char* name, HPOINTER miniIcon);

// The first item whose name begins with text, case ignored, into *out; null
// when none matches.  A failed search records the error and gives null.
long FindContainerItem(KVWINDOW& container, const char* text, RECORDCORE** out);

// Removes (and frees) the first item whose name begins with text, with its
// name copy; nothing, and 0, when none matches.
long RemoveContainerItem(KVWINDOW& container, const char* text);

// The first record after `after` (null: from the first) that has all of the
// emphasis flags (CRA_*) into *out; null when none.
long QueryContainerEmphasis(KVWINDOW& container, RECORDCORE* after, unsigned long flags,
                            RECORDCORE** out);

// Sets the view attributes (CV_*, CA_*), the sort function (null: none) and
// the size of icons and bitmaps of the container.
long SetContainerWindowAttr(KVWINDOW& container, unsigned long attributes);
long SetContainerSortFunction(KVWINDOW& container, PFNCNRCOMPARE compare);
long SetContainerIconSize(KVWINDOW& container, unsigned short cx, unsigned short cy);
