// KVBITMAPWIN, the window that shows a picture held as a binary value (the
// bitmap control of forms).  A window of the program's class, created with
// KVWINDOW::Create or CreateChild.  Layer: foundation; calls platform/pm,
// platform/gpi and platform/qe (hexadecimal text).
//
// The picture is packed bitmap bytes, little-endian:
//   offset 0, 4 bytes   N, the offset of the pixel bits counted from offset 4
//   offset 4            the bitmap information header (its length, width,
//                       height, planes, bits per pixel, ...) and colour table
//   offset 4 + N        the pixel bits, to the end
// and its text form (SetText, GetText) is those bytes as hexadecimal text,
// two digits a byte.  The bytes come from stored data and may be damaged:
// every header field is checked against the number of bytes before a pixel
// is read (gpi::ReadPackedBitmap), and a picture that fails the check is
// kept as it is (nothing stored is lost) but drawn as a crossed-out box.
//
// The picture is stretched over the whole window; while the window has the
// focus it shows inverted.  Delete (a key-down virtual key) empties the
// picture.  The owner (QW_OWNER) hears:
//   WM_CONTROL ((id, KVBN_PICTURECHANGED), 0)   the picture was set or deleted
//   WM_CONTROL ((id, KVBN_DOUBLECLICKED), 0)    a double click
//
// Colours: PP_BACKGROUNDCOLORINDEX fills the window (SYSCLR_WINDOW when not
// set); the cross of a damaged picture is dark grey.
//
// Not handled yet: pasting or copying pictures through the clipboard.
#pragma once

#include "foundation/window.h"
#include "platform/pm/pmmsg.h"

// Notification codes of the bitmap window.
constexpr USHORT KVBN_PICTURECHANGED = 4;
constexpr USHORT KVBN_DOUBLECLICKED = static_cast<USHORT>(WM_BUTTON1DBLCLK);   // 115

class KVBITMAPWIN : public KVWINDOW {
public:
    // An empty picture, not modified.
    KVBITMAPWIN() = default;
    ~KVBITMAPWIN() override;

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Takes the picture from hexadecimal text; an empty text, or one of no
    // whole byte, empties it.  When the window exists it is then repainted
    // and the owner told (KVBN_PICTURECHANGED).  Text that is not
    // hexadecimal is refused (101) and nothing changes or is sent; 99 when
    // memory runs out.  Damaged picture bytes are taken (see above).
    long SetText(const char* text) override;
    // The picture's bytes as hexadecimal text; "" when empty.
    long GetText(KVSTRING& out) override;

    // Stores 1 (flag non-zero) or 0 / returns it.
    long SetModified(long flag);
    long IsModified() const { return modified; }

    // 0 when the picture is empty or its bytes hold a picture that can be
    // drawn; else the drawing layer's refusal of them (recorded with its
    // text), as painting meets it.
    long CheckPicture();

    KVBINARY bitmap;     // the picture's bytes, held as their hexadecimal text; empty: none
    long modified = 0;

private:
    void Paint();
    // Forgets the decoded picture (after a change of the bytes).
    void ForgetDecoded();
    // Decodes the bytes once per change; the decoded bitmap, or null.
    HBITMAP Decoded();

    HBITMAP decoded_ = nullptr;   // the picture as the drawing layer holds it
    long decodeStatus_ = 0;       // the drawing layer's answer to the bytes
    bool decodeTried_ = false;    // decoded_ and decodeStatus_ answer for the current bytes
};
