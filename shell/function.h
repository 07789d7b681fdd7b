// The registry of built-in functions and macro actions: its entries and
// their parameters, the lookup by name, and the call that runs an entry on
// evaluated arguments.  Layer: shell; calls foundation.
//
// One registry serves the whole run.  Its 55 entries (30 macro actions, then
// 25 functions on texts, numbers and dates) are registered once and never
// freed while the program runs, so an entry stays valid even when its own
// work opens another application file.  The application object owns the
// registry and installs it with SetFunctionRegistry.
//
// An entry fails in one of two ways: its work returns a non-zero status
// (the error state then holds the message), or it shows an error box with
// ShowError while it runs; ShowError hands the code of the error to the
// running entry through the error host (KVERRORHOST::SetFunctionError), and
// the call fails with that code.
#pragma once

#include "foundation/datatype.h"
#include "foundation/errors.h"
#include "foundation/glist.h"

// Value type of a whole-number result: the status of a macro action, and
// the results of Len, Month, Day and Year.  Operators treat it as a number.
constexpr short DATATYPE_LONG = -1;

// Longest text a built-in builds (Space, the digits of a Pow result): a
// count beyond it is refused before any memory is taken.
constexpr long FUNCTION_TEXT_MAX = 65535;

// Codes of the registry.
constexpr long ERR_UNKNOWN_FUNCTION = 427;
constexpr long ERR_FUNCTION_REGISTERED = 428;
constexpr long ERR_TOO_FEW_PARAMETERS = 429;
constexpr long ERR_TOO_MANY_PARAMETERS = 430;

class KVFUNCTION;

// One parameter of an entry.
class KVFUNCTIONPARM {
public:
    KVSTRING name;
    KVSTRING description;   // documentation only
    KVNUMBER type;          // 1 text, 2 number; documentation only
};

// The work of an entry: computes the result text from exactly as many
// arguments as the entry has parameters and returns 0 or the status of its
// failure (recorded in the error state).  The arguments are the evaluated
// values; a work may change them in place.  A whole-number result is
// written as decimal text; an empty result is NULL.
using KVFUNCTIONWORK = long (*)(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const args[]);

// One entry of the registry.
class KVFUNCTION {
public:
    KVFUNCTION() = default;
    KVFUNCTION(const KVFUNCTION&) = delete;
    KVFUNCTION& operator=(const KVFUNCTION&) = delete;

    // Creates an entry and appends it to the installed registry's list; the
    // entry gets no work (see `work`).  428 "Function already registered."
    // when the name is there already (without regard to case), 99 when memory
    // runs out.  *entry is the new entry, or null on failure.
    static long Register(KVFUNCTION** entry, const char* name, const char* description, short resultType,
                         const char* resultDescription);

    // Appends a parameter; 99 when memory runs out.
    long AddParm(const char* name, const char* description, short type);

    // Runs the entry on count evaluated arguments and writes its result into
    // result (left as it was when the call fails).  429 "Not enough
    // parameters to function." or 430 "Too many parameters to function."
    // when count differs from the number of parameters.  The call fails with
    // the work's status, or with the code of an error box shown while the
    // work ran, in itself or in a call nested inside it.
    long Call(KVSTRING& result, long count, KVSTRING* const args[]);

    // Records the code of an error box shown while this entry runs.
    void SetError(long code) { errorCode = code; }

    // The registered result type (DATATYPE_LONG, 1 text, 2 number, 3 date).
    short ResultType() const { return static_cast<short>(resultType.Int()); }
    long ParmCount() const { return parms.Count(); }

    KVSTRING name;                  // matched without regard to case
    KVSTRING description;           // documentation only
    KVNUMBER resultType;            // as ResultType
    KVSTRING resultDescription;     // documentation only
    KVLIST<KVFUNCTIONPARM> parms;   // in order; owned
    // Code of an error box shown during the call in progress; 0 outside a
    // call and while no box has been shown.
    long errorCode = 0;
    // What Call runs; null for entries that only the expression evaluator
    // computes (IIF, Greatest, Least) and for entries registered without one.
    KVFUNCTIONWORK work = nullptr;
};

// The list of entries and the record of the entry being run.  The
// application object holds one for the run.
class KVFUNCTIONREGISTRY {
public:
    KVFUNCTIONREGISTRY() = default;
    KVFUNCTIONREGISTRY(const KVFUNCTIONREGISTRY&) = delete;
    KVFUNCTIONREGISTRY& operator=(const KVFUNCTIONREGISTRY&) = delete;

    // Gives the code of an error being shown to the entry being run, if any.
    // A code of 0 (a box shown while the error state is clear) leaves a code
    // recorded before in place.  The error host calls this from ShowError.
    void SetFunctionError(long code);

    KVLIST<KVFUNCTION> functions;            // the entries, owned
    KVFUNCTION* currentFunction = nullptr;   // the innermost entry being run
    // While set, action queries ask before they change rows; the
    // ShowWarnings function changes it.
    long showWarnings = 1;
};

// Installs the registry that the functions below and KVFUNCTION work on
// (null: a registry of the process's own, empty until filled) and returns
// the one it replaces.  The caller keeps it alive while it is installed.
KVFUNCTIONREGISTRY* SetFunctionRegistry(KVFUNCTIONREGISTRY* registry);
// The installed registry.
KVFUNCTIONREGISTRY& FunctionRegistry();

// Registers the 55 built-in entries, each with its parameters, in their
// fixed order.  Entries already registered are kept as they are (never
// freed or replaced), so calling it again, even from inside a running
// entry, changes nothing; a registration cut short by a failure is
// completed.  The first failing step ends it with its status.
long RegisterBuiltinFunctions();

// The first entry whose name equals name without regard to case; 427
// "Unknown function name." and *entry null when there is none.
long FindFunction(KVFUNCTION** entry, const char* name);

// The error host of a program without an application object: boxes belong
// to the desktop and error codes go to the installed registry's running
// entry.  The application object takes its place with a host of its own
// that hands codes to FunctionRegistry().SetFunctionError the same way.
class KVFUNCTIONERRORHOST : public KVERRORHOST {
public:
    HWND MessageOwner() override { return NULLHANDLE; }
    void SetFunctionError(long code) override { FunctionRegistry().SetFunctionError(code); }
};
