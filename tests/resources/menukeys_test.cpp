// What a keyboard user relies on in the main program's menus: within a menu
// bar and within each pull-down no two entries share a mnemonic, every key
// text after "\t" names a key that the window showing the menu really binds
// to the item's command, and no accelerator table binds one key twice.  (The
// setup program has no menus or accelerator tables; its dialogs' mnemonics
// are checked with their layouts.)
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/pm/pmerror.h"
#include "platform/pm/resource.h"
#include "resources/resources.h"

namespace {

using namespace pm;

// The accelerator tables that are on the frame of each window type while
// its menu is shown: the type's own and those its panes and grids install.
const std::map<ULONG, std::vector<ULONG>> kTablesOfMenu = {
    {101, {}},
    {102, {101}},
    {103, {102, 103}},             // the table designer's grids
    {104, {104, 105, 106, 107}},   // the query designer's panes
    {105, {109}},
    {106, {109}},
    {107, {102, 103}},             // the macro designer's grid
    {108, {108, 102, 103}},        // the datasheet's grid
    {109, {108, 102, 103}},
    {110, {108, 102, 103}},
    {111, {108, 102, 103}},
    {112, {110, 111}},
};

// Keys that the window system itself gives the item's command.
const std::set<std::string> kSystemKeys = {"Alt+F4"};

// Departures the window types' own menu definitions make, and why they stay.
struct Allowed {
    ULONG menu;
    const char* where;   // the pull-down's text, or the item's text for a key
    char what;           // the shared mnemonic; 0 for a key text
    const char* why;
};
const Allowed kAllowed[] = {
    {105, "~Edit", 't', "\"Cu~t\" and \"~Tab Order\" are given so; Tab Order is reached by the arrows"},
    // The design grid's entry fields take the clipboard keys themselves.
    {104, "Cu~t\tShift+Del", 0, "entry field"},
    {104, "~Copy\tCtrl+Ins", 0, "entry field"},
    {104, "~Paste\tShift+Ins", 0, "entry field"},
};

bool IsAllowed(ULONG menu, const std::string& where, char what) {
    for (const Allowed& a : kAllowed)
        if (a.menu == menu && where == a.where && a.what == what) return true;
    return false;
}

char Mnemonic(const char* text) {
    const char* tilde = strchr(text, '~');
    return tilde && tilde[1] ? static_cast<char>(tolower(static_cast<unsigned char>(tilde[1]))) : 0;
}

// A key as the accelerator tables spell it: "Ctrl+Shift+Tab", "Ctrl+\"=\"".
std::string Spelled(const AccelEntry& a) {
    std::string out;
    if (a.modifiers & ACCEL_CTRL) out += "Ctrl+";
    if (a.modifiers & ACCEL_SHIFT) out += "Shift+";
    if (a.modifiers & ACCEL_ALT) out += "Alt+";
    if (!a.character) return out + a.key;
    std::string key = a.key;
    for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));   // letters in either case
    return out + "\"" + key + "\"";
}

// A menu's key text ("Shift+Del", "Alt-F4") in the same spelling.
std::string Spelled(std::string text) {
    static const std::map<std::string, std::string> names = {
        {"Del", "Delete"}, {"Ins", "Insert"}, {"PgUp", "PageUp"}, {"PgDn", "PageDown"}, {"Enter", "Newline"}};
    bool ctrl = false, shift = false, alt = false;
    for (;;) {
        size_t cut = text.find_first_of("+-", 1);
        if (cut == std::string::npos) break;
        std::string part = text.substr(0, cut);
        if (part == "Ctrl") ctrl = true;
        else if (part == "Shift") shift = true;
        else if (part == "Alt") alt = true;
        else break;
        text = text.substr(cut + 1);
    }
    if (auto it = names.find(text); it != names.end()) text = it->second;
    if (text.size() == 1) text = "\"" + std::string(1, static_cast<char>(toupper(text[0]))) + "\"";
    return std::string(ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") + (alt ? "Alt+" : "") + text;
}

void CheckMnemonics(ULONG menu, const std::string& where, std::span<const MenuItem> items,
                    std::vector<std::string>& faults) {
    std::map<char, const char*> seen;
    for (const MenuItem& item : items) {
        if (item.separator) continue;
        if (char m = Mnemonic(item.text)) {
            auto [it, fresh] = seen.emplace(m, item.text);
            if (!fresh && !IsAllowed(menu, where, m))
                faults.push_back("menu " + std::to_string(menu) + " " + where + ": \"" + it->second + "\" and \"" +
                                 item.text + "\" share '" + m + "'");
        }
        if (item.IsPulldown()) CheckMnemonics(menu, item.text, item.items, faults);
    }
}

void CheckKeyTexts(ULONG menu, std::span<const MenuItem> items, const std::multimap<std::string, USHORT>& bound,
                   std::vector<std::string>& faults) {
    for (const MenuItem& item : items) {
        if (item.IsPulldown()) CheckKeyTexts(menu, item.items, bound, faults);
        const char* tab = item.separator ? nullptr : strchr(item.text, '\t');
        if (!tab) continue;
        std::string key = Spelled(tab + 1);
        if (kSystemKeys.count(key) || IsAllowed(menu, item.text, 0)) continue;
        bool found = false;
        for (auto [it, end] = bound.equal_range(key); it != end; ++it) found |= it->second == item.id;
        if (!found)
            faults.push_back("menu " + std::to_string(menu) + ": \"" + item.text + "\" (" +
                             std::to_string(item.id) + ") but " + key + " does not send it");
    }
}

std::string Joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

TEST(MenuKeysTest, NoPulldownTakesAMnemonicTwice) {
    std::vector<std::string> faults;
    for (const auto& [id, tables] : kTablesOfMenu) {
        const MenuTemplate* menu = FindMenuTemplate(NULLHANDLE, id);
        ASSERT_NE(nullptr, menu) << "menu " << id << " is missing";
        CheckMnemonics(id, "menu bar", menu->items, faults);
    }
    EXPECT_TRUE(faults.empty()) << "mnemonics taken twice:" << Joined(faults);
    DiscardLastError();
}

TEST(MenuKeysTest, EveryKeyTextIsBoundToItsItem) {
    std::vector<std::string> faults;
    for (const auto& [id, tables] : kTablesOfMenu) {
        std::multimap<std::string, USHORT> bound;
        for (ULONG t : tables) {
            const AccelTable* table = FindAccelTable(NULLHANDLE, t);
            ASSERT_NE(nullptr, table) << "accelerator table " << t << " is missing";
            for (const AccelEntry& a : table->entries) bound.emplace(Spelled(a), a.command);
        }
        const MenuTemplate* menu = FindMenuTemplate(NULLHANDLE, id);
        ASSERT_NE(nullptr, menu) << "menu " << id << " is missing";
        CheckKeyTexts(id, menu->items, bound, faults);
    }
    EXPECT_TRUE(faults.empty()) << "key texts that no accelerator honours:" << Joined(faults);
    DiscardLastError();
}

TEST(MenuKeysTest, NoTableBindsAKeyTwice) {
    std::vector<std::string> faults;
    for (ULONG id = 101; id <= 112; ++id) {
        const AccelTable* table = FindAccelTable(NULLHANDLE, id);
        ASSERT_NE(nullptr, table) << "accelerator table " << id << " is missing";
        std::set<std::string> keys;
        for (const AccelEntry& a : table->entries)
            if (!keys.insert(Spelled(a)).second)
                faults.push_back("table " + std::to_string(id) + " binds " + Spelled(a) + " twice");
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The checks themselves find what they are for.
TEST(MenuKeysTest, ChecksFindClashes) {
    static const MenuItem edit[] = {
        {"Cu~t\tShift+Del", 132, false, false, false, {}},
        {"~Tidy\tCtrl+T", 190, false, false, false, {}},
        {"~Copy\tCtrl+Ins", 186, false, false, false, {}},
    };
    std::vector<std::string> faults;
    CheckMnemonics(999, "~Edit", edit, faults);
    ASSERT_EQ(1u, faults.size()) << Joined(faults);
    EXPECT_NE(std::string::npos, faults[0].find("share 't'")) << faults[0];

    faults.clear();
    std::multimap<std::string, USHORT> bound = {{"Shift+Delete", 132}, {"Ctrl+\"T\"", 191}, {"Ctrl+Insert", 186}};
    CheckKeyTexts(999, edit, bound, faults);
    ASSERT_EQ(1u, faults.size()) << "Ctrl+T is bound to another command:" << Joined(faults);
    EXPECT_NE(std::string::npos, faults[0].find("~Tidy")) << faults[0];
    EXPECT_EQ("Alt+F4", Spelled(std::string("Alt-F4")));
    EXPECT_EQ("Ctrl+Shift+Tab", Spelled(std::string("Ctrl+Shift+Tab")));
}

} // namespace
