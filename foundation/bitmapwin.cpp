// The bitmap window: a picture from hexadecimal text, checked, decoded once
// per change and stretched over the window.  Layer: foundation; calls
// platform/pm, platform/gpi and platform/qe.
#include "foundation/bitmapwin.h"

#include <string>

#include "foundation/errors.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpierror.h"
#include "platform/pm/controls.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"
#include "platform/qe/qeconvert.h"

namespace {

// The text of the drawing layer's refusal of the last picture, for
// CheckPicture.
std::string& RefusalText() {
    static std::string text;
    return text;
}

} // namespace

KVBITMAPWIN::~KVBITMAPWIN() { ForgetDecoded(); }

MRESULT KVBITMAPWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SETFOCUS:
        // The inversion follows the focus.
        Invalidate(nullptr, FALSE);
        return KVWINDOW::WndProc(msg, mp1, mp2);
    case WM_CHAR: {
        USHORT flags = pm::CharFlags(mp1);
        bool deleteDown = (flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) &&
                          pm::CharVKey(mp2) == VK_DELETE;
        if (!deleteDown) return KVWINDOW::WndProc(msg, mp1, mp2);
        if (!bitmap.IsNull()) {
            bitmap.SetNull();
            ForgetDecoded();
            Invalidate(nullptr, FALSE);
            pm::SendControlToOwner(hwnd, KVBN_PICTURECHANGED, 0);
        }
        return 0;
    }
    case WM_BUTTON1DBLCLK:
        pm::SendControlToOwner(hwnd, KVBN_DOUBLECLICKED, 0);
        return 0;
    default:
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

long KVBITMAPWIN::SetText(const char* text) {
    std::string bytes;
    if (text && !qe::HexToBytes(text, std::char_traits<char>::length(text), bytes))
        return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    // Stored in the normal form of binary values (upper-case digits).
    if (long rc = bitmap.FromBinary(bytes.data(), static_cast<long>(bytes.size()))) return rc;
    ForgetDecoded();
    if (hwnd == 0) return 0;
    Invalidate(nullptr, FALSE);
    pm::SendControlToOwner(hwnd, KVBN_PICTURECHANGED, 0);
    return 0;
}

long KVBITMAPWIN::GetText(KVSTRING& out) { return out.Str(bitmap.Str()); }

long KVBITMAPWIN::SetModified(long flag) {
    modified = flag ? 1 : 0;
    return 0;
}

long KVBITMAPWIN::CheckPicture() {
    if (bitmap.IsNull() || Decoded()) return 0;
    return SetErrorText("The picture cannot be shown: %s", RefusalText().c_str());
}

void KVBITMAPWIN::ForgetDecoded() {
    if (decoded_) gpi::DeleteBitmap(decoded_);
    decoded_ = nullptr;
    decodeStatus_ = 0;
    decodeTried_ = false;
}

HBITMAP KVBITMAPWIN::Decoded() {
    if (decodeTried_ || bitmap.IsNull()) return decoded_;
    decodeTried_ = true;
    std::string bytes;
    qe::HexToBytes(bitmap.Str(), bitmap.Length(), bytes);
    // The reader checks every header field against the number of bytes
    // before it reads a pixel.
    decodeStatus_ = gpi::ReadPackedBitmap(bytes.data(), bytes.size(), &decoded_);
    if (decodeStatus_ != 0) {
        decoded_ = nullptr;
        gpi::TakeLastError(&RefusalText());
    }
    return decoded_;
}

void KVBITMAPWIN::Paint() {
    RECTL update{};
    HPS hps = pm::BeginPaint(hwnd, &update);
    if (!hps) return;
    RECTL window{};
    pm::QueryWindowRect(hwnd, &window);
    long cx = window.xRight, cy = window.yTop;
    gpi::FillRect(hps, update, pm::QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW));
    if (!bitmap.IsNull() && cx > 0 && cy > 0) {
        if (HBITMAP picture = Decoded()) {
            SIZEL size{};
            gpi::QueryBitmapSize(picture, &size);
            RECTL target{0, 0, static_cast<int32_t>(cx - 1), static_cast<int32_t>(cy - 1)};
            RECTL source{0, 0, size.cx, size.cy};
            gpi::DrawBitmapStretched(hps, picture, target, &source);
        } else {
            // Damaged bytes: a crossed-out box says there is a picture that
            // cannot be shown.
            gpi::SetLineColor(hps, CLR_DARKGRAY);
            gpi::Move(hps, POINTL{0, 0});
            gpi::Box(hps, DRO_OUTLINE, POINTL{static_cast<int32_t>(cx - 1), static_cast<int32_t>(cy - 1)});
            gpi::Line(hps, POINTL{static_cast<int32_t>(cx - 1), static_cast<int32_t>(cy - 1)});
            gpi::Move(hps, POINTL{0, static_cast<int32_t>(cy - 1)});
            gpi::Line(hps, POINTL{static_cast<int32_t>(cx - 1), 0});
        }
    }
    if (pm::QueryFocus() == hwnd) gpi::InvertRect(hps, window);
    pm::EndPaint(hps);
}
