// The standard file dialog: choosing a file to open or a name to save
// under, with the directories to move through, the files of the current
// directory that match a pattern, and a file-name field.  Layer:
// platform/pm.
//
// The initial name (FILEDLG::fullFile) may carry a directory part, absolute
// or relative to the current directory, and ends in a pattern ("*.TBY") or a
// name ("DB3.TBY"); a name shows the files of its extension ("*.TBY").
// Patterns know "*" and "?" and match without regard to case.
//
// What is typed into the field is taken as the user typed it: a name or a
// path, relative to the directory shown or absolute, with blanks, any
// characters, of any length, "/" or "\" between directories.  A pattern
// changes the listing; a directory that exists is entered; anything else
// is the result, whether or not such a file exists yet, and whether or not
// its directory does (the program creates what it needs); a name with "*"
// or "?" is a pattern unless a file of just that name exists.  The result is
// the path with "/" between its parts, made absolute; nothing else of it is
// changed (no case, no extension, no blanks).
#pragma once

#include <string>

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// Dialog styles (FILEDLG::fl).
constexpr ULONG FDS_OPEN_DIALOG = 0x0001;    // "Open" (the default)
constexpr ULONG FDS_SAVEAS_DIALOG = 0x0002;  // "Save As"
constexpr ULONG FDS_CENTER = 0x0004;         // centred over its owner (every file dialog is)

// What the dialog is asked and what it answers.
struct FILEDLG {
    ULONG fl = FDS_OPEN_DIALOG | FDS_CENTER;
    std::string title;       // empty: "Open" or "Save As"
    std::string okButton;    // empty: "~OK"
    std::string fullFile;    // in: the initial name or pattern; out: the chosen path
    ULONG lReturn = 0;       // out: DID_OK or DID_CANCEL
};

// Dialog item ids, for the responder of tests and scripts.
constexpr ULONG DID_FILENAME_ED = 101;     // the file-name field
constexpr ULONG DID_DIRECTORY_TXT = 102;   // the directory shown
constexpr ULONG DID_DIRECTORY_LB = 103;    // its directories (".." first, except at the root)
constexpr ULONG DID_FILES_LB = 104;        // its files that match the pattern
constexpr ULONG DID_FILEDLG = 0xF00;       // the dialog's own id

namespace pm {

// Shows the dialog modally (parent HWND_DESKTOP, owned by owner) and fills
// in fd->lReturn and, for DID_OK, fd->fullFile.  FALSE when the dialog
// could not be shown (fd->lReturn is DID_ERROR then).
BOOL FileDlg(HWND parent, HWND owner, FILEDLG* fd);

} // namespace pm
