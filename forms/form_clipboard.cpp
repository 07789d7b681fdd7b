// The clipboard commands of form view: Copy, Paste and Delete of the current
// control's value, by its kind, and the bitmap control's pictures as
// bitmaps on the clipboard.  Layer: forms; calls foundation and platform/pm.
//
// Text boxes, combo boxes and multi-line texts let their editor do it (its
// selection); buttons, boxes, lists and spin buttons copy and take the whole
// text of the window.  A bitmap's value is packed bitmap bytes as
// hexadecimal text; on the clipboard it is the bytes of a bitmap file
// (CF_BITMAP): a 14-byte file header, then the same information header,
// colour table and bits.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/bitmapwin.h"
#include "foundation/combobox.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpierror.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/mle.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmmsg.h"

namespace {

constexpr size_t kFileHeader = 14;

uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
void PutU32(std::string* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// How the form view treats a control's window on the clipboard.
enum class CLIPKIND { NONE, EDITOR, MLE, TEXT, BITMAP };

CLIPKIND ClipKind(const KVFORMCTL* c) {
    switch (c->Type()) {
    case CTL_ENTRY:
    case CTL_COMBOBOX: return CLIPKIND::EDITOR;
    case CTL_MLE: return CLIPKIND::MLE;
    case CTL_TOGGLEBUTTON:
    case CTL_CHECKBOX:
    case CTL_RADIOBUTTON:
    case CTL_LISTBOX:
    case CTL_SPINBUTTON:
    case CTL_GROUPBOX: return CLIPKIND::TEXT;
    case CTL_BITMAP: return CLIPKIND::BITMAP;
    default: return CLIPKIND::NONE;
    }
}

// The window that edits the text of a text box or combo box.
KVWINDOW* EditorOf(KVFORMCTL* c) {
    if (c->Type() == CTL_COMBOBOX) return &static_cast<KVCOMBOBOX*>(c->FormWindow())->entry;
    return c->FormWindow();
}

HAB AnchorBlock() { return appBase ? appBase->anchorBlock : 0; }

long ClipboardRefused() {
    long rc = SetPMError(__FILE_NAME__, __LINE__);
    return rc ? rc : SetErrorText("The clipboard refused the data.");
}

// The drawing layer's refusal of bitmap bytes, with its text.
long BitmapRefused() {
    std::string why;
    gpi::TakeLastError(&why);
    return SetErrorText("The picture is damaged: %s", why.c_str());
}

} // namespace

long PackedToBitmapFile(const std::string& packed, std::string* file) {
    gpi::BITMAPINFO info = {};
    if (gpi::QueryPackedBitmapInfo(packed.data(), packed.size(), &info)) return BitmapRefused();
    const uint32_t headerArea = U32(packed, 0);
    file->assign("BM");
    PutU32(file, static_cast<uint32_t>(kFileHeader + packed.size() - 4));
    PutU32(file, 0);   // the hot spot
    PutU32(file, static_cast<uint32_t>(kFileHeader + headerArea));
    file->append(packed, 4, std::string::npos);
    return 0;
}

long BitmapFileToPacked(const std::string& file, std::string* packed) {
    HBITMAP check = nullptr;
    if (gpi::ReadBitmapFile(file.data(), file.size(), &check)) return BitmapRefused();
    gpi::DeleteBitmap(check);
    // An array's first bitmap has its own file header after the array's.
    const size_t fileHeader = file[0] == 'B' && file[1] == 'A' ? 2 * kFileHeader : kFileHeader;
    const uint32_t offBits = U32(file, fileHeader - 4);
    if (offBits < fileHeader || offBits > file.size())
        return SetErrorText("The bitmap on the clipboard is damaged.");
    packed->clear();
    PutU32(packed, static_cast<uint32_t>(offBits - fileHeader));
    packed->append(file, fileHeader, offBits - fileHeader);
    packed->append(file, offBits, std::string::npos);
    return 0;
}

KVFORMCTL* KVFORM::ClipboardControl() {
    if (selStart || !activeSection) return nullptr;
    KVFORMCTL* c = activeSection->currentControl;
    return c && c->FormWindow()->hwnd ? c : nullptr;
}

long KVFORM::CopyControl() {
    KVFORMCTL* c = ClipboardControl();
    if (!c) return 0;
    switch (ClipKind(c)) {
    case CLIPKIND::EDITOR: EditorOf(c)->SendMsg(EM_COPY, 0, 0); return 0;
    case CLIPKIND::MLE: c->FormWindow()->SendMsg(MLM_COPY, 0, 0); return 0;
    case CLIPKIND::TEXT: {
        KVSTRING text;
        if (c->FormWindow()->GetText(text) != 0) return SetErrorText("Error getting text from control window.");
        if (CopyToClipboard(text, nullptr) != 0) return SetErrorText("Error copying data to clipboard.");
        return 0;
    }
    case CLIPKIND::BITMAP: {
        KVSTRING text;
        if (long rc = c->FormWindow()->GetText(text)) return rc;
        if (text.Length() == 0) return 0;
        KVBINARY hex;
        hex.Str(text.Str());
        std::string packed(hex.BinaryDataLength(), '\0');
        if (long rc = hex.ToBinary(packed.data(), static_cast<long>(packed.size()))) return rc;
        std::string file;
        if (long rc = PackedToBitmapFile(packed, &file)) return rc;
        const HAB hab = AnchorBlock();
        if (!pm::OpenClipbrd(hab)) return ClipboardRefused();
        const bool ok = pm::EmptyClipbrd(hab) &&
                        pm::SetClipbrdData(hab, CF_BITMAP, file.data(), static_cast<ULONG>(file.size()));
        const long rc = ok ? 0 : ClipboardRefused();
        pm::CloseClipbrd(hab);
        return rc;
    }
    case CLIPKIND::NONE: return 0;
    }
    return 0;
}

long KVFORM::PasteControl() {
    KVFORMCTL* c = ClipboardControl();
    if (!c) return 0;
    switch (ClipKind(c)) {
    case CLIPKIND::EDITOR: EditorOf(c)->SendMsg(EM_PASTE, 0, 0); return 0;
    case CLIPKIND::MLE: c->FormWindow()->SendMsg(MLM_PASTE, 0, 0); return 0;
    case CLIPKIND::TEXT: {
        KVSTRING text;
        if (long rc = PasteFromClipboard(text, nullptr)) return rc;
        if (c->FormWindow()->SetText(text.Str()) != 0) return SetErrorText("Error setting control window text.");
        return 0;
    }
    case CLIPKIND::BITMAP: {
        const HAB hab = AnchorBlock();
        if (!pm::OpenClipbrd(hab)) return ClipboardRefused();
        std::string file;
        const bool found = pm::QueryClipbrdData(hab, CF_BITMAP, &file);
        pm::CloseClipbrd(hab);
        pm::DiscardLastError();
        if (!found) return SetErrorText("No data on clipboard.");
        std::string packed;
        if (long rc = BitmapFileToPacked(file, &packed)) return rc;
        KVBINARY hex;
        if (long rc = hex.FromBinary(packed.data(), static_cast<long>(packed.size()))) return rc;
        if (c->FormWindow()->SetText(hex.Str()) != 0) return SetErrorText("Error setting control window text.");
        return 0;
    }
    case CLIPKIND::NONE: return 0;
    }
    return 0;
}

long KVFORM::DeleteControl() {
    KVFORMCTL* c = ClipboardControl();
    if (!c) return 0;
    switch (ClipKind(c)) {
    case CLIPKIND::EDITOR:
    case CLIPKIND::MLE: {
        KVWINDOW* editor = ClipKind(c) == CLIPKIND::EDITOR ? EditorOf(c) : c->FormWindow();
        // The editor's own Delete key: the selection, or the character at the caret.
        editor->SendMsg(WM_CHAR, pm::CharMsgMP1(KC_VIRTUALKEY, 1, 0), pm::CharMsgMP2(0, VK_DELETE));
        return 0;
    }
    case CLIPKIND::TEXT:
    case CLIPKIND::BITMAP:
        if (c->FormWindow()->SetText("") != 0) return SetErrorText("Error setting control window text.");
        return 0;
    case CLIPKIND::NONE: return 0;
    }
    return 0;
}
