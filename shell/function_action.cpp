// The macro actions of the registry.  Layer: shell; calls foundation.
//
// The actions on forms, stored objects, macros, windows and programs need
// the application object and the object store; until those are part of the
// program each such action fails with a message that names it, so that a
// macro row that uses one stops with a clear reason instead of doing nothing.
#include "shell/function_work.h"

long BuiltinActionNotAvailable(KVFUNCTION& entry, KVSTRING& /*result*/, KVSTRING* const /*args*/[]) {
    return SetErrorText("The macro action %s is not available in this version.", entry.name.Str());
}

long BuiltinShowWarnings(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    FunctionRegistry().showWarnings = args[0]->Int();
    return result.Int(0);
}
