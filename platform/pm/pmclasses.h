// The standard window classes: their names, the blocks of message numbers
// each class's messages take, the table of style names that dialog templates
// use, and the start-up registration of them all.  Layer: platform/pm.
//
// Each standard control lives in a file of its own with its own header that
// defines its messages (within its block below), its styles (low half of the
// window style) and notification codes, and registers its class and its
// style names in one function that RegisterStandardClasses calls.
#pragma once

#include <utility>
#include <vector>

#include "platform/pm/pmtypes.h"

// Class names of the standard window classes.
constexpr const char* WC_FRAME = "Frame";
constexpr const char* WC_TITLEBAR = "TitleBar";
constexpr const char* WC_MENU = "Menu";
constexpr const char* WC_STATIC = "Static";
constexpr const char* WC_BUTTON = "Button";
constexpr const char* WC_ENTRYFIELD = "EntryField";
constexpr const char* WC_SCROLLBAR = "ScrollBar";
constexpr const char* WC_LISTBOX = "ListBox";
constexpr const char* WC_COMBOBOX = "ComboBox";
constexpr const char* WC_MLE = "MultiLineEntry";
constexpr const char* WC_SPINBUTTON = "SpinButton";
constexpr const char* WC_NOTEBOOK = "Notebook";
constexpr const char* WC_VALUESET = "ValueSet";
constexpr const char* WC_CONTAINER = "Container";

// First message number of each class's block; a block holds 0x40 messages.
// Everything lies below WM_USER (0x1000).
constexpr ULONG PM_BLOCK_FRAME = 0x0200;      // WM_ frame and frame-control messages beyond pmmsg.h
constexpr ULONG PM_BLOCK_MENU = 0x0240;       // MM_
constexpr ULONG PM_BLOCK_BUTTON = 0x0280;     // BM_
constexpr ULONG PM_BLOCK_ENTRYFIELD = 0x02C0; // EM_
constexpr ULONG PM_BLOCK_SCROLLBAR = 0x0300;  // SBM_
constexpr ULONG PM_BLOCK_STATIC = 0x0340;     // SM_
constexpr ULONG PM_BLOCK_LISTBOX = 0x0380;    // LM_
constexpr ULONG PM_BLOCK_COMBOBOX = 0x03C0;   // CBM_
constexpr ULONG PM_BLOCK_MLE = 0x0400;        // MLM_
constexpr ULONG PM_BLOCK_SPINBUTTON = 0x0440; // SPBM_
constexpr ULONG PM_BLOCK_NOTEBOOK = 0x0480;   // BKM_
constexpr ULONG PM_BLOCK_VALUESET = 0x04C0;   // VM_
constexpr ULONG PM_BLOCK_CONTAINER = 0x0500;  // CM_
constexpr ULONG PM_BLOCK_DIALOG = 0x0540;     // DM_ and dialog-manager messages
constexpr ULONG PM_BLOCK_CLIPBOARD = 0x0580;  // clipboard-viewer and rendering messages
constexpr ULONG PM_BLOCK_HELP = 0x05C0;       // HM_
constexpr ULONG PM_BLOCK_FILEDLG = 0x0600;    // FDM_

namespace pm {

// A style name of a dialog template ("BS_DEFAULT", "ES_MARGIN", "WS_TABSTOP")
// and its value.  The same name may be registered by several classes only
// with the same value; names are looked up for the class of the control that
// uses them, then among the class-free names (window styles).
using StyleName = std::pair<const char*, ULONG>;

// Registers style names for a class (null: names valid for every class).
void RegisterStyleNames(const char* className, const std::vector<StyleName>& names);

// The value of a style name for a class; false when the name is unknown.
// A name not registered as given may also be written without its prefix, in
// any case ("default" for BS_DEFAULT, "tabstop" for WS_TABSTOP).
bool LookupStyleName(const char* className, const char* name, ULONG* value);

// Registers every standard class and their style names for the anchor block;
// Initialize calls it.  Each control's file provides one Register*Class
// function, listed in stdclasses.cpp.
BOOL RegisterStandardClasses(HAB hab);

} // namespace pm
