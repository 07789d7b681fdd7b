// Find on a form: the Find dialog, matching a value with the find text,
// and the two searches over the record source (record by record, and by
// bisection where the rows are in the order the comparison follows).
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "forms/form.h"
#include "foundation/errors.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/help.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "foundation/appbase.h"

namespace {

constexpr ULONG DLG_FIND = 118;
constexpr ULONG FIND_TEXT_LIMIT = 1024;

// The kinds never searched with All fields.
bool Searchable(const KVFORMCTL* c) {
    switch (c->Type()) {
    case CTL_STATIC:
    case CTL_BUTTON:
    case CTL_SUBFORM:
    case CTL_BITMAP:
    case CTL_LINE:
    case CTL_BOX: return false;
    default: return true;
    }
}

// A control's Source without blanks round it and without brackets.
std::string BareName(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t start = 0;
    while (start < s.size() && isspace(static_cast<unsigned char>(s[start]))) ++start;
    s = s.substr(start);
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
    return s;
}

constexpr ULONG DID_FIND_HELP = 998;
constexpr ULONG HELP_FORM_VIEW = 75;   // the help panel of form view, which tells of Find

// Help shows the help of form view and keeps the dialog open, with what the
// user has typed; every other command ends the dialog.
MRESULT FindDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && pm::LoUShort(mp1) == DID_FIND_HELP) {
        HWND help = appBase ? pm::QueryHelpInstance(appBase->hwnd) : NULLHANDLE;
        if (help) pm::SendMsg(help, HM_DISPLAY_HELP, pm::MPFromLong(HELP_FORM_VIEW), HM_RESOURCEID);
        pm::DiscardLastError();
        return 0;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

void Check(HWND dlg, ULONG id, bool on) { pm::SendDlgItemMsg(dlg, id, BM_SETCHECK, static_cast<MPARAM>(on ? 1 : 0)); }
long Checked(HWND dlg, ULONG id) { return pm::SendDlgItemMsg(dlg, id, BM_QUERYCHECK) ? 1 : 0; }

} // namespace

long KVFORM::FindDialog() {
    HWND owner = appBase ? appBase->hwnd : NULLHANDLE;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, FindDlgProc, NULLHANDLE, DLG_FIND);
    if (!dlg) {
        pm::DiscardLastError();
        return SetErrorText("Error loading search options dialog.");
    }
    SWP swp{};
    pm::QueryWindowPos(dlg, &swp);
    pm::SetWindowPos(dlg, NULLHANDLE, (pm::QuerySysValue(SV_CXSCREEN) - swp.cx) / 2,
                     (pm::QuerySysValue(SV_CYSCREEN) - swp.cy) / 2, 0, 0, SWP_MOVE);
    pm::SendDlgItemMsg(dlg, 101, EM_SETTEXTLIMIT, static_cast<MPARAM>(FIND_TEXT_LIMIT));
    pm::SetDlgItemText(dlg, 101, findText.Str());
    pm::SendDlgItemMsg(dlg, 101, EM_SETSEL, pm::MPFromShorts(0, static_cast<USHORT>(strlen(findText.Str()))));
    Check(dlg, 102, findCase != 0);
    Check(dlg, 103, findMatch == 0);
    Check(dlg, 104, findMatch == 1);
    Check(dlg, 105, findMatch == 2);
    Check(dlg, 106, findAllFields == 0);
    Check(dlg, 107, findAllFields != 0);
    Check(dlg, 108, findForward != 0);
    Check(dlg, 109, findForward == 0);
    const ULONG answer = pm::ProcessDialog(dlg);
    long rc = ERR_CANCELED;
    if (answer == DID_OK) {
        const std::string text = pm::QueryDlgItemText(dlg, 101);
        findCase = Checked(dlg, 102);
        findMatch = Checked(dlg, 103) ? 0 : Checked(dlg, 105) ? 2 : 1;
        findAllFields = Checked(dlg, 107);
        findForward = Checked(dlg, 108);
        rc = findText.Str(text.c_str());
    }
    pm::DestroyWindow(dlg);
    return rc;
}

long KVFORM::MatchValue(const char* value, long* cmp) {
    std::string find = findText.Str() ? findText.Str() : "";
    std::string text = value ? value : "";
    if (!findCase) {
        for (char& ch : find) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        for (char& ch : text) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    }
    if (findMatch == 2) {
        *cmp = text.find(find) == std::string::npos ? 1 : 0;
    } else if (findMatch == 1) {
        // Only the first n bytes of the value count; an empty text matches
        // every value.
        *cmp = text.compare(0, find.size(), find) * -1;
    } else {
        *cmp = -text.compare(find);
    }
    // Only the sign matters.
    *cmp = *cmp < 0 ? -1 : *cmp > 0 ? 1 : 0;
    return 0;
}

long KVFORM::MatchControl(long record, KVFORMCTL* control, long* cmp) {
    KVSTRING text;
    if (record == currentRecord) {
        if (control->value)
            if (long rc = control->value->ToEditString(text)) return rc;
    } else {
        if (long rc = recordSource->MoveTo(record)) return rc;
        // The control keeps its value and its state: the search only looks.
        const long readOnly = control->readOnly, evalState = control->evalState;
        KVSTRING value;
        long type = DATATYPE_STRING;
        long rc = EvaluateControlSource(control, value, &type, 0);
        control->readOnly = readOnly;
        control->evalState = evalState;
        if (rc) return rc;
        // Compared as the control shows it: the edit form of a value of
        // the control's type.
        KVSTRING* typed = nullptr;
        const long valueType = control->value ? control->value->Type() : type;
        if ((rc = KVSTRING::Create(&typed, static_cast<short>(valueType), 0))) return rc;
        rc = typed->Str(value.Str());
        if (rc == 0) rc = typed->ToEditString(text);
        delete typed;
        if (rc) return rc;
    }
    return MatchValue(text.Str(), cmp);
}

std::vector<KVFORMCTL*> KVFORM::FindCandidates() {
    std::vector<KVFORMCTL*> out;
    if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) {
        // The current column, or every column in order.
        const std::vector<KVFORMCTL*> columns = grid.Columns();
        if (findAllFields) return columns;
        if (grid.currentColumn >= 0 && grid.currentColumn < static_cast<long>(columns.size()))
            out.push_back(columns[static_cast<size_t>(grid.currentColumn)]);
        return out;
    }
    if (!findAllFields) {
        if (activeSection && activeSection->currentControl) out.push_back(activeSection->currentControl);
        return out;
    }
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        // The continuous view's copies of the Detail section show the same
        // controls again.
        if (section->kind.Int() == SECTION_DETAIL && view == FORM_VIEW_CONTINUOUS && currentRow &&
            section != currentRow)
            continue;
        for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (Searchable(c)) out.push_back(c);
        }
    }
    return out;
}

long KVFORM::MatchRecord(long record, KVFORMCTL** found, long* cmp) {
    *found = nullptr;
    *cmp = 1;
    for (KVFORMCTL* c : FindCandidates()) {
        if (long rc = MatchControl(record, c, cmp)) return rc;
        if (*cmp == 0) {
            *found = c;
            return 0;
        }
    }
    return 0;
}

long KVFORM::SearchLinear(long from, long to, long* record, KVFORMCTL** found, long* cmp) {
    const long step = findForward ? 1 : -1;
    if ((to - from) * step < 0) return 0;
    KVFORMCTL* match = nullptr;
    long rc = 0;
    for (long r = from;; r += step) {
        if ((rc = MatchRecord(r, &match, cmp)) || match) {
            if (!rc) {
                *record = r;
                *found = match;
            }
            break;
        }
        if (r == to) break;
    }
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        rc = 0;
    }
    return rc;
}

long KVFORM::SearchBinary(long lo, long hi, long* record, KVFORMCTL** found, long* cmp) {
    if (lo < 1) lo = 1;
    if (hi < lo) return 0;
    const long first = lo, last = hi;
    KVFORMCTL* match = nullptr;
    long p = 0, rc = 0;
    if (lo == hi) {
        p = lo;
        rc = MatchRecord(p, &match, cmp);
    }
    while (lo < hi && !rc && !match) {
        const long m = (lo + hi) / 2;
        if (m == p) {
            p = p == lo ? hi : lo;
            lo = hi = p;
        } else {
            p = m;
        }
        if ((rc = MatchRecord(p, &match, cmp))) break;
        if (!match) {
            if (*cmp > 0)
                lo = p;
            else
                hi = p;
        }
    }
    // The matching records lie together: the one the record-by-record
    // search of the same range finds first is at the end of the run that
    // faces where that search starts.
    if (!rc && match) {
        const long step = findForward ? -1 : 1;
        KVFORMCTL* next = nullptr;
        long nextCmp = 1;
        while (p + step >= first && p + step <= last) {
            if ((rc = MatchRecord(p + step, &next, &nextCmp)) || !next) break;
            p += step;
            match = next;
        }
        *record = p;
        *found = match;
        *cmp = 0;
    }
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        rc = 0;
    }
    return rc;
}

bool KVFORM::CanBisect() {
    KVFORMCTL* control = activeSection ? activeSection->currentControl : nullptr;
    if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) {
        const std::vector<KVFORMCTL*> candidates = FindCandidates();
        control = candidates.empty() ? nullptr : candidates.front();
    }
    if (!recordSource || !control || findAllFields || findMatch == 2) return false;
    const std::string source = BareName(control->source.Str());
    if (source.empty() || source[0] == '=') return false;
    KVSTRING column;
    long direction = 0, byteOrder = 0, changed = 1;
    if (recordSource->GetOrder(column, &direction, &byteOrder, &changed)) {
        ClearError();
        return false;
    }
    // Only where the rows stand in the order of the texts compared: an
    // ascending text column in byte order, compared with case.  Elsewhere
    // bisection could miss what the record-by-record search finds.
    if (changed || direction != 1 || !byteOrder || !findCase) return false;
    if (strcasecmp(BareName(column.Str()).c_str(), source.c_str()) != 0) return false;
    long number = 0, type = 0, readOnly = 0;
    if (recordSource->FindColumn(source.c_str(), &number, &type, &readOnly) || number == 0) {
        ClearError();
        return false;
    }
    return type == DATATYPE_STRING;
}

long KVFORM::Find(long includeCurrent) {
    if (!recordSource) return 0;
    if (!findAllFields && FindCandidates().empty()) return 0;
    long count = 0;
    if (long rc = recordSource->GetRecordCount(&count)) return rc;
    const long c = newRecord ? count + 1 : currentRecord;
    const bool bisect = CanBisect();
    long record = 0, cmp = 1, rc = 0;
    KVFORMCTL* found = nullptr;
    auto search = [&](long from, long to) {
        if (found || rc) return;
        if (!bisect)
            rc = SearchLinear(from, to, &record, &found, &cmp);
        else if (findForward)
            rc = SearchBinary(from, to, &record, &found, &cmp);
        else
            rc = SearchBinary(to, from, &record, &found, &cmp);
    };
    if (includeCurrent && c <= count) {
        rc = MatchRecord(c, &found, &cmp);
        if (found) record = c;
    }
    if (findForward)
        search(c + 1, count);
    else
        search(c - 1, 1);
    if (!found && !rc) {
        const bool ask = findForward ? c > 1 : c < count;
        if (ask) {
            const ULONG answer = ShowMessageF(
                MB_YESNO | MB_QUERY | MB_MOVEABLE, "Find",
                findForward ? "Value '%s' not found.\n\nDo you want to continue searching from first record?"
                            : "Value '%s' not found.\n\nDo you want to continue searching from last record?",
                findText.Str());
            if (answer != MBID_YES) rc = KV_SETERROR(ERR_CANCELED);
        }
        if (!rc) {
            if (findForward)
                search(1, c - 1);
            else
                search(count, c + 1);
        }
    }
    // The cursor goes back onto the current record first, so that a
    // pending change is written to it and not to the last record examined.
    if (c <= count) {
        KVSAVEDERROR saved;
        if (recordSource->MoveTo(c) == ERR_END_OF_FILE) ClearError();
        saved.Restore();
    }
    if (rc) return rc;
    if (!found) {
        ShowMessageF(MB_OK | MB_INFORMATION | MB_MOVEABLE, "Find", "Value '%s' not found.", findText.Str());
        return 0;
    }
    if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) return grid.GotoCell(record, grid.ColumnIndex(found));
    const std::string name = found->name.Str() ? found->name.Str() : "";
    const bool inDetail = found->section && found->section->kind.Int() == SECTION_DETAIL;
    if (record != c) {
        if ((rc = GotoRecordInForm(record))) return rc;
        if (cancelEvent) return 0;
    }
    // In the continuous view the record's own row holds its controls.
    if (inDetail && currentRow && found->section != currentRow)
        for (KVGLISTITEM* i = currentRow->controls.First(); i; i = i->next)
            if (strcasecmp(KVLIST<KVFORMCTL>::DataOf(i)->name.Str(), name.c_str()) == 0)
                found = KVLIST<KVFORMCTL>::DataOf(i);
    if (!found->section) return 0;
    return found->section->SetCurrentControl(found);
}
