// The registry of built-in entries: registration, lookup, the call with its
// record of the entry being run, and the installed registry.  Layer: shell;
// calls foundation.
#include "shell/function.h"

#include <new>

namespace {

KVFUNCTIONREGISTRY g_ownRegistry;
KVFUNCTIONREGISTRY* g_registry = &g_ownRegistry;

// The entry of that name, without touching the error state.
KVFUNCTION* Lookup(const char* name) {
    for (KVGLISTITEM* n = FunctionRegistry().functions.First(); n; n = n->next) {
        KVFUNCTION* f = KVLIST<KVFUNCTION>::DataOf(n);
        if (f->name.IComp(name) == 0) return f;
    }
    return nullptr;
}

} // namespace

KVFUNCTIONREGISTRY* SetFunctionRegistry(KVFUNCTIONREGISTRY* registry) {
    KVFUNCTIONREGISTRY* old = g_registry == &g_ownRegistry ? nullptr : g_registry;
    g_registry = registry ? registry : &g_ownRegistry;
    return old;
}

KVFUNCTIONREGISTRY& FunctionRegistry() { return *g_registry; }

void KVFUNCTIONREGISTRY::SetFunctionError(long code) {
    if (currentFunction && code != 0) currentFunction->SetError(code);
}

long FindFunction(KVFUNCTION** entry, const char* name) {
    KVFUNCTION* f = Lookup(name);
    if (entry) *entry = f;
    if (!f) return KV_SETERROR(ERR_UNKNOWN_FUNCTION);
    return 0;
}

long KVFUNCTION::Register(KVFUNCTION** entry, const char* name, const char* description, short resultType,
                          const char* resultDescription) {
    if (entry) *entry = nullptr;
    if (Lookup(name)) return KV_SETERROR(ERR_FUNCTION_REGISTERED);
    KVFUNCTION* f = new (std::nothrow) KVFUNCTION;
    if (!f) return KV_SETERROR(ERR_NO_MEMORY);
    long status = f->name.Str(name);
    if (!status) status = f->description.Str(description);
    if (!status) status = f->resultType.Int(resultType);
    if (!status) status = f->resultDescription.Str(resultDescription);
    if (!status && !FunctionRegistry().functions.Add(f)) status = KV_SETERROR(ERR_NO_MEMORY);
    if (status) {
        delete f;
        return status;
    }
    if (entry) *entry = f;
    return 0;
}

long KVFUNCTION::AddParm(const char* parmName, const char* parmDescription, short type) {
    KVFUNCTIONPARM* p = new (std::nothrow) KVFUNCTIONPARM;
    if (!p) return KV_SETERROR(ERR_NO_MEMORY);
    long status = p->name.Str(parmName);
    if (!status) status = p->description.Str(parmDescription);
    if (!status) status = p->type.Int(type);
    if (!status && !parms.Add(p)) status = KV_SETERROR(ERR_NO_MEMORY);
    if (status) delete p;
    return status;
}

long KVFUNCTION::Call(KVSTRING& result, long count, KVSTRING* const args[]) {
    long want = ParmCount();
    if (count < want) return KV_SETERROR(ERR_TOO_FEW_PARAMETERS);
    if (count > want) return KV_SETERROR(ERR_TOO_MANY_PARAMETERS);
    if (!work)
        return SetErrorText("%s is computed by the expression it stands in and cannot be called on its own.",
                            name.Str());

    // The record of the entry being run is a stack kept in the callers'
    // frames: a nested call, even of this same entry, puts back the outer
    // call's entry and code when it ends, so a box the outer entry shows
    // afterwards still makes it fail.
    KVFUNCTIONREGISTRY& registry = FunctionRegistry();
    KVFUNCTION* outer = registry.currentFunction;
    long outerCode = errorCode;
    errorCode = 0;
    registry.currentFunction = this;

    KVSTRING value;
    long status = work(*this, value, args);

    long boxCode = errorCode;
    errorCode = outerCode;
    registry.currentFunction = outer;
    if (boxCode != 0) {
        // The box was shown while the outer entry ran as well.
        if (outer) outer->SetError(boxCode);
        return boxCode;
    }
    if (status) return status;
    return result.Str(value.Str());
}
