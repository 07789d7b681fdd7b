// Application objects: KVAPPOBJECT, the base of every object that an
// application file stores (table, query, form, report, macro) while it is in
// memory, the kind names of messages, and KVFORMOBJECT, the part of the form
// and report objects that the shell itself uses.  Layer: shell; calls
// foundation.
//
// The application object keeps every live application object in its list
// of open objects (shell/tabulyst.h: AddOpenObject when a kind creates one,
// RemoveOpenObject in the kind's destructor).
#pragma once

#include "foundation/datatype.h"
#include "foundation/utility.h"

class KVDATABASE;
class KVSYNTAXNODE;
class KVWINDOW;

// Kind names indexed by object type (OBJECT_APPLICATION ... OBJECT_MACRO):
// for messages and titles that begin with the kind ("Table 'Orders' ...")
// and for the kind inside a sentence ("Error opening table 'Orders'.").
// Type 0 is the application file itself.
constexpr const char* OBJECT_KIND_NAMES[6] = {"Database", "Table", "Query", "Form", "Report", "Macro"};
constexpr const char* OBJECT_KIND_WORDS[6] = {"database", "table", "query", "form", "report", "macro"};

class KVAPPOBJECT {
public:
    // Name and record number empty; not locked, no file, unchanged.
    KVAPPOBJECT() = default;
    // Objects left in the open-object list at the end of the run are deleted
    // through this base, each as the kind it is.
    virtual ~KVAPPOBJECT() = default;
    KVAPPOBJECT(const KVAPPOBJECT&) = delete;
    KVAPPOBJECT& operator=(const KVAPPOBJECT&) = delete;

    // ---- The operations each kind supplies, in slot order -------------------
    // Opens the object in its designer (a saved object takes the design lock
    // on its record first).
    virtual long Design() = 0;
    // The designer's window object (its hwnd is 0 while the designer is not
    // open); null when the kind has none.
    virtual KVWINDOW* GetDesignWindow() = 0;
    // The print preview's window object; null for every kind but forms and
    // reports.
    virtual KVWINDOW* GetPreviewWindow() = 0;

    // The name ("" when empty).
    const char* GetName() const { return name.Str(); }
    long SetName(const char* text) { return name.Str(text); }
    // The record number; 0 while the object was never saved.
    long GetRecNum() const { return recordNumber.IsNull() ? 0 : recordNumber.Int(); }
    long GetLocked() const { return designLocked; }
    long GetChanged() const { return changed; }
    void SetChanged(long flag) { changed = flag; }
    KVDATABASE* GetDatabase() const { return database; }
    long GetType() const { return type; }
    // "Table", "Query", "Form", "Report" or "Macro"; "" for any other type.
    const char* TypeName() const { return type >= OBJECT_TABLE && type <= OBJECT_MACRO ? ObjectTypeName(type) : ""; }

    KVSTRING name;              // empty until named
    KVNUMBER recordNumber;      // the record's position in the application file; empty until saved
    long designLocked = 0;      // 1 while the object holds the shared lock on its record
    long type = 0;              // OBJECT_*, set by the kind
    KVDATABASE* database = nullptr;   // the application file it belongs to; not owned
    long changed = 0;           // 1 while there are changes not yet saved
};

// What the shell takes from a form or report object (types 3 and 4): the
// form module's KVFORM derives from this class (and from KVWINDOW), so that
// the open-object list can find datasheets by the object they show and
// application-level identifiers can reach the controls of open forms.
class KVFORMOBJECT : public KVAPPOBJECT {
public:
    // The object whose data the form's window shows: the form itself, or
    // the table or query whose datasheet it is.
    virtual KVAPPOBJECT* GetOwnerObject() = 0;
    // The form's name resolver for a control name, outside any aggregate:
    // the control's value into result->text and its type into *valueType
    // (0, or the status of a failure recorded in the error state).
    virtual long ResolveControl(const char* controlName, KVSYNTAXNODE* result, long* valueType) = 0;

    // ---- What the macro actions ask of the active form ---------------------------
    // The form module overrides these; until it does, each fails with "The
    // form '<name>' cannot <work> in this version.", so that a macro row
    // that needs one stops with a clear reason.  The form's own window
    // (navigation commands, Select, CloseObject) is its KVWINDOW side.
    // Goes to a record (0: the new record).
    virtual long GotoRecord(long record);
    // Gives the focus to the named control.
    virtual long GotoControl(const char* controlName);
    // Stores the find text and options used by Find (matchMode 0 whole field,
    // 1 start of field, 2 any part).
    virtual long SetFindOptions(const char* text, long matchMode, long caseFlag, long forward, long allFields);
    // Searches with the stored options; 96 when the user declines to go on.
    virtual long Find(long includeCurrent);
    // Goes to the named control and sets its value from the text.
    virtual long SetControlValue(const char* controlName, const char* value);
    // Sets the cancel flag through which an event cancels the work that fired it.
    virtual long CancelEvent();
};
