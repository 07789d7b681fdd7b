// The static control: text, rectangles, frames and the group box.
// Layer: platform/pm; calls platform/gpi.
#include "platform/pm/static.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/resource.h"

namespace pm {
namespace {

// Fills the static's rectangle, leaving out the sibling windows that lie
// over or under it: a group box or a frame surrounds other controls, which
// paint themselves whatever their order.
void FillAroundSiblings(HWND hwnd, HPS hps, const RECTL& all, long color) {
    // Works in three steps: cut each overlapping visible sibling out of the clip region, fill what
    // remains, then lift the clip again. Hidden siblings are skipped, so the area under them is
    // filled like the rest.
    SWP me{};
    QueryWindowPos(hwnd, &me);
    for (HWND sibling : EnumChildren(QueryWindow(hwnd, QW_PARENT))) {
        SWP s{};
        if (sibling == hwnd || !IsWindowVisible(sibling) || !QueryWindowPos(sibling, &s)) continue;
        // Window positions are relative to the parent, so subtracting this static's own position
        // gives the sibling in the static's coordinates, the ones the drawing calls use.
        LONG x = s.x - me.x, y = s.y - me.y;
        if (s.cx <= 0 || s.cy <= 0 || x >= all.xRight || y >= all.yTop || x + s.cx <= 0 || y + s.cy <= 0) continue;
        // The corner passed is the sibling's last column and row, hence the -1: a sibling at x 30,
        // 50 wide, beside a static at x 10 gives columns 20 to 69.
        gpi::ExcludeClipRect(hps, RECTL{x, y, x + s.cx - 1, y + s.cy - 1});
    }
    gpi::FillRect(hps, all, color);
    // Without this the outline and label that the callers draw next would also be cut where
    // siblings lie.
    gpi::ResetClip(hps);
}

long Surround(HWND hwnd) { return QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND); }

long TextColor(HWND hwnd) {
    // While the window is disabled its foreground colour setting is not consulted; only the
    // disabled one counts.
    if (!IsWindowEnabled(hwnd))
        return QueryPresParamLong(hwnd, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_DISABLEDTEXT);
    return QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
}

// Breaks the window text into lines, finds the top of the block from the style, then draws one
// line after another downwards. The y axis points up, so each line's rectangle lies below the
// previous one.
void STATIC_PaintText(HWND hwnd, HPS hps, const RECTL& all, ULONG style) {
    gpi::FillRect(hps, all, Surround(hwnd));
    SetControlFont(hwnd, hps);
    unsigned long flags = (style & SS_NOMNEMONIC) ? 0 : DT_MNEMONIC;
    // SS_CENTER wins when both alignment bits are set.
    if (style & SS_CENTER) flags |= DT_CENTER;
    else if (style & SS_RIGHT) flags |= DT_RIGHT;
    // Gets the same flags as DrawText below, so a mnemonic mark is treated alike when lines are
    // measured and when they are drawn.
    std::vector<std::string> lines =
        BreakTextLines(hps, WindowText(hwnd), (style & SS_WORDBREAK) ? all.xRight : 0, flags);
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(hps, &fm);
    // At least 1, so that the lines still step downwards if the font reports no height.
    LONG lineHeight = fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 1;
    LONG total = lineHeight * static_cast<LONG>(lines.size());
    LONG top = all.yTop;
    // Half the spare height goes above the text: in a window 100 high, two lines of 16 make total
    // 32 and top 100 - 68 / 2 = 66, leaving 34 above and 34 below. Text taller than the window
    // overflows equally at both ends. With SS_BOTTOM the last line ends at y 0.
    if (style & SS_VCENTER) top = all.yTop - (all.yTop - total) / 2;
    else if (style & SS_BOTTOM) top = total;
    long color = TextColor(hwnd);
    for (const std::string& line : lines) {
        RECTL r{all.xLeft, top - lineHeight, all.xRight, top};
        gpi::DrawText(hps, line, &r, color, CLR_BACKGROUND, flags);
        top -= lineHeight;
    }
}

// An etched frame round the box whose top edge runs through the middle of
// the text, the text on a patch of background near the left.
void STATIC_PaintGroupBox(HWND hwnd, HPS hps, const RECTL& all, ULONG style) {
    FillAroundSiblings(hwnd, hps, all, Surround(hwnd));
    SetControlFont(hwnd, hps);
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(hps, &fm);
    // With a box 100 high and a font of height 16 the edge runs at 92. It is lowered in the same
    // way when the text is empty.
    LONG lineTop = all.yTop - fm.lMaxBaselineExt / 2;
    // A box too low for that keeps its edge at the very top.
    if (lineTop < 2) lineTop = all.yTop;
    gpi::SetLineColor(hps, SYSCLR_BUTTONDARK);
    gpi::Move(hps, POINTL{0, 0});
    gpi::Box(hps, DRO_OUTLINE, POINTL{all.xRight - 2, lineTop - 2});
    // The light outline is the dark one shifted by one pixel right and up, which gives the etched
    // look; drawn second, it covers the dark one where they cross.
    gpi::SetLineColor(hps, SYSCLR_BUTTONLIGHT);
    gpi::Move(hps, POINTL{1, 1});
    gpi::Box(hps, DRO_OUTLINE, POINTL{all.xRight - 1, lineTop - 1});
    std::string text = WindowText(hwnd);
    if (text.empty()) return;
    unsigned long flags = (style & SS_NOMNEMONIC) ? 0 : DT_MNEMONIC;
    // The label adds 8 pixels to this width and starts at 4, so a long text is limited to a patch
    // that ends 4 pixels before the right edge.
    LONG width = std::min<LONG>(TextWidth(hps, text, flags), all.xRight - 12);
    RECTL label{4, all.yTop - fm.lMaxBaselineExt, 4 + width + 4, all.yTop};
    // Must come after the outlines: the patch wipes out the part of the top edge that would run
    // through the text. For a text 50 wide it spans 4 to 58 and the text 6 to 56.
    gpi::FillRect(hps, label, Surround(hwnd));
    RECTL textRect{label.xLeft + 2, label.yBottom, label.xRight - 2, label.yTop};
    gpi::DrawText(hps, text, &textRect, TextColor(hwnd), CLR_BACKGROUND, flags);
}

// Rectangles and frames in the foreground colour, the window colour (its
// own background colour, not inherited) or the shadow colour; inside a
// frame lies what surrounds it.
void STATIC_PaintShape(HWND hwnd, HPS hps, const RECTL& all, ULONG kind) {
    // The shadow colour stays for the halftone kinds and for any kind value that STATIC_Paint and
    // the tests below do not name; such a value is drawn as a frame.
    long color = SYSCLR_BUTTONDARK;
    if (kind == SS_FGNDRECT || kind == SS_FGNDFRAME)
        color = QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    else if (kind == SS_BKGNDRECT || kind == SS_BKGNDFRAME)
        color = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW, QPF_NOINHERIT);
    // Rectangles fill their whole area without leaving siblings out; only frames go through
    // FillAroundSiblings.
    if (kind == SS_FGNDRECT || kind == SS_BKGNDRECT || kind == SS_HALFTONERECT) {
        gpi::FillRect(hps, all, color);
        return;
    }
    FillAroundSiblings(hwnd, hps, all, Surround(hwnd));
    if (all.xRight < 1 || all.yTop < 1) return;
    gpi::SetLineColor(hps, color);
    gpi::Move(hps, POINTL{0, 0});
    gpi::Box(hps, DRO_OUTLINE, POINTL{all.xRight - 1, all.yTop - 1});
}

// The picture of the pointer resource "#id" centred on what surrounds it.
void STATIC_PaintIcon(HWND hwnd, HPS hps, const RECTL& all) {
    // Painted first, so that each early return below leaves a plain background.
    gpi::FillRect(hps, all, Surround(hwnd));
    std::string text = WindowText(hwnd);
    // A lone "#" is turned away here, since strtoul would read it as 0.
    if (text.size() < 2 || text[0] != '#') return;
    char* end = nullptr;
    unsigned long id = std::strtoul(text.c_str() + 1, &end, 10);
    // Anything after the digits makes the name invalid: "#12a" shows nothing.
    if (*end != '\0') return;
    const ImageResource* image = FindPointer(NULLHANDLE, id);
    HBITMAP bmp = nullptr;
    if (!image || gpi::LoadPNG(image->png.data(), image->png.size(), &bmp) != 0) {
        // A missing or unreadable picture counts as nothing to show, so no error from the attempt
        // is left behind for the program to find.
        DiscardLastError();
        return;
    }
    LONG x = (all.xRight - static_cast<LONG>(image->width)) / 2;
    LONG y = (all.yTop - static_cast<LONG>(image->height)) / 2;
    gpi::DrawBitmap(hps, bmp, POINTL{x, y});
    // The bitmap is decoded afresh for each paint and belongs to this function, so it has to be
    // freed here.
    gpi::DeleteBitmap(bmp);
}

void STATIC_Paint(HWND hwnd) {
    RECTL all;
    HPS hps = BeginPaint(hwnd);
    // Without a presentation space nothing was begun, so EndPaint is not called either.
    if (!hps) return;
    QueryWindowRect(hwnd, &all);
    ULONG style = QueryWindowStyle(hwnd);
    ULONG kind = style & SS_KINDMASK;
    if (kind == SS_TEXT) STATIC_PaintText(hwnd, hps, all, style);
    else if (kind == SS_GROUPBOX) STATIC_PaintGroupBox(hwnd, hps, all, style);
    else if (kind == SS_ICON) STATIC_PaintIcon(hwnd, hps, all);
    else STATIC_PaintShape(hwnd, hps, all, kind);
    EndPaint(hps);
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        STATIC_Paint(hwnd);
        return 0;
    case WM_HITTEST:
        return HT_TRANSPARENT;
    default:
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterStaticClass(HAB hab) {
    // The names with value 0, such as SS_TEXT and SS_LEFT, add no bits, but must be listed for a
    // lookup of them to succeed.
    RegisterStyleNames(WC_STATIC, {
        {"SS_TEXT", SS_TEXT}, {"SS_GROUPBOX", SS_GROUPBOX}, {"SS_FGNDRECT", SS_FGNDRECT},
        {"SS_BKGNDRECT", SS_BKGNDRECT}, {"SS_HALFTONERECT", SS_HALFTONERECT},
        {"SS_FGNDFRAME", SS_FGNDFRAME}, {"SS_BKGNDFRAME", SS_BKGNDFRAME},
        {"SS_HALFTONEFRAME", SS_HALFTONEFRAME}, {"SS_ICON", SS_ICON}, {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT}, {"SS_TOP", SS_TOP}, {"SS_VCENTER", SS_VCENTER},
        {"SS_BOTTOM", SS_BOTTOM}, {"SS_WORDBREAK", SS_WORDBREAK}, {"SS_NOMNEMONIC", SS_NOMNEMONIC},
    });
    return RegisterClass(hab, WC_STATIC, StaticProc, CS_HITTEST, kControlWords);
}

} // namespace pm
