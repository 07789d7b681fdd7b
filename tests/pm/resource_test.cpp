// The resource loader finds each kind of resource by module and id, searches
// the program's modules in registration order, refuses malformed modules and
// records an error for every miss.
#include "platform/pm/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pm/pmerror.h"

namespace {

using namespace pm;

// A small module with one or two resources of every kind, ids far from the
// program's own.
const MenuItem kAlign[] = {
    {"~Left", 207, false, false, false, {}},
    {"~Right", 208, false, false, true, {}},
};
// The separator in the middle takes a row of its own and carries id 0. It counts as an entry, so
// this pull-down has three, and the two entries under ~Align are not added to them.
const MenuItem kLayout[] = {
    {"~Snap to Grid", 204, false, true, false, {}},
    {"", 0, true, false, false, {}},
    {"~Align", 215, false, false, false, kAlign},
};
const MenuItem kBar[] = {{"~Layout", 214, false, false, false, kLayout}};
const MenuTemplate kMenus[] = {{60001, kBar}};
const AccelEntry kKeys[] = {{ACCEL_CTRL, true, "=", 217}, {ACCEL_SHIFT, false, "Delete", 132}};
const AccelTable kAccels[] = {{60001, kKeys}};
const char* const kButtonStyles[] = {"default"};
const DialogControl kControls[] = {{"button", 1, "~OK", 60, 8, 48, 14, kButtonStyles}};
const DialogTemplate kDialogs[] = {{60001, "Input", 0, 0, 228, 52, {}, "8.Helv", kControls}};
// Id 60001 is in both modules with different texts, 60002 only in this one and 60003 only in the
// second. The lookups tell by these texts which module answered.
const StringEntry kStrings[] = {{60001, "first module"}, {60002, "only here"}};
const char* const kParagraphs[] = {"One.", "Two."};
const HelpPanel kHelp[] = {{60001, "Title", kParagraphs}};
// A list of single characters has no terminating null, so sizeof is 4, the size the data resource
// must report.
const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
const ImageResource kBitmaps[] = {{60001, kPng, 16, 16, 0, 0}};
const ImageResource kPointers[] = {{60001, kPng, 32, 32, 3, 4}};
const DataResource kData[] = {{60001, kPng}};
// Initializers go by position. Bitmaps and pointers have the same type, so swapping them would
// still compile; the differing sizes, 16 against 32, and the hot spot expose such a mix-up.
const ResourceModule kFirst = {"loader-test", kMenus, kAccels, kDialogs, kStrings,
                               kHelp,         kBitmaps, kPointers, kData};

// A second module: the same string id with another text, and one of its own.
const StringEntry kSecondStrings[] = {{60001, "second module"}, {60003, "second only"}};
// Strings are the only kind filled in here, so the tables must keep their place after three empty
// ones.
const ResourceModule kSecond = {"loader-test-2", {}, {}, {}, kSecondStrings, {}, {}, {}, {}};

class ResourceTest : public ::testing::Test {
protected:
    // Runs before each test, so in one process the same two modules are registered repeatedly.
    // That works because registering a known module again gives back its handle. The first must
    // come before the second, since the program-wide search depends on that order.
    void SetUp() override {
        first = RegisterResourceModule(&kFirst);
        second = RegisterResourceModule(&kSecond);
        // Starts each test without a recorded error, so that a later check for 0 speaks only of
        // the test's own calls.
        DiscardLastError();
    }
    // The modules stay registered; only an error the test did not read is dropped, so that it
    // cannot reach the next test.
    void TearDown() override { DiscardLastError(); }
    HMODULE first = NULLHANDLE;
    HMODULE second = NULLHANDLE;
};

TEST_F(ResourceTest, FindsEveryKindById) {
    // Stops the test here because a null handle does not fail a lookup: it makes it search all the
    // program's modules, and the checks below would no longer be about this one.
    ASSERT_NE(NULLHANDLE, first) << "module refused";
    const MenuTemplate* menu = FindMenuTemplate(first, 60001);
    ASSERT_NE(nullptr, menu) << "menu";
    EXPECT_STREQ("~Layout", menu->items[0].text) << "menu bar entry";
    // ~Snap to Grid, the separator and ~Align make 3.
    EXPECT_EQ(3u, menu->items[0].items.size()) << "pull-down entries";
    const AccelTable* accel = FindAccelTable(first, 60001);
    ASSERT_NE(nullptr, accel) << "accelerator table";
    EXPECT_STREQ("Delete", accel->entries[1].key) << "second key";
    const DialogTemplate* dialog = FindDialogTemplate(first, 60001);
    ASSERT_NE(nullptr, dialog) << "dialog";
    EXPECT_STREQ("~OK", dialog->controls[0].text) << "control text";
    EXPECT_STREQ("first module", FindString(first, 60001)) << "string";
    const HelpPanel* help = FindHelpPanel(first, 60001);
    ASSERT_NE(nullptr, help) << "help panel";
    EXPECT_STREQ("Two.", help->paragraphs[1]) << "second paragraph";
    const ImageResource* bitmap = FindBitmap(first, 60001);
    ASSERT_NE(nullptr, bitmap) << "bitmap";
    EXPECT_EQ(16u, bitmap->width) << "bitmap width";
    const ImageResource* pointer = FindPointer(first, 60001);
    ASSERT_NE(nullptr, pointer) << "pointer";
    EXPECT_EQ(4, pointer->hotspotY) << "hot spot";
    const DataResource* data = FindData(first, 60001);
    ASSERT_NE(nullptr, data) << "data";
    EXPECT_EQ(sizeof kPng, data->bytes.size()) << "data size";
    // Has to come after all the lookups, as it covers every one of them at once.
    EXPECT_EQ(0u, TakeLastError()) << "successful lookups record nothing";
}

TEST_F(ResourceTest, MissingResourcesGiveNullAndRecordTheError) {
    struct {
        // Also the word the loader puts in its error text, so it must match that wording exactly.
        const char* what;
        // The finders return different pointer types; casting each result to const void* lets one
        // loop run them all, and makes the string case compare addresses.
        std::function<const void*(HMODULE, ULONG)> find;
    } cases[] = {
        {"menu", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindMenuTemplate(m, id)); }},
        {"accelerator table", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindAccelTable(m, id)); }},
        {"dialog", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindDialogTemplate(m, id)); }},
        {"string", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindString(m, id)); }},
        {"help panel", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindHelpPanel(m, id)); }},
        {"bitmap", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindBitmap(m, id)); }},
        {"pointer", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindPointer(m, id)); }},
        {"data", [](HMODULE m, ULONG id) { return static_cast<const void*>(FindData(m, id)); }},
    };
    for (auto& c : cases) {
        // Ids below, between and above the table's.
        for (ULONG id : {1ul, 60000ul, 60004ul, 65535ul}) {
            EXPECT_EQ(nullptr, c.find(first, id)) << c.what << " " << id << " found";
            std::string text;
            EXPECT_EQ(ERR_RESOURCE_NOT_FOUND, TakeLastError(&text)) << c.what << " " << id;
            // For the menu case with id 1 this is "Resource not found: menu 1."
            EXPECT_EQ("Resource not found: " + std::string(c.what) + " " + std::to_string(id) + ".", text);
        }
        // The first module has id 60001 in every kind, so a null here comes from the handle and
        // not from the id. The offset of 1000 assumes that no registered module has a handle that
        // high.
        EXPECT_EQ(nullptr, c.find(second + 1000, 60001)) << c.what << " in an unknown module";
        EXPECT_EQ(ERR_INVALID_MODULE, TakeLastError()) << c.what << " in an unknown module";
    }
    // The first module holds 60002, so falling back to it would return "only here".
    EXPECT_EQ(nullptr, FindString(second, 60002)) << "a module's lookup must not search the others";
    EXPECT_EQ(ERR_RESOURCE_NOT_FOUND, TakeLastError());
}

TEST_F(ResourceTest, ProgramLookupSearchesModulesInRegistrationOrder) {
    // Handles grow with registration, so comparing them confirms the order on which the next
    // expectation rests.
    ASSERT_LT(first, second) << "registered in this order";
    EXPECT_STREQ("first module", FindString(NULLHANDLE, 60001)) << "the earlier module wins";
    EXPECT_STREQ("second only", FindString(NULLHANDLE, 60003)) << "later modules are searched too";
    EXPECT_STREQ("second module", FindString(second, 60001)) << "a module handle picks that module";
    EXPECT_EQ(nullptr, FindString(NULLHANDLE, 60099)) << "nowhere";
    // A null handle is a valid argument here: the failed search reports the resource as not found,
    // not the module as invalid.
    EXPECT_EQ(ERR_RESOURCE_NOT_FOUND, TakeLastError());
}

TEST_F(ResourceTest, RegistrationIsIdempotentAndRefusesMalformedModules) {
    // SetUp has already registered this module, so this call is a repeat.
    EXPECT_EQ(first, RegisterResourceModule(&kFirst)) << "same module, same handle";
    EXPECT_EQ(first, QueryResourceModule("loader-test")) << "by name";
    EXPECT_EQ(NULLHANDLE, QueryResourceModule("no-such-module")) << "unknown name";
    // Must be read before the refused registrations below, which record errors of their own.
    EXPECT_EQ(0u, TakeLastError()) << "an unknown name is not an error";

    // Ids in a table must rise strictly: 5 before 4 breaks the order, and 4 twice breaks
    // uniqueness.
    static const StringEntry unsorted[] = {{5, "b"}, {4, "a"}};
    static const StringEntry duplicated[] = {{4, "a"}, {4, "b"}};
    static const ResourceModule unsortedModule = {"unsorted", {}, {}, {}, unsorted, {}, {}, {}, {}};
    static const ResourceModule duplicatedModule = {"duplicated", {}, {}, {}, duplicated, {}, {}, {}, {}};
    static const ResourceModule nameless = {"", {}, {}, {}, {}, {}, {}, {}, {}};
    // The cast gives null the same type as the other elements; a bare nullptr would keep the
    // compiler from deducing the list's type.
    for (const ResourceModule* bad : {&unsortedModule, &duplicatedModule, &nameless,
                                      static_cast<const ResourceModule*>(nullptr)}) {
        EXPECT_EQ(NULLHANDLE, RegisterResourceModule(bad)) << (bad ? bad->name : "null") << " accepted";
        EXPECT_EQ(ERR_INVALID_RESOURCE_MODULE, TakeLastError()) << (bad ? bad->name : "null");
    }
    EXPECT_EQ(NULLHANDLE, QueryResourceModule("unsorted")) << "a refused module is not registered";
}

// Searches the bar array directly, without a registered module. Id 208 lies deepest, under ~Layout
// and then ~Align, so finding it takes two descents.
TEST_F(ResourceTest, FindMenuItemSearchesPulldownsDepthFirst) {
    struct {
        uint16_t id;
        const char* text;   // null: not found
    } cases[] = {
        {214, "~Layout"}, {204, "~Snap to Grid"}, {215, "~Align"}, {208, "~Right"},
        {0, nullptr},   // separators have id 0 but are not items
        {999, nullptr},
    };
    for (auto& c : cases) {
        const MenuItem* item = FindMenuItem(kBar, c.id);
        if (!c.text) {
            EXPECT_EQ(nullptr, item) << "id " << c.id;
            continue;
        }
        // Ends the whole test on a null item, which also protects the unchecked dereferences after
        // the loop: both of their ids are in the table.
        ASSERT_NE(nullptr, item) << "id " << c.id;
        EXPECT_STREQ(c.text, item->text) << "id " << c.id;
    }
    EXPECT_TRUE(FindMenuItem(kBar, 208)->checked) << "attributes come along";
    EXPECT_TRUE(FindMenuItem(kBar, 204)->disabled) << "attributes come along";
}

} // namespace
