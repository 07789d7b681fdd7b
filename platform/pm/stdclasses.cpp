// Registration of the standard window classes and the style-name table.
// Layer: platform/pm.
#include "platform/pm/pmclasses.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/pm/accel.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/container.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/help.h"
#include "platform/pm/listbox.h"
#include "platform/pm/menu.h"
#include "platform/pm/mle.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/spinbutton.h"
#include "platform/pm/static.h"
#include "platform/pm/valueset.h"

namespace pm {
namespace {

// class name ("" for class-free names) -> style name -> value
std::map<std::string, std::map<std::string, ULONG>>& StyleTable() {
    // Built on the first call, so names can be registered whatever the order in which the
    // program's global objects are initialized. The functions below share this one table.
    static std::map<std::string, std::map<std::string, ULONG>> table;
    return table;
}

const std::vector<StyleName> kWindowStyleNames = {
    {"WS_VISIBLE", WS_VISIBLE},           {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_SAVEBITS", WS_SAVEBITS},         {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
};

// Each standard control's file adds its registration here.
using RegisterFn = BOOL (*)(HAB);
// RegisterStandardClasses calls these in the order listed and stops at the first that fails.
const std::vector<RegisterFn> kClassRegistrations = {
    RegisterStaticClass,    RegisterButtonClass,   RegisterEntryFieldClass,
    RegisterScrollBarClass, RegisterListBoxClass,  RegisterComboBoxClass,
    RegisterFrameClass,     RegisterTitleBarClass, RegisterMinMaxClass,
    RegisterMenuClass,      RegisterAccelerators,  RegisterDialogs,
    RegisterMessageBox,     RegisterMleClass,      RegisterSpinButtonClass,
    RegisterNotebookClass,  RegisterValueSetClass, RegisterContainerClass,
    RegisterHelpClasses,
};

} // namespace

// Adds to the names the class already has; a name registered again takes the new value. Running
// the registrations a second time therefore leaves the same table. A null class name stands for
// the class-free names.
void RegisterStyleNames(const char* className, const std::vector<StyleName>& names) {
    auto& forClass = StyleTable()[className ? className : ""];
    for (const StyleName& n : names) forClass[n.first] = n.second;
}

// Tries full names first, then short forms, each in the class and then among the class-free names.
// An exact class-free name thus beats a short form in the class. On failure the value is left
// untouched; a null value pointer just asks whether the name exists.
bool LookupStyleName(const char* className, const char* name, ULONG* value) {
    if (!name) return false;
    auto& table = StyleTable();
    // Full names must match in case too. With a null class both rounds search the class-free
    // names, which does no harm.
    for (const char* cls : {className ? className : "", ""}) {
        auto c = table.find(cls);
        if (c == table.end()) continue;
        auto n = c->second.find(name);
        if (n == c->second.end()) continue;
        if (value) *value = n->second;
        return true;
    }
    // The short form: the name without its prefix, in any case ("default"
    // for BS_DEFAULT).
    for (const char* cls : {className ? className : "", ""}) {
        auto c = table.find(cls);
        if (c == table.end()) continue;
        for (const auto& [full, v] : c->second) {
            // The prefix ends at the first underscore: "SS_WORDBREAK" is compared as "WORDBREAK",
            // so "wordbreak" finds it. The map is sorted by full name, so if two names of a class
            // share a short form, the one sorted first wins.
            size_t bar = full.find('_');
            if (bar != std::string::npos && strcasecmp(full.c_str() + bar + 1, name) == 0) {
                if (value) *value = v;
                return true;
            }
        }
    }
    return false;
}

BOOL RegisterStandardClasses(HAB hab) {
    RegisterStyleNames(nullptr, kWindowStyleNames);
    // Classes registered before a failure stay registered; the FALSE makes Initialize return 0.
    for (RegisterFn fn : kClassRegistrations)
        if (!fn(hab)) return FALSE;
    return TRUE;
}

} // namespace pm
