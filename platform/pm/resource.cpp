// The resource loader: registered modules and lookups by type and id.
// Layer: platform/pm; calls the last-error record (pmerror.h).
#include "platform/pm/resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/pm/pmerror.h"

namespace pm {
namespace {

// Registered modules; the handle of modules[i] is i + 1.  One thread, and
// modules are never unregistered, so handles stay valid for the run.
std::vector<const ResourceModule*>& Modules() {
    static std::vector<const ResourceModule*> modules;
    return modules;
}

template <typename T>
bool SortedUnique(std::span<const T> table) {
    // The comparison is strict, so equal neighbours fail too: ids 10, 20, 20 are rejected at i =
    // 2. Starting at 1 lets empty and one-entry tables pass without touching an element.
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].id >= table[i].id) return false;
    return true;
}

bool ValidModule(const ResourceModule& m) {
    // The null test must come before the dereference. QueryResourceModule later passes the name to
    // strcmp unchecked, and FindIn's binary search depends on the order verified here.
    return m.name && *m.name && SortedUnique(m.menus) && SortedUnique(m.accelTables) &&
           SortedUnique(m.dialogs) && SortedUnique(m.strings) && SortedUnique(m.helpPanels) &&
           SortedUnique(m.bitmaps) && SortedUnique(m.pointers) && SortedUnique(m.data);
}

template <typename T>
const T* FindIn(std::span<const T> table, ULONG id) {
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [](const T& e, ULONG want) { return e.id < want; });
    // lower_bound stops at the first id not below the wanted one. With ids 10, 20, 30, a search
    // for 25 lands on 30 and fails the id test, while 40 gives end(), which must be ruled out
    // before it is dereferenced.
    if (it == table.end() || it->id != id) return nullptr;
    return &*it;
}

// Searches one module, or every module for NULLHANDLE; records the error
// when nothing is found.  what names the type in the error text.
template <typename T>
const T* Find(HMODULE module, ULONG id, std::span<const T> ResourceModule::*table,
              const char* what) {
    const std::vector<const ResourceModule*>& modules = Modules();
    if (module != NULLHANDLE) {
        // Handles count from 1, so a handle equal to size() is still valid: with two modules, 2
        // passes and 3 is refused.
        if (module > modules.size()) {
            char text[80];
            std::snprintf(text, sizeof text, "Invalid resource module handle %lu.",
                          static_cast<unsigned long>(module));
            RecordError(ERR_INVALID_MODULE, text);
            return nullptr;
        }
        // A miss here does not fall back to the other modules; it goes on to the not-found error
        // below.
        if (const T* found = FindIn(modules[module - 1]->*table, id)) return found;
    } else {
        // When several modules hold the same id, the one registered first wins.
        for (const ResourceModule* m : modules)
            if (const T* found = FindIn(m->*table, id)) return found;
    }
    char text[80];
    std::snprintf(text, sizeof text, "Resource not found: %s %lu.", what,
                  static_cast<unsigned long>(id));
    RecordError(ERR_RESOURCE_NOT_FOUND, text);
    return nullptr;
}

} // namespace

HMODULE RegisterResourceModule(const ResourceModule* module) {
    std::vector<const ResourceModule*>& modules = Modules();
    auto it = std::find(modules.begin(), modules.end(), module);
    // Identity is the pointer, not the name. Null is never stored, so a null argument finds no
    // match and reaches the check below.
    if (it != modules.end()) return static_cast<HMODULE>(it - modules.begin()) + 1;
    if (!module || !ValidModule(*module)) {
        RecordError(ERR_INVALID_RESOURCE_MODULE,
                    "Resource module has no name or its tables are not sorted by id.");
        return NULLHANDLE;
    }
    modules.push_back(module);
    // After the push, the size is the new index plus one, which is the handle.
    return modules.size();
}

HMODULE QueryResourceModule(const char* name) {
    if (!name) return NULLHANDLE;
    const std::vector<const ResourceModule*>& modules = Modules();
    // Registration does not refuse a repeated name, so the earliest module with it is returned.
    for (size_t i = 0; i < modules.size(); ++i)
        if (std::strcmp(modules[i]->name, name) == 0) return i + 1;
    return NULLHANDLE;
}

const MenuTemplate* FindMenuTemplate(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::menus, "menu");
}

const AccelTable* FindAccelTable(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::accelTables, "accelerator table");
}

const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::dialogs, "dialog");
}

const char* FindString(HMODULE module, ULONG id) {
    const StringEntry* e = Find(module, id, &ResourceModule::strings, "string");
    // On a miss Find has already recorded the error, so null is simply passed on.
    return e ? e->text : nullptr;
}

const HelpPanel* FindHelpPanel(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::helpPanels, "help panel");
}

std::span<const HelpPanel> QueryHelpPanels(HMODULE module) {
    const std::vector<const ResourceModule*>& modules = Modules();
    // Unlike in Find, NULLHANDLE is an error here, because one span cannot cover the tables of
    // several modules. The test also keeps module - 1 from wrapping at zero.
    if (module == NULLHANDLE || module > modules.size()) {
        RecordError(ERR_INVALID_MODULE, "Invalid resource module handle.");
        return {};
    }
    return modules[module - 1]->helpPanels;
}

const ImageResource* FindBitmap(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::bitmaps, "bitmap");
}

const ImageResource* FindPointer(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::pointers, "pointer");
}

const DataResource* FindData(HMODULE module, ULONG id) {
    return Find(module, id, &ResourceModule::data, "data");
}

const MenuItem* FindMenuItem(std::span<const MenuItem> items, uint16_t id) {
    for (const MenuItem& item : items) {
        // Separators carry id 0, so without this test a search for 0 would return one. A
        // pull-down's own id is compared before its entries are searched.
        if (!item.separator && item.id == id) return &item;
        // An item without entries passes an empty span, which ends the recursion.
        if (const MenuItem* inner = FindMenuItem(item.items, id)) return inner;
    }
    return nullptr;
}

} // namespace pm
