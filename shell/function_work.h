// The works of the built-in entries, as the registry's table in
// function.cpp names them.  Layer: shell; calls foundation.
//
// Each has the KVFUNCTIONWORK shape and reads its arguments the way its
// entry takes them: a text as the argument's text (empty when null), a whole
// number through the Int getter (leading blanks, a sign and digits; 0 for
// anything else, so "T" reads as 0), a value as the argument itself.
#pragma once

#include "shell/function.h"

// Macro actions (function_action.cpp).  Navigate serves the eight that send
// a command to the active form's window, chosen by the entry's name.
long BuiltinNavigate(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinGotoRecord(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinGotoControl(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinCancelEvent(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinFindRecord(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinFindNextRecord(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinSetValue(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinSetFormValue(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinNew(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinOpen(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinPrint(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinDesign(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinClose(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinRename(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinDelete(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinSelect(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinCloseActiveWindow(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinExit(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinStopMacro(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinStopAllMacros(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinShowWarnings(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinMsg(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinRunApp(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinRunSQL(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);

// Texts (function_text.cpp).  Texts are UTF-8; positions and counts are
// characters.
long BuiltinChr(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinRTrim(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinLTrim(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinTrim(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinUpper(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinLower(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinLeft(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinRight(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinSubstr(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinSpace(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinLen(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);

// Dates and times (function_date.cpp).
long BuiltinTime(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinDate(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinMonth(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinDay(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinYear(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinCharToDate(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);

// Numbers (function_number.cpp), in exact decimal arithmetic; a null
// number gives a null result.
long BuiltinMod(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinInt(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinPow(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
long BuiltinRound(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);
