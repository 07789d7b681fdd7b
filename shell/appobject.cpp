// The open-object list of the application object, the active object, the
// lookup of open objects by kind and name, and the identifiers that reach
// the controls of open forms and reports.  Layer: shell; calls foundation.
#include <cctype>
#include <string>
#include <string_view>

#include "foundation/window.h"
#include "shell/appobject.h"
#include "shell/tabulyst.h"

namespace {

// A text shorter than the prefix fails at once, which also keeps the loop from reading past its
// end; an empty prefix matches any text.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // toupper is defined only for EOF and values that fit an unsigned char, so a plain char
        // with its high bit set must be converted first.
        unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

// Splits text at the first sep: the part before it into head, the part
// behind it into tail (empty when there is none).
void SplitAt(const std::string& text, char sep, std::string& head, std::string& tail) {
    // Without a separator, at is npos and substr(0, npos) is the whole text. head is assigned
    // before tail is cut, so head must not be the same string as text.
    size_t at = text.find(sep);
    head = text.substr(0, at);
    tail = at == std::string::npos ? std::string() : text.substr(at + 1);
}

// Accepts null because a kind without a designer or preview returns a null window.
bool HasOpenWindow(KVWINDOW* window) { return window && window->hwnd; }

long NoActiveObject() { return SetErrorText("No active object found."); }

} // namespace

// ---- The list ---------------------------------------------------------------------

long KVAPP::AddOpenObject(KVAPPOBJECT* object) {
    if (!openObjects.Add(object)) return KV_SETERROR(ERR_NO_MEMORY);
    return 0;
}

long KVAPP::RemoveOpenObject(KVAPPOBJECT* object) {
    KVGLISTITEM* item = openObjects.Find(object);
    if (!item) {
        // An error already recorded is kept: the missing entry is then ignored with status 0
        // instead of replacing the first cause.
        if (GetErrorCode() != 0) return 0;
        return SetErrorText("Could not find open object to remove from list.");
    }
    openObjects.Remove(item);
    // A later object may be made at the same address; it must not become
    // the active object by that accident.
    if (activeObject == object) activeObject = nullptr;
    return 0;
}

// Null is refused too, so this call cannot clear the active object; after a failure the previous
// one stays active.
long KVAPP::SetActiveObject(KVAPPOBJECT* object) {
    if (!object || !openObjects.Find(object))
        return SetErrorText("Error setting active object to object that is not open.");
    activeObject = object;
    return 0;
}

long KVAPP::GetActiveObject(KVAPPOBJECT** out) {
    *out = nullptr;
    // The list is consulted again, so an object that has left it is never handed out; *out stays
    // null on failure.
    if (!activeObject || !openObjects.Find(activeObject)) return NoActiveObject();
    *out = activeObject;
    return 0;
}

long KVAPP::GetActiveObjectOfType(long type, KVAPPOBJECT** out) {
    if (long rc = GetActiveObject(out)) return rc;
    // *out is non-null here, because GetActiveObject returns 0 only after setting it.
    if ((*out)->GetType() == type) return 0;
    *out = nullptr;
    return NoActiveObject();
}

// A datasheet counts as a form here as well, since the test is on the object's own type and not on
// that of the object it shows.
long KVAPP::GetActiveForm(KVFORMOBJECT** out) {
    *out = nullptr;
    KVAPPOBJECT* object = nullptr;
    if (long rc = GetActiveObjectOfType(OBJECT_FORM, &object)) return rc;
    if (!(*out = dynamic_cast<KVFORMOBJECT*>(object))) return NoActiveObject();
    return 0;
}

long KVAPP::GetActiveReport(KVFORMOBJECT** out) {
    *out = nullptr;
    KVAPPOBJECT* object = nullptr;
    if (long rc = GetActiveObjectOfType(OBJECT_REPORT, &object)) return rc;
    if (!(*out = dynamic_cast<KVFORMOBJECT*>(object))) return NoActiveObject();
    return 0;
}

long KVAPP::FindOpenObject(long kind, const char* name, KVAPPOBJECT** out) {
    *out = nullptr;
    KVSTRING wanted(name);
    unsigned long length = wanted.Length();
    // The length test keeps a lone bracket from being read as a pair. "[Orders]" has length 8, so
    // six characters from index 1 remain: "Orders".
    if (length >= 2 && wanted.Str()[0] == '[' && wanted.Str()[length - 1] == ']') wanted.Mid(1, length - 2);

    // A table or query is open when a form shows its datasheet; a form when
    // it shows itself.
    if (kind == OBJECT_TABLE || kind == OBJECT_QUERY || kind == OBJECT_FORM) {
        for (KVGLISTITEM* n = openObjects.First(); n; n = n->next) {
            auto* form = dynamic_cast<KVFORMOBJECT*>(static_cast<KVAPPOBJECT*>(n->data));
            // Reports share this class but not this type; the second pass finds them.
            if (!form || form->GetType() != OBJECT_FORM) continue;
            KVAPPOBJECT* shown = form->GetOwnerObject();
            // The owner's kind and name are compared, but the form is returned. Asking for table
            // "Orders" therefore yields an object of type OBJECT_FORM, which
            // KVDATABASE::CloseObject relies on to close the datasheet's window.
            if (shown && shown->GetType() == kind && shown->name.IComp(wanted.Str()) == 0) {
                *out = form;
                return 0;
            }
        }
    }
    for (KVGLISTITEM* n = openObjects.First(); n; n = n->next) {
        auto* object = static_cast<KVAPPOBJECT*>(n->data);
        // Forms were settled by the first pass, so a request for one finds nothing here.
        if (object->GetType() == OBJECT_FORM || object->GetType() != kind) continue;
        if (object->name.IComp(wanted.Str()) != 0) continue;
        // A report counts as open by being in the list; the other kinds need an open design or
        // preview window, as an object may be listed without one.
        if (kind == OBJECT_REPORT || HasOpenWindow(object->GetDesignWindow()) ||
            HasOpenWindow(object->GetPreviewWindow())) {
            *out = object;
            return 0;
        }
    }
    return SetErrorText("Object '%s' not open.", wanted.Str());
}

// ---- Application identifiers ---------------------------------------------------------

long KVAPP::GetIdentifierValue(const char* name, KVSYNTAXNODE* result, long* valueType, long* found) {
    // The order must match kPrefixes, whose indexes become these values; None doubles as the
    // number of prefixes.
    enum Prefix { ActiveFormDot, ActiveFormColon, ActiveReportDot, ActiveReportColon, Forms, Reports, None };
    static constexpr std::string_view kPrefixes[] = {"ACTIVEFORM.",   "ACTIVEFORM:", "ACTIVEREPORT.",
                                                     "ACTIVEREPORT:", "FORMS:",      "REPORTS:"};
    *found = 1;
    std::string text = name ? name : "";
    int prefix = None;
    for (int i = 0; i < None && prefix == None; ++i)
        if (StartsNoCase(text, kPrefixes[i])) prefix = i;
    // An unknown prefix is no error: the status is 0 and only *found tells the caller that result
    // was not filled. Failures after this point leave *found at 1.
    if (prefix == None) {
        *found = 0;
        return 0;
    }
    std::string rest = text.substr(kPrefixes[prefix].size());

    KVFORMOBJECT* form = nullptr;
    std::string control, attribute;
    switch (prefix) {
    case ActiveFormDot:
        if (long rc = GetActiveForm(&form)) return rc;
        return SetErrorText("Form attributes not implemented yet.");
    case ActiveReportDot:
        if (long rc = GetActiveReport(&form)) return rc;
        return SetErrorText("Report attributes not implemented yet.");
    case ActiveReportColon:
        if (long rc = GetActiveReport(&form)) return rc;
        return SetErrorText("Report control identifiers not implemented yet.");
    case ActiveFormColon:
        SplitAt(rest, '.', control, attribute);
        if (long rc = GetActiveForm(&form)) return rc;
        break;
    default: {
        std::string objectName, qualified;
        // The colon is split first, so a dot in the object name survives. "Forms:Orders:Qty"
        // leaves "Orders:Qty" in rest, giving object "Orders", control "Qty" and an empty
        // attribute.
        SplitAt(rest, ':', objectName, qualified);
        SplitAt(qualified, '.', control, attribute);
        KVAPPOBJECT* object = nullptr;
        if (long rc = FindOpenObject(prefix == Forms ? OBJECT_FORM : OBJECT_REPORT, objectName.c_str(), &object))
            return rc;
        form = dynamic_cast<KVFORMOBJECT*>(object);
        if (!form) return SetErrorText("Object '%s' not open.", objectName.c_str());
        break;
    }
    }
    // form is set by now, since each case that reaches this line has returned on failure.
    if (!attribute.empty()) return SetErrorText("Invalid control attribute '%s'", attribute.c_str());
    return form->ResolveControl(control.c_str(), result, valueType);
}

// ---- The form operations of the macro actions -------------------------------------------

namespace {

long FormCannot(const KVFORMOBJECT* form, const char* work) {
    return SetErrorText("The form '%s' cannot %s in this version.", form->GetName(), work);
}

} // namespace

// These defaults ignore their arguments and change nothing but the error state; the status
// returned is what stops the macro row.
long KVFORMOBJECT::GotoRecord(long) { return FormCannot(this, "go to a record"); }
long KVFORMOBJECT::GotoControl(const char*) { return FormCannot(this, "go to a control"); }
long KVFORMOBJECT::SetFindOptions(const char*, long, long, long, long) { return FormCannot(this, "find records"); }
long KVFORMOBJECT::Find(long) { return FormCannot(this, "find records"); }
long KVFORMOBJECT::SetControlValue(const char*, const char*) { return FormCannot(this, "set a control's value"); }
long KVFORMOBJECT::CancelEvent() { return FormCannot(this, "cancel an event"); }
