// The macro designer KVMACRODESIGNER: a document window in the main client
// whose client holds one editable grid with the columns Name, Condition,
// Action and Comment, one grid row per macro row.  It runs as window type
// 107 (menu 107), saves the rows into the macro and the application file,
// runs the macro, shows or hides the Name and Condition columns and
// switches the single-step mode.  Layer: shell; calls foundation and
// platform/pm.
//
// The designer is a member of its KVMACRO; closing it deletes the macro.
// Commands (WM_COMMAND): 113 close, 182 save, 183 save as, 239 Name column,
// 240 Condition column, 242 run, 243 single step; the application's
// commands go to the database window, everything else to the grid.
#pragma once

#include "foundation/grid.h"
#include "foundation/window.h"

class KVMACRO;

// The designer's commands.
constexpr USHORT CMD_MACROCLOSE = 113;
constexpr USHORT CMD_MACROSAVE = 182;
constexpr USHORT CMD_MACROSAVEAS = 183;
constexpr USHORT CMD_MACRONAMES = 239;
constexpr USHORT CMD_MACROCONDITIONS = 240;
constexpr USHORT CMD_MACRORUN = 242;
constexpr USHORT CMD_MACROSINGLESTEP = 243;
// The frame's icon.
constexpr ULONG MACRODESIGNER_ICON = 107;

class KVMACRODESIGNER : public KVWINDOW {
public:
    KVMACRODESIGNER() = default;
    // Destroys the grid, then its own window.
    ~KVMACRODESIGNER() override;

    // Builds and shows the window for macro, titled "Macro: " and its name.
    long Create(KVMACRO* macro);
    // Copies the grid's rows into the macro (trailing empty rows dropped).
    long GridToMacro();
    // Saves the macro (Save As when it was never saved).
    long Save();
    // Asks for a name (Yes, No, Cancel; *button gets the answer) and saves
    // the macro as a new record under it; only Yes saves.
    long SaveAs(long* button);
    // Destroys the window, releases the record's lock and deletes the macro.
    long Close();
    // Check marks of Macro Names, Conditions and Single Step in the menu
    // bar and the toolbar.
    void UpdateChecks();

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    KVMACRO* macro = nullptr;   // the macro designed; the designer is a member of it
    KVGRID grid;                // fills the client

private:
    void Command(MPARAM mp1, MPARAM mp2);
    void RunCommand();
    // Saves before a run or a close: Save for a saved macro, Save As for a
    // new one; *button is the name dialog's answer (Yes when none was asked).
    long SaveFirst(long* button);
    MRESULT CloseRequest();
    void ToggleColumn(bool names);
};
