// Registration of the standard window classes and the style-name table.
// Layer: platform/pm.
#include "platform/pm/pmclasses.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/container.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/mle.h"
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
const std::vector<RegisterFn> kClassRegistrations = {
    RegisterStaticClass,    RegisterButtonClass,  RegisterEntryFieldClass,
    RegisterScrollBarClass, RegisterListBoxClass, RegisterComboBoxClass,
    RegisterMleClass,       RegisterSpinButtonClass, RegisterNotebookClass,
    RegisterValueSetClass,  RegisterContainerClass,
};

} // namespace

void RegisterStyleNames(const char* className, const std::vector<StyleName>& names) {
    auto& forClass = StyleTable()[className ? className : ""];
    for (const StyleName& n : names) forClass[n.first] = n.second;
}

bool LookupStyleName(const char* className, const char* name, ULONG* value) {
    auto& table = StyleTable();
    for (const char* cls : {className ? className : "", ""}) {
        auto c = table.find(cls);
        if (c == table.end()) continue;
        auto n = c->second.find(name);
        if (n == c->second.end()) continue;
        if (value) *value = n->second;
        return true;
    }
    return false;
}

BOOL RegisterStandardClasses(HAB hab) {
    RegisterStyleNames(nullptr, kWindowStyleNames);
    for (RegisterFn fn : kClassRegistrations)
        if (!fn(hab)) return FALSE;
    return TRUE;
}

} // namespace pm
