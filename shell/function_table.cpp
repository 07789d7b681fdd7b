// The 55 built-in entries in their fixed order, with their parameters and
// descriptions, and their registration.  Layer: shell; calls foundation.
#include <cstddef>

#include "shell/function.h"
#include "shell/function_work.h"

namespace {

// Short spellings that keep the table rows readable. They are typed short to match the type
// members below, and being constants they can stand in a braced row, where a conversion that might
// lose value would not compile. The long and date types are spelled out in the rows as
// DATATYPE_LONG and DATATYPE_DATE.
constexpr short TEXT = DATATYPE_STRING;
constexpr short NUMBER = DATATYPE_NUMBER;

// One parameter of an entry. The pointers refer to string literals or to the constant arrays
// below, which live for the whole run, so nothing here is owned or freed.
struct BuiltinParm {
    const char* name;   // null ends the list
    // A DATATYPE_ code, handed on unchanged to AddParm.
    short type;
    const char* description;
};

// One row of the table. It is a plain aggregate filled by position, so the order of the members is
// the order of the values in each row; a member added or moved here means changing the rows with
// it.
struct Builtin {
    // Doubles as the lookup key at registration, so it must be unique in the table: a second row
    // of the same name would find the entry made by the first and would not be registered itself.
    const char* name;
    short resultType;
    const char* description;
    const char* resultDescription;
    // Null for IIF, Greatest and Least, which therefore have no function to call here; code that
    // calls through an entry's work has to deal with those three before the call.
    KVFUNCTIONWORK work;
    // Slots a row does not fill are zeroed by the aggregate initialisation, and their null names
    // end the list. FindRecord fills all six and so has no ending slot, which is why CountParms
    // also stops at the array's size. A longer list needs a larger array.
    BuiltinParm parms[6];
};

// The texts from here on are shared by several rows, so a change of wording shows up in each of
// them. A row whose meaning differs carries its own literal instead: Print accepts reports only
// and says so, and Msg describes the button value it returns.
const char kActionResult[] = "Returns 0 if successful, otherwise error.";
const char kObjectType[] = "The type of object (table, query, form, report or macro).";
const char kObjectName[] = "The name of the object.";
const char kControlValue[] = "The value to set the control to.";
const char kControlName[] = "The name of the control.";
const char kTrimString[] = "The string to trim";
const char kConvertString[] = "The string to convert";
const char kCharsString[] = "The string to get the characters from";
const char kCharsCount[] = "The number of characters to get";
const char kCharsResult[] = "Returns the requested characters";
const char kDateFormat[] = "Format string describing how the date should be formatted.";
const char kFirstNumber[] = "The first number to compare";
const char kSecondNumber[] = "The second number to compare";

// Registration walks the rows from top to bottom, so their order here is the order in which new
// entries are registered. The eight rows that share BuiltinNavigate are told apart by the entry's
// name, so renaming one of them also touches the choice of command there. A row with {} for its
// parameters takes none.
const Builtin kBuiltins[] = {
    // Macro actions.
    {"CloseActiveWindow", DATATYPE_LONG, "Closes the active window.", kActionResult, BuiltinCloseActiveWindow, {}},
    {"GotoRecord", DATATYPE_LONG, "Moves cursor to a specific record on the active form.", kActionResult, BuiltinGotoRecord,
     {{"Record number", NUMBER, "Record number to go to."}}},
    {"GotoFirstRecord", DATATYPE_LONG, "Moves cursor to the first record on the active form.", kActionResult,
     BuiltinNavigate, {}},
    {"GotoLastRecord", DATATYPE_LONG, "Moves cursor to the last record on the active form.", kActionResult, BuiltinNavigate,
     {}},
    {"GotoNextRecord", DATATYPE_LONG, "Moves cursor to the next record on the active form.", kActionResult, BuiltinNavigate,
     {}},
    {"GotoPrevRecord", DATATYPE_LONG, "Moves cursor to the previous record on the active form.", kActionResult,
     BuiltinNavigate, {}},
    {"GotoNewRecord", DATATYPE_LONG, "Moves cursor to the new record on the active form.", kActionResult, BuiltinNavigate, {}},
    {"SelectRecord", DATATYPE_LONG, "Selects current record on the active form.", kActionResult, BuiltinNavigate, {}},
    {"SelectAllRecords", DATATYPE_LONG, "Selects all records on the active form.", kActionResult, BuiltinNavigate, {}},
    {"New", DATATYPE_LONG, "Opens a new object in design view.", kActionResult, BuiltinNew,
     {{"Object type", TEXT, kObjectType}}},
    {"Open", DATATYPE_LONG, "Opens an object.", kActionResult, BuiltinOpen,
     {{"Object type", TEXT, kObjectType}, {"Object name", TEXT, kObjectName}}},
    {"Print", DATATYPE_LONG, "Prints an object.", kActionResult, BuiltinPrint,
     {{"Object type", TEXT, "The type of object (report)."}, {"Object name", TEXT, kObjectName}}},
    {"Design", DATATYPE_LONG, "Opens an object in design view.", kActionResult, BuiltinDesign,
     {{"Object type", TEXT, kObjectType}, {"Object name", TEXT, kObjectName}}},
    {"Close", DATATYPE_LONG, "Closes an object.", kActionResult, BuiltinClose,
     {{"Object type", TEXT, kObjectType}, {"Object name", TEXT, kObjectName}}},
    {"Rename", DATATYPE_LONG, "Renames an object to a new name.", kActionResult, BuiltinRename,
     {{"Object type", TEXT, kObjectType},
      {"Object name", TEXT, kObjectName},
      {"New name", TEXT, "The new name of the table."}}},
    {"Delete", DATATYPE_LONG, "Deletes an object.", kActionResult, BuiltinDelete,
     {{"Object type", TEXT, kObjectType}, {"Object name", TEXT, kObjectName}}},
    {"Select", DATATYPE_LONG, "Selects either an open object or an object in the application window.",
     kActionResult, BuiltinSelect,
     {{"Object type", TEXT, kObjectType},
      {"Object name", TEXT, kObjectName},
      {"In app window", NUMBER, "Select the object in the application window."}}},
    {"SetValue", DATATYPE_LONG, "Sets data for a control on the active form.", kActionResult, BuiltinSetValue,
     {{"Control name", TEXT, kControlName}, {"Value", TEXT, kControlValue}}},
    {"SetFormValue", DATATYPE_LONG, "Sets data for a control on a form.", kActionResult, BuiltinSetFormValue,
     {{"Form name", TEXT, "The name of the form the control is on."},
      {"Control name", TEXT, kControlName},
      {"Value", TEXT, kControlValue}}},
    {"Msg", DATATYPE_LONG, "Displays a message box.", "Returns value of button user selected to close message box.",
     BuiltinMsg,
     {{"Text", TEXT, "Message text."}, {"Title", TEXT, "Message box title."}, {"Style", TEXT, "Message box style."}}},
    {"CancelEvent", DATATYPE_LONG, "Cancels current event on the active form.", kActionResult, BuiltinCancelEvent, {}},
    {"FindRecord", DATATYPE_LONG, "Finds record on the current form or spreadsheet.", kActionResult, BuiltinFindRecord,
     {{"Search string", TEXT, "String to search for."},
      {"Case sensitive", NUMBER, "T/F should search be case sensitive."},
      {"All fields", NUMBER, "T/F search all fields."},
      {"Part of field", NUMBER, "0=whole field, 1=beginning of field, 2=any part of field."},
      {"Forward", NUMBER, "T/F search forward."},
      {"Check current record", NUMBER, "T/F check current record."}}},
    {"FindNextRecord", DATATYPE_LONG,
     "Finds next record on the current form or spreadsheet using current search options.", kActionResult, BuiltinFindNextRecord, {}},
    {"GotoControl", DATATYPE_LONG, "Moves cursor to a control.", kActionResult, BuiltinGotoControl,
     {{"Control name", TEXT, "Control to move to."}}},
    {"Exit", DATATYPE_LONG, "Exits from Tabulyst.", kActionResult, BuiltinExit, {}},
    {"Requery", DATATYPE_LONG, "Requeries the records on the active form.", kActionResult, BuiltinNavigate, {}},
    {"RunApp", DATATYPE_LONG, "Runs an OS/2, DOS or Windows application.", kActionResult, BuiltinRunApp,
     {{"File name", TEXT, "Path and filename of application."},
      {"Parameters", TEXT, "Parameters to pass to the application."}}},
    {"RunSQL", DATATYPE_LONG, "Runs an SQL statement.", kActionResult, BuiltinRunSQL,
     {{"SQL statement", TEXT, "SQL statement to run."}}},
    {"StopMacro", DATATYPE_LONG, "Causes macro that is running to stop.", kActionResult, BuiltinStopMacro, {}},
    {"StopAllMacros", DATATYPE_LONG,
     "Causes macro that is running to stop and not return to macro that called it if any.", kActionResult, BuiltinStopAllMacros, {}},

    // Functions.
    {"Chr", TEXT, "Converts an ASCII code to a character", "Returns the character", BuiltinChr,
     {{"ASCII code", TEXT, "The code to convert"}}},
    {"RTrim", TEXT, "Trims the blanks from the right end of a string", "Returns the string", BuiltinRTrim,
     {{"String", TEXT, kTrimString}}},
    {"LTrim", TEXT, "Trims the blanks from the left end of a string", "Returns the string", BuiltinLTrim,
     {{"String", TEXT, kTrimString}}},
    {"Trim", TEXT, "Trims the blanks from both ends of a string", "Returns the string", BuiltinTrim,
     {{"String", TEXT, kTrimString}}},
    {"Upper", TEXT, "Changes each letter of a string to upper case", "Returns the string", BuiltinUpper,
     {{"String", TEXT, kConvertString}}},
    {"Lower", TEXT, "Changes each letter of a string to lower case", "Returns the string", BuiltinLower,
     {{"String", TEXT, kConvertString}}},
    {"Left", TEXT, "Returns the leftmost characters of a string", kCharsResult, BuiltinLeft,
     {{"String", TEXT, kCharsString}, {"Count", NUMBER, kCharsCount}}},
    {"Right", TEXT, "Returns the rightmost characters of a string", kCharsResult, BuiltinRight,
     {{"String", TEXT, kCharsString}, {"Count", NUMBER, kCharsCount}}},
    {"Substr", TEXT, "Returns characters from the middle of a string", kCharsResult, BuiltinSubstr,
     {{"String", TEXT, kCharsString},
      {"First char position", TEXT, "The first character to get"},
      {"Count", NUMBER, kCharsCount}}},
    {"Space", TEXT, "Creates a string of blanks", "Returns the string of blanks", BuiltinSpace,
     {{"Count", NUMBER, "The number of blanks to put in the string"}}},
    {"IIF", TEXT, "Returns one of two values bases on expression",
     "Returns first value if expression is true, otherwise returns second value", nullptr,
     {{"Expression", TEXT, "The expression to evaluate"},
      {"True value", TEXT, "The value to return if the expression is TRUE"},
      {"False value", TEXT, "The value to return if the expression is FALSE"}}},
    {"Time", TEXT, "Gets current time of day", "Returns current time formatted using format string", BuiltinTime,
     {{"Format", TEXT, kDateFormat}}},
    {"Date", TEXT, "Get current date.", "Returns pointer to string containing current date.", BuiltinDate,
     {{"Format", TEXT, kDateFormat}}},
    {"Mod", NUMBER, "Divides two values and returns the remainder", "Returns the remainder", BuiltinMod,
     {{"First value", NUMBER, "The value to divide"}, {"Second value", NUMBER, "The value to divide by"}}},
    {"Len", DATATYPE_LONG, "Gets the length of a string", "Returns the length of the string", BuiltinLen,
     {{"String", TEXT, "The string you want the length of"}}},
    {"Month", DATATYPE_LONG, "Returns the month value of a date", "Returns the month number (1-12)", BuiltinMonth,
     {{"Date", TEXT, "The date to get the month from"}}},
    {"Day", DATATYPE_LONG, "Returns the day value of a date", "Returns the day number (1-31)", BuiltinDay,
     {{"Date", TEXT, "The date to get the day from"}}},
    {"Year", DATATYPE_LONG, "Returns the year value of a date", "Returns the four digit year number", BuiltinYear,
     {{"Date", TEXT, "The date to get the year from"}}},
    {"CharToDate", DATATYPE_DATE, "Converts a date string to a date", "Returns the date value", BuiltinCharToDate,
     {{"Date", TEXT, "The date string to convert"}}},
    {"Greatest", NUMBER, "Returns the greater of two numbers", "Returns the greater of two numbers", nullptr,
     {{"First number", NUMBER, kFirstNumber}, {"Second number", NUMBER, kSecondNumber}}},
    {"Least", NUMBER, "Returns the lesser of two numbers", "Returns the lesser of two numbers", nullptr,
     {{"First number", NUMBER, kFirstNumber}, {"Second number", NUMBER, kSecondNumber}}},
    {"Pow", NUMBER, "Raises a number to a power", "Returns the number raised to a power", BuiltinPow,
     {{"Number", NUMBER, "The number to raise to a power"}, {"Power", NUMBER, "The power to raise the number to"}}},
    {"Int", NUMBER, "Returns the integer part of a number", "Returns the integer part of a number", BuiltinInt,
     {{"Number", NUMBER, "The number to get the integer part of"}}},
    {"Round", NUMBER, "Rounds a number at the specified number of digits past the decimal",
     "Returns the rounded number", BuiltinRound,
     {{"Number", NUMBER, "The number to round"}, {"Digits", NUMBER, "The number of digits past the decimal to keep"}}},
    {"ShowWarnings", DATATYPE_LONG, "Turn warnings about data changed by action queries on or off",
     "Returns 0 if successful", BuiltinShowWarnings,
     {{"Show", NUMBER, "T/F display warnings before action queries change data"}}},
};

// Stops the build when a row is added or lost without this count being changed. It checks the
// total only: two rows swapped, or one moved between the groups, still pass. ShowWarnings counts
// among the 25 functions, as the last row, although its work is declared with the macro actions.
static_assert(std::size(kBuiltins) == 55, "30 macro actions and 25 functions");

// Counts the leading slots that have a name. The bound is tested before the slot is read, so a
// full list never reads past the array: Rename stops at the null name in slot 3 and gives 3,
// FindRecord runs to the bound and gives 6, Exit gives 0.
long CountParms(const Builtin& b) {
    long n = 0;
    while (n < static_cast<long>(std::size(b.parms)) && b.parms[n].name) ++n;
    return n;
}

} // namespace

// Brings the registry up to the table, adding only what is not there yet, so it can be called
// again. The first failure ends the walk and its status is returned; the rows done before it stay
// registered, and a later call passes over them and goes on from the gap.
long RegisterBuiltinFunctions() {
    for (const Builtin& b : kBuiltins) {
        KVFUNCTION* f = nullptr;
        // Any nonzero status is taken to mean that the name is not registered yet. On success f
        // points to the existing entry, and only its parameter list is looked at below.
        if (FindFunction(&f, b.name) != 0) {
            // A miss is the normal case on the first run, so the error of the lookup is dropped.
            // This has to come before Register, whose own error must remain for the caller.
            ClearError();
            // Sets f to the new entry, so the parameter loop below serves new and found entries
            // alike.
            long status = KVFUNCTION::Register(&f, b.name, b.description, b.resultType, b.resultDescription);
            if (status) return status;
            // Set only on an entry registered here; one that was found keeps the work it already
            // has.
            f->work = b.work;
        }
        // An entry cut short by a failed registration gets its remaining
        // parameters; a complete one is left alone.
        for (long i = f->ParmCount(); i < CountParms(b); ++i) {
            // The loop starts at the number of parameters the entry already has, which relies on
            // those being the first ones of the row in the same order. If FindRecord holds 2 of
            // its 6, indexes 2 to 5 are added; a new entry starts at 0.
            long status = f->AddParm(b.parms[i].name, b.parms[i].description, b.parms[i].type);
            if (status) return status;
        }
    }
    // Reached only when each row has an entry with at least as many parameters as the row lists.
    return 0;
}
