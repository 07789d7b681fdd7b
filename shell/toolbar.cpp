// The toolbar with its 32 tools and the status bar.  Layer: shell; calls
// foundation (the window framework, the owner-drawn buttons and the combo
// box, the drawing helpers), platform/pm and platform/gpi.
#include "shell/toolbar.h"

#include <cstring>
#include <new>

#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/errors.h"
#include "foundation/listbox.h"
#include "foundation/utility.h"
#include "platform/pm/button.h"
#include "platform/pm/controls.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"

namespace {

// A presentation parameter in PM's form of point size, dot, face name; CreateToolWindow gives it
// to each tool window, buttons and combo boxes alike.
constexpr char kToolFont[] = "8.Helv";

// Where a combo tool's list comes from.
enum ToolList { NoList, FontFaces, FontSizes };

// One row of the tool table. Caption and list share a single slot later: CreateTools passes either
// the caption or a font list to AddTool as the tool's text. The command must be unique within the
// table, because FindTool stops at the first match.
struct ToolDef {
    long type;
    long command;
    ULONG bitmap;          // resource id; 0 for text buttons and combo boxes
    const char* caption;   // text buttons only
    ToolList list;         // combo boxes only
    const char* description;
};

// The tools in creation order.
constexpr ToolDef kTools[] = {
    {TOOL_TOGGLEBUTTON, 191, 117, nullptr, NoList, "Display the current object in design view"},
    {TOOL_TOGGLEBUTTON, 263, 122, nullptr, NoList, "Display the current object in form view"},
    {TOOL_TOGGLEBUTTON, 193, 118, nullptr, NoList, "Display the current object as a spreadsheet"},
    {TOOL_PUSHBUTTON, 120, 112, nullptr, NoList, "Preview the report on the screen"},
    {TOOL_TOGGLEBUTTON, 195, 120, nullptr, NoList, "Display the attribute window"},
    {TOOL_TOGGLEBUTTON, 194, 123, nullptr, NoList,
     "Display or hide the list of available fields in the form or report source"},
    {TOOL_TOGGLEBUTTON, 196, 124, nullptr, NoList, "Display or hide the palette window to set border type and colors"},
    {TOOL_COMBOBOX, 268, 0, nullptr, FontFaces, "Select the font to use for all selected fields"},
    {TOOL_COMBOBOX, 269, 0, nullptr, FontSizes, "Select the font size to use for all selected fields"},
    {TOOL_TOGGLEBUTTON, 270, 125, nullptr, NoList, "Change the text of all selected fields to bold"},
    {TOOL_TOGGLEBUTTON, 271, 126, nullptr, NoList, "Change the text of all selected fields to italic"},
    {TOOL_TOGGLEBUTTON, 272, 127, nullptr, NoList, "Underline the text of all selected fields"},
    {TOOL_TOGGLEBUTTON, 273, 128, nullptr, NoList, "Left justify the text of all selected fields"},
    {TOOL_TOGGLEBUTTON, 274, 129, nullptr, NoList, "Center the text of all selected fields"},
    {TOOL_TOGGLEBUTTON, 275, 130, nullptr, NoList, "Right justify the text of all selected fields"},
    {TOOL_PUSHBUTTON, 185, 116, nullptr, NoList, "Undo the last change made"},
    {TOOL_PUSHBUTTON, 267, 111, nullptr, NoList, "Display help information"},
    {TOOL_PUSHBUTTON, 126, 113, nullptr, NoList, "Create a new query"},
    {TOOL_PUSHBUTTON, 127, 114, nullptr, NoList, "Create a new form"},
    {TOOL_PUSHBUTTON, 128, 115, nullptr, NoList, "Create a new report"},
    {TOOL_TOGGLEBUTTON, 222, 119, nullptr, NoList, "Turn query totals on/off for summing, averaging, etc..."},
    {TOOL_TOGGLEBUTTON, 238, 135, nullptr, NoList,
     "Display or hide the sorting/grouping window to set group breaks and sort orders"},
    {TOOL_TOGGLEBUTTON, 239, 131, nullptr, NoList, "Display or hide the 'Names' column"},
    {TOOL_TOGGLEBUTTON, 240, 132, nullptr, NoList, "Display or hide the 'Conditions' column"},
    {TOOL_TOGGLEBUTTON, 243, 133, nullptr, NoList, "Turn single step mode on/off"},
    {TOOL_PUSHBUTTON, 242, 121, nullptr, NoList, "Run the macro being designed"},
    {TOOL_PUSHBUTTON, 226, 121, nullptr, NoList, "Run the query"},
    {TOOL_PUSHBUTTON, 248, 134, nullptr, NoList, "Search the current field for a value"},
    {TOOL_PUSHBUTTON, 121, 0, "~Print", NoList, "Print the report being previewed"},
    {TOOL_PUSHBUTTON, 122, 0, "~Setup", NoList, "Select a different printer or changing printing parameters"},
    {TOOL_PUSHBUTTON, 277, 0, "~Zoom", NoList,
     "Zoom in to see the preview in full size or zoom out to see a whole page"},
    {TOOL_PUSHBUTTON, 278, 0, "~Cancel", NoList, "Cancel the preview"},
};

} // namespace

// ---- Tools ------------------------------------------------------------------------

KVBARTOOL::~KVBARTOOL() {
    // The window goes with its object; it must not reach ToolWndProc then,
    // when the tool is no longer in any list.
    if (control && control->hwnd && previousProc) pm::SubclassWindow(control->hwnd, previousProc);
    delete control;
}

// Being static, the procedure has no tool at hand and finds it by steps: window handle to window
// object, object to its ownerObject (the toolbar), then a search of the toolbar's list for that
// control. CreateToolWindow has to set up these links before it subclasses the window.
MRESULT KVBARTOOL::ToolWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVWINDOW* object = WindowFromHandle(hwnd);
    auto* bar = object ? dynamic_cast<KVTOOLBAR*>(object->ownerObject) : nullptr;
    KVBARTOOL* tool = bar ? bar->FindToolOfControl(object) : nullptr;
    if (!tool || !tool->previousProc) {
        ShowError("Internal error: could not find toolbar tool from window handle.");
        return TRUE;
    }
    // The comparison keeps a mouse that moves within one tool from storing the same text and
    // repainting the status bar at each move. The message still goes on to the previous procedure
    // below.
    if (msg == WM_MOUSEMOVE && application &&
        std::strcmp(application->statusBar.GetText(), tool->description.Str()) != 0)
        application->statusBar.SetText(tool->description.Str());
    return tool->previousProc(hwnd, msg, mp1, mp2);
}

// ---- The toolbar ------------------------------------------------------------------

KVBARTOOL* KVTOOLBAR::FindTool(long command) const {
    for (KVGLISTITEM* n = tools.First(); n; n = n->next)
        if (KVLIST<KVBARTOOL>::DataOf(n)->command == command) return KVLIST<KVBARTOOL>::DataOf(n);
    return nullptr;
}

KVBARTOOL* KVTOOLBAR::FindToolOfControl(const KVWINDOW* object) const {
    // A tool without a window has a null control, so without this test a null object would match
    // the first such tool.
    if (!object) return nullptr;
    for (KVGLISTITEM* n = tools.First(); n; n = n->next)
        if (KVLIST<KVBARTOOL>::DataOf(n)->control == object) return KVLIST<KVBARTOOL>::DataOf(n);
    return nullptr;
}

long KVTOOLBAR::AddTool(long type, long command, HBITMAP bitmap, const char* text, const char* description) {
    auto* tool = new (std::nothrow) KVBARTOOL;
    if (!tool) return KV_SETERROR(ERR_NO_MEMORY);
    tool->type = type;
    tool->command = command;
    tool->bitmap = bitmap;
    // The tool joins the list last, after both strings are stored. When a step fails the list
    // therefore doesn't hold it, and it can be deleted here without leaving a dangling entry.
    if (tool->text.Str(text) || tool->description.Str(description) || !tools.Add(tool)) {
        delete tool;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

// Works in two passes: the first fills the list from kTools, the second creates a window for each
// entry. The first error ends either pass and becomes the reply to WM_CREATE, where a nonzero
// value stops the creation of the toolbar; tools already added stay in the list.
long KVTOOLBAR::CreateTools() {
    ignoreNotifications = 0;
    for (const ToolDef& def : kTools) {
        const char* text = def.caption;
        // The font lists are read at this moment, so application must have filled them before the
        // toolbar is created. Without an application the combo boxes get an empty list.
        if (def.list == FontFaces) text = application ? application->fontFaces.Str() : "";
        if (def.list == FontSizes) text = application ? application->fontSizes.Str() : "";
        // Resource id 0 yields a null bitmap, and that null is what later makes CreateToolWindow
        // use the caption.
        HBITMAP bitmap = def.bitmap && application ? application->GetBitmap(def.bitmap) : nullptr;
        if (long rc = AddTool(def.type, def.command, bitmap, text, def.description)) return rc;
    }
    for (KVGLISTITEM* n = tools.First(); n; n = n->next)
        if (long rc = CreateToolWindow(KVLIST<KVBARTOOL>::DataOf(n))) return rc;
    return 0;
}

long KVTOOLBAR::CreateToolWindow(KVBARTOOL* tool) {
    pm::PresParams params;
    params.AddString(PP_FONTNAMESIZE, kToolFont);
    KVWINDOW* control = nullptr;
    const char* caption = "";
    if (tool->type == TOOL_COMBOBOX) {
        auto* combo = new (std::nothrow) KVCOMBOBOX;
        if (combo) {
            combo->list.rowSourceType = KVLB_SOURCE_VALUES;
            combo->list.columnCount = 1;
            combo->list.boundColumn = 1;
            combo->listRows = 5;
            // A row source that can't be stored is treated like a failed allocation: the combo is
            // dropped and the null check after both branches reports ERR_NO_MEMORY.
            if (combo->list.rowSource.Str(tool->text.Str())) {
                delete combo;
                combo = nullptr;
            }
        }
        params.AddLong(PP_BACKGROUNDCOLORINDEX, CLR_WHITE);
        control = combo;
    } else {
        KVBUTTON* button = tool->type == TOOL_TOGGLEBUTTON ? new (std::nothrow) KVTOGGLEBUTTON
                                                           : new (std::nothrow) KVBUTTON;
        if (button) button->bitmap = tool->bitmap;
        // A button shows its caption when it has one, else its bitmap.
        if (!tool->bitmap) caption = tool->text.Str();
        control = button;
    }
    if (!control) return KV_SETERROR(ERR_NO_MEMORY);
    // The command doubles as the window id, which lets WndProc pass the id in a WM_CONTROL message
    // straight to FindTool. Position and size start at zero; PlaceTool supplies the real ones.
    if (long rc = control->Create(hwnd, nullptr, caption, 0, 0, 0, 0, 0, static_cast<unsigned long>(tool->command),
                                  hwnd, HWND_TOP, nullptr, &params)) {
        // The tool doesn't own the control yet, so it has to be freed here. From the assignment
        // below on, the tool's destructor does it.
        delete control;
        return rc;
    }
    tool->control = control;
    // Control and ownerObject are set before subclassing because ToolWndProc finds its tool
    // through them.
    control->ownerObject = this;
    tool->previousProc = pm::SubclassWindow(control->hwnd, KVBARTOOL::ToolWndProc);
    if (!tool->previousProc) {
        // A zero from KV_SETPMERROR would look like success to the caller, so the general message
        // supplies the result instead. The control stays with the tool, and the null previousProc
        // tells the destructor that there is no procedure to restore.
        long rc = KV_SETPMERROR();
        return rc ? rc : SetErrorText("Error subclassing toolbar tool.");
    }
    return 0;
}

long KVTOOLBAR::PlaceTool(long command, long column, long span) {
    KVBARTOOL* tool = FindTool(command);
    if (!tool) return 0;
    // The place is recorded even when the tool has no window. Hiding a tool later leaves both
    // values as they are.
    tool->column = column;
    tool->span = span;
    if (!tool->control) return 0;
    // Columns count from 1 and the grid starts 2 pixels in. Column 8 with span 6 gives x = 7 * 24
    // + 2 = 170 and width 144, ending at 314, exactly where column 14 begins (13 * 24 + 2). A tool
    // that can't be positioned isn't shown, yet the result is still 0.
    if (tool->control->SetPos((column - 1) * TOOL_UNIT + 2, 2, span * TOOL_UNIT, TOOL_UNIT) == 0)
        tool->control->Show();
    return 0;
}

long KVTOOLBAR::HideTool(long command) {
    KVBARTOOL* tool = FindTool(command);
    if (tool && tool->control) tool->control->Hide();
    return 0;
}

long KVTOOLBAR::HideAllTools() {
    for (KVGLISTITEM* n = tools.First(); n; n = n->next) {
        KVBARTOOL* tool = KVLIST<KVBARTOOL>::DataOf(n);
        if (tool->control) tool->control->Hide();
    }
    return 0;
}

long KVTOOLBAR::QueryToolCheck(long command) {
    KVBARTOOL* tool = FindTool(command);
    if (!tool || !tool->control) return 0;
    // Starts at 0 so that a message that yields no reply reads as unchecked; any nonzero reply is
    // reduced to 1 below.
    MRESULT checked = 0;
    tool->control->SendMsg(BM_QUERYCHECK, 0, 0, &checked);
    return checked ? 1 : 0;
}

long KVTOOLBAR::SetToolCheck(long command, long checked) {
    KVBARTOOL* tool = FindTool(command);
    if (!tool || tool->type != TOOL_TOGGLEBUTTON || !tool->control) return 0;
    // SendMsg returns only after the button has handled the message, so a WM_CONTROL it sends
    // meanwhile reaches WndProc with the flag set and is dropped. The flag is a switch, not a
    // count: such calls must not be nested, since the inner one would clear it early.
    ignoreNotifications = 1;
    tool->control->SendMsg(BM_SETCHECK, checked ? 1 : 0, 0);
    ignoreNotifications = 0;
    return 0;
}

long KVTOOLBAR::GetToolText(long command, KVSTRING& out) {
    KVBARTOOL* tool = FindTool(command);
    // The result is 0 here too, so a caller can't tell from it whether out was filled.
    if (!tool || tool->type != TOOL_COMBOBOX || !tool->control) return 0;
    return tool->control->GetText(out);
}

long KVTOOLBAR::SetToolText(long command, const char* text) {
    KVBARTOOL* tool = FindTool(command);
    if (!tool || tool->type != TOOL_COMBOBOX || !tool->control) return 0;
    ignoreNotifications = 1;
    long rc = tool->control->SetText(text);
    // Cleared before the result is returned, so that a failed SetText doesn't leave the toolbar
    // deaf to its tools.
    ignoreNotifications = 0;
    return rc;
}

MRESULT KVTOOLBAR::ToOwner(MPARAM mp1, MPARAM mp2) {
    // The owner is asked for at each send because KVAPP::SetWindowType changes it whenever another
    // frame becomes active; a stored handle would send commands to the wrong window.
    return pm::SendMsg(pm::QueryWindow(hwnd, QW_OWNER), WM_COMMAND, mp1, mp2);
}

MRESULT KVTOOLBAR::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return CreateTools();
    case WM_COMMAND: return ToOwner(mp1, mp2);
    case WM_CONTROL: {
        if (ignoreNotifications) return 0;
        // The low word of mp1 is the control's id, the high word its notification code. A click on
        // tool 270 arrives as (270, 1) and leaves as WM_COMMAND with (270, 0), the same form as a
        // push button's command.
        KVBARTOOL* tool = FindTool(pm::LoUShort(mp1));
        if (!tool) return 0;
        if (tool->type == TOOL_TOGGLEBUTTON && pm::HiUShort(mp1) == 1)
            return ToOwner(pm::MPFromShorts(static_cast<int>(tool->command), 0),
                           pm::MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
        if (tool->type == TOOL_COMBOBOX) {
            KVSTRING value;
            // On failure no command is sent, so the owner never acts on a missing text.
            if (!tool->control || tool->control->GetText(value)) {
                ShowError("Error getting text from toolbar combo box.");
                return 0;
            }
            // Combo notifications of every code go on with mp1 unchanged, so the owner must look
            // at the code itself. mp2 points into the local value, which lives only until this
            // send returns: the owner must copy the text if it keeps it, and the message must not
            // be posted.
            return ToOwner(mp1, pm::MPFromPtr(value.Str()));
        }
        return 0;
    }
    case WM_PAINT: {
        HPS hps = pm::BeginPaint(hwnd);
        if (!hps) return 0;
        RECTL r{};
        pm::QueryWindowRect(hwnd, &r);
        // The window rectangle's right and top edges lie one past the last pixel, hence the minus
        // 1: a bar 28 pixels high is drawn from 0 to 27.
        RECTL panel{0, 0, r.xRight - 1, r.yTop - 1};
        DrawRaisedPanel(hps, &panel, CLR_PALEGRAY);
        pm::EndPaint(hps);
        return 0;
    }
    case WM_MOUSEMOVE:
        // Only a bar that shows something is emptied, which spares a repaint at each mouse move.
        if (application && application->statusBar.GetText()[0]) application->statusBar.SetText("");
        pm::SetPointer(pm::QuerySysPointer(SPTR_ARROW));
        return TRUE;
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

// ---- The status bar ---------------------------------------------------------------

long KVSTATUSBAR::GetHeight() {
    if (!application || !application->hwnd) return 0;
    // The font is measured on the application's window, not on the bar, so the height is available
    // before the bar has a window.
    return pm::QueryControlFontMetrics(application->hwnd).lMaxBaselineExt + 6;
}

long KVSTATUSBAR::SetText(const char* newText) {
    // Any new text ends the current hint, even if storing it then fails.
    hintWindow = 0;
    if (long rc = text.Str(newText)) return rc;
    if (hwnd) pm::InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

long KVSTATUSBAR::SetHint(HWND window, const char* newText) {
    long rc = SetText(newText);
    // Must follow SetText, which resets hintWindow to 0; in the other order the hint would count
    // as plain text and the Forget methods would leave it standing.
    hintWindow = window;
    return rc;
}

void KVSTATUSBAR::ForgetHintsOutside(HWND frame) {
    if (!hintWindow) return;
    // IsWindow comes first so that a destroyed window isn't asked for its parents; its hint is
    // emptied whatever the frame.
    if (pm::IsWindow(hintWindow) && (hintWindow == frame || pm::IsChild(hintWindow, frame))) return;
    // Nothing is returned to the caller, so a failure is cleared rather than left behind as a
    // stale error.
    if (SetText("")) ClearError();
}

void KVSTATUSBAR::ForgetHintsOf(HWND window) {
    // The test needs the parent chain intact, so a closing window has to call this while its
    // children still exist.
    if (!hintWindow || !window || (hintWindow != window && !pm::IsChild(hintWindow, window))) return;
    if (SetText("")) ClearError();
}

MRESULT KVSTATUSBAR::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
    HPS hps = pm::BeginPaint(hwnd);
    if (!hps) return 0;
    RECTL r{};
    pm::QueryWindowRect(hwnd, &r);
    RECTL panel{0, 0, r.xRight - 1, r.yTop - 1};
    DrawSunkenPanel(hps, &panel, CLR_PALEGRAY);
    // The text area keeps clear of the panel's border by 3 pixels at the sides and 2 above and
    // below. With GetHeight's 6 extra pixels, a 16-pixel line gives a bar of 22 and 18 for the
    // text.
    RECTL inside{r.xLeft + 3, r.yBottom + 2, r.xRight - 3, r.yTop - 2};
    // The font has to be set in this presentation space before the text is drawn.
    pm::SetControlFont(hwnd, hps);
    gpi::DrawText(hps, text.Str(), &inside, CLR_BLACK, CLR_BACKGROUND, DT_LEFT | DT_TOP);
    pm::EndPaint(hps);
    return 0;
}
