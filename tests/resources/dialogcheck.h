// Checks of a dialog template's layout as a user sees it: every control
// inside the dialog, group boxes around their members, no control over
// another, labels left of or above the controls they name, one default push
// button, mnemonics that lead somewhere and are not taken twice, and
// captions that fit their controls in the dialog's font.
// The test executables of the folders that own resource modules (the main
// program's and the setup program's) run them over every dialog they have.
// Layer: tests; calls platform/pm (the window system on the headless display
// for the text measures).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/button.h"
#include "platform/pm/controls.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/resource.h"

namespace dialogcheck {

struct Box {
    int x0, y0, x1, y1;   // dialog units, right and top exclusive
};

inline bool HasStyle(const pm::DialogControl& c, const char* name) {
    for (const char* s : c.styles) {
        std::string a = s, b = name;
        for (auto* t : {&a, &b})
            for (char& ch : *t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (a == b || a.ends_with("_" + b)) return true;
    }
    return false;
}

inline bool IsClass(const pm::DialogControl& c, const char* name) { return std::strcmp(c.className, name) == 0; }
inline bool IsGroupBox(const pm::DialogControl& c) { return IsClass(c, "static") && HasStyle(c, "groupbox"); }
inline bool IsCheck(const pm::DialogControl& c) {
    return IsClass(c, "button") && (HasStyle(c, "autocheckbox") || HasStyle(c, "checkbox") ||
                                    HasStyle(c, "autoradiobutton") || HasStyle(c, "radiobutton"));
}
inline bool IsPush(const pm::DialogControl& c) { return IsClass(c, "button") && !IsCheck(c); }
inline bool IsLabel(const pm::DialogControl& c) {
    return IsClass(c, "static") && !IsGroupBox(c) && !HasStyle(c, "icon") && !HasStyle(c, "bitmap");
}

// What of a control shows when nothing is dropped down: a combo box's list
// lies below its entry field and is not counted.
inline Box Shown(const pm::DialogControl& c) {
    Box b{c.x, c.y, c.x + c.cx, c.y + c.cy};
    if (IsClass(c, "combobox") && !HasStyle(c, "simple")) b.y0 = std::max(b.y0, b.y1 - 12);
    return b;
}

inline bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
inline bool Inside(const Box& in, const Box& out) {
    return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
}

inline std::string Name(const pm::DialogControl& c) {
    std::string id = c.id == pm::CONTROL_NO_ID ? "-" : std::to_string(c.id);
    return std::string(c.className) + " " + id + " \"" + c.text + "\"";
}

// The mnemonic letter of a text, folded to lower case; 0 without one.
inline char Mnemonic(const char* text) {
    const char* t = std::strchr(text, '~');
    if (!t || !t[1]) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])));
}

// Faults of the template that need no window: one text each.
inline std::vector<std::string> TemplateFaults(const pm::DialogTemplate& d) {
    std::vector<std::string> faults;
    const Box dialog{0, 0, d.cx, d.cy};
    const auto& cs = d.controls;
    int defaults = 0, pushes = 0;
    for (size_t i = 0; i < cs.size(); ++i) {
        const pm::DialogControl& c = cs[i];
        if (!Inside(Box{c.x, c.y, c.x + c.cx, c.y + c.cy}, dialog))
            faults.push_back(Name(c) + " lies outside the dialog");
        if (IsPush(c)) {
            ++pushes;
            if (HasStyle(c, "default")) ++defaults;
        }
        for (size_t j = i + 1; j < cs.size(); ++j) {
            const pm::DialogControl& o = cs[j];
            Box a = Shown(c), b = Shown(o);
            if (!Overlap(a, b)) continue;
            if (IsGroupBox(c) || IsGroupBox(o)) {
                const Box& group = IsGroupBox(c) ? a : b;
                const Box& member = IsGroupBox(c) ? b : a;
                if (!Inside(member, group) && !(IsGroupBox(c) && IsGroupBox(o)))
                    faults.push_back(Name(IsGroupBox(c) ? o : c) + " crosses the edge of group box " +
                                     Name(IsGroupBox(c) ? c : o));
                continue;
            }
            faults.push_back(Name(c) + " overlaps " + Name(o));
        }
        // A label names the control after it in the Tab order, which must
        // stand to its right or below it.
        if (IsLabel(c) && *c.text && i + 1 < cs.size() && !IsClass(cs[i + 1], "static")) {
            Box l = Shown(c), n = Shown(cs[i + 1]);
            bool right = n.x0 >= l.x1 - 2 && n.y0 < l.y1 && l.y0 < n.y1;
            bool below = n.y1 <= l.y0 + 2 && n.x0 < l.x1 && l.x0 < n.x1;
            if (!right && !below)
                faults.push_back("label " + Name(c) + " does not stand before the control it names, " + Name(cs[i + 1]));
        }
        char m = Mnemonic(c.text);
        if (!m) continue;
        for (size_t j = i + 1; j < cs.size(); ++j)
            if (Mnemonic(cs[j].text) == m)
                faults.push_back(Name(c) + " and " + Name(cs[j]) + " share the mnemonic '" + m + "'");
        if (IsLabel(c) && (i + 1 == cs.size() || IsLabel(cs[i + 1]) || IsGroupBox(cs[i + 1])))
            faults.push_back("the mnemonic of label " + Name(c) + " leads to no control after it");
    }
    // A lone push button (a progress dialog's Cancel) may go without being
    // the default; among several, Enter must have one to press.
    if (defaults > 1 || (pushes > 1 && defaults == 0))
        faults.push_back(std::to_string(defaults) + " default push buttons among " + std::to_string(pushes));
    return faults;
}

// The pixels a text takes in the window's font, without its "~".
inline LONG TextWidth(HWND hwnd, const char* text) {
    HPS hps = pm::GetPS(hwnd);
    pm::SetControlFont(hwnd, hps);
    RECTL r{0, 0, 10000, 1000};
    gpi::DrawText(hps, text, &r, CLR_BLACK, CLR_BACKGROUND, DT_LEFT | DT_BOTTOM | DT_MNEMONIC | DT_QUERYEXTENT);
    pm::ReleasePS(hps);
    return r.xRight - r.xLeft;
}

// Captions that do not fit their controls in the dialog as made on the
// display, in height or in width: the room each control's painting leaves
// for its text (a push button's edges, a check box's square and gap, a
// group box's title inset).  Texts that wrap (word-break labels) are not
// measured.  Besides the template's captions, texts the program puts into a
// dialog's controls when it opens it are measured in them (a form's and a
// report's wording).
struct ProgramText {
    ULONG dialog, id;
    const char* text;
};
inline std::vector<std::string> FitFaults(const pm::DialogTemplate& d, std::span<const ProgramText> texts = {}) {
    std::vector<std::string> faults;
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, d);
    if (!dlg) return {"the dialog cannot be made"};
    HWND item = pm::QueryWindow(dlg, QW_TOP);
    for (const pm::DialogControl& c : d.controls) {
        // The controls are the dialog's children in template order, among
        // the frame controls: each is the next child with its id and text.
        while (item && (pm::QueryWindowId(item) != c.id || pm::WindowText(item) != c.text))
            item = pm::QueryWindow(item, QW_NEXT);
        if (!item) {
            faults.push_back(Name(c) + " is not among the dialog's windows");
            break;
        }
        HWND hwnd = item;
        item = pm::QueryWindow(item, QW_NEXT);
        if (HasStyle(c, "wordbreak") || HasStyle(c, "icon") || HasStyle(c, "bitmap")) continue;
        if (!IsClass(c, "static") && !IsClass(c, "button")) continue;
        std::vector<const char*> shown;
        if (*c.text) shown.push_back(c.text);
        for (const ProgramText& t : texts)
            if (t.dialog == d.id && t.id == c.id) shown.push_back(t.text);
        RECTL r;
        pm::QueryWindowRect(hwnd, &r);
        LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
        LONG room = cx;
        if (IsPush(c)) room = cx - 10;
        else if (IsCheck(c)) room = cx - (std::min<LONG>(13, cy) + 5);
        else if (IsGroupBox(c)) room = cx - 12;
        // At least the font's em high, so that capitals and the parts of
        // letters above and below them show (a superscript "TM" needs no
        // more room than that).
        FONTMETRICS fm = pm::QueryControlFontMetrics(hwnd);
        if (!shown.empty() && !IsGroupBox(c) && cy < fm.lEmHeight)
            faults.push_back(Name(c) + " is " + std::to_string(cy) + " pixels high, its text " +
                             std::to_string(fm.lEmHeight));
        for (const char* text : shown) {
            LONG need = TextWidth(hwnd, text);
            if (need > room)
                faults.push_back(Name(c) + " needs " + std::to_string(need) + " pixels for \"" + text + "\", has " +
                                 std::to_string(room));
        }
    }
    pm::DestroyWindow(dlg);
    return faults;
}

// Every fault of the template, the measured ones included (the window system
// must run).
inline std::vector<std::string> AllFaults(const pm::DialogTemplate& d, std::span<const ProgramText> texts = {}) {
    std::vector<std::string> faults = TemplateFaults(d);
    std::vector<std::string> fit = FitFaults(d, texts);
    faults.insert(faults.end(), fit.begin(), fit.end());
    return faults;
}

// The faults as one text, a line each, for a test's message.
inline std::string Joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

// Runs every check over each dialog of a module on the headless display
// (started and ended here), one expectation a dialog.
inline void ExpectSoundDialogs(HMODULE module, const char* moduleName, std::span<const ProgramText> texts = {}) {
    HAB hab = pm::Initialize();
    ASSERT_NE(0u, hab) << "the headless display does not start";
    pm::CreateMsgQueue(hab, 50);
    int dialogs = 0;
    for (ULONG id = 0; id <= 0xFFFF; ++id) {
        const pm::DialogTemplate* d = pm::FindDialogTemplate(module, id);
        if (!d) continue;
        ++dialogs;
        std::vector<std::string> faults = AllFaults(*d, texts);
        EXPECT_TRUE(faults.empty()) << moduleName << " dialog " << id << " \"" << d->title << "\":" << Joined(faults);
    }
    EXPECT_GT(dialogs, 0) << "no dialog was found in the module " << moduleName;
    pm::Terminate(hab);
}

} // namespace dialogcheck
