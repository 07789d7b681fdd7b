// The X11 display: the desktop shown in one X window.  X keyboard, mouse,
// expose, resize and close events become the window system's raw input,
// repaints of the X window and desktop resizes.  One thread: the window
// system waits on the X connection's file descriptor when its queue is empty.
// Layer: platform/pm; calls Xlib.
#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <algorithm>
#include <map>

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
    default: return 0;   // wheel and extra buttons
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

class X11Display : public Display {
public:
    ~X11Display() override {
        if (dpy_) {
            if (gc_) XFreeGC(dpy_, gc_);
            for (auto& [shape, cursor] : cursors_) XFreeCursor(dpy_, cursor);
            if (win_) XDestroyWindow(dpy_, win_);
            XCloseDisplay(dpy_);
        }
    }

    bool Open(const std::string& name, int width, int height, DisplaySink* sink) override {
        sink_ = sink;
        dpy_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!dpy_) return false;
        width_ = width;
        height_ = height;
        int screen = DefaultScreen(dpy_);
        win_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, width, height, 0,
                                   BlackPixel(dpy_, screen), BlackPixel(dpy_, screen));
        XStoreName(dpy_, win_, "Tabulyst");
        XSelectInput(dpy_, win_,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         PointerMotionMask | ExposureMask | StructureNotifyMask);
        wmDelete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy_, win_, &wmDelete_, 1);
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

private:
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
        case KeyRelease: HandleKey(ev.xkey); break;
        case ButtonPress:
        case ButtonRelease: {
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
        case ClientMessage:
            if (static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete_) sink_->OnCloseRequest();
            break;
        default: break;
        }
    }

    void HandleKey(XKeyEvent& key) {
        // The character as typed without Ctrl and Alt: Ctrl+"=" reports "=".
        XKeyEvent plain = key;
        plain.state &= ~(ControlMask | Mod1Mask);
        char buf[8];
        KeySym sym = NoSymbol;
        XLookupString(&plain, buf, sizeof buf, &sym, nullptr);
        USHORT vk = 0;
        uint32_t ch = 0;
        bool known = false;
        for (const auto& k : kKeys)
            if (k.sym == sym) {
                vk = k.vk;
                ch = k.ch;
                known = true;
                break;
            }
        if (!known) {
            if (sym >= XK_F1 && sym <= XK_F24) vk = static_cast<USHORT>(VK_F1 + (sym - XK_F1));
            else ch = KeysymChar(sym);
        }
        if (vk == 0 && ch == 0) return;
        sink_->OnKey(vk, ch, key.type == KeyPress, key.keycode >= 8 ? key.keycode - 8 : 0,
                     static_cast<ULONG>(key.time));
    }

    ::Display* dpy_ = nullptr;
    ::Window win_ = 0;
    Atom wmDelete_ = 0;
    int width_ = 0, height_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    GC gc_ = nullptr;
    cairo_surface_t* surface_ = nullptr;   // the desktop surface last shown
    DisplaySink* sink_ = nullptr;
    std::map<unsigned, Cursor> cursors_;
};

} // namespace

std::unique_ptr<Display> MakeX11Display() { return std::make_unique<X11Display>(); }

} // namespace pm::detail
