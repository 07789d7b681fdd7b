// The main program's menus 101 to 112 and accelerator tables 101 to 112, as
// loaded from the compiled module, have exactly the window types' entries:
// texts, ids, separators, shared submenus and disabled items.
#include <gtest/gtest.h>

#include <string>

#include "platform/pm/pmerror.h"
#include "platform/pm/resource.h"
#include "resources/resources.h"

namespace {

using namespace pm;

// Puts the text in quotes and writes a tab as a backslash and a "t". The expected menus are raw
// string literals, in which \t stays two characters, so without this step no item with a key text
// would match. "Cu~t", a tab and "Shift+Del" become "Cu~t\tShift+Del" on one line. Other
// characters go through as they are.
std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) out += *p == '\t' ? std::string("\\t") : std::string(1, *p);
    return out + "\"";
}

// A menu level in the notation of the window types' menu list: items as
// "text" id, pull-downs as "text" (id) [entries], separators as a dash;
// entries of a pull-down joined with ", ", those of the menu bar with "; ".
std::string Render(std::span<const MenuItem> items, const char* joint) {
    // The joint holds for this level only: the recursion below passes ", " at whatever depth, so
    // "; " appears between the pull-downs of the bar and nowhere deeper.
    std::string out;
    for (const MenuItem& item : items) {
        // Each item adds some text, so an empty string means the first item. Separators get the
        // joint as well, which gives: "~Undo" 185, —, "Cu~t\tShift+Del" 132.
        if (!out.empty()) out += joint;
        // A separator shows as the dash alone; its text, id and flags are left out and so are not
        // compared. The dash must be the very character the expected texts use, as the comparison
        // goes byte by byte.
        if (item.separator) {
            out += "—";
            continue;
        }
        out += Quoted(item.text);
        // The parentheses around the id mark a pull-down, so an item that turns from a command
        // into a pull-down, or back, changes the text even when its id stays.
        if (item.IsPulldown())
            out += " (" + std::to_string(item.id) + ") [" + Render(item.items, ", ") + "]";
        else
            out += " " + std::to_string(item.id);
        // The flags follow the id, or the closing bracket of a pull-down. A set flag is written
        // out each time, so an item disabled by mistake fails the comparison.
        if (item.disabled) out += " (disabled)";
        // None of the expected menus below has this mark, so an item that comes checked from the
        // template fails the test.
        if (item.checked) out += " (checked)";
    }
    return out;
}

// The shared parts of the menus.
const std::string New = R"("Ne~w" (114) ["~Table" 125, "~Query" 126, "~Form" 127, "~Report" 128, "~Macro" 129])";
// Menu 111 has one more entry here and spells out its own pull-down, so a change to these three
// entries must be made there too.
const std::string Window = R"("~Window" (148) ["~Tile" 149, "~Cascade" 150, "~Arrange icons" 151])";
// The two raw literals are joined into one text by the compiler; the comma and space at the end of
// the first are the joint between "~General help" and "~Using help".
const std::string Help = R"("~Help" (154) ["Help ~index" 280, "Help ~contents" 281, "~General help" 282, )"
                         R"("~Using help" 283, —, "~About Tabulyst..." 155])";
// Three entries without brackets or outer commas, to be set into an Edit pull-down; whoever uses
// them writes the joint before and after.
const std::string C = R"("Cu~t\tShift+Del" 132, "~Copy\tCtrl+Ins" 186, "~Paste\tShift+Ins" 133)";
// The last entries of the File pull-down in menus 103 to 112, without the closing bracket, which
// the caller adds. Only the text of entry 113 differs: T("~Close table") gives "~Close table" 113
// between "R~un macro..." 123 and the exit entry.
std::string T(const char* close) {
    // The conversion to std::string is needed, because two character pointers cannot be added.
    return R"("Connect to ~database..." 292, —, "R~un macro..." 123, ")" + std::string(close) +
           R"(" 113, "E~xit\tAlt-F4" 124)";
}
// The Edit pull-down of menus 108 to 111. Constants of one source file are initialized in the
// order they are written, so C must stay above this line; moved below, it would be used before it
// is constructed.
const std::string E = R"("~Edit" (130) ["~Undo" 185, —, )" + C +
                      R"(, "D~elete\tDel" 134, —, "~Select Record" 247, "Select ~All Records" 188, )"
                      R"("~Find" 248, "Find ~Next" 291])";
// "~Goto" is a pull-down inside a pull-down, so its entries are checked through a second step of
// the recursion in Render.
const std::string R = R"("~Records" (250) ["~Goto" (252) ["~First" 164, "~Last" 165, "~Next" 163, )"
                      R"("~Previous" 162, "Ne~w" 156], "~Refresh" 253])";
// The Layout pull-down of menus 105 and 106, which differ only in the text of entry 213: "Form
// ~Hdr/Ftr" and "Rpt ~Hdr/Ftr".
std::string Layout(const char* last) {
    return R"("~Layout" (214) ["~Snap to Grid" 204, "Size to ~Grid" 205, "Si~ze to Fit" 206, )"
           R"("~Align" (215) ["~Left" 207, "~Right" 208, "~Top" 209, "~Bottom" 210, "To ~Grid" 211], —, )"
           R"("~Page Hdr/Ftr" 212, ")" +
           std::string(last) + R"(" 213])";
}
// The File pull-down of menus 110 and 111, complete with its bracket. It copies New while it is
// initialized, so New must be defined above it.
const std::string FormFile = R"("~File" (110) [)" + New +
                             R"(, "~Save Form" 182, "Save Form ~As..." 183, "Save Rec~ord" 244, —, )" +
                             T("~Close form") + "]";

// Each menu is compared as one text, so the order of the entries, the separators and the nesting
// count as much as texts and ids.
TEST(MenusTest, EachWindowTypeHasItsMenu) {
    struct {
        ULONG id;
        std::string menu;
    } cases[] = {
        {101, R"("~File" (110) ["~New application..." 111, "~Open application..." 112, —, )"
              R"("Connect to ~database..." 292, —, "E~xit\tAlt-F4" 124]; )" +
                  Help},
        {102, R"("~File" (110) ["~New application..." 111, "~Open application..." 112, —, )" + New +
                  R"(, "Rena~me..." 115, —, "Connect to ~database..." 292, "~Attach table..." 118, —, )"
                  R"("Print pre~view..." 120 (disabled), "~Print" 121 (disabled), —, "R~un macro..." 123, )"
                  R"("~Close application" 113, "E~xit\tAlt-F4" 124]; "~Edit" (130) [)" +
                  C + R"(, "Delete\tDel" 134]; "~View" (136) ["~Tables" 137, "~Queries" 138, "~Forms" 139, )"
                      R"("~Reports" 140, "~Macros" 141]; )" +
                  Window + "; " + Help},
        {103, R"("~File" (110) [)" + New + R"(, "~Save" 182, "Save ~As..." 183, —, )" + T("~Close table") +
                  R"(]; "~Edit" (130) ["~Undo" 185, —, )" + C +
                  R"(, "D~elete" 134, "Select ~All" 188, —, "~Insert Row" 217, "~Delete Row" 218]; )"
                  R"("~View" (136) ["~Spreadsheet" 193]; )" +
                  Window + "; " + Help},
        {104, R"("~File" (110) [)" + New + R"(, "~Save" 182, "Save ~As..." 183, —, )" + T("~Close query") +
                  R"(]; "~Edit" (130) ["~Undo" 185, —, )" + C +
                  R"(, "D~elete" 134, —, "I~nsert Column" 219, "De~lete Column" 220]; )"
                  R"("~View" (136) ["~Spreadsheet" 193, "S~QL" 221, —, "~Totals" 222, "Table ~Names" 223, —, )"
                  R"("Query ~Attributes" 195]; "~Query" (225) ["~Run" 226, —, "~Add Table" 227, )"
                  R"("R~emove Table" 228, —, "~Select" 229, "~Insert" 230, "~Update" 231, "~Delete" 232, )"
                  R"("~Make Table" 233]; )" +
                  Window + "; " + Help},
        {105, R"("~File" (110) [)" + New + R"(, "~Save" 182, "Save ~As..." 183, "Save As Rep~ort..." 184, —, )" +
                  T("~Close form") + R"(]; "~Edit" (130) [)" + C +
                  R"(, "D~elete" 134, —, "Select ~All" 188, "Select ~Form" 101, —, "~Tab Order" 190]; )"
                  R"("~View" (136) ["~Form" 263, "~Spreadsheet" 193, —, "Field ~List" 194, "~Attributes" 195, )"
                  R"("~Palette" 196, —, "~Ruler" 197, "~Grid" 198, "~Toolbox" 199]; )" +
                  Layout("Form ~Hdr/Ftr") + "; " + Window + "; " + Help},
        {106, R"("~File" (110) [)" + New + R"(, "~Save" 182, "Save ~As..." 183, —, "Print pre~view..." 120, )"
                  R"("~Print" 121, "Print setup..." 122, —, )" +
                  T("~Close report") + R"(]; "~Edit" (130) [)" + C +
                  R"(, "D~elete" 134, —, "Select ~All" 188, "Select ~Report" 101]; )"
                  R"("~View" (136) ["~Sorting and Grouping" 238, "Field ~List" 194, "~Attributes" 195, )"
                  R"("~Palette" 196, —, "~Ruler" 197, "~Grid" 198, "~Toolbox" 199]; )" +
                  Layout("Rpt ~Hdr/Ftr") + "; " + Window + "; " + Help},
        {107, R"("~File" (110) [)" + New + R"(, "~Save" 182, "Save ~As..." 183, —, )" + T("~Close macro") +
                  R"(]; "~Edit" (130) ["~Undo" 185, —, )" + C +
                  R"(, "D~elete" 134, "Select ~All" 188, —, "~Insert Row" 217, "~Delete Row" 218]; )"
                  R"("~View" (136) ["~Macro Names" 239, "~Conditions" 240]; )"
                  R"("~Macro" (241) ["~Run" 242, "~Single Step" 243]; )" +
                  Window + "; " + Help},
        {108, R"("~File" (110) [)" + New + R"(, "Save Rec~ord" 244, —, )" + T("~Close table") + "]; " + E +
                  R"(; "~View" (136) ["Table ~Design" 191]; )" + R + "; " + Window + "; " + Help},
        {109, R"("~File" (110) [)" + New + R"(, "~Save Query" 182, "Save Query ~As..." 183, "Save Rec~ord" 244, —, )" +
                  T("~Close query") + "]; " + E + R"(; "~View" (136) ["Query ~Design" 191]; )" + R + "; " +
                  Window + "; " + Help},
        {110, FormFile + "; " + E + R"(; "~View" (136) ["Form ~Design" 191, "~Form" 263]; )" + R + "; " + Window +
                  "; " + Help},
        {111, FormFile + "; " + E + R"(; "~View" (136) ["Form ~Design" 191, "~Spreadsheet" 193]; )" + R +
                  R"(; "~Window" (148) ["~Tile" 149, "~Cascade" 150, "~Arrange icons" 151, —, )"
                  R"("Si~ze to Fit Form" 206]; )" +
                  Help},
        {112, R"("~File" (110) [)" + New + R"(, "~Save" 182, "Save ~As..." 183, —, "~Print" 121, )"
                  R"("Print setup..." 122, —, )" +
                  T("~Close preview") + "]; " + Window + "; " + Help},
    };
    for (auto& c : cases) {
        const MenuTemplate* menu = FindMenuTemplate(NULLHANDLE, c.id);
        // A missing menu ends the whole test, since the next line reads through the pointer; a
        // menu that merely differs is reported and the loop goes on.
        ASSERT_NE(nullptr, menu) << "menu " << c.id << " is missing";
        EXPECT_EQ(c.menu, Render(menu->items, "; ")) << "menu " << c.id;
    }
    // The number just after the last menu must find nothing, so a menu added to the module under
    // 113 shows up here.
    EXPECT_EQ(nullptr, FindMenuTemplate(NULLHANDLE, 113)) << "there is no menu 113";
    // The lookup above is meant to fail; an error it may have left is dropped so that later tests
    // do not meet it.
    DiscardLastError();
}

// An accelerator in the notation of the window types' table.
std::string Render(const AccelEntry& a) {
    // The modifiers come out in the fixed order Ctrl, Shift, Alt, which the expected texts must
    // follow: "Ctrl+Shift+Tab 287".
    std::string out;
    if (a.modifiers & ACCEL_CTRL) out += "Ctrl+";
    if (a.modifiers & ACCEL_SHIFT) out += "Shift+";
    if (a.modifiers & ACCEL_ALT) out += "Alt+";
    // Quotes tell a character key from a named one: Ctrl+"=" 217 against Shift+Delete 132. The
    // letter case of the key is kept, so it counts in the comparison.
    out += a.character ? "\"" + std::string(a.key) + "\"" : std::string(a.key);
    return out + " " + std::to_string(a.command);
}

// The entries are compared in table order, so moving one fails the test even if the bindings stay
// the same. Several keys may send one command, as Tab and Newline both send 180 in table 111. The
// tables are numbered like the menus but are not paired with them by number.
TEST(MenusTest, AcceleratorTablesHaveTheirKeys) {
    struct {
        ULONG id;
        const char* keys;
    } cases[] = {
        {101, "Shift+Delete 132; Ctrl+Insert 186; Shift+Insert 133; Delete 134"},
        {102, "Ctrl+\"=\" 217; Ctrl+\"-\" 218; Shift+Tab 161; Tab 159; Shift+Delete 132; Ctrl+Insert 186; "
              "Shift+Insert 133; Esc 185"},
        {103, "Ctrl+\"=\" 217; Ctrl+\"-\" 218; Shift+Tab 161; Tab 159; Up 162; Down 163; PageUp 176; PageDown 177; "
              "Ctrl+Home 164; Ctrl+End 165; Delete 218; Insert 217; Shift+Delete 132; Ctrl+Insert 186; "
              "Shift+Insert 133"},
        {104, "Shift+Tab 161; Tab 159; Delete 134"},
        {105, "Delete 134"},
        {106, "Up 162; Down 163; PageUp 176; PageDown 177; Home 164; End 165; Delete 134"},
        {107, "Shift+Tab 161; Tab 159"},
        {108, "Ctrl+\"=\" 156; Ctrl+\"-\" 218; Ctrl+Shift+Tab 287; Ctrl+Tab 288; Shift+F6 160; F6 158; "
              "Shift+Tab 161; Tab 159; Ctrl+PageUp 162; Ctrl+PageDown 163; Ctrl+Home 164; Ctrl+End 165; "
              "Delete 134; Esc 185; Shift+Delete 132; Ctrl+Insert 186; Shift+Insert 133"},
        {109, "Ctrl+Shift+Tab 160; Shift+Tab 161; Ctrl+Tab 158; Tab 159; Up 166; Down 167; Left 168; Right 169; "
              "Ctrl+Up 170; Ctrl+Down 171; Ctrl+Left 172; Ctrl+Right 173; PageUp 174; PageDown 175; "
              "Shift+Delete 132; Ctrl+Insert 186; Shift+Insert 133; Delete 134"},
        {110, "Up 166; Down 167; Left 168; Right 169; Ctrl+Up 170; Ctrl+Down 171; Ctrl+Left 172; Ctrl+Right 173; "
              "PageUp 174; PageDown 175; Home 172; End 173; Ctrl+PageUp 176; Ctrl+PageDown 177; Ctrl+Home 178; "
              "Ctrl+End 179"},
        {111, "Tab 180; Newline 180; Esc 181"},
        {112, "Shift+Tab 161; Tab 159; Esc 181"},
    };
    for (auto& c : cases) {
        const AccelTable* table = FindAccelTable(NULLHANDLE, c.id);
        ASSERT_NE(nullptr, table) << "accelerator table " << c.id << " is missing";
        std::string keys;
        // The "; " goes before each entry but the first, so an empty table gives an empty text.
        for (const AccelEntry& a : table->entries) keys += (keys.empty() ? "" : "; ") + Render(a);
        EXPECT_EQ(c.keys, keys) << "accelerator table " << c.id;
    }
}

// Other tests may have registered the module already, so the first call here need not be the first
// of the run; the checks hold either way, as they only ask that the handle stays the same.
TEST(MenusTest, RegistrationKeepsOneHandle) {
    HMODULE h = RegisterTabulystResources();
    ASSERT_NE(NULLHANDLE, h) << "the compiled module is refused";
    EXPECT_EQ(h, RegisterTabulystResources()) << "a second registration must not add a module";
    EXPECT_EQ(h, QueryResourceModule("tabulyst")) << "found by name";
    EXPECT_NE(nullptr, FindMenuTemplate(h, 101)) << "through its handle";
}

} // namespace
