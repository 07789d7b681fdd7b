// The entry field: one line of editable text with caret, selection,
// clipboard and sideways scrolling.  Layer: platform/pm; calls platform/gpi.
//
// Sections: state and layout; changing the text; the clipboard; keys;
// mouse; painting; the window procedure.
#include "platform/pm/entryfield.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// The limit counts characters of the UTF-32 text, not UTF-8 bytes. Typing and pasting respect it;
// text set by the program is stored whole and may be longer.
constexpr size_t kDefaultLimit = 256;

// Positions are character boundaries from 0 to text.size(), so index i lies before text[i], and
// anchor == caret means no selection. Neither end may pass the text's end, since painting uses
// both as indexes. first may be too large for a moment after the text shrinks; ENTRY_ScrollToCaret
// brings it back into range.
struct Entry {
    std::u32string text;
    size_t anchor = 0;     // the fixed end of the selection
    size_t caret = 0;      // the moving end, where the caret is
    size_t first = 0;      // the first character shown
    size_t limit = kDefaultLimit;
    bool insert = true;    // insert, else overwrite
    bool changed = false;  // for EM_QUERYCHANGED
    bool readOnly = false;
    bool tracking = false; // selecting with the mouse
    bool caretOn = true;   // the blinking caret's phase
    // Undo: the text and selection before the last user edit (a run of
    // typed characters is one); undoing swaps them with the present ones.
    std::u32string undoText;
    // These belong to undoText and are swapped together with it, so the positions fit whichever
    // text is current.
    size_t undoAnchor = 0, undoCaret = 0;
    bool canUndo = false;
    bool typing = false;   // the last edit was a typed character
};

// The caret blinks while the field has the focus: timer 1 of the field
// flips it every kBlinkMs; any key or click shows it at once and starts
// the period again.
constexpr ULONG kBlinkTimer = 1;
constexpr ULONG kBlinkMs = 500;

// Without the focus no timer starts, but the phase is still set to on, so the caret is visible as
// soon as the focus comes.
void ENTRY_ShowCaret(HWND hwnd, Entry* e) {
    e->caretOn = true;
    if (QueryFocus() == hwnd) StartTimer(0, hwnd, kBlinkTimer, kBlinkMs);
}

// The caret may lie on either side of the anchor, so code that cuts or measures the selection
// takes its ends from these two. The selection covers SelMin up to, but not including, SelMax.
size_t SelMin(const Entry& e) { return std::min(e.anchor, e.caret); }
size_t SelMax(const Entry& e) { return std::max(e.anchor, e.caret); }

// ---- State and layout ----------------------------------------------------------------

// Where the text goes: inside the border and margin with ES_MARGIN.
RECTL TextArea(HWND hwnd) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    // A window 100 wide and 20 high gives 3, 2, 97, 18 with ES_MARGIN and 1, 0, 99, 20 without.
    // Painting, hit testing and scrolling all use this area, so they agree on where the text lies.
    LONG inset = (QueryWindowStyle(hwnd) & ES_MARGIN) ? 3 : 1;
    return RECTL{r.xLeft + inset, r.yBottom + (inset > 1 ? 2 : 0), r.xRight - inset,
                 r.yTop - (inset > 1 ? 2 : 0)};
}

// With ES_UNREADABLE there is one star per character, not per UTF-8 byte, so the boundaries
// measured on the stars still match the indexes into text.
std::string Shown(HWND hwnd, const Entry& e) {
    if (QueryWindowStyle(hwnd) & ES_UNREADABLE) return std::string(e.text.size(), '*');
    return EncodeUtf8(e.text);
}

// x of every character boundary of the shown text (0 .. length), from the
// text's start, in the font set in hps.
std::vector<LONG> Boundaries(HWND hwnd, const Entry& e, HPS hps) {
    std::vector<double> edges;
    gpi::QueryCharEdges(hps, Shown(hwnd, e), &edges);
    // One entry more than there are characters: b[0] is 0 and b[i + 1] is the right edge of
    // character i. Edges 6.4 and 12.6 give 0, 6, 13. Taking the maximum keeps the row from ever
    // falling, which the scrolling and the hit test rely on.
    std::vector<LONG> b(e.text.size() + 1, 0);
    for (size_t i = 0; i < e.text.size() && i < edges.size(); ++i)
        b[i + 1] = std::max(b[i], static_cast<LONG>(std::lround(edges[i])));
    // If fewer edges came back than there are characters, the rest repeat the last boundary, so
    // any index up to the text's length stays valid.
    for (size_t i = edges.size() + 1; i < b.size(); ++i) b[i] = b[i - 1];
    return b;
}

// For use outside painting, where no presentation space is at hand. It sets the same font as
// ENTRY_Paint; otherwise clicks and scrolling would not match the drawn characters.
std::vector<LONG> Boundaries(HWND hwnd, const Entry& e) {
    HPS hps = GetPS(hwnd);
    // Zeros of the full length let callers index as usual; the text then counts as having no
    // width.
    if (!hps) return std::vector<LONG>(e.text.size() + 1, 0);
    SetControlFont(hwnd, hps);
    std::vector<LONG> b = Boundaries(hwnd, e, hps);
    ReleasePS(hps);
    return b;
}

// x (window coordinates) where boundary 0 of the text lies.
LONG TextOrigin(HWND hwnd, const Entry& e, const std::vector<LONG>& b) {
    RECTL area = TextArea(hwnd);
    LONG width = area.xRight - area.xLeft, total = b.back();
    // Shifting left by the boundary of first puts that character at the area's left edge; the
    // result is often left of the window.
    LONG x = area.xLeft - b[std::min(e.first, b.size() - 1)];
    ULONG style = QueryWindowStyle(hwnd);
    // Alignment applies only to text that fits and is not scrolled. With a width of 100 and text
    // 40 wide, ES_CENTER adds 30 and ES_RIGHT adds 60.
    if (e.first == 0 && total < width) {
        if (style & ES_CENTER) x += (width - total) / 2;
        else if (style & ES_RIGHT) x += width - total;
    }
    return x;
}

// Chooses the first character shown so that the caret is in view: the whole
// text when it fits; otherwise the field jumps by a third of its width, and
// no room is wasted after the end of the text.  True when it changed.
bool ENTRY_ScrollToCaret(HWND hwnd, Entry* e) {
    std::vector<LONG> b = Boundaries(hwnd, *e);
    RECTL area = TextArea(hwnd);
    LONG width = std::max<LONG>(area.xRight - area.xLeft, 1);
    // The text may have become shorter since first was set, so it is limited before it is used as
    // an index.
    size_t n = e->text.size(), first = std::min(e->first, n);
    if (b[n] <= width) {
        first = 0;
    } else {
        // With a width of 90, a caret left of the view moves first back until the caret stands at
        // least 30 from the left edge or first is 0; a caret beyond the right edge moves first on
        // until the caret is at most 60 from it. The last loop then moves first back while the
        // whole rest of the text still fits.
        size_t caret = e->caret;
        if (caret < first) {
            while (first > 0 && b[caret] - b[first] < width / 3) --first;
        } else if (b[caret] - b[first] > width) {
            while (first < caret && b[caret] - b[first] > width * 2 / 3) ++first;
        }
        while (first > 0 && b[n] - b[first - 1] <= width) --first;
    }
    if (first == e->first) return false;
    e->first = first;
    return true;
}

// After the caret or the text moved: scroll, repaint, tell the owner.
void ENTRY_Update(HWND hwnd, Entry* e, bool textChanged) {
    // Scrolling comes before the notifications so that the owner finds the final state. The owner
    // may destroy the field while it handles EN_SCROLL, hence the IsWindow test before EN_CHANGE.
    // For the same reason e may be gone when this returns, and callers must not use it afterwards.
    ENTRY_ShowCaret(hwnd, e);
    bool scrolled = ENTRY_ScrollToCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (scrolled) NotifyOwner(hwnd, EN_SCROLL);
    if (textChanged && IsWindow(hwnd)) NotifyOwner(hwnd, EN_CHANGE);
}

// The character boundary nearest to x (window coordinates).
size_t ENTRY_Hit(HWND hwnd, const Entry& e, LONG x) {
    std::vector<LONG> b = Boundaries(hwnd, e);
    // Relative to the text's start, not to the window, so a point outside the window can give a
    // character that is scrolled out of view. This is how dragging past an edge scrolls.
    LONG at = x - TextOrigin(hwnd, e, b);
    // A tie keeps the left boundary: with boundaries 0, 6, 13 a point at 3 gives 0 and a point at
    // 4 gives 1.
    size_t best = 0;
    for (size_t i = 1; i < b.size(); ++i)
        if (std::abs(b[i] - at) < std::abs(b[best] - at)) best = i;
    return best;
}

// Everything above ASCII counts as part of a word, so accented letters do not split one.
bool IsWordChar(char32_t c) {
    return c > 0x7F || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The boundary one word before or after pos (words are runs of letters and digits).
size_t WordBoundary(const std::u32string& t, size_t pos, bool forward) {
    // Forward skips the rest of the word and then the gap, landing on the next word's start;
    // backward skips the gap first and lands on a word's start too. In "one two", forward goes 0,
    // 4, 7 and backward 7, 4, 0.
    if (forward) {
        while (pos < t.size() && IsWordChar(t[pos])) ++pos;
        while (pos < t.size() && !IsWordChar(t[pos])) ++pos;
        return pos;
    }
    while (pos > 0 && !IsWordChar(t[pos - 1])) --pos;
    while (pos > 0 && IsWordChar(t[pos - 1])) --pos;
    return pos;
}

// ---- Changing the text -------------------------------------------------------------------

// Keeps what undo brings back before a user edit; a typed character after
// another typed one joins its edit.
void ENTRY_KeepUndo(Entry* e, bool typed) {
    // Typing a, b, c saves only before the a, so one undo removes all three. This must run before
    // the text is changed, as it copies the present state.
    if (!(typed && e->typing && e->canUndo)) {
        e->undoText = e->text;
        e->undoAnchor = e->anchor;
        e->undoCaret = e->caret;
        e->canUndo = true;
    }
    e->typing = typed;
}

MRESULT ENTRY_Undo(HWND hwnd, Entry* e) {
    // canUndo stays set after an undo. Because the states are swapped, a second undo brings the
    // edit back.
    if (!e->canUndo || e->readOnly) return FALSE;
    std::swap(e->text, e->undoText);
    std::swap(e->anchor, e->undoAnchor);
    std::swap(e->caret, e->undoCaret);
    // Ends the typed run; otherwise the next typed character would join it and save nothing.
    e->typing = false;
    e->changed = true;
    ENTRY_Update(hwnd, e, true);
    return TRUE;
}

// Replaces the selection by chars; the caret follows them.
void ENTRY_Replace(HWND hwnd, Entry* e, const std::u32string& chars) {
    // Callers check readOnly and the limit; nothing here does. With "hello", 1 to 3 selected and
    // "a" as chars, the result is "halo" with the caret at 2.
    size_t from = SelMin(*e), to = SelMax(*e);
    bool changed = to > from || !chars.empty();
    // Only a single character put in without a selection can join a typed run. Replacing a
    // selection always saves a new undo state. Nothing selected and nothing to insert is no edit:
    // the undo state, the changed flag and EN_CHANGE are left alone.
    if (changed) ENTRY_KeepUndo(e, chars.size() == 1 && from == to);
    e->text.replace(from, to - from, chars);
    e->anchor = e->caret = from + chars.size();
    if (changed) e->changed = true;
    ENTRY_Update(hwnd, e, changed);
}

void ENTRY_SetText(HWND hwnd, Entry* e, const std::string& text) {
    e->canUndo = e->typing = false;   // the program's text: nothing of the user's to undo
    e->text = DecodeUtf8(text);
    // With caret and first both at 0 the update has nothing to scroll, so the owner gets EN_CHANGE
    // but no EN_SCROLL.
    e->anchor = e->caret = 0;
    e->first = 0;
    e->changed = true;
    ENTRY_Update(hwnd, e, true);
}

void ENTRY_Type(HWND hwnd, Entry* e, char32_t ch) {
    if (e->readOnly) return;
    // Selecting the next character makes ENTRY_Replace swap it for the new one. The length stays
    // the same, so the limit need not be checked. At the end of the text, or with a selection,
    // overwriting acts like inserting.
    if (!e->insert && e->anchor == e->caret && e->caret < e->text.size()) {
        e->anchor = e->caret + 1;   // overwrite the character under the caret
    } else if (e->text.size() - (SelMax(*e) - SelMin(*e)) + 1 > e->limit) {
        // With a limit of 256 and 256 characters, typing over one selected character gives 256 and
        // passes; with none selected it would give 257, so the key is refused and the owner told.
        NotifyOwner(hwnd, EN_OVERFLOW);
        return;
    }
    ENTRY_Replace(hwnd, e, std::u32string(1, ch));
}

// Backspace (forward false) and Delete: the selection, else one character.
void ENTRY_Delete(HWND hwnd, Entry* e, bool forward) {
    if (e->readOnly) return;
    // Without a selection, one character is selected in the direction of the key and then removed
    // like any selection. At the end of the text in that direction nothing happens, and no undo
    // state is saved.
    if (e->anchor == e->caret) {
        if (forward && e->caret < e->text.size()) e->anchor = e->caret + 1;
        else if (!forward && e->caret > 0) e->anchor = e->caret - 1;
        else return;
    }
    ENTRY_Replace(hwnd, e, U"");
}

MRESULT ENTRY_Clear(HWND hwnd, Entry* e) {
    if (e->readOnly || e->anchor == e->caret) return FALSE;
    ENTRY_Replace(hwnd, e, U"");
    return TRUE;
}

void ENTRY_SetSel(HWND hwnd, Entry* e, size_t anchor, size_t caret) {
    // Positions past the end are cut to the end, so a large caret value selects up to there. The
    // anchor may be the greater one; the caret then stands at the left of the selection.
    e->anchor = std::min(anchor, e->text.size());
    e->caret = std::min(caret, e->text.size());
    ENTRY_Update(hwnd, e, false);
}

// ---- The clipboard ------------------------------------------------------------------------

MRESULT ENTRY_Copy(HWND hwnd, const Entry& e) {
    // A field with ES_UNREADABLE does not give its text to the clipboard. ENTRY_Cut goes through
    // here, so it refuses too.
    if ((QueryWindowStyle(hwnd) & ES_UNREADABLE) || e.anchor == e.caret) return FALSE;
    std::string text = EncodeUtf8(e.text.substr(SelMin(e), SelMax(e) - SelMin(e)));
    if (!OpenClipbrd(0)) return FALSE;
    // The size includes the closing zero. If emptying fails nothing is set, but the clipboard is
    // closed in either case.
    bool ok = EmptyClipbrd(0) && SetClipbrdData(0, CF_TEXT, text.c_str(), static_cast<ULONG>(text.size() + 1));
    CloseClipbrd(0);
    return ok;
}

MRESULT ENTRY_Cut(HWND hwnd, Entry* e) {
    // The text is removed only after the copy succeeded, so a busy clipboard does not lose it.
    if (e->readOnly || !ENTRY_Copy(hwnd, *e)) return FALSE;
    ENTRY_Replace(hwnd, e, U"");
    return TRUE;
}

// The clipboard's text as one line: up to the first line end, without
// control characters (a tab becomes a blank).
std::u32string PastableText() {
    std::string data;
    if (!OpenClipbrd(0)) return U"";
    bool ok = QueryClipbrdData(0, CF_TEXT, &data);
    CloseClipbrd(0);
    if (!ok) return U"";
    // The data may carry its closing zero, and perhaps more after it. Without a zero find gives
    // npos and substr takes everything.
    std::u32string chars = DecodeUtf8(data.substr(0, data.find('\0')));
    std::u32string line;
    for (char32_t c : chars) {
        // "a", tab, "b", line end, "c" becomes "a b". A text that starts with a line end gives an
        // empty line, which ENTRY_Paste treats as nothing to paste.
        if (c == '\r' || c == '\n') break;
        if (c == '\t') line.push_back(' ');
        else if (c >= 0x20 && c != 0x7F) line.push_back(c);
    }
    return line;
}

MRESULT ENTRY_Paste(HWND hwnd, Entry* e) {
    if (e->readOnly) return FALSE;
    std::u32string line = PastableText();
    if (line.empty()) return FALSE;
    // With a limit of 10, 8 characters and 3 of them selected, kept is 5 and room is 5; a line of
    // 7 is cut to 5 and the owner gets EN_OVERFLOW.
    size_t kept = e->text.size() - (SelMax(*e) - SelMin(*e));
    // The text can be longer than the limit, and the unsigned difference would then wrap to a huge
    // room.
    size_t room = e->limit > kept ? e->limit - kept : 0;
    bool overflow = line.size() > room;
    if (overflow) line.resize(room);
    // When there is no room the selection is left as it is, not deleted.
    if (!line.empty()) ENTRY_Replace(hwnd, e, line);
    // ENTRY_Replace has notified the owner, who may have destroyed the field, so only the handle
    // and local values are used from here on.
    if (overflow && IsWindow(hwnd)) NotifyOwner(hwnd, EN_OVERFLOW);
    return line.empty() ? FALSE : TRUE;
}

// ---- Keys --------------------------------------------------------------------------------

void ENTRY_MoveCaret(HWND hwnd, Entry* e, size_t to, bool extend) {
    // Limiting here lets the Right key pass caret + 1 without checking for the end. With extend
    // the anchor stays, so the selection grows or shrinks at the caret.
    e->caret = std::min(to, e->text.size());
    if (!extend) e->anchor = e->caret;
    ENTRY_Update(hwnd, e, false);
}

// A key the field uses (on its press and its release).
bool IsEditingKey(USHORT vk) {
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
    case VK_BACKSPACE: case VK_DELETE: case VK_INSERT: case VK_SPACE:
        return true;
    default:
        return false;
    }
}

MRESULT ENTRY_Char(HWND hwnd, Entry* e, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    char32_t ch = (flags & KC_CHAR) ? CharCode(mp2) : 0;
    bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL;
    // A space may come with VK_SPACE, so that key is let through; a character that comes with
    // another virtual key is not typed.
    bool printable = ch >= 0x20 && ch != 0x7F && !ctrl && (vk == 0 || vk == VK_SPACE);
    bool alt = flags & KC_ALT;
    // Undo: Alt+Backspace, and Ctrl+Z as Linux programs have it.
    if (!(flags & KC_KEYUP) && !shift &&
        ((alt && !ctrl && vk == VK_BACKSPACE) || (ctrl && !alt && vk == 0 && (ch == 'z' || ch == 'Z')))) {
        // The key counts as used even if there was nothing to undo, so it does not go on to the
        // default procedure. This test must stand before the one for Alt, which would pass
        // Alt+Backspace on.
        ENTRY_Undo(hwnd, e);
        return TRUE;
    }
    if (alt) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // Releases of the keys used here are swallowed without acting, so an edit happens once per
    // press and the default procedure does not see half of a key.
    if (flags & KC_KEYUP) return IsEditingKey(vk) || printable ? TRUE : DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    switch (vk) {
    case VK_LEFT:
        // Subtracting the comparison takes off 1, or 0 at the start, where the unsigned caret
        // would otherwise wrap.
        ENTRY_MoveCaret(hwnd, e, ctrl ? WordBoundary(e->text, e->caret, false) : e->caret - (e->caret > 0), shift);
        return TRUE;
    case VK_RIGHT:
        ENTRY_MoveCaret(hwnd, e, ctrl ? WordBoundary(e->text, e->caret, true) : e->caret + 1, shift);
        return TRUE;
    case VK_HOME:
        ENTRY_MoveCaret(hwnd, e, 0, shift);
        return TRUE;
    case VK_END:
        ENTRY_MoveCaret(hwnd, e, e->text.size(), shift);
        return TRUE;
    case VK_BACKSPACE:
        ENTRY_Delete(hwnd, e, false);
        return TRUE;
    case VK_DELETE:
        // Shift cuts, no modifier deletes, and Ctrl+Delete is left to the default procedure.
        if (shift) ENTRY_Cut(hwnd, e);
        else if (!ctrl) ENTRY_Delete(hwnd, e, true);
        else return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        return TRUE;
    case VK_INSERT:
        if (shift) ENTRY_Paste(hwnd, e);
        else if (ctrl) ENTRY_Copy(hwnd, *e);
        else e->insert = !e->insert, InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    default:
        break;
    }
    if (!printable) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    ENTRY_Type(hwnd, e, ch);
    return TRUE;
}

// ---- Mouse -------------------------------------------------------------------------------

void ENTRY_Press(HWND hwnd, MPARAM mp1, MPARAM mp2, bool word) {
    // Taking the focus sends messages to the field and its owner before this returns, so the state
    // is fetched afterwards and may be gone.
    if (QueryFocus() != hwnd) SetFocus(hwnd);
    Entry* e = ControlState<Entry>(hwnd);
    if (!e) return;
    size_t at = ENTRY_Hit(hwnd, *e, PointFromMP(mp1).x);
    if (word) {
        // The word grows both ways from the boundary hit: in "one two", 1 gives 0 to 3. Between
        // two blanks neither loop moves and the selection is empty.
        size_t from = at, to = at;
        while (from > 0 && IsWordChar(e->text[from - 1])) --from;
        while (to < e->text.size() && IsWordChar(e->text[to])) ++to;
        e->anchor = from;
        e->caret = to;
    } else {
        e->caret = at;
        // With Shift the old anchor stays and the click extends the selection.
        if (!(HiUShort(mp2) & KC_SHIFT)) e->anchor = at;
    }
    // The capture keeps mouse moves coming when the pointer leaves the field. Without it there is
    // no dragging, only the click.
    e->tracking = SetCapture(hwnd) != FALSE;
    ENTRY_Update(hwnd, e, false);
}

void ENTRY_Drag(HWND hwnd, Entry* e, MPARAM mp1) {
    if (!e->tracking) return;
    // Someone else took the capture, so the button's release may not arrive here; dragging ends
    // now.
    if (QueryCapture() != hwnd) {
        e->tracking = false;
        return;
    }
    size_t at = ENTRY_Hit(hwnd, *e, PointFromMP(mp1).x);
    // Moves within one character change nothing and cause no repaint.
    if (at != e->caret) ENTRY_MoveCaret(hwnd, e, at, true);
}

void ENTRY_EndDrag(HWND hwnd, Entry* e) {
    if (!e->tracking) return;
    // Cleared before the capture is given up, so messages caused by that find the drag already
    // over. A capture that belongs to another window is left alone.
    e->tracking = false;
    if (QueryCapture() == hwnd) SetCapture(0);
}

// ---- Painting ----------------------------------------------------------------------------

void ENTRY_Paint(HWND hwnd, const Entry& e) {
    HPS hps = BeginPaint(hwnd);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    ULONG style = QueryWindowStyle(hwnd);
    gpi::FillRect(hps, all, QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW));
    if (style & ES_MARGIN) {
        long border = QueryPresParamLong(hwnd, PP_BORDERCOLORINDEX, SYSCLR_BUTTONDARK);
        DrawEdge(hps, all, border, border);
    }
    SetControlFont(hwnd, hps);
    RECTL area = TextArea(hwnd);
    // No room for text: the background stays as drawn, and EndPaint must still match BeginPaint.
    if (area.xRight <= area.xLeft || area.yTop <= area.yBottom) {
        EndPaint(hps);
        return;
    }
    std::vector<LONG> b = Boundaries(hwnd, e, hps);
    std::string shown = Shown(hwnd, e);
    LONG x0 = TextOrigin(hwnd, e, b);
    bool enabled = IsWindowEnabled(hwnd);
    long fore = enabled ? QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : QueryPresParamLong(hwnd, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_DISABLEDTEXT);
    // The rectangle spans the whole text, also the parts scrolled out of view; the clip below cuts
    // it to the area. The area's right and top lie just outside it, so the clip is given one less
    // on both.
    RECTL line{x0, area.yBottom, x0 + b.back() + 1, area.yTop};
    gpi::IntersectClipRect(hps, RECTL{area.xLeft, area.yBottom, area.xRight - 1, area.yTop - 1});
    gpi::DrawText(hps, shown, &line, fore, CLR_BACKGROUND, DT_VCENTER);
    bool focused = QueryFocus() == hwnd;
    // The whole text is drawn a second time in the highlight colour, clipped to the selection, so
    // its characters fall exactly on the first ones. The selection shows only while the field has
    // the focus.
    if (e.anchor != e.caret && focused) {
        RECTL sel{x0 + b[SelMin(e)], area.yBottom, x0 + b[SelMax(e)], area.yTop};
        gpi::FillRect(hps, sel, QueryPresParamLong(hwnd, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND));
        gpi::IntersectClipRect(hps, RECTL{sel.xLeft, sel.yBottom, sel.xRight - 1, sel.yTop - 1});
        gpi::DrawText(hps, shown, &line, QueryPresParamLong(hwnd, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND),
                      CLR_BACKGROUND, DT_VCENTER);
        // Intersecting can only make the clip smaller, so it is reset and set to the area again;
        // otherwise a caret at the selection's end would be cut off.
        gpi::ResetClip(hps);
        gpi::IntersectClipRect(hps, RECTL{area.xLeft, area.yBottom, area.xRight - 1, area.yTop - 1});
    }
    if (focused && enabled && e.caretOn) {
        // The caret, inverted so that it shows on the selection too: a bar
        // while inserting, the character cell while overwriting.
        LONG cx = x0 + b[e.caret];
        // At the end of the text there is no character to cover, so the overwriting caret falls
        // back to the bar 2 wide, as it does on a character without width.
        LONG cw = e.caret < e.text.size() ? b[e.caret + 1] - b[e.caret] : 0;
        if (e.insert || cw <= 0) cw = 2;
        gpi::InvertRect(hps, RECTL{cx, area.yBottom + 1, cx + cw, area.yTop - 1});
    }
    EndPaint(hps);
}

// ---- The window procedure ------------------------------------------------------------------

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Entry* e = ControlState<Entry>(hwnd);
    // Before WM_CREATE has attached the state and after WM_DESTROY has deleted it there is none,
    // and the cases below use e without checking.
    if (!e && msg != WM_CREATE) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: {
        auto* fresh = new Entry;
        const auto* cs = PtrFromMP<CREATESTRUCT>(mp2);
        // Set directly, not through ENTRY_SetText, so a new field is unchanged and its owner gets
        // no EN_CHANGE.
        if (cs && cs->pszText) fresh->text = DecodeUtf8(cs->pszText);
        fresh->readOnly = (cs ? cs->flStyle : QueryWindowStyle(hwnd)) & ES_READONLY;
        return AttachControlState(hwnd, fresh);
    }
    case WM_DESTROY:
        DeleteControlState<Entry>(hwnd);
        return 0;
    case WM_PAINT:
        ENTRY_Paint(hwnd, *e);
        return 0;
    case WM_CHAR:
        return ENTRY_Char(hwnd, e, mp1, mp2);
    case WM_TIMER:
        if (mp1 != kBlinkTimer) return 0;
        // A tick may find that the focus has moved on; the timer then stops itself.
        if (QueryFocus() != hwnd) {
            StopTimer(0, hwnd, kBlinkTimer);
            return 0;
        }
        e->caretOn = !e->caretOn;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case EM_UNDO:
        return ENTRY_Undo(hwnd, e);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        ENTRY_Press(hwnd, mp1, mp2, msg == WM_BUTTON1DBLCLK);
        return TRUE;
    case WM_MOUSEMOVE:
        SetPointer(QuerySysPointer(SPTR_TEXT));
        ENTRY_Drag(hwnd, e, mp1);
        return TRUE;
    case WM_BUTTON1UP:
        ENTRY_EndDrag(hwnd, e);
        return TRUE;
    case WM_SETFOCUS:
        // mp2 is nonzero when the focus arrives and zero when it leaves. Leaving ends a drag, so
        // the field does not keep the mouse.
        if (!mp2) ENTRY_EndDrag(hwnd, e);
        if (mp2) {
            ENTRY_ShowCaret(hwnd, e);
        } else {
            StopTimer(0, hwnd, kBlinkTimer);
            DiscardLastError();
        }
        // Caret and selection are drawn only with the focus, so both directions need a repaint.
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyOwner(hwnd, mp2 ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_SETWINDOWPARAMS: {
        const auto* wp = PtrFromMP<WNDPARAMS>(mp1);
        if (!wp || !(wp->fsStatus & WPM_TEXT)) return FALSE;
        ENTRY_SetText(hwnd, e, TextOfParams(wp));
        return TRUE;
    }
    case WM_QUERYWINDOWPARAMS:
        return AnswerTextQuery(EncodeUtf8(e->text), PtrFromMP<WNDPARAMS>(mp1));
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        // A new width or font moves the boundaries, so the view must be fitted to the caret again.
        ENTRY_Update(hwnd, e, false);
        return 0;
    case EM_QUERYCHANGED: {
        bool changed = e->changed;
        // Asking clears the flag, so each answer covers the changes since the last question.
        e->changed = false;
        return changed;
    }
    case EM_QUERYSEL:
        return MPFromShorts(static_cast<int>(SelMin(*e)), static_cast<int>(SelMax(*e)));
    case EM_SETSEL:
        // The low half of mp1 is the anchor and the high half the caret. EM_QUERYSEL instead
        // answers with the smaller position first, so it does not tell which end the caret is at.
        ENTRY_SetSel(hwnd, e, LoUShort(mp1), HiUShort(mp1));
        return TRUE;
    case EM_SETTEXTLIMIT:
        // A negative limit becomes 0. Text already longer is not cut; it only takes no more
        // characters.
        e->limit = static_cast<size_t>(std::max<MPARAM>(mp1, 0));
        return TRUE;
    case EM_QUERYTEXTLIMIT:
        return static_cast<MRESULT>(e->limit);
    case EM_CUT:
        return ENTRY_Cut(hwnd, e);
    case EM_COPY:
        return ENTRY_Copy(hwnd, *e);
    case EM_CLEAR:
        return ENTRY_Clear(hwnd, e);
    case EM_PASTE:
        return ENTRY_Paste(hwnd, e);
    case EM_QUERYFIRSTCHAR:
        return static_cast<MRESULT>(e->first);
    case EM_SETFIRSTCHAR: {
        size_t first = std::min(static_cast<size_t>(std::max<MPARAM>(mp1, 0)), e->text.size());
        if (first == e->first) return TRUE;
        // The caret stays where it is and may be out of view; the next ENTRY_Update scrolls back
        // to it.
        e->first = first;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyOwner(hwnd, EN_SCROLL);
        return TRUE;
    }
    case EM_QUERYREADONLY:
        return e->readOnly;
    case EM_SETREADONLY: {
        bool old = e->readOnly;
        e->readOnly = mp1 != 0;
        return old;
    }
    case EM_SETINSERTMODE: {
        bool old = e->insert;
        e->insert = mp1 != 0;
        // The caret's shape depends on the mode.
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case EM_QUERYINSERTMODE:
        return e->insert;
    default:
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterEntryFieldClass(HAB hab) {
    RegisterStyleNames(WC_ENTRYFIELD, {
        {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT},
        {"ES_AUTOSCROLL", ES_AUTOSCROLL}, {"ES_MARGIN", ES_MARGIN}, {"ES_READONLY", ES_READONLY},
        {"ES_UNREADABLE", ES_UNREADABLE},
    });
    return RegisterClass(hab, WC_ENTRYFIELD, EntryFieldProc, 0, kControlWords);
}

} // namespace pm
