// The X11 display: the desktop shown in one X window.  X keyboard, mouse,
// expose, resize and close events become the window system's raw input,
// repaints of the X window and desktop resizes; the CLIPBOARD selection
// shares the clipboard's text with other programs.  One thread: the window
// system waits on the X connection's file descriptor when its queue is empty.
// Layer: platform/pm; calls Xlib.
#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <chrono>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/pm/controls.h"
#include "platform/pm/display.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"

namespace pm::detail {
namespace {

struct KeyMapEntry {
    KeySym sym;
    USHORT vk;
    uint32_t ch;   // the character the key types, 0 for none
};

const KeyMapEntry kKeys[] = {
    {XK_BackSpace, VK_BACKSPACE, 8}, {XK_Tab, VK_TAB, 9}, {XK_ISO_Left_Tab, VK_BACKTAB, 9},
    {XK_Return, VK_NEWLINE, 13}, {XK_KP_Enter, VK_ENTER, 13}, {XK_Escape, VK_ESC, 27},
    {XK_space, VK_SPACE, ' '}, {XK_Insert, VK_INSERT, 0}, {XK_KP_Insert, VK_INSERT, 0},
    {XK_Delete, VK_DELETE, 0}, {XK_KP_Delete, VK_DELETE, 0}, {XK_Home, VK_HOME, 0},
    {XK_KP_Home, VK_HOME, 0}, {XK_End, VK_END, 0}, {XK_KP_End, VK_END, 0},
    {XK_Prior, VK_PAGEUP, 0}, {XK_KP_Prior, VK_PAGEUP, 0}, {XK_Next, VK_PAGEDOWN, 0},
    {XK_KP_Next, VK_PAGEDOWN, 0}, {XK_Left, VK_LEFT, 0}, {XK_KP_Left, VK_LEFT, 0},
    {XK_Right, VK_RIGHT, 0}, {XK_KP_Right, VK_RIGHT, 0}, {XK_Up, VK_UP, 0},
    {XK_KP_Up, VK_UP, 0}, {XK_Down, VK_DOWN, 0}, {XK_KP_Down, VK_DOWN, 0},
    {XK_Shift_L, VK_SHIFT, 0}, {XK_Shift_R, VK_SHIFT, 0}, {XK_Control_L, VK_CTRL, 0},
    {XK_Control_R, VK_CTRL, 0}, {XK_Alt_L, VK_ALT, 0}, {XK_Alt_R, VK_ALT, 0},
    {XK_Meta_L, VK_ALT, 0}, {XK_Meta_R, VK_ALT, 0}, {XK_ISO_Level3_Shift, VK_ALTGRAF, 0},
    {XK_Caps_Lock, VK_CAPSLOCK, 0}, {XK_Num_Lock, VK_NUMLOCK, 0},
    {XK_Scroll_Lock, VK_SCRLLOCK, 0}, {XK_Pause, VK_PAUSE, 0}, {XK_Break, VK_BREAK, 0},
    {XK_Print, VK_PRINTSCRN, 0}, {XK_Sys_Req, VK_SYSRQ, 0},
};

// The Unicode character of a keysym: Latin-1 keysyms are their own code
// points, others carry the code point with 0x01000000 set.
uint32_t KeysymChar(KeySym sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return static_cast<uint32_t>(sym);
    if ((sym & 0xFF000000) == 0x01000000) return static_cast<uint32_t>(sym & 0x00FFFFFF);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<uint32_t>('0' + (sym - XK_KP_0));
    switch (sym) {
    case XK_KP_Decimal: return '.';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Multiply: return '*';
    case XK_KP_Divide: return '/';
    default: return 0;
    }
}

// X buttons 1 left, 2 middle, 3 right; ours 1 left, 2 right, 3 middle.
int OurButton(unsigned xbutton) {
    switch (xbutton) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;   // the wheel's (4 to 7, taken apart) and extra buttons
    }
}

unsigned XCursorFor(LONG sptr) {
    switch (sptr) {
    case SPTR_TEXT: return XC_xterm;
    case SPTR_WAIT: return XC_watch;
    case SPTR_MOVE: return XC_fleur;
    case SPTR_SIZEWE: return XC_sb_h_double_arrow;
    case SPTR_SIZENS: return XC_sb_v_double_arrow;
    case SPTR_SIZENWSE: return XC_bottom_right_corner;
    case SPTR_SIZENESW: return XC_bottom_left_corner;
    case SPTR_ILLEGAL: return XC_pirate;
    case SPTR_HAND: return XC_hand2;
    default: return XC_left_ptr;
    }
}

// The 8-bit value of one colour channel of an X pixel, given the channel's mask.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    while (!(mask & 1)) {
        mask >>= 1;
        pixel >>= 1;
    }
    unsigned long value = pixel & mask;
    return mask == 0xFF ? static_cast<uint32_t>(value) : static_cast<uint32_t>(value * 255 / mask);
}

class X11Display : public Display {
public:
    ~X11Display() override {
        if (dpy_) {
            if (ic_) XDestroyIC(ic_);
            if (im_) XCloseIM(im_);
            if (gc_) XFreeGC(dpy_, gc_);
            for (auto& [shape, cursor] : cursors_) XFreeCursor(dpy_, cursor);
            if (win_) XDestroyWindow(dpy_, win_);
            XCloseDisplay(dpy_);
        }
    }

    bool Open(const std::string& name, int* width, int* height, DisplaySink* sink) override {
        sink_ = sink;
        dpy_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!dpy_) return false;
        int screen = DefaultScreen(dpy_);
        // The desktop fits the screen: a larger size asked for would put the
        // right edge and the bottom (the status bar) out of reach.
        int sw = DisplayWidth(dpy_, screen), sh = DisplayHeight(dpy_, screen);
        if (*width <= 0 || *height <= 0) {
            *width = sw;
            *height = sh;
        }
        *width = std::min(*width, sw);
        *height = std::min(*height, sh);
        width_ = *width;
        height_ = *height;
        win_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, width_, height_, 0,
                                   BlackPixel(dpy_, screen), BlackPixel(dpy_, screen));
        XStoreName(dpy_, win_, "Tabulyst");
        XSelectInput(dpy_, win_,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         PointerMotionMask | ExposureMask | StructureNotifyMask |
                         PropertyChangeMask);
        wmDelete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
        targets_ = XInternAtom(dpy_, "TARGETS", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        text_ = XInternAtom(dpy_, "TEXT", False);
        plainUtf8_ = XInternAtom(dpy_, "text/plain;charset=utf-8", False);
        incr_ = XInternAtom(dpy_, "INCR", False);
        transfer_ = XInternAtom(dpy_, "TBY_CLIPBOARD", False);
        XSetWMProtocols(dpy_, win_, &wmDelete_, 1);
        // Where the window manager gives the window another size, the
        // ConfigureNotify that follows resizes the desktop.
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PSize | PMinSize;
            hints->width = width_;
            hints->height = height_;
            hints->min_width = 320;
            hints->min_height = 240;
            XSetWMNormalHints(dpy_, win_, hints);
            XFree(hints);
        }
        Bool supported = False;
        XkbSetDetectableAutoRepeat(dpy_, True, &supported);
        XMapWindow(dpy_, win_);
        // Wait until the window is on screen, so that input and pixels reach it.
        XEvent ev;
        do {
            XWindowEvent(dpy_, win_, StructureNotifyMask, &ev);
        } while (ev.type != MapNotify);
        visual_ = DefaultVisual(dpy_, screen);
        depth_ = DefaultDepth(dpy_, screen);
        gc_ = XCreateGC(dpy_, win_, 0, nullptr);
        OpenInputMethod();
        return true;
    }

    // Copies the damaged rectangles of the desktop surface into the X window.
    void Show(cairo_surface_t* surface, const cairo_region_t* damage) override {
        surface_ = surface;
        cairo_surface_flush(surface);
        int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        // The surface's pixels are 0x00RRGGBB words: the X image can use them
        // directly when the server's format is the same.
        XImage* img = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                   reinterpret_cast<char*>(data), static_cast<unsigned>(sw),
                                   static_cast<unsigned>(sh), 32, stride);
        if (!img) return;
        bool direct = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 &&
                      img->green_mask == 0xFF00 && img->blue_mask == 0xFF &&
                      img->byte_order == (IsLittleEndian() ? LSBFirst : MSBFirst);
        for (int i = 0, n = cairo_region_num_rectangles(damage); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(damage, i, &r);
            int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
            int x1 = std::min(r.x + r.width, sw), y1 = std::min(r.y + r.height, sh);
            if (x0 >= x1 || y0 >= y1) continue;
            if (direct) {
                XPutImage(dpy_, win_, gc_, img, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                          static_cast<unsigned>(y1 - y0));
            } else {
                PutConverted(data, stride, x0, y0, x1, y1);
            }
        }
        img->data = nullptr;   // the surface's, not the image's
        XDestroyImage(img);
        XFlush(dpy_);
    }

    void Pump() override {
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            // The input method takes the keys of a dead-key or compose
            // sequence until it has the character.
            if (XFilterEvent(&ev, None)) continue;
            Handle(ev);
        }
    }

    bool Wait(int timeoutMs) override {
        XFlush(dpy_);
        if (XPending(dpy_)) {
            Pump();
            return true;
        }
        pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
        int r = poll(&pfd, 1, timeoutMs);
        if (r < 0) return true;   // interrupted: the caller looks again
        Pump();
        return r > 0;
    }

    void SetPointerShape(LONG sptr) override {
        unsigned shape = XCursorFor(sptr);
        auto it = cursors_.find(shape);
        Cursor c = it != cursors_.end() ? it->second : (cursors_[shape] = XCreateFontCursor(dpy_, shape));
        XDefineCursor(dpy_, win_, c);
        XFlush(dpy_);
    }

    bool WarpPointer(LONG x, LONG y) override {
        XWarpPointer(dpy_, None, win_, 0, 0, 0, 0, x, height_ - 1 - y);
        XFlush(dpy_);
        return true;
    }

    DisplayKind Kind() const override { return DisplayKind::X11; }

    // The pointer's events come to the desktop's window wherever the pointer
    // is, as long as a window of the program holds the capture.  A grab the
    // server refuses (another client holds one) leaves the implicit grab of
    // a held button, which covers the common drag.
    void GrabPointer(bool grab) override {
        if (grab)
            XGrabPointer(dpy_, win_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
        else
            XUngrabPointer(dpy_, CurrentTime);
        XFlush(dpy_);
    }

    // The root window as the server has it, once it has carried out every
    // request sent so far (the last Show's pixels among them).
    cairo_surface_t* CaptureScreen() override {
        XSync(dpy_, False);
        int screen = DefaultScreen(dpy_);
        int w = DisplayWidth(dpy_, screen), h = DisplayHeight(dpy_, screen);
        XImage* img = XGetImage(dpy_, RootWindow(dpy_, screen), 0, 0, static_cast<unsigned>(w),
                                static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!img) return nullptr;
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
            XDestroyImage(img);
            cairo_surface_destroy(out);
            return nullptr;
        }
        unsigned char* data = cairo_image_surface_get_data(out);
        int stride = cairo_image_surface_get_stride(out);
        const unsigned long masks[3] = {img->red_mask, img->green_mask, img->blue_mask};
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                unsigned long pixel = XGetPixel(img, x, y);
                uint32_t rgb = 0;
                for (unsigned long mask : masks) rgb = (rgb << 8) | Channel(pixel, mask);
                row[x] = rgb;
            }
        }
        XDestroyImage(img);
        cairo_surface_mark_dirty(out);
        return out;
    }

    void SetClipboardOwner(ClipboardSource* source) override {
        source_ = source;
        XSetSelectionOwner(dpy_, clipboard_, source ? win_ : None, lastTime_);
        // The server ignores a claim dated before the selection's last change,
        // which a release dated by the server's own clock may have made later
        // than the last input we saw; claim it then at the server's time.
        if (source && XGetSelectionOwner(dpy_, clipboard_) != win_)
            XSetSelectionOwner(dpy_, clipboard_, win_, CurrentTime);
        XFlush(dpy_);
    }

    bool ForeignClipboardOwner() override {
        ::Window owner = XGetSelectionOwner(dpy_, clipboard_);
        return owner != None && owner != win_;
    }

    bool FetchClipboardText(std::string* text) override {
        if (!ForeignClipboardOwner()) return false;
        for (Atom target : {utf8_, static_cast<Atom>(XA_STRING)}) {
            std::string bytes;
            if (!Convert(target, &bytes)) continue;
            *text = target == utf8_ ? bytes : Latin1ToUtf8(bytes);
            return true;
        }
        return false;
    }

private:
    // ---- Clipboard -------------------------------------------------------------------

    // Asks the owner of CLIPBOARD for its data as target, into our property;
    // reads it, in pieces when the owner sends it incrementally.
    bool Convert(Atom target, std::string* out) {
        XDeleteProperty(dpy_, win_, transfer_);
        XConvertSelection(dpy_, clipboard_, target, transfer_, win_, lastTime_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        XEvent ev;
        if (!WaitFor(deadline, [this](XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == win_ &&
                       e.xselection.selection == clipboard_;
            }, &ev))
            return false;
        if (ev.xselection.property == None) return false;
        Atom type = None;
        if (!TakeProperty(out, &type)) return false;
        if (type != incr_) return true;
        out->clear();
        for (;;) {   // each piece arrives as a new value of the property; an empty one ends
            if (!WaitFor(deadline, [this](XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == win_ &&
                           e.xproperty.atom == transfer_ && e.xproperty.state == PropertyNewValue;
                }, &ev))
                return false;
            std::string piece;
            if (!TakeProperty(&piece, &type)) return false;
            if (piece.empty()) return true;
            out->append(piece);
            // A long text takes many pieces: each may take its own second.
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
    }

    // Reads and deletes our transfer property.
    bool TakeProperty(std::string* out, Atom* type) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, win_, transfer_, 0, LONG_MAX / 4, True, AnyPropertyType, type,
                               &format, &count, &after, &data) != Success)
            return false;
        size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        out->assign(reinterpret_cast<const char*>(data), data ? count * unit : 0);
        if (data) XFree(data);
        return true;
    }

    // Waits until an event that match accepts arrives, handling the others as
    // usual; false at the deadline.
    template <typename Match>
    bool WaitFor(std::chrono::steady_clock::time_point deadline, Match match, XEvent* got) {
        for (;;) {
            while (XPending(dpy_)) {
                XNextEvent(dpy_, got);
                if (XFilterEvent(got, None)) continue;
                if (match(*got)) return true;
                Handle(*got);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&pfd, 1, static_cast<int>(left));
        }
    }

    static std::string Latin1ToUtf8(const std::string& bytes) {
        std::string out;
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else {
                out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return out;
    }

    static std::string Utf8ToLatin1(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size() && c <= 0xC3) {
                out.push_back(static_cast<char>(((c & 0x03) << 6) | (text[++i] & 0x3F)));
            } else if ((c & 0xC0) != 0x80) {
                out.push_back('?');   // a character Latin-1 lacks
            }
        }
        return out;
    }

    // ---- Sending in pieces (INCR) ----------------------------------------------------
    // Text larger than one request is sent as the INCR protocol has it: the
    // property first holds type INCR and the size; each time the requestor
    // deletes it, the next piece goes in; an empty piece ends the transfer.
    // A requestor that goes away or stops taking pieces for a while is
    // forgotten.

    struct IncrTransfer {
        ::Window requestor;
        Atom property;
        Atom type;
        std::string text;
        size_t sent = 0;
        bool done = false;            // the empty piece went in
        std::chrono::steady_clock::time_point last;   // the requestor's last deletion
    };

    // The largest piece one request carries, with room for the request's own fields.
    size_t MaxPiece() {
        long limit = XExtendedMaxRequestSize(dpy_);
        if (limit == 0) limit = XMaxRequestSize(dpy_);
        long bytes = (limit - 64) * 4;
        return static_cast<size_t>(std::clamp<long>(bytes, 4096, 256 * 1024));
    }

    void StartIncr(::Window requestor, Atom property, Atom type, std::string text) {
        DropStaleIncr();
        // The requestor's property deletions are what move the transfer on.
        XSelectInput(dpy_, requestor, PropertyChangeMask);
        long size = static_cast<long>(text.size());
        XChangeProperty(dpy_, requestor, property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        incr_transfers_.push_back(
            IncrTransfer{requestor, property, type, std::move(text), 0, false, std::chrono::steady_clock::now()});
    }

    void ContinueIncr(::Window requestor, Atom property) {
        for (auto it = incr_transfers_.begin(); it != incr_transfers_.end(); ++it) {
            if (it->requestor != requestor || it->property != property) continue;
            if (it->done) {
                incr_transfers_.erase(it);
                if (!IncrTo(requestor)) XSelectInput(dpy_, requestor, NoEventMask);
                return;
            }
            size_t n = std::min(MaxPiece(), it->text.size() - it->sent);
            XChangeProperty(dpy_, requestor, property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->text.data() + it->sent), static_cast<int>(n));
            it->sent += n;
            it->done = n == 0;
            it->last = std::chrono::steady_clock::now();
            XFlush(dpy_);
            return;
        }
    }

    bool IncrTo(::Window requestor) const {
        for (const IncrTransfer& t : incr_transfers_)
            if (t.requestor == requestor) return true;
        return false;
    }

    void DropStaleIncr() {
        auto now = std::chrono::steady_clock::now();
        incr_transfers_.erase(std::remove_if(incr_transfers_.begin(), incr_transfers_.end(),
                                             [now](const IncrTransfer& t) {
                                                 return now - t.last > std::chrono::seconds(10);
                                             }),
                              incr_transfers_.end());
    }

    // Another program asks for the clipboard's data.
    void AnswerSelectionRequest(const XSelectionRequestEvent& req) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = dpy_;
        reply.requestor = req.requestor;
        reply.selection = req.selection;
        reply.target = req.target;
        reply.time = req.time;
        reply.property = None;
        Atom property = req.property != None ? req.property : req.target;   // old clients name none
        std::string text;
        if (req.selection == clipboard_ && source_) {
            if (req.target == targets_) {
                Atom offered[] = {targets_, utf8_, plainUtf8_, text_, XA_STRING};
                XChangeProperty(dpy_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(offered), 5);
                reply.property = property;
            } else if ((req.target == utf8_ || req.target == plainUtf8_ || req.target == text_ ||
                        req.target == XA_STRING) &&
                       source_->ClipboardText(&text)) {
                if (req.target == XA_STRING) text = Utf8ToLatin1(text);
                Atom type = req.target == XA_STRING ? XA_STRING : req.target == text_ ? utf8_ : req.target;
                if (text.size() <= MaxPiece()) {
                    XChangeProperty(dpy_, req.requestor, property, type, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
                } else {
                    StartIncr(req.requestor, property, type, std::move(text));
                }
                reply.property = property;
            }
        }
        XSendEvent(dpy_, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy_);
    }

    LONG FlipY(int y) const { return height_ - 1 - y; }

    static bool IsLittleEndian() {
        const uint16_t one = 1;
        return *reinterpret_cast<const unsigned char*>(&one) == 1;
    }

    // For a server whose pixel format differs: each pixel through XPutPixel.
    void PutConverted(const unsigned char* data, int stride, int x0, int y0, int x1, int y1) {
        unsigned w = static_cast<unsigned>(x1 - x0), h = static_cast<unsigned>(y1 - y0);
        XImage* img = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                                   w, h, 32, 0);
        if (!img) return;
        img->data = static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * h));
        if (!img->data) {
            XDestroyImage(img);
            return;
        }
        auto scale = [](unsigned long v, unsigned long mask) {
            if (!mask) return 0ul;
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            unsigned long max = mask >> shift;
            return ((v * max + 127) / 255) << shift;
        };
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                uint32_t px = *reinterpret_cast<const uint32_t*>(data + (y0 + y) * stride + (x0 + x) * 4);
                unsigned long v = scale((px >> 16) & 255, visual_->red_mask) |
                                  scale((px >> 8) & 255, visual_->green_mask) |
                                  scale(px & 255, visual_->blue_mask);
                XPutPixel(img, static_cast<int>(x), static_cast<int>(y), v);
            }
        XPutImage(dpy_, win_, gc_, img, 0, 0, x0, y0, w, h);
        XDestroyImage(img);   // frees the buffer too
    }

    void Handle(XEvent& ev) {
        switch (ev.type) {
        case KeyPress:
        case KeyRelease:
            lastTime_ = ev.xkey.time;
            HandleKey(ev.xkey);
            break;
        case ButtonPress:
        case ButtonRelease: {
            lastTime_ = ev.xbutton.time;
            // Buttons 4 and 5 are the wheel's notches up and down, 6 and 7
            // left and right; each notch comes as a press and a release.
            if (ev.xbutton.button >= 4 && ev.xbutton.button <= 7) {
                if (ev.type == ButtonPress) {
                    unsigned b = ev.xbutton.button;
                    sink_->OnWheel(b == 4 || b == 6 ? 1 : -1, b >= 6, ev.xbutton.x, FlipY(ev.xbutton.y),
                                   static_cast<ULONG>(ev.xbutton.time));
                }
                break;
            }
            int b = OurButton(ev.xbutton.button);
            if (b)
                sink_->OnButton(b, ev.type == ButtonPress, ev.xbutton.x, FlipY(ev.xbutton.y),
                                static_cast<ULONG>(ev.xbutton.time));
            break;
        }
        case MotionNotify:
            sink_->OnMouseMove(ev.xmotion.x, FlipY(ev.xmotion.y), static_cast<ULONG>(ev.xmotion.time));
            break;
        case Expose: {
            if (!surface_) break;
            cairo_rectangle_int_t r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height};
            cairo_region_t* reg = cairo_region_create_rectangle(&r);
            Show(surface_, reg);
            cairo_region_destroy(reg);
            break;
        }
        case ConfigureNotify:
            if (ev.xconfigure.width != width_ || ev.xconfigure.height != height_) {
                width_ = ev.xconfigure.width;
                height_ = ev.xconfigure.height;
                surface_ = nullptr;   // replaced by the resize
                sink_->OnResize(width_, height_);
            }
            break;
        case PropertyNotify:
            if (ev.xproperty.state == PropertyDelete) ContinueIncr(ev.xproperty.window, ev.xproperty.atom);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&ev.xmapping);
            break;
        case ClientMessage:
            if (static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete_) sink_->OnCloseRequest();
            break;
        case SelectionRequest: AnswerSelectionRequest(ev.xselectionrequest); break;
        case SelectionClear:
            // A clear that was queued before the program took the selection
            // again (emptying and refilling the clipboard) is stale: only a
            // clear while another client owns it loses the clipboard.
            if (ev.xselectionclear.selection == clipboard_ && source_ &&
                XGetSelectionOwner(dpy_, clipboard_) != win_) {
                ClipboardSource* lost = source_;
                source_ = nullptr;
                lost->ClipboardLost();
            }
            break;
        default: break;
        }
    }

    // The input method turns dead keys and compose sequences (the
    // keyboard layout's and the locale's Compose table) into characters.  It
    // is opened in a UTF-8 character type, which the program's own locale
    // need not be: the locale is set back afterwards, and the input method
    // keeps what it read.  Without one (no such locale, no method), keys
    // give the characters of their keysyms as before.
    void OpenInputMethod() {
        const char* current = setlocale(LC_CTYPE, nullptr);
        std::string saved = current ? current : "C";
        bool utf8 = saved.find("UTF-8") != std::string::npos || saved.find("utf8") != std::string::npos;
        if (!utf8 && !setlocale(LC_CTYPE, "C.UTF-8")) return;
        if (XSupportsLocale()) {
            XSetLocaleModifiers("");
            im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
            if (!im_) {
                XSetLocaleModifiers("@im=none");
                im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
            }
            if (im_)
                ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, win_,
                                XNFocusWindow, win_, nullptr);
            if (ic_) XSetICFocus(ic_);
        }
        if (!utf8) setlocale(LC_CTYPE, saved.c_str());
    }

    // The virtual key of a keysym (0 for none).
    static USHORT VirtualKey(KeySym sym, uint32_t* ch) {
        for (const auto& k : kKeys)
            if (k.sym == sym) {
                *ch = k.ch;
                return k.vk;
            }
        if (sym >= XK_F1 && sym <= XK_F24) return static_cast<USHORT>(VK_F1 + (sym - XK_F1));
        return 0;
    }

    void HandleKey(XKeyEvent& key) {
        unsigned scan = key.keycode >= 8 ? key.keycode - 8 : 0;
        ULONG time = static_cast<ULONG>(key.time);
        bool down = key.type == KeyPress;
        // Typing without Ctrl or Alt goes through the input method, which
        // may give a composed character (or several) for this key.
        if (ic_ && down && !(key.state & (ControlMask | Mod1Mask))) {
            char buf[64];
            KeySym sym = NoSymbol;
            Status status = 0;
            int n = Xutf8LookupString(ic_, &key, buf, sizeof buf - 1, &sym, &status);
            uint32_t ch = 0;
            USHORT vk = (status == XLookupKeySym || status == XLookupBoth) ? VirtualKey(sym, &ch) : 0;
            if (vk) {
                sink_->OnKey(vk, ch, true, scan, time);
                return;
            }
            if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
                std::u32string chars = pm::DecodeUtf8(std::string_view(buf, static_cast<size_t>(n)));
                for (size_t i = 0; i < chars.size(); ++i) {
                    if (chars[i] < 0x20 || chars[i] == 0x7F) continue;
                    // The first belongs to the key (its release ends it);
                    // any more come as keys of their own.
                    if (i == 0) {
                        sink_->OnKey(0, chars[i], true, scan, time);
                    } else {
                        sink_->OnKey(0, chars[i], true, 0, time);
                        sink_->OnKey(0, chars[i], false, 0, time);
                    }
                }
                return;
            }
            if (status == XLookupNone) return;   // inside a sequence
        }
        // The character as typed without Ctrl and Alt: Ctrl+"=" reports "=".
        XKeyEvent plain = key;
        plain.state &= ~(ControlMask | Mod1Mask);
        char buf[8];
        KeySym sym = NoSymbol;
        XLookupString(&plain, buf, sizeof buf, &sym, nullptr);
        uint32_t ch = 0;
        USHORT vk = VirtualKey(sym, &ch);
        if (!vk) ch = KeysymChar(sym);
        if (vk == 0 && ch == 0) return;
        sink_->OnKey(vk, ch, down, scan, time);
    }


    ::Display* dpy_ = nullptr;
    XIM im_ = nullptr;             // the input method and its context (dead keys, compose)
    XIC ic_ = nullptr;
    ::Window win_ = 0;
    Atom wmDelete_ = 0;
    int width_ = 0, height_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    GC gc_ = nullptr;
    cairo_surface_t* surface_ = nullptr;   // the desktop surface last shown
    DisplaySink* sink_ = nullptr;
    std::map<unsigned, Cursor> cursors_;
    // The clipboard shared with other programs.
    Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, text_ = 0, plainUtf8_ = 0, incr_ = 0;
    Atom transfer_ = 0;            // our property that receives another program's data
    Time lastTime_ = CurrentTime;  // server time of the last input, for selection calls
    ClipboardSource* source_ = nullptr;   // while we own CLIPBOARD
    std::vector<IncrTransfer> incr_transfers_;   // texts being sent in pieces
};

} // namespace

std::unique_ptr<Display> MakeX11Display() { return std::make_unique<X11Display>(); }

} // namespace pm::detail
