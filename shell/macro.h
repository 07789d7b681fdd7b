// Macros: KVMACRO, a stored list of rows whose expressions are evaluated one
// after the other, with If/Else/Endif, While/Endwhile and Repeat/Until rows
// steering the order and named rows starting sub-macros; its record, the
// runner with its single-step dialog, and the macro kind of the object
// store (run, design, new, the Run Macro dialog).  Layer: shell; calls
// foundation and platform/pm, and the expression evaluator (a folder above
// this one) through SetMacroEvaluator.
//
// Record (type 5): name, showNames, showConditions, nameWidth,
// conditionWidth, actionWidth, commentWidth, then four fields per row (name,
// condition kind, expression, comment), each field followed by 0xFF; no row
// count.  The same text is the macro's clipboard content ("KVMACRO").
//
// A run works on a copy of the rows taken when it starts, so that a designer
// saving new rows while the macro runs (its rows are replaced) never pulls
// them from under the run.  While any run uses a macro, its designer refuses
// to close ("... cannot be closed while it is running."), and so does the
// application file through it; the Exit action stops every run before the
// program ends.  The actions' warnings flag (ShowWarnings) is put back as it
// was when the outermost run ends.  Runs nest (a row's action may run a
// macro) at most 64 deep, so that a macro that runs itself ends with a
// message instead of overflowing the stack.
#pragma once

#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "shell/appobject.h"
#include "shell/database.h"
#include "shell/macrod.h"

class KVSYNTAXNODE;

// Condition kinds of a row.
enum ConditionKind : long {
    CONDITION_NONE = 0,
    CONDITION_IF = 1,
    CONDITION_ELSE = 2,
    CONDITION_ENDIF = 3,
    CONDITION_WHILE = 4,
    CONDITION_ENDWHILE = 5,
    CONDITION_REPEAT = 6,
    CONDITION_UNTIL = 7,
};

// The single-step dialog and its items; the Run Macro dialog and its combo box.
constexpr ULONG DLG_MACROSTEP = 116;
constexpr ULONG DID_MACROSTEP_NAME = 101;
constexpr ULONG DID_MACROSTEP_ACTION = 102;
constexpr ULONG DID_MACROSTEP_STEP = 284;
constexpr ULONG DID_MACROSTEP_HALT = 285;
constexpr ULONG DID_MACROSTEP_CONTINUE = 286;
constexpr ULONG DLG_RUNMACRO = 110;
constexpr ULONG DID_RUNMACRO_NAME = 101;

// The evaluator's name resolver and the evaluator as the runner calls them
// (the shapes of the data layer's IdentifierCallback and Evaluate): the
// value's text into result, its type into type; a text that does not parse
// has been shown by the evaluator and leaves no error recorded.
using MacroResolver = long (*)(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                               long* valueType);
using MacroEvaluator = long (*)(const char* text, KVSTRING& result, long& type, void* context,
                                MacroResolver resolver);
// Installs the evaluator (null: none; each row then fails with "Macro rows
// cannot be evaluated in this version."); returns the one it replaces.
MacroEvaluator SetMacroEvaluator(MacroEvaluator evaluator);

// One row of a macro.
class KVMACROROW {
public:
    KVSTRING name;            // sub-macro name; empty for most rows
    KVNUMBER conditionKind;   // ConditionKind; empty reads as 0
    KVSTRING expression;      // evaluated when the row runs
    KVSTRING comment;         // not evaluated

    long Kind() const { return conditionKind.IsNull() ? 0 : conditionKind.Int(); }
};

class KVMACRO : public KVAPPOBJECT {
public:
    // Use New or Load.
    KVMACRO();
    // Removes the macro from the open objects, destroys the designer's grid
    // and window, deletes every row.
    ~KVMACRO() override;

    // A new macro (type 5) named name (a default name when empty), widths
    // 80, 80, 160, 80, registered among the open objects.  99 out of memory.
    static long New(KVMACRO** out, const char* name, KVDATABASE* db);
    // Builds a macro from its record; on failure nothing is handed back.
    static long Load(KVMACRO** out, const KVSTRING& record, KVDATABASE* db);
    // Empties record and writes the macro's record into it.
    long Write(KVSTRING& record);
    // Writes the record and stores it: a new record for a macro never saved,
    // else the record rewritten (keeping the design lock).
    long Save();

    // Locks a saved macro's record (shared, waiting up to 1000 ms) and opens
    // the designer; the lock goes again when the designer cannot be made.
    long Design() override;
    KVWINDOW* GetDesignWindow() override { return &designer; }
    KVWINDOW* GetPreviewWindow() override { return nullptr; }

    // Runs the rows from the first one, or from the first row named label
    // (without regard to case; "Macro name '%s.%s' not found." when there is
    // none).  A row that fails is shown (by its action, the evaluator or
    // "Error processing macro action [%s].") and ends this run and every
    // run in progress; the status is that of the start label, the step
    // dialog or memory.
    long Run(const char* label);
    // The resolver of the rows' names: application identifiers, else a
    // control of the active form.  context is the macro.
    static long ResolveName(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType);
    // Stops this macro's run after the row being run.
    void Stop() { stopFlag = 1; }
    // Stops every run in progress.
    static void StopAll();
    // Whether a run of this macro is in progress.
    bool Running() const { return runDepth > 0; }

    KVNUMBER showNames;        // non-zero: the designer shows the Name column
    KVNUMBER showConditions;   // non-zero: the designer shows the Condition column
    KVNUMBER nameWidth;        // designer column widths in pixels
    KVNUMBER conditionWidth;
    KVNUMBER actionWidth;
    KVNUMBER commentWidth;
    KVLIST<KVMACROROW> rows;   // owned
    KVMACRODESIGNER designer;
    long stopFlag = 0;         // set by Stop; cleared when a run starts
    long runDepth = 0;         // runs of this macro in progress (an action may run it again)
};

// Runs in progress in the whole program (any macro).
long MacroRunsInProgress();

// The macro kind of the object store and the database window.
class KVMACROKIND : public KVOBJECTKIND {
public:
    KVMACROKIND() : KVOBJECTKIND(OBJECT_MACRO) {}
    long DesignNew(KVDATABASE* db, const char* source) override;
    // Runs the macro named by text ("name" or "name.label").
    long Open(KVDATABASE* db, const char* text) override;
    long Design(KVDATABASE* db, const char* name) override;
    // The Run Macro dialog.
    long Dialog(KVDATABASE* db) override;
};

// The operations of the store on macros.  Each returns 0 or the status of
// its failure.
// A macro object from the stored record of name.
long LoadMacro(KVDATABASE* db, const char* name, KVMACRO** out);
// Runs a fresh copy of the stored macro: text is "name", or "name.label"
// when a '.' is there and is not its last character.  The run's status.
long RunMacro(KVDATABASE* db, const char* text);
// The stored macro in its designer; an open designer of it is activated.
long DesignMacro(KVDATABASE* db, const char* name);
// A new macro in its designer.
long DesignNewMacro(KVDATABASE* db);
// The Run Macro dialog: the stored macros' names, the selected one of the
// Macros page proposed; OK runs the text typed.  Cancel: 0.
long RunMacroDialog(KVDATABASE* db);

// The procedures of the single-step and Run Macro dialogs.
MRESULT MacroStepDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT RunMacroDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
