// The macro designer: its window and grid, copying the grid into the macro,
// saving, running, the column and single-step switches, and closing.
// Layer: shell; calls foundation and platform/pm.
#include "shell/macrod.h"

#include <new>
#include <string>

#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/macro.h"
#include "shell/tabulyst.h"

namespace {

// Text and value pairs; the values must match ConditionKind in macro.h, since GridToMacro stores
// them in conditionKind and the runner switches on them. "While;4", for example, is
// CONDITION_WHILE. CONDITION_NONE has no entry: a row without a condition has an empty cell.
constexpr const char* kConditionChoices = "If;1;Else;2;Endif;3;While;4;Endwhile;5;Repeat;6;Until;7;";
// The same order is used by the AddColumn calls, by both values arrays and by the widths array in
// WndProc; a column added or moved must change in all of them.
constexpr long kColumns = 4;   // Name, Condition, Action, Comment

// The Name column's check: a name that is not empty must be an object name.
long ValidateRowName(KVSTRING& text) {
    if (text.Length() == 0) return 0;
    return ValidateObjectName(text);
}

std::string Title(const KVMACRO* m) { return std::string("Macro: ") + m->GetName(); }

} // namespace

// With macro null, WndProc hands messages that arrive during the destruction to the base class.
// The frame handle is copied before Destroy so that the last check does not depend on frame, and
// IsWindow covers a frame that has already gone.
KVMACRODESIGNER::~KVMACRODESIGNER() {
    macro = nullptr;
    grid.Destroy();
    HWND frameWindow = frame ? frame->hwnd : 0;
    Destroy();
    if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
    pm::DiscardLastError();
}

// Builds the frame with no size, fills the grid from m, then sizes, shows and activates the frame.
// Each step runs only while rc is 0. A failure takes the windows down again but leaves m alive:
// KVMACRO::Design gives back the lock, and its caller deletes the macro.
long KVMACRODESIGNER::Create(KVMACRO* m) {
    if (!application) return SetErrorText("There is no application window for the macro designer.");
    macro = m;
    long x = 0, y = 0, cx = 0, cy = 0;
    long rc = application->NextWindowPos(&x, &y, &cx, &cy);
    if (!rc)
        rc = CreateStdWindow(application->hwnd, 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, nullptr,
                             Title(m).c_str(), WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0);
    if (!rc)
        if (HPOINTER icon = application->GetPointer(MACRODESIGNER_ICON)) pm::SendMsg(frame->hwnd, WM_SETICON, icon, 0);

    // A new designer (Save As may have made this object's window before)
    // starts from an empty grid.
    grid.rows.Clear();
    grid.columns.Clear();
    if (!rc)
        rc = grid.AddColumn("Name", 64, 1, 0, nullptr, 1, 0, 0, m->nameWidth.Int(), GRID_EDITOR_ENTRY, 0,
                            m->showNames.Int() != 0,
                            "Sub-macro name, macro will stop executing when it reaches the next row that has a name.",
                            ValidateRowName);
    if (!rc)
        rc = grid.AddColumn("Condition", 10, 1, 0, kConditionChoices, 2, 2, 1, m->conditionWidth.Int(),
                            GRID_EDITOR_COMBOBOX, 0, m->showConditions.Int() != 0, "Condition to execute macro rows.",
                            nullptr);
    if (!rc)
        rc = grid.AddColumn("Action", 254, 1, 0, nullptr, 1, 0, 0, m->actionWidth.Int(), GRID_EDITOR_ENTRY, 0, 1,
                            "Action to perform", nullptr);
    if (!rc)
        rc = grid.AddColumn("Comment", 254, 1, 0, nullptr, 1, 0, 0, m->commentWidth.Int(), GRID_EDITOR_ENTRY, 0, 1,
                            "Comments", nullptr);
    // A null condition leaves kind null, so the cell stays empty instead of showing a number that
    // is not among the choices.
    for (KVGLISTITEM* n = m->rows.First(); n && !rc; n = n->next) {
        KVMACROROW* row = KVLIST<KVMACROROW>::DataOf(n);
        KVSTRING kind;
        if (!row->conditionKind.IsNull()) rc = kind.Str(row->conditionKind.Str());
        KVSTRING* values[kColumns] = {&row->name, &kind, &row->expression, &row->comment};
        if (!rc) rc = grid.AddRow(values, kColumns, 0);
    }
    if (!rc) rc = grid.rowTypeName.Str("KVMACROROW");
    if (!rc) rc = grid.Create(hwnd, nullptr, nullptr, WS_VISIBLE, 0, 0, cx, cy, 0, hwnd);
    if (!rc) rc = frame->SetPos(x, y, cx, cy);
    if (!rc) rc = frame->Show();
    if (!rc) rc = frame->Activate();
    // The cleanup may record errors of its own, so the error of the step that failed is kept and
    // put back. macro is restored too, because this designer is a member of that object and the
    // object outlives the failed attempt.
    if (rc) {
        KVSAVEDERROR saved;
        KVMACRO* keep = macro;
        grid.Destroy();
        HWND frameWindow = frame ? frame->hwnd : 0;
        Destroy();
        if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
        macro = keep;
        saved.Restore();
    }
    return rc;
}

// Replaces the macro's rows with those of the grid. The open edit is committed before the old rows
// are cleared, so an entry the grid refuses leaves the macro's rows as they were.
long KVMACRODESIGNER::GridToMacro() {
    if (long rc = grid.CommitEdit()) return rc;
    macro->rows.Clear();
    grid.RemoveTrailingEmptyRows();
    for (long i = 0;; ++i) {
        KVMACROROW* row = new (std::nothrow) KVMACROROW;
        if (!row) return KV_SETERROR(ERR_NO_MEMORY);
        KVSTRING kind;
        KVSTRING* values[kColumns] = {&row->name, &kind, &row->expression, &row->comment};
        long rc = grid.GetRow(i, values, kColumns, nullptr);
        // Reading past the last row is the normal end of the loop. With three rows in the grid, i
        // = 3 gives this status; the fourth KVMACROROW, made for that read, is dropped and the
        // recorded error cleared.
        if (rc == ERR_END_OF_FILE) {
            delete row;
            ClearError();
            return 0;
        }
        if (!rc) rc = row->conditionKind.Str(kind.Str());
        if (rc) {
            delete row;
            return rc;
        }
        if (!macro->rows.Add(row)) {
            delete row;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
    }
}

// A macro without a record number has nothing to update and goes through Save As. The button is
// dropped here, so a declined dialog also returns 0; SaveFirst is for callers that must tell the
// two apart. The modified flag is cleared only once the record is stored.
long KVMACRODESIGNER::Save() {
    if (macro->GetRecNum() == 0) {
        long button = 0;
        return SaveAs(&button);
    }
    long rc = GridToMacro();
    if (!rc) rc = macro->Save();
    if (!rc) grid.SetModified(0);
    return rc;
}

// Callers need both results: 0 with a button other than MBID_YES means that the user declined and
// nothing was stored.
long KVMACRODESIGNER::SaveAs(long* button) {
    *button = MBID_CANCEL;
    KVDATABASE* db = macro->GetDatabase();
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING chosen(macro->GetName());
    const bool saved = macro->GetRecNum() != 0;
    if (long rc = db->AskObjectName(OBJECT_MACRO, NAME_MODE_SAVEAS, DLG_OBJECTNAME_YESNO, chosen, button,
                                    saved ? macro->GetName() : ""))
        return rc;
    if (*button != MBID_YES) return 0;

    long rc = GridToMacro();
    // The lock belongs to the old record, so it is released while recordNumber still names that
    // record. The saved error keeps what GridToMacro may have reported.
    if (saved && macro->designLocked) {
        KVSAVEDERROR error;
        db->UnlockObject(macro->GetRecNum());
        macro->designLocked = 0;
        error.Restore();
    }
    if (rc) return rc;
    // A new record under the chosen name; the old one stays as it was.
    macro->recordNumber.SetNull();
    if ((rc = macro->name.Str(chosen.Str()))) return rc;
    if ((rc = macro->Save())) return rc;
    KVSTRING record;
    // Locks the new record with the same call as KVMACRO::Design. The record is already stored at
    // this point, so the modified flag and the title follow even when the lock is not obtained;
    // only rc tells of that.
    rc = db->FindObject(OBJECT_MACRO, macro->GetName(), record, 1, 0, DESIGN_LOCK_TIMEOUT);
    if (!rc) macro->designLocked = 1;
    grid.SetModified(0);
    if (frame) pm::SetWindowText(frame->hwnd, Title(macro).c_str());
    return rc;
}

// Destroys the windows, releases the design lock and deletes the macro, which owns this designer:
// a caller must not touch any member afterwards. The delete runs the destructor above, so
// grid.Destroy and Destroy are called a second time and must tolerate it.
long KVMACRODESIGNER::Close() {
    KVMACRO* m = macro;
    grid.Destroy();
    HWND frameWindow = frame ? frame->hwnd : 0;
    macro = nullptr;   // the messages of the destruction find no macro
    Destroy();
    if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
    pm::DiscardLastError();
    if (!m) return 0;
    if (m->GetRecNum() != 0 && m->designLocked && m->GetDatabase()) {
        m->GetDatabase()->UnlockObject(m->GetRecNum());
        m->designLocked = 0;
    }
    delete m;   // this designer goes with it
    return 0;
}

void KVMACRODESIGNER::UpdateChecks() {
    if (!application || !macro) return;
    const struct {
        USHORT command;
        long on;
    } checks[] = {{CMD_MACRONAMES, macro->showNames.Int() != 0},
                  {CMD_MACROCONDITIONS, macro->showConditions.Int() != 0},
                  {CMD_MACROSINGLESTEP, application->singleStep != 0}};
    // A tool missing from the toolbar is no failure of the caller's.
    KVSAVEDERROR saved;
    // The menus are indexed by window type, counted from WINDOW_NOAPPLICATION.
    HWND menu = application->menus[WINDOW_MACRODESIGN - WINDOW_NOAPPLICATION];
    for (const auto& c : checks) {
        // MIA_CHECKED as the mask limits the change to the check mark; TRUE lets the search go
        // into submenus.
        if (menu)
            pm::SendMsg(menu, MM_SETITEMATTR, pm::MPFromShorts(c.command, TRUE),
                        pm::MPFromShorts(MIA_CHECKED, c.on ? MIA_CHECKED : 0));
        application->toolbar.SetToolCheck(c.command, c.on);
    }
    pm::DiscardLastError();
    saved.Restore();
}

void KVMACRODESIGNER::ToggleColumn(bool names) {
    KVNUMBER& flag = names ? macro->showNames : macro->showConditions;
    const long on = flag.Int() != 0 ? 0 : 1;
    flag.Int(on);
    // The text must equal the title given to AddColumn in Create. The switch is part of the
    // macro's record, so the grid is marked modified and closing will ask to save.
    grid.ShowColumn(names ? "Name" : "Condition", on);
    grid.SetModified(1);
    UpdateChecks();
}

// When the status is 0, the button tells whether a save took place. A macro that has a record is
// saved without a name dialog, so the preset MBID_YES stands.
long KVMACRODESIGNER::SaveFirst(long* button) {
    *button = MBID_YES;
    if (macro->GetRecNum() != 0) return Save();
    return SaveAs(button);
}

// Run reads macro->rows, not the grid, so changes must be saved into the macro first; answering No
// gives up the run just as Cancel does. The edit is committed before IsModified is asked, so that
// text still being typed counts.
void KVMACRODESIGNER::RunCommand() {
    if (grid.CommitEdit()) {
        ClearError();   // the grid has shown its message
        return;
    }
    if (grid.IsModified()) {
        ULONG answer = ShowMessage(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Run",
                                   "You must save the macro before you may run it.  Do you want to save now?");
        if (answer != MBID_YES) return;
        long button = 0;
        long rc = SaveFirst(&button);
        if (!rc && button != MBID_YES) return;
        if (rc) {
            ShowError("Error saving macro.");
            return;
        }
    }
    // The run dispatches messages, and a Save As among them could rename the macro, so the name is
    // copied beforehand.
    std::string name = macro->GetName();
    // Failed rows have been shown by the runner and give 0; what arrives here is the nesting
    // limit, lack of memory or a step dialog that did not load.
    if (macro->Run(nullptr)) ShowError("Error running macro '%s'.", name.c_str());
}

// Returns 1 when the window stays open and 0 after Close, when this object no longer exists. The
// running check comes first because Close would delete the macro that the run is still using.
MRESULT KVMACRODESIGNER::CloseRequest() {
    if (macro && macro->Running()) {
        SetErrorText("Macro '%s' cannot be closed while it is running.", macro->GetName());
        ShowError("Error closing macro '%s'.", macro->GetName());
        return pm::MPFromLong(1);
    }
    if (grid.CommitEdit()) {
        ClearError();
        return pm::MPFromLong(1);
    }
    if (grid.IsModified()) {
        std::string question = std::string("Save macro '") + macro->GetName() + "'?";
        ULONG answer = ShowMessage(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", question.c_str());
        if (answer == MBID_CANCEL) return pm::MPFromLong(1);
        if (answer == MBID_YES) {
            long button = 0;
            long rc = SaveFirst(&button);
            // Only Cancel keeps the window open. Any other answer that stored nothing lets Close
            // go on and drops the changes, whereas RunCommand goes on only after Yes.
            if (!rc && button == MBID_CANCEL) return pm::MPFromLong(1);
            if (rc) {
                ShowError("Error saving macro.");
                return pm::MPFromLong(1);
            }
        }
    }
    Close();
    return 0;
}

void KVMACRODESIGNER::Command(MPARAM mp1, MPARAM mp2) {
    const USHORT command = pm::LoUShort(mp1);
    switch (command) {
    case CMD_MACROCLOSE:
        // Sent as WM_CLOSE so that the command passes through CloseRequest and its questions. This
        // object may be gone when the call returns, hence the immediate return.
        if (frame) pm::SendMsg(hwnd, WM_CLOSE, 0, 0);
        return;
    case CMD_MACROSAVE:
        if (Save()) ShowError("Error saving macro.");
        return;
    case CMD_MACROSAVEAS: {
        long button = 0;
        if (SaveAs(&button)) ShowError("Error saving macro.");
        return;
    }
    case CMD_MACRONAMES: ToggleColumn(true); return;
    case CMD_MACROCONDITIONS: ToggleColumn(false); return;
    case CMD_MACRORUN: RunCommand(); return;
    // Single-step mode belongs to the application, not to this macro: it applies to every run and
    // leaves the grid unmodified.
    case CMD_MACROSINGLESTEP:
        if (application) application->singleStep = application->singleStep ? 0 : 1;
        UpdateChecks();
        return;
    default: break;
    }
    // Commands not handled above go on with their parameters unchanged: application commands to
    // the database window, the rest to the grid.
    if (IsApplicationCommand(command)) {
        KVDATABASE* db = macro->GetDatabase();
        if (db && db->dbWindow.hwnd)
            pm::SendMsg(db->dbWindow.hwnd, WM_COMMAND, mp1, mp2);
        return;
    }
    if (grid.hwnd) pm::SendMsg(grid.hwnd, WM_COMMAND, mp1, mp2);
}

MRESULT KVMACRODESIGNER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Covers messages that arrive before Create has set macro and after Close or the destructor
    // has cleared it.
    if (!macro) return KVWINDOW::WndProc(msg, mp1, mp2);
    if (application && application->activeObject != macro && application->SetActiveObject(macro))
        ShowError("Error setting active object.");
    switch (msg) {
    // mp2 holds the new width in its low half and the height in its high half. While the frame is
    // being created there is no grid window yet, and the message is simply consumed.
    case WM_SIZE:
        if (grid.hwnd && grid.SetPos(0, 0, pm::LoShort(mp2), pm::HiShort(mp2)))
            ShowError("Error resizing grid in macro design window.");
        return 0;
    // mp1 is non-zero when the window becomes active. The check marks are refreshed after the
    // window type is set, and the message still goes on to the base class.
    case WM_ACTIVATE:
        if (mp1 && application && frame) {
            if (application->SetWindowType(frame->hwnd, WINDOW_MACRODESIGN)) ShowError("Error setting window type.");
            UpdateChecks();
        }
        break;
    case WM_COMMAND:
        // Close deletes this object with its macro: nothing of it is touched
        // after a command.
        Command(mp1, mp2);
        return 0;
    case WM_CLOSE: return CloseRequest();
    // mp1 is the column and mp2 its new width: column 2 with 200 sets actionWidth to 200. Other
    // column numbers are ignored. The width reaches the record with the next save; nothing here
    // marks the grid modified.
    case GRIDN_COLUMNWIDTH: {
        KVNUMBER* widths[kColumns] = {&macro->nameWidth, &macro->conditionWidth, &macro->actionWidth,
                                      &macro->commentWidth};
        long column = static_cast<long>(mp1);
        if (column >= 0 && column < kColumns) widths[column]->Int(static_cast<long>(mp2));
        return 0;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
