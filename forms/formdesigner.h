// The form and report designer: its window (rulers, section header bars,
// scroll bars, corners), the design surface of every section, the mouse
// operations on it (placing, selecting, moving, sizing, section width and
// height, tab order), the designer's commands and its control clipboard.
// Layer: forms; calls shell, foundation and platform/pm.
//
// Geometry is stored in hundredths of an inch ("units") and drawn in pixels
// by the application's resolution.  Window positions given to the framework
// are top-down in the parent; points and rectangles of the mouse code are
// in window coordinates as the platform delivers them (y from the bottom
// edge, right and top inclusive).
//
// The tool box, the field list, the grouping and sorting window and the
// attribute sheets are the designer's tool windows (KVDESIGNTOOLWINDOWS):
// the designer tells them what changed; without them it works alone, its
// current tool being the one SetTool chose.
#pragma once

#include <memory>
#include <vector>

#include "forms/form.h"

class KVFORMDESIGNER;
class KVFORMDESIGNSECTION;

// The clipboard format of copied controls.
constexpr const char* DESIGN_CLIPBOARD_FORMAT = "KVFORMCTL";
// Posted to the designer after an attribute sheet stored a value: mp1 says
// what the change needs (ATTR_CHANGED ...).
constexpr ULONG WM_ATTRIBUTECHANGED = WM_USER + 2;
constexpr long ATTR_CHANGED = 1;   // the design is changed
constexpr long ATTR_REDRAW = 2;    // and every surface repainted
constexpr long ATTR_SOURCE = 3;    // and the record source opened anew
constexpr long ATTR_LAYOUT = 4;    // and the sections laid out again
// The pointer tool (no control kind).
constexpr long DESIGN_TOOL_POINTER = 0;

// The floating windows of a designer, installed by the module that builds
// them (SetDesignToolWindows).  Every call is a notification; none fails.
class KVDESIGNTOOLWINDOWS {
public:
    virtual ~KVDESIGNTOOLWINDOWS() = default;
    // Shows the windows whose settings are set / hides them all.
    virtual void Show(KVFORMDESIGNER* designer) = 0;
    virtual void Hide(KVFORMDESIGNER* designer) = 0;
    // The attribute sheet for the current selection (the form's when nothing
    // is selected) / its values read again / emptied, before what it shows
    // goes away.
    virtual void ShowAttributes(KVFORMDESIGNER* designer) = 0;
    virtual void RepaintAttributes(KVFORMDESIGNER* designer) = 0;
    virtual void ClearAttributes(KVFORMDESIGNER* designer) = 0;
    // The record source changed: the field list and the sorting window show
    // its columns.
    virtual void SourceChanged(KVFORMDESIGNER* designer) = 0;
    // True when frame is the frame of one of the designer's tool windows.
    virtual bool OwnsFrame(KVFORMDESIGNER* designer, HWND frame) = 0;
    // The designer went back to the pointer tool after placing a control.
    virtual void PointerTool(KVFORMDESIGNER* designer) = 0;
    // The designer's windows go.
    virtual void Destroy(KVFORMDESIGNER* designer) = 0;
};
void SetDesignToolWindows(KVDESIGNTOOLWINDOWS* tools);

// The application's horizontal and vertical resolution, and pixels in
// hundredths of an inch by it (the integer part of p * 100 / r + 0.5).
long ResX();
long ResY();
long PxToUnits(long pixels, bool vertical);
KVDESIGNTOOLWINDOWS* DesignToolWindows();

// The windows of forms with the designer: CreateDesigner opens it, the
// other operations go to `next` (the form view, preview and printing).
KVFORMVIEWS* DesignerFormViews(KVFORMVIEWS* next);

// ---- Child windows ------------------------------------------------------------------
class KVFORMDESIGNHRULER : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    KVFORMDESIGNER* designer = nullptr;
};
class KVFORMDESIGNTOPCORNER : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
};
class KVFORMDESIGNBOTTOMCORNER : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
};
class KVFORMDESIGNVRULER : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
};
class KVFORMDESIGNHEADER : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    KVFORMDESIGNSECTION* designSection = nullptr;
};

// The design surface of one section.
class KVFORMDESIGNSECTION : public KVWINDOW {
public:
    ~KVFORMDESIGNSECTION() override;
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    void Paint();
    // Grid step in pixels (resolution / Grid X, resolution / Grid Y; a grid
    // of 0 or less counts as 1).
    void GridMetrics(long* sx, long* sy) const;
    // The nearest grid point, measured from the section's top-left pixel.
    POINTL SnapToGrid(POINTL p) const;
    // In units: Height becomes bottom + 1 when it is not larger, the form's
    // Section width right + 1 likewise; the designer is laid out when
    // either grew, else this surface repainted.
    long GrowToFit(long right, long bottom);
    KVFORMCTL* HitControl(POINTL p) const;
    static long HandleAt(const KVFORMCTL* control, POINTL p);
    KVFORMCTL* HitSelectedHandle(POINTL p, long* handle) const;
    void SelectControl(KVFORMCTL* control);
    void Select();
    void Deselect();
    // The surface's height in pixels.
    long PixelHeight() const { return section->PixelHeight(); }

    KVFORMDESIGNER* designer = nullptr;
    KVFORMSECTION* section = nullptr;
    KVFORMDESIGNHEADER headerBar;
    KVFORMDESIGNVRULER vRuler;
    long selected = 0;
    long tabCounter = 0;

private:
    void ButtonDown(POINTL p);
    void TabOrderClick(POINTL p);
    long CreateWithTool(POINTL p);
};

// The designer: the client window of the design frame.
class KVFORMDESIGNER : public KVWINDOW {
public:
    explicit KVFORMDESIGNER(KVFORM* form);
    ~KVFORMDESIGNER() override;

    long Create();
    long CreateSectionWindows(KVFORMSECTION* section);
    long SetSource(const char* text);
    void UpdateRulerSize();
    long Layout();
    void UpdateHorzScrollBar();
    void UpdateVertScrollBar();
    long ScrollHorz(long x);
    long ScrollVert(long y);
    void ConstrainTrackRect(RECTL* rect);
    void DrawTrackRect(const RECTL* rect);
    void AutoScroll(long x, long y);
    void UpdateMenus();
    void ShowToolWindows();
    void HideToolWindows();
    // The Palette dialog: shown or hidden as Palette shown says / its
    // controls set from the selection (formdesigner_palette.cpp).
    void ShowPalette();
    void UpdatePalette();
    void DestroyPalette();
    long SaveAs(long* answer);
    long CloseWindows();
    long Close();
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // ---- The selection (design surface) ------------------------------------
    void DeselectAll();
    void SelectAll();
    long DeleteSelected();
    void GetSelectionRect(RECTL* rect);
    long BeginMove(POINTL p);
    long ContinueMove(POINTL p);
    long EndMove();
    long BeginSizing(POINTL p);
    long ContinueSizing(POINTL p);
    long EndSizing();
    long BeginSelect(POINTL p);
    long ContinueSelect(POINTL p);
    long EndSelect(POINTL p);
    void SelectInRect(RECTL band);
    long BeginFormWidthDrag(POINTL p);
    long ContinueFormWidthDrag(POINTL p);
    long EndFormWidthDrag();
    long BeginSectionHeightDrag(KVFORMDESIGNSECTION* surface, POINTL p);
    long ContinueSectionHeightDrag(POINTL p);
    long EndSectionHeightDrag();

    // ---- Commands ------------------------------------------------------------------
    MRESULT Command(USHORT id);
    long Save();
    long SizeControlToFit(KVFORMDESIGNSECTION* surface, KVFORMCTL* control);
    long SizeControlToGrid(KVFORMDESIGNSECTION* surface, KVFORMCTL* control);
    long SizeToFit();
    long SizeToGrid();
    long Align(USHORT command);
    long HeaderFooter(long headerKind, long footerKind);
    long SetBorderStyle(long v);
    long SetTextColor(long v);
    long SetFillColor(long v);
    long SetBorderColor(long v);
    long SetClearBackground(long v);
    long BindSelectedControl(const char* column);
    void ToggleTabOrder();
    // ---- Clipboard -----------------------------------------------------------------
    long Copy();
    long Cut();
    long Paste();

    // ---- The tool box's choice ----------------------------------------------------
    // The current tool (a control kind or DESIGN_TOOL_POINTER) and whether
    // it stays after a control is placed.
    void SetTool(long kind, long lock) { tool = kind; toolLock = lock; }

    // ---- Helpers -------------------------------------------------------------------------
    KVFORMDESIGNSECTION* SurfaceOf(const KVFORMSECTION* section) const;
    static bool IsVisible(const KVFORMSECTION* section);
    long VisibleCount() const;
    // A point or rectangle of a section surface in designer coordinates and back.
    POINTL ToDesigner(const KVWINDOW& w, POINTL p) const;
    POINTL FromDesigner(const KVWINDOW& w, POINTL p) const;
    // The surface's rectangle in designer coordinates (inclusive).
    RECTL SurfaceRect(const KVFORMDESIGNSECTION* s) const;
    void Changed();
    void RepaintAttributes();
    // The frame; null while the designer has no window.
    KVFRAME* Frame() const { return frame; }

    KVFORM* form;
    KVFORMDESIGNHRULER hRuler;
    KVWINDOW hScrollBar;
    KVWINDOW vScrollBar;
    KVFORMDESIGNTOPCORNER topCorner;
    KVFORMDESIGNBOTTOMCORNER bottomCorner;
    long vRulerWidth = 0;
    long hRulerHeight = 0;
    long vScrollWidth = 0;
    long hScrollHeight = 0;
    long headerWidth = 0;
    long headerHeight = 0;
    long extentX = 32000;
    long extentY = 32000;
    long scrollX = 0;
    long scrollY = 0;
    POINTL dragStart = {};
    POINTL dragLast = {};
    RECTL trackRect = {};
    HWND palette = 0;           // the Palette dialog, once made
    RECTL startRect = {};
    long selecting = 0;
    long moveState = 0;
    long sizeState = 0;
    KVFORMCTL* sizeControl = nullptr;
    long sizeHandle = 0;
    long widthDragState = 0;
    long heightDragState = 0;
    KVFORMDESIGNSECTION* heightSurface = nullptr;
    KVFORMDESIGNSECTION* sizeSurface = nullptr;
    long selectionSpansSections = 0;
    long tabOrderMode = 0;
    long tool = DESIGN_TOOL_POINTER;
    long toolLock = 0;
    // One surface per section, in the form's section order; owned.
    std::vector<std::unique_ptr<KVFORMDESIGNSECTION>> surfaces;
};

// The designer of a form while it is open (null when none).
KVFORMDESIGNER* DesignerOf(KVFORM* form);
