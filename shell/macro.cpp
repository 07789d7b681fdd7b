// Macros: the object and its record, the runner with its single-step
// dialog, and the macro kind (run by name, design, new, the Run Macro
// dialog).  Layer: shell; calls foundation and platform/pm, and the
// evaluator installed with SetMacroEvaluator.
//
// Sections: the evaluator hook; the object and its record; the runner; the
// store's operations and the kind; the dialogs.
#include "shell/macro.h"

#include <new>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"

namespace {

MacroEvaluator g_evaluator = nullptr;
long g_runs = 0;   // runs in progress, all macros

// Longest text of the step dialog's entry fields, and of the Run Macro
// dialog's entry and of what OK reads from it.
constexpr long STEP_TEXT_MAX = 512;
constexpr long RUNMACRO_ENTRY_MAX = 129;
constexpr long RUNMACRO_READ_MAX = 255;
// Runs nested inside each other (a row's action running a macro, which runs
// another ...).  A macro that runs itself would otherwise go on until the
// stack overflows and the program is gone with every unsaved change.
constexpr long MACRO_NESTING_MAX = 64;

// Deletes a macro (one that a failed step leaves behind, or a copy that ran),
// keeping the error state as it was; returns rc.
long DeleteKeepingError(KVMACRO* m, long rc) {
    KVSAVEDERROR saved;
    delete m;
    saved.Restore();
    return rc;
}

} // namespace

MacroEvaluator SetMacroEvaluator(MacroEvaluator evaluator) {
    MacroEvaluator old = g_evaluator;
    g_evaluator = evaluator;
    return old;
}

long MacroRunsInProgress() { return g_runs; }

// ---- The object and its record ---------------------------------------------------

KVMACRO::KVMACRO() { type = OBJECT_MACRO; }

KVMACRO::~KVMACRO() {
    if (application) application->RemoveOpenObject(this);
    // The designer member goes with the object: its grid first, then its
    // window (its destructor), so that no message reaches a half-gone macro.
    designer.macro = nullptr;
    rows.Clear();
}

long KVMACRO::New(KVMACRO** out, const char* name, KVDATABASE* db) {
    *out = nullptr;
    KVMACRO* m = new (std::nothrow) KVMACRO;
    if (!m) return KV_SETERROR(ERR_NO_MEMORY);
    m->database = db;
    long rc = 0;
    if (name && *name) {
        rc = m->name.Str(name);
    } else if (db) {
        rc = db->NewObjectName(OBJECT_MACRO, m->name);
    } else {
        rc = m->name.Str("Macro1");
    }
    if (!rc) rc = m->nameWidth.Int(80);
    if (!rc) rc = m->conditionWidth.Int(80);
    if (!rc) rc = m->actionWidth.Int(160);
    if (!rc) rc = m->commentWidth.Int(80);
    if (!rc && application) rc = application->AddOpenObject(m);
    if (rc) return DeleteKeepingError(m, rc);
    *out = m;
    return 0;
}

long KVMACRO::Load(KVMACRO** out, const KVSTRING& record, KVDATABASE* db) {
    *out = nullptr;
    KVMACRO* m = nullptr;
    if (long rc = New(&m, "rec", db)) return rc;
    KVSTRING& text = const_cast<KVSTRING&>(record);   // read only: GetFieldFromRec never changes it
    long pos = 0;
    long rc = GetFieldFromRec(text, pos, m->name);
    if (!rc) rc = GetFieldFromRec(text, pos, m->showNames);
    if (!rc) rc = GetFieldFromRec(text, pos, m->showConditions);
    if (!rc) rc = GetFieldFromRec(text, pos, m->nameWidth);
    if (!rc) rc = GetFieldFromRec(text, pos, m->conditionWidth);
    if (!rc) rc = GetFieldFromRec(text, pos, m->actionWidth);
    if (!rc) rc = GetFieldFromRec(text, pos, m->commentWidth);
    const long end = static_cast<long>(text.Length());
    while (!rc && pos < end) {
        KVMACROROW* row = new (std::nothrow) KVMACROROW;
        if (!row || !m->rows.Add(row)) {
            delete row;
            rc = KV_SETERROR(ERR_NO_MEMORY);
            break;
        }
        rc = GetFieldFromRec(text, pos, row->name);
        if (!rc) rc = GetFieldFromRec(text, pos, row->conditionKind);
        if (!rc) rc = GetFieldFromRec(text, pos, row->expression);
        if (!rc) rc = GetFieldFromRec(text, pos, row->comment);
    }
    if (rc) return DeleteKeepingError(m, rc);
    *out = m;
    return 0;
}

long KVMACRO::Write(KVSTRING& record) {
    record.SetNull();
    long rc = AddFieldToRec(record, name);
    KVNUMBER* numbers[] = {&showNames, &showConditions, &nameWidth, &conditionWidth, &actionWidth, &commentWidth};
    for (KVNUMBER* n : numbers)
        if (!rc) rc = AddFieldToRec(record, *n);
    for (KVGLISTITEM* n = rows.First(); n && !rc; n = n->next) {
        KVMACROROW* row = KVLIST<KVMACROROW>::DataOf(n);
        rc = AddFieldToRec(record, row->name);
        if (!rc) rc = AddFieldToRec(record, row->conditionKind);
        if (!rc) rc = AddFieldToRec(record, row->expression);
        if (!rc) rc = AddFieldToRec(record, row->comment);
    }
    return rc;
}

long KVMACRO::Save() {
    if (!database) return KV_SETERROR(ERR_INVALID_DATABASE);
    KVSTRING record;
    if (long rc = Write(record)) return rc;
    if (GetRecNum() == 0) return database->InsertObject(recordNumber, OBJECT_MACRO, record);
    return database->UpdateObject(recordNumber, designLocked, OBJECT_MACRO, record);
}

long KVMACRO::Design() {
    const bool saved = GetRecNum() != 0;
    bool locked = false;
    if (saved && !designLocked) {
        if (!database) return KV_SETERROR(ERR_INVALID_DATABASE);
        KVSTRING record;
        if (long rc = database->FindObject(OBJECT_MACRO, GetName(), record, 1, 0, DESIGN_LOCK_TIMEOUT)) return rc;
        designLocked = 1;
        locked = true;
    }
    long rc = designer.Create(this);
    if (rc && saved && locked) {
        KVSAVEDERROR error;
        database->UnlockObject(GetRecNum());
        designLocked = 0;
        error.Restore();
    }
    return rc;
}

void KVMACRO::StopAll() {
    if (application) application->stopAllMacros = 1;
}

// ---- The runner ------------------------------------------------------------------

namespace {

// What a run needs of a row: a copy, so that the rows may be replaced while
// the run goes on.
struct RUNROW {
    std::string name;
    long kind;
    std::string expression;
};

// The run-wide state while one run is in progress: counts it, keeps the
// warnings flag of the outermost run and puts it back, and leaves no running
// macro behind.
class RunScope {
public:
    explicit RunScope(KVMACRO* m) : macro_(m) {
        ++macro_->runDepth;
        if (g_runs++ == 0) savedWarnings_ = FunctionRegistry().showWarnings;
    }
    ~RunScope() {
        --macro_->runDepth;
        if (--g_runs == 0) FunctionRegistry().showWarnings = savedWarnings_;
        if (application) application->runningMacro = nullptr;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    KVMACRO* macro_;
    long savedWarnings_ = 1;
};

bool Stopped(const KVMACRO* m) { return m->stopFlag || (application && application->stopAllMacros); }

// The truth of a row's result.
bool IsTrue(const KVSTRING& text, long type) {
    if (text.IsNull()) return false;
    if (type == DATATYPE_STRING || type == DATATYPE_BINARY) {
        for (const char* p = text.Str(); *p; ++p)
            if (*p != '+' && *p != '-' && *p != '.' && *p != '0') return true;
        return false;
    }
    if (type == DATATYPE_NUMBER || type == DATATYPE_DATE) {
        KVNUMBER value(text.Str());
        return !value.IsNull() && value.Compare(KVNUMBER("0")) != 0;
    }
    return true;
}

// Scans from row `from` in direction step (1 or -1): raise and lower change
// the depth, which starts at 1; the row where it reaches 0 (or, with
// stopAtElse, an Else met at depth 1).  -1 when a named row is met or the
// list ends: the run ends there.
long Scan(const std::vector<RUNROW>& rows, long from, int step, long raise, long lower, bool stopAtElse) {
    long depth = 1;
    for (long i = from + step; i >= 0 && i < static_cast<long>(rows.size()); i += step) {
        const RUNROW& r = rows[i];
        if (!r.name.empty()) return -1;
        if (r.kind == raise) ++depth;
        if (r.kind == lower) --depth;
        if (depth == 0) return i;
        if (stopAtElse && r.kind == CONDITION_ELSE && depth == 1) return i;
    }
    return -1;
}

// The step dialog for one row: "Halt" stops every run, "Continue" ends
// single-step mode.
long StepDialog(const std::string& stepName, const RUNROW& row) {
    HWND owner = application ? application->hwnd : NULLHANDLE;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, MacroStepDlgProc, NULLHANDLE, DLG_MACROSTEP);
    if (!dlg) {
        pm::DiscardLastError();
        return SetErrorText("Error loading macro step dialog.");
    }
    std::string action = row.expression;
    if (row.kind == CONDITION_IF) action = "If " + action;
    if (row.kind == CONDITION_WHILE) action = "While " + action;
    if (row.kind == CONDITION_UNTIL) action = "Until " + action;
    for (ULONG id : {DID_MACROSTEP_NAME, DID_MACROSTEP_ACTION})
        pm::SendDlgItemMsg(dlg, id, EM_SETTEXTLIMIT, pm::MPFromLong(STEP_TEXT_MAX));
    pm::SetDlgItemText(dlg, DID_MACROSTEP_NAME, stepName.c_str());
    pm::SetDlgItemText(dlg, DID_MACROSTEP_ACTION, action.c_str());
    CentreOnScreen(dlg, SWP_SHOW | SWP_ACTIVATE);
    ULONG answer = pm::ProcessDialog(dlg);
    pm::DestroyWindow(dlg);
    if (answer == DID_MACROSTEP_HALT && application) application->stopAllMacros = 1;
    if (answer == DID_MACROSTEP_CONTINUE && application) application->singleStep = 0;
    return 0;
}

// Evaluates one row, showing its failure; false when it failed.
//
// A failed row ends every run in progress, as Halt in the step dialog does,
// once its message is shown.  Going on with an empty result would count a
// failed Until condition as false and jump back for ever, one
// box a pass, and an outer macro whose row runs the failing one would loop
// the same way.
bool EvaluateRow(KVMACRO* m, const RUNROW& row, KVSTRING& result, long& type) {
    if (application) {
        application->ProcessMessages();
        application->runningMacro = m;
    }
    result.SetNull();
    type = DATATYPE_STRING;
    long rc = g_evaluator ? g_evaluator(row.expression.c_str(), result, type, m, KVMACRO::ResolveName)
                          : SetErrorText("Macro rows cannot be evaluated in this version.");
    if (rc) {
        result.SetNull();
        if (GetErrorCode() != 0) ShowError("Error processing macro action [%s].", row.expression.c_str());
        if (application) application->stopAllMacros = 1;
    }
    // An action may have run another macro, which leaves none running.  A
    // run that was stopped dispatches nothing more: what its stop posted
    // (the Exit action's close) waits until every run has ended.
    if (application) {
        application->runningMacro = m;
        if (!Stopped(m)) application->ProcessMessages();
    }
    return rc == 0;
}

} // namespace

long KVMACRO::Run(const char* label) {
    if (g_runs >= MACRO_NESTING_MAX)
        return SetErrorText("Macro '%s' cannot run: macros run each other more than %ld deep.", GetName(),
                            MACRO_NESTING_MAX);
    stopFlag = 0;
    if (application) application->stopAllMacros = 0;

    std::vector<RUNROW> list;
    try {
        for (KVGLISTITEM* n = rows.First(); n; n = n->next) {
            const KVMACROROW* r = KVLIST<KVMACROROW>::DataOf(n);
            list.push_back({r->name.Str(), r->Kind(), r->expression.Str()});
        }
    } catch (const std::bad_alloc&) {
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    RunScope scope(this);

    long current = list.empty() ? -1 : 0;
    if (label && *label) {
        current = -1;
        for (size_t i = 0; i < list.size() && current < 0; ++i)
            if (KVSTRING(list[i].name.c_str()).IComp(label) == 0) current = static_cast<long>(i);
        if (current < 0) return SetErrorText("Macro name '%s.%s' not found.", GetName(), label);
    }
    std::string step = GetName();
    long status = 0;
    KVSTRING result;
    while (status == 0 && current >= 0 && !Stopped(this)) {
        const RUNROW& row = list[current];
        if (!row.name.empty()) step += "." + row.name;
        if (application && application->singleStep && !row.expression.empty()) status = StepDialog(step, row);
        if (status || Stopped(this)) break;

        long type = DATATYPE_STRING;
        if (!EvaluateRow(this, row, result, type) || Stopped(this)) break;

        // Steering: a jump names the next current row; otherwise the run
        // passes on from `current`.
        long next = -2;   // -2: advance from current
        const bool truth = (row.kind == CONDITION_IF || row.kind == CONDITION_WHILE || row.kind == CONDITION_UNTIL)
                               ? IsTrue(result, type)
                               : true;
        switch (row.kind) {
        case CONDITION_IF:
            if (!truth) {
                long at = Scan(list, current, 1, CONDITION_IF, CONDITION_ENDIF, true);
                if (at < 0) next = -1;
                else if (list[at].kind == CONDITION_ELSE) next = at;
                else current = at;   // the matching Endif is passed over
            }
            break;
        case CONDITION_WHILE:
            if (!truth) {
                long at = Scan(list, current, 1, CONDITION_WHILE, CONDITION_ENDWHILE, false);
                if (at < 0) next = -1;
                else current = at;
            }
            break;
        case CONDITION_UNTIL:
            if (!truth && row.name.empty()) next = Scan(list, current, -1, CONDITION_UNTIL, CONDITION_REPEAT, false);
            break;
        case CONDITION_ENDWHILE:
            if (row.name.empty()) next = Scan(list, current, -1, CONDITION_ENDWHILE, CONDITION_WHILE, false);
            break;
        default: break;
        }
        if (next != -2) {
            current = next;
            continue;
        }
        // Advance: a named row ends the run; an Else ends a true If's rows,
        // whose Endif is the next current row.
        long following = current + 1;
        if (following >= static_cast<long>(list.size()) || !list[following].name.empty()) break;
        if (list[following].kind == CONDITION_ELSE)
            following = Scan(list, following, 1, CONDITION_IF, CONDITION_ENDIF, false);
        current = following;
    }
    return status;
}

long KVMACRO::ResolveName(void* /*context*/, const char* name, long /*aggregateKind*/, KVSYNTAXNODE* result,
                          long* valueType) {
    if (!application) return SetErrorText("No active object found.");
    long found = 0;
    long rc = application->GetIdentifierValue(name, result, valueType, &found);
    if (found) return rc;
    std::string text = name ? name : "";
    // "[City]" names the control City, as in the form's own expressions.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && text.find(']') == text.size() - 1)
        text = text.substr(1, text.size() - 2);
    size_t dot = text.find('.');
    if (dot != std::string::npos && dot + 1 < text.size()) return SetErrorText("Attributes not implemented yet!!!");
    KVFORMOBJECT* form = nullptr;
    if ((rc = application->GetActiveForm(&form))) return rc;
    return form->ResolveControl(text.substr(0, dot).c_str(), result, valueType);
}

// ---- The store's operations and the kind ---------------------------------------------

long LoadMacro(KVDATABASE* db, const char* name, KVMACRO** out) {
    *out = nullptr;
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING record;
    long pos = 0;
    if (long rc = db->FindObjectAt(OBJECT_MACRO, name, record, &pos)) return rc;
    if (long rc = KVMACRO::Load(out, record, db)) return rc;
    (*out)->recordNumber.Int(pos);
    return 0;
}

long RunMacro(KVDATABASE* db, const char* text) {
    std::string all = text ? text : "", macroName = all, label;
    size_t dot = all.find('.');
    if (dot != std::string::npos && dot + 1 < all.size()) {
        macroName = all.substr(0, dot);
        label = all.substr(dot + 1);
    }
    KVMACRO* macro = nullptr;
    if (long rc = LoadMacro(db, macroName.c_str(), &macro)) return rc;
    return DeleteKeepingError(macro, macro->Run(label.c_str()));   // the copy goes whatever the run gave
}

long DesignMacro(KVDATABASE* db, const char* name) {
    if (application) {
        KVAPPOBJECT* open = nullptr;
        if (application->FindOpenObject(OBJECT_MACRO, name, &open) == 0) {
            KVWINDOW* window = open->GetDesignWindow();
            if (window && window->frame) return window->frame->Activate();
        }
        ClearError();
    }
    KVMACRO* macro = nullptr;
    if (long rc = LoadMacro(db, name, &macro)) return rc;
    long rc = macro->Design();
    return rc ? DeleteKeepingError(macro, rc) : 0;
}

long DesignNewMacro(KVDATABASE* db) {
    KVMACRO* macro = nullptr;
    if (long rc = KVMACRO::New(&macro, "", db)) return rc;
    long rc = macro->Design();
    return rc ? DeleteKeepingError(macro, rc) : 0;
}

long KVMACROKIND::DesignNew(KVDATABASE* db, const char*) { return DesignNewMacro(db); }
long KVMACROKIND::Open(KVDATABASE* db, const char* text) { return RunMacro(db, text); }
long KVMACROKIND::Design(KVDATABASE* db, const char* name) { return DesignMacro(db, name); }
long KVMACROKIND::Dialog(KVDATABASE* db) { return RunMacroDialog(db); }

// ---- The dialogs -------------------------------------------------------------------------

namespace {

struct RUNMACROPARAMS {
    KVDATABASE* database;
    std::string chosen;   // the text typed, when OK was pressed
};

} // namespace

MRESULT MacroStepDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        pm::DismissDialog(hwnd, pm::LoUShort(mp1));
        return 0;
    }
    return pm::DefDialogProc(hwnd, msg, mp1, mp2);
}

MRESULT RunMacroDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        auto* p = pm::PtrFromMP<RUNMACROPARAMS>(mp2);
        pm::SetWindowPtr(dlg, QWL_USER, p);
        CentreOnScreen(dlg);
        // The stored macros, sorted without regard to case.
        std::vector<std::string> names;
        KVSTRING record;
        for (long rc = p->database->GetFirstObject(OBJECT_MACRO, record); rc == 0;
             rc = p->database->GetNextObject(OBJECT_MACRO, record)) {
            std::string r = record.Str();
            std::string n = r.substr(0, r.find('\xFF'));
            size_t at = 0;
            while (at < names.size() && KVSTRING(names[at].c_str()).IComp(n.c_str()) <= 0) ++at;
            names.insert(names.begin() + static_cast<long>(at), n);
        }
        ClearError();
        HWND combo = pm::WindowFromDlgItem(dlg, DID_RUNMACRO_NAME);
        for (const std::string& n : names)
            pm::SendMsg(combo, LM_INSERTITEM, pm::MPFromLong(LIT_END), pm::MPFromPtr(n.c_str()));
        pm::SendMsg(combo, EM_SETTEXTLIMIT, pm::MPFromLong(RUNMACRO_ENTRY_MAX), 0);
        long kind = 0;
        KVSTRING selected;
        if (p->database->dbWindow.GetSelection(&kind, selected) == 0 && kind == OBJECT_MACRO)
            pm::SetWindowText(combo, selected.Str());
        ClearError();
        return pm::MPFromLong(FALSE);
    }
    case WM_COMMAND: {
        auto* p = static_cast<RUNMACROPARAMS*>(pm::QueryWindowPtr(dlg, QWL_USER));
        USHORT button = pm::LoUShort(mp1);
        if (button == DID_OK && p) {
            p->chosen = pm::WindowText(pm::WindowFromDlgItem(dlg, DID_RUNMACRO_NAME));
            if (p->chosen.size() > static_cast<size_t>(RUNMACRO_READ_MAX)) p->chosen.resize(RUNMACRO_READ_MAX);
        }
        if (button == DID_OK || button == DID_CANCEL) {
            pm::DismissDialog(dlg, button);
            return 0;
        }
        break;
    }
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

long RunMacroDialog(KVDATABASE* db) {
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    RUNMACROPARAMS params{db, ""};
    HWND owner = application ? application->hwnd : NULLHANDLE;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, RunMacroDlgProc, NULLHANDLE, DLG_RUNMACRO, &params);
    if (!dlg) {
        pm::DiscardLastError();
        return SetErrorText("Error loading run macro dialog.");
    }
    ULONG answer = pm::ProcessDialog(dlg);
    pm::DestroyWindow(dlg);
    if (answer != DID_OK) return 0;
    return RunMacro(db, params.chosen.c_str());
}
