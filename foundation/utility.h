// Helpers of the foundation class library, one section per group of helpers.
// Layer: foundation.  Each section names the source file that implements it.
#pragma once

#include "foundation/datatype.h"
#include "platform/gpi/gpitypes.h"
#include "platform/pm/pmtypes.h"

// Drawing-layer types the helpers take by pointer (platform/gpi/gpi.h,
// gpifont.h); declared here so that this header stays free of cairo.
struct GPIPS;
using HPS = GPIPS*;
struct FONTMETRICS;
struct FONTFACE;

// ---------------------------------------------------------------------------
// Julian dates (utility_julian.cpp): calendar dates and times of day to and
// from the Julian day number plus fraction of the day that KVDATE holds.
// Day 2,451,545 is 1 January 2000; the proleptic Gregorian calendar holds
// throughout; a day has 8,640,000 hundredths of a second.

// The day number of a date.  A year, month or day below 1 is the clock's
// current one (os::Now); a year below 100 is in the current century (94 is
// 2094 while the clock is in the 2000s).  Impossible dates are not refused:
// the count runs on (30 February 2000 is 1 March 2000, month 13 of 2000 is
// January 2001).
long JulianFromYMD(long year, long month, long day);

// The date of a day number; each pointer may be null, and is then skipped.
void JulianToYMD(long julian, long* year, long* month, long* day);

// The fraction of the day of a time.  Each part is taken by its magnitude
// and wraps within its unit, never carrying into the next one ("25:00" is
// 1:00 of the same day).
double TimeFromHMSC(long hour, long minute, long second, long hundredth);

// The time of day of a date-time's fraction (counted from the midnight
// before it), rounded to the nearest hundredth so that a time reads back as
// it was set; a fraction within half a hundredth of the next midnight reads
// as 0:00:00.00.  All four pointers are required.
void TimeToHMSC(double datetime, long* hour, long* minute, long* second, long* hundredth);

// ---------------------------------------------------------------------------
// Record fields (utility_fields.cpp)
//
// A stored definition is a text record: a sequence of fields, each the edit
// text of a value followed by one byte 0xFF, so that each field is written
// and read back by its own value class.  The record holds no NUL, and a
// field's text never holds 0xFF (UTF-8 has none); nothing is escaped.  A
// field missing at the end of a record reads as an empty value.
// ---------------------------------------------------------------------------

// Appends the edit text of field (its ToEditString without a picture) and the
// separator 0xFF to rec; an empty value adds the separator alone.  810 when
// the text holds the byte 0xFF (it could not be read back as one field); 99
// out of memory.  rec is unchanged after a failure.
long AddFieldToRec(KVSTRING& rec, KVSTRING& field);

// Reads the field that starts at the 0-based byte pos of rec into field
// through the value's own Str setter (a KVNUMBER parses a number, a KVDATE a
// date) and moves pos past the field's separator.  At or past the end of the
// text (and for a negative pos) field is emptied, pos stays and the status is
// 0.  A last field without its separator is read up to the end of the text.
// Returns the setter's status.  rec is never changed.
long GetFieldFromRec(KVSTRING& rec, long& pos, KVSTRING& field);

// ---------------------------------------------------------------------------
// Drawing and fonts (utility_draw.cpp)
//
// Free functions every painting window uses.  They draw into the caller's
// presentation space in its coordinates (y upwards); rectangles have
// inclusive corners here; colours are colour indexes (CLR_*).  Each function
// that draws returns 0 or the error of its first failing step, recorded with
// its text and this module's location; nothing is drawn after a failing step.
// ---------------------------------------------------------------------------

// Border types of owner-drawn windows (any other value draws nothing).
constexpr long BORDER_NONE = 0;
constexpr long BORDER_PLAIN = 1;
constexpr long BORDER_RAISED = 2;
constexpr long BORDER_SUNKEN = 3;

// Tolerance of PointNearLine in pixels.
constexpr long LINE_HIT_TOLERANCE = 2;

void SetRect(RECTL* rect, long left, long bottom, long right, long top);
// left -= dx, bottom -= dy, right += dx, top += dy (negative values shrink).
void InflateRect(RECTL* rect, long dx, long dy);

// 1 when point lies on the segment from end1 to end2 within 2 pixels, else 0:
// inside the segment's box widened by 2 on every side, and at most 2 away
// along the axis that crosses the line more steeply (horizontally for lines
// steeper than 45 degrees, rising or falling, vertically for the others).
long PointNearLine(const POINTL* point, const POINTL* end1, const POINTL* end2);

// A line from the first point to the second in the current line attributes;
// the Color forms set the line colour first.
long DrawLine(HPS hps, long x1, long y1, long x2, long y2);
long DrawLinePts(HPS hps, const POINTL* p1, const POINTL* p2);
long DrawColorLine(HPS hps, long x1, long y1, long x2, long y2, long color);
long DrawColorLinePts(HPS hps, const POINTL* p1, const POINTL* p2, long color);

// The outline of the box between two corners; the Color forms set the line
// colour first.
long DrawBox(HPS hps, long x1, long y1, long x2, long y2);
long DrawBoxPts(HPS hps, const POINTL* p1, const POINTL* p2);
long DrawBoxRect(HPS hps, const RECTL* rect);
long DrawColorBox(HPS hps, long x1, long y1, long x2, long y2, long color);
long DrawColorBoxPts(HPS hps, const POINTL* p1, const POINTL* p2, long color);
long DrawColorBoxRect(HPS hps, const RECTL* rect, long color);

// The box filled with the current area colour and outlined in the current
// line colour; the Color forms set the area colour, then the line colour.
long FillBox(HPS hps, long x1, long y1, long x2, long y2);
long FillBoxPts(HPS hps, const POINTL* p1, const POINTL* p2);
long FillBoxRect(HPS hps, const RECTL* rect);
long FillColorBox(HPS hps, long x1, long y1, long x2, long y2, long lineColor, long areaColor);
long FillColorBoxPts(HPS hps, const POINTL* p1, const POINTL* p2, long lineColor, long areaColor);
long FillColorBoxRect(HPS hps, const RECTL* rect, long lineColor, long areaColor);

// Three-dimensional borders: the left and top edges in white and the bottom
// and right edges in dark grey (raised), or the other way round (sunken).
long DrawRaisedBorder(HPS hps, const RECTL* rect);
long DrawSunkenBorder(HPS hps, const RECTL* rect);
// BORDER_PLAIN: the outline in color; BORDER_RAISED, BORDER_SUNKEN: the
// borders above; other types draw nothing and return 0.
long DrawBorder(HPS hps, const RECTL* rect, long type, long color);
// The border, then the rectangle inside it (shrunk by 1) filled and outlined
// in color.
long DrawRaisedPanel(HPS hps, const RECTL* rect, long color);
long DrawSunkenPanel(HPS hps, const RECTL* rect, long color);
// Raised panels in one colour, the pixels DrawRaisedPanel gives drawing each
// of rects in turn (a later panel over an earlier one where they meet): on
// a space of pixels and in the overpainting mix, in three fills however many
// panels there are.  Leaves the colours and position as the last panel does.
long DrawRaisedPanels(HPS hps, const RECTL* rects, long count, long color);
// Faces of owner-drawn push buttons: a dark grey outline without its four
// corner pixels; the face raised in color inside it; pressed, a dark grey
// shadow along the inner left and top edges and the rest flat in color.
long DrawButtonOutline(HPS hps, const RECTL* rect);
long DrawButtonFace(HPS hps, const RECTL* rect, long color);
long DrawPressedButtonFace(HPS hps, const RECTL* rect, long color);

// The face name of a family at a weight (6 and above is bold) and slant:
// family, " Bold", " Italic", cut to the 31 bytes (whole characters) that a
// face name holds, into out (32 bytes).  Always 0.
long FontFaceName(const char* family, long weight, long italic, char* out);
// Creates an outline logical font of the face FontFaceName names, underlined
// when asked, under a local id not yet in use in the space, returned in
// *lcid.  The point size is not used (the character box gives the size).
long CreateOutlineFont(HPS hps, const char* family, long points, long weight, long italic,
                       long underscore, long* lcid);
// CreateOutlineFont, made the current font, with a character box of
// points * font resolution / 72 (whole units, x and y each) at the
// application object's font resolution (the space's own without one).
long SelectFont(HPS hps, const char* family, long points, long weight, long italic,
                long underscore);
// The metrics of the first outline font of that face into *metrics (zeroed
// first; left zero when there is none, status 0).  The point size is not used.
long FindOutlineFontMetrics(HPS hps, const char* family, long points, long weight, long italic,
                            FONTMETRICS* metrics);
// Appends the family names of the installed outline fonts to list, each
// followed by ';' (the faces are the system's, the same for every space).
long AddFontNames(HPS hps, KVSTRING& list);
// The same over a given list of faces, in their order: a face counts when it
// is an outline face and the first of its family in the list (a family whose
// first face is no outline face gives nothing); its face name loses a final
// " Italic" (names over 7 bytes), then a final " Bold" (names over 5 bytes).
// Stops at the first failing append and returns it.
long AddFontNames(const FONTFACE* faces, long count, KVSTRING& list);
// The width of text in the current font: the sum of its characters' widths
// from the font's width table (characters beyond code 255 measured alone).
long QueryTextWidth(HPS hps, const char* text, long* width);

// ---------------------------------------------------------------------------
// Lists, names and object types (utility_lists.cpp)
//
// A ';'-list is a text of items separated by ';': choice lists (a stored
// value and its display text in turn), value lists, column widths, font
// names.  A final ';' ends the last item and starts no empty one ("a;b;" and
// "a;b" both hold a and b; "a;;b" holds a, an empty item and b); null and ""
// hold none.  Items count from 0.  A table kept in a list has a fixed number
// of columns: the cell at row r, column c is item r * columns + c.
// ---------------------------------------------------------------------------

// The number of items.
long CountListItems(const char* list);
// Item n into out; empty when there is no such item.  The status of setting
// out.
long GetListItem(const char* list, long n, KVSTRING& out);
// Searches column `column` of the table with `columns` columns for a cell
// equal to value without regard to ASCII case (null and "" equal each other):
// 1 and the row in *row when found.  Without a match 0, and *row becomes the
// number of rows; with columns below 1 or column outside 0 .. columns - 1, 0
// and *row untouched.
long FindListItem(const char* list, long columns, long column, const char* value, long* row);
// As FindListItem, a cell matching when it begins with value; a null or
// empty value finds nothing.
long FindListItemPrefix(const char* list, long columns, long column, const char* value, long* row);

// Trims name in place and checks it: not blank, a letter (A-Z, a-z) first,
// then only letters, digits, '_' and blanks.  0, or the free message that
// names the fault.  No limit on the length here.
long ValidateObjectName(KVSTRING& name);

// Object types (the record types of the application file).
constexpr long OBJECT_APPLICATION = 0;
constexpr long OBJECT_TABLE = 1;
constexpr long OBJECT_QUERY = 2;
constexpr long OBJECT_FORM = 3;
constexpr long OBJECT_REPORT = 4;
constexpr long OBJECT_MACRO = 5;

// "Application", "Table", "Query", "Form", "Report", "Macro"; "" for any
// other type.
const char* ObjectTypeName(long type);
// The type named (without regard to case; "App" too names the application);
// else "Invalid object type name '%s'." (free message).
long ObjectTypeFromName(const char* name, long* type);

// ---------------------------------------------------------------------------
// Clipboard (utility_clipboard.cpp)
//
// Text put on the clipboard and read back under a private format named by
// the caller ("KVTABLE", "KVFORMCTL", "KVSORTROW" ...), registered in the
// atom table, or under the standard text format when no name is given.  The
// data of a format is one text with its terminating zero.
// ---------------------------------------------------------------------------

// Replaces the clipboard's contents with text under the format.  0, or the
// window system's error when the clipboard cannot be opened or take the data
// (callers that delete what they copied, such as cutting, must not go on).
long CopyToClipboard(const KVSTRING& text, const char* formatName);
// The text of the format into out; "No data on clipboard." (free message)
// when the format was never named, the clipboard cannot be opened or holds
// no data of the format.
long PasteFromClipboard(KVSTRING& out, const char* formatName);

// ---------------------------------------------------------------------------
// Dialog items and the input dialog (utility_dialog.cpp)
// ---------------------------------------------------------------------------

// The text of item id of a dialog into out; the buffer grows to the text's
// length + 1 when it is smaller, and an empty item empties out.  99 when it
// cannot grow (out is then unchanged); a missing item gives the window
// system's error.
long QueryDlgItemText(HWND dialog, ULONG id, KVSTRING& out);

// Moves a window (a dialog, as a rule) to the middle of the screen; flags
// (SWP_SHOW, SWP_ACTIVATE ...) go with the move.
void CentreOnScreen(HWND window, ULONG flags = 0);

// Resource id of the input dialog and of its items.
constexpr ULONG DLG_USERINPUT = 102;
constexpr ULONG DID_USERINPUT_PROMPT = 101;
constexpr ULONG DID_USERINPUT_VALUE = 102;

// Asks the user for one value in the input dialog, centred on the screen and
// owned by the main client window: the title, the prompt (a ':' added when
// it has none at its end) and an entry of at most maxLength characters.  On
// OK value holds the text typed (cut to maxLength characters; the buffer at
// least maxLength + 1 bytes) and *valueType its type as a literal: 2 for
// plain decimal text, else 1 with one pair of enclosing quotes removed.  Any
// other ending is 96 ("Canceled by user."); "Error loading user input
// dialog." when the dialog cannot be made; 99 when the value cannot grow.
long GetUserInput(const char* title, const char* prompt, KVSTRING& value, short* valueType,
                  long maxLength);
