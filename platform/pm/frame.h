// Frame windows: the window around a client that carries its frame controls
// (title bar, system menu, minimize and maximize buttons, menu bar, scroll
// bars), its border, and the standard frame-and-client creation call.
// Layer: platform/pm.
//
// A frame finds its frame controls among its children by their ids (FID_*)
// whenever it lays them out, so an application may add, replace or move
// them (a menu bar moved from frame to frame) and then send WM_UPDATEFRAME.
// The layout goes through messages the frame sends to itself, so that a
// subclass can add controls of its own (a toolbar, a status bar):
//
//   WM_QUERYFRAMECTLCOUNT  reply: the number of frame controls, the client
//                          included.
//   WM_FORMATFRAME         mp1 an SWP array with room for that many entries,
//                          mp2 a RECTL* (may be null) that receives the
//                          client's rectangle; the frame fills one entry per
//                          control, the client's last, and replies the
//                          number filled.  The frame applies the entries
//                          with SetMultWindowPos.
//   WM_CALCFRAMERECT       mp1 a RECTL* in the frame's parent; mp2 TRUE: it
//                          is the frame's rectangle and becomes the client's,
//                          FALSE: it is the client's and becomes the frame's.
//                          Reply TRUE.
//   WM_UPDATEFRAME         mp1 FCF_* of the controls that changed: the frame
//                          lays its controls out again.  Reply TRUE.
//
// A frame passes WM_ACTIVATE, WM_COMMAND, WM_CONTROL, WM_HELP, WM_VSCROLL, WM_HSCROLL and
// the menu notifications on to its client, sends WM_CLOSE on to its client
// (whose reply it returns: non-zero refuses), turns the system commands
// (WM_SYSCOMMAND SC_*) into closing, minimizing, maximizing and restoring,
// and gives the focus to its client when it receives it itself.
//
// Frames inside a client window (document windows) are activated, maximized
// within that client and minimized to icon slots along its bottom edge.
// Frames of the desktop owned by another frame stay above their owner, and
// are hidden while their owner is minimized.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"

// ---- Frame creation flags (FRAMECDATA, CreateStdWindow) -------------------
constexpr ULONG FCF_SIZEBORDER = 0x00000001;
constexpr ULONG FCF_DLGBORDER = 0x00000002;
constexpr ULONG FCF_BORDER = 0x00000004;
constexpr ULONG FCF_TITLEBAR = 0x00000010;
constexpr ULONG FCF_SYSMENU = 0x00000020;
constexpr ULONG FCF_MINBUTTON = 0x00000040;
constexpr ULONG FCF_MAXBUTTON = 0x00000080;
constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
constexpr ULONG FCF_MENU = 0x00000100;        // the menu resource of the frame's resource id
constexpr ULONG FCF_VERTSCROLL = 0x00000200;
constexpr ULONG FCF_HORZSCROLL = 0x00000400;
constexpr ULONG FCF_ICON = 0x00001000;        // the pointer resource of the resource id as icon
constexpr ULONG FCF_ACCELTABLE = 0x00002000;  // the accelerator table of the resource id
constexpr ULONG FCF_SHELLPOSITION = 0x00004000;  // the system chooses position and size
constexpr ULONG FCF_TASKLIST = 0x00008000;    // accepted; there is no task list
constexpr ULONG FCF_NOBYTEALIGN = 0x00010000; // accepted; nothing is byte-aligned here
constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00020000;  // accepted; owned frames never move with their owner
constexpr ULONG FCF_AUTOICON = 0x00040000;    // accepted
constexpr ULONG FCF_STANDARD = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                               FCF_MINMAX | FCF_ICON | FCF_ACCELTABLE | FCF_SHELLPOSITION |
                               FCF_TASKLIST;

// ---- Frame styles (low half of the window style) ----------------------------
constexpr ULONG FS_SIZEBORDER = 0x0001;   // a border the user drags to size the frame
constexpr ULONG FS_DLGBORDER = 0x0002;    // a dialog's thicker fixed border
constexpr ULONG FS_BORDER = 0x0004;       // a thin fixed border
constexpr ULONG FS_NOMOVE = 0x0008;       // the title bar does not move the frame
constexpr ULONG FS_ICON = 0x0010;
constexpr ULONG FS_ACCELTABLE = 0x0020;
constexpr ULONG FS_SHELLPOSITION = 0x0040;
constexpr ULONG FS_TASKLIST = 0x0080;
constexpr ULONG FS_NOBYTEALIGN = 0x0100;
constexpr ULONG FS_NOMOVEWITHOWNER = 0x0200;
constexpr ULONG FS_AUTOICON = 0x0400;
constexpr ULONG FS_SYSMODAL = 0x0800;

// ---- Frame-control ids --------------------------------------------------------
constexpr ULONG FID_CLIENT = 0xFF01;
constexpr ULONG FID_TITLEBAR = 0xFF02;
constexpr ULONG FID_SYSMENU = 0xFF03;
constexpr ULONG FID_MINMAX = 0xFF04;
constexpr ULONG FID_MENU = 0xFF05;
constexpr ULONG FID_VERTSCROLL = 0xFF06;
constexpr ULONG FID_HORZSCROLL = 0xFF07;

// ---- Window words of a frame ----------------------------------------------------
// Words 0 and 1 are the application's (it keeps its window object there);
// the minimized position is the frame's: -1 (as a LONG) until the frame was
// minimized somewhere, and set to -1 again to let it choose an icon slot.
constexpr LONG QWP_FRAMEUSER = 0;
constexpr LONG QWS_XMINIMIZE = 2;
constexpr LONG QWS_YMINIMIZE = 3;
constexpr ULONG FRAME_WORDS = 4;

// ---- System commands (WM_SYSCOMMAND mp1, low short; mp2 (CMDSRC_*, mouse)) ----
constexpr USHORT SC_RESTORE = 0xFE01;
constexpr USHORT SC_MINIMIZE = 0xFE02;
constexpr USHORT SC_MAXIMIZE = 0xFE03;
constexpr USHORT SC_CLOSE = 0xFE04;       // posts WM_CLOSE to the client (to the frame without one)
constexpr USHORT SC_MOVE = 0xFE05;
constexpr USHORT SC_SIZE = 0xFE06;
constexpr USHORT SC_APPMENU = 0xFE07;     // menu mode on the menu bar; mp1 high short: a mnemonic to open
constexpr USHORT SC_SYSMENU = 0xFE08;     // opens the system menu
constexpr USHORT SC_NEXTWINDOW = 0xFE09;  // activates the sibling frame at the bottom (Ctrl+F6 cycles through them)
constexpr USHORT SC_NEXTFRAME = 0xFE0A;   // activates the next of a frame's secondary frames, or the frame (Alt+F6)

// ---- Messages of the frame and its controls -----------------------------------------
constexpr ULONG WM_QUERYICON = PM_BLOCK_FRAME + 0;   // reply: the icon given with WM_SETICON
// mp1 TF_*: the frame follows the mouse until the button is released.
constexpr ULONG WM_TRACKFRAME = PM_BLOCK_FRAME + 1;
constexpr ULONG TBM_SETHILITE = PM_BLOCK_FRAME + 16;   // title bar: mp1 TRUE shows it active
constexpr ULONG TBM_QUERYHILITE = PM_BLOCK_FRAME + 17;

// What WM_TRACKFRAME moves: the whole frame, or edges of it.
constexpr ULONG TF_LEFT = 0x0001;
constexpr ULONG TF_TOP = 0x0002;
constexpr ULONG TF_RIGHT = 0x0004;
constexpr ULONG TF_BOTTOM = 0x0008;
constexpr ULONG TF_MOVE = 0x000F;

// Styles of the minimize-and-maximize control (FID_MINMAX).
constexpr ULONG MMS_MINBUTTON = 0x0001;
constexpr ULONG MMS_MAXBUTTON = 0x0002;

// Class names of the frame controls that have no public class of their own.
constexpr const char* WC_MINMAX = "MinMax";

// Control data of a frame created with CreateWindow(WC_FRAME, ...); a
// smaller cb refuses the creation.
struct FRAMECDATA {
    USHORT cb;               // sizeof(FRAMECDATA)
    ULONG flCreateFlags;     // FCF_*
    HMODULE hmodResources;   // where the menu, accelerator table and icon are found
    ULONG idResources;       // their resource id
};

namespace pm {

// Creates a frame and, when clientClass is given, its client (id FID_CLIENT,
// owned by the frame, style clientStyle): the frame has the id resId, the
// title, frameStyle (WS_VISIBLE shows it once it is complete) and the frame
// controls createFlags asks for; FCF_MENU and FCF_ACCELTABLE load the menu
// and accelerator table resId of module and fail the creation when they are
// missing (an icon that is missing is only left out).  A frame inside a
// window is owned by that window; a frame of the desktop by nobody.  With
// FCF_SHELLPOSITION the frame gets a cascaded position and a size of its
// own; otherwise it has size 0 until the caller places it.  *client receives
// the client (0 without one).  0 on failure, with the error recorded.
HWND CreateStdWindow(HWND parent, ULONG frameStyle, ULONG createFlags, const char* clientClass,
                     const char* title, ULONG clientStyle, HMODULE module, ULONG resId,
                     HWND* client);

// The frame window procedure, for dialog procedures and frame subclasses
// that pass on what they do not handle.
MRESULT DefFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The frame's border width (x) and height (y) in pixels for its style.
POINTL QueryFrameBorder(HWND frame);

// The icon of a frame from FCF_ICON (null when it has none).
const ImageResource* QueryFrameIcon(HWND frame);

// Register WC_FRAME, WC_TITLEBAR and WC_MINMAX with their style names
// (stdclasses.cpp).
BOOL RegisterFrameClass(HAB hab);
BOOL RegisterTitleBarClass(HAB hab);
BOOL RegisterMinMaxClass(HAB hab);

} // namespace pm
