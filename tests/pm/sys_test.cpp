// Presentation parameters, system values, the atom table, and starting and
// ending the window system.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmpresparam.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

TEST_F(PmTest, PresentationParametersInheritDownTheParentChain) {
    // Claim: a window without its own value inherits its nearest parent's;
    // changes notify the window and the descendants that inherit, and no one
    // that has its own value.
    HWND g = Make(HWND_DESKTOP, "g", 0, 0, 100, 100);
    HWND c = Make(g, "c", 0, 0, 50, 50);
    pm::PresParams given;
    given.AddLong(PP_BACKGROUNDCOLORINDEX, 15);
    HWND d = pm::CreateWindow(c, kRec, "d", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 0, nullptr, &given);
    ASSERT_NE(0u, d);
    EXPECT_EQ(15, pm::QueryPresParamLong(d, PP_BACKGROUNDCOLORINDEX, -9)) << "given at creation";
    Pump();
    log.Only({WM_PRESPARAMCHANGED});

    ASSERT_TRUE(pm::SetPresParam(g, PP_FONTNAMESIZE, 7, "8.Helv"));
    EXPECT_EQ("8.Helv", pm::QueryPresParamString(d, PP_FONTNAMESIZE)) << "inherited";
    EXPECT_EQ("", pm::QueryPresParamString(d, PP_FONTNAMESIZE, QPF_NOINHERIT));
    ASSERT_TRUE(pm::SetPresParam(c, PP_FONTNAMESIZE, 11, "10.Courier"));
    ASSERT_TRUE(pm::SetPresParam(g, PP_FONTNAMESIZE, 7, "9.Helv"));
    EXPECT_EQ("10.Courier", pm::QueryPresParamString(d, PP_FONTNAMESIZE)) << "the nearest wins";
    ASSERT_TRUE(pm::RemovePresParam(c, PP_FONTNAMESIZE));
    EXPECT_EQ("9.Helv", pm::QueryPresParamString(d, PP_FONTNAMESIZE));
    MPARAM font = PP_FONTNAMESIZE;
    EXPECT_TRUE(log.Is("notifications", {
        {"g", WM_PRESPARAMCHANGED, sent | p1, font}, {"c", WM_PRESPARAMCHANGED, sent | p1, font},
        {"d", WM_PRESPARAMCHANGED, sent | p1, font},
        {"c", WM_PRESPARAMCHANGED, sent}, {"d", WM_PRESPARAMCHANGED, sent},
        {"g", WM_PRESPARAMCHANGED, sent},   // c and d have their own value then
        {"c", WM_PRESPARAMCHANGED, sent}, {"d", WM_PRESPARAMCHANGED, sent},
    }));

    ULONG found = 0;
    LONG v = 0;
    EXPECT_EQ(sizeof v, pm::QueryPresParam(d, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &found, sizeof v, &v));
    EXPECT_EQ(PP_BACKGROUNDCOLORINDEX, found) << "the second id serves when the first is missing";
    EXPECT_EQ(0u, pm::QueryPresParam(g, PP_BORDERCOLORINDEX, 0, &found, sizeof v, &v));
}

TEST_F(PmTest, SystemValuesDescribeTheDesktopAndCanBeTuned) {
    // Claim: the screen size is the desktop's and fixed; other values have
    // their defaults and can be changed; unknown indexes fail.
    struct Case {
        LONG index;
        LONG value;
    } cases[] = {{SV_CXSCREEN, 640}, {SV_CYSCREEN, 480}, {SV_CMOUSEBUTTONS, 3}, {SV_DBLCLKTIME, 500},
                 {SV_CXVSCROLL, 16}, {SV_CYICON, 32}};
    for (const Case& c : cases) EXPECT_EQ(c.value, pm::QuerySysValue(c.index)) << "index " << c.index;
    EXPECT_TRUE(pm::SetSysValue(SV_DBLCLKTIME, 250));
    EXPECT_EQ(250, pm::QuerySysValue(SV_DBLCLKTIME));
    EXPECT_FALSE(pm::SetSysValue(SV_CXSCREEN, 10)) << "the display decides the screen size";
    EXPECT_EQ(PMERR_INVALID_INDEX, pm::TakeLastError());
    for (LONG bad : {0, -1, SV_LIMIT}) {
        EXPECT_EQ(0, pm::QuerySysValue(bad));
        EXPECT_EQ(PMERR_INVALID_INDEX, pm::TakeLastError()) << "index " << bad;
    }
}

TEST_F(PmTest, AtomsAreSharedByNameAndCountTheirUses) {
    // Claim: one name (in any case) is one atom; each add is a use and each
    // delete removes one; bad names and atoms are refused.
    ATOM t = pm::AddAtom("KVTABLE");
    ASSERT_NE(0u, t);
    EXPECT_EQ(t, pm::AddAtom("kvTable")) << "case does not matter";
    ATOM q = pm::AddAtom("KVQUERY");
    EXPECT_NE(t, q);
    EXPECT_EQ(2u, pm::QueryAtomUsage(t));
    EXPECT_EQ(t, pm::FindAtom("KVTABLE"));
    EXPECT_EQ("KVTABLE", pm::QueryAtomName(t)) << "the first spelling is kept";
    ASSERT_TRUE(pm::DeleteAtom(t));
    EXPECT_EQ(t, pm::FindAtom("KVTABLE")) << "one use is left";
    ASSERT_TRUE(pm::DeleteAtom(t));
    EXPECT_EQ(0u, pm::FindAtom("KVTABLE"));
    EXPECT_EQ(PMERR_INVALID_ATOM, pm::TakeLastError());
    EXPECT_FALSE(pm::DeleteAtom(t));
    EXPECT_EQ("", pm::QueryAtomName(t));
    for (const std::string& bad : {std::string(), std::string(256, 'x')}) {
        EXPECT_EQ(0u, pm::AddAtom(bad.c_str())) << "length " << bad.size();
        EXPECT_EQ(PMERR_INVALID_ATOM_NAME, pm::TakeLastError());
    }
    EXPECT_EQ(0u, pm::AddAtom(nullptr));
    EXPECT_NE(0u, pm::AddAtom(std::string(255, 'x').c_str())) << "255 bytes are allowed";
}

TEST_F(PmTest, ALongAttributeIsReadWhateverTheWidthItWasStoredIn) {
    // Claim: QueryPresParamLong reads a value stored as 4 bytes or as 8 (a
    // C++ long) alike; 8 bytes outside LONG's range, or another size, give
    // the default.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    struct {
        std::vector<uint8_t> bytes;
        LONG expected;
    } const cases[] = {
        {{15, 0, 0, 0}, 15},
        {{0xFE, 0xFF, 0xFF, 0xFF}, -2},
        {{15, 0, 0, 0, 0, 0, 0, 0}, 15},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -2},
        {{0, 0, 0, 0, 1, 0, 0, 0}, -99},   // 2^32: no LONG
        {{15, 0}, -99},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pm::SetPresParam(w, PP_BACKGROUNDCOLORINDEX, static_cast<ULONG>(c.bytes.size()), c.bytes.data()));
        EXPECT_EQ(c.expected, pm::QueryPresParamLong(w, PP_BACKGROUNDCOLORINDEX, -99)) << c.bytes.size() << " bytes";
    }
}

TEST_F(PmTest, TerminateDestroysEverythingAndHandlesStayDead) {
    // Claim: ending the window system destroys every window with WM_DESTROY;
    // after a new start old handles are invalid and nothing is left over.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    HWND o = Make(HWND_OBJECT, "o", 0, 0, 0, 0, 0);
    pm::AddAtom("LEFTOVER");
    log.Only({WM_DESTROY});
    EXPECT_EQ(0u, pm::Initialize()) << "it runs already";
    EXPECT_EQ(PMERR_ALREADY_INITIALIZED, pm::TakeLastError());
    ASSERT_TRUE(pm::Terminate(hab));
    EXPECT_TRUE(log.Is("terminate", {{"w", WM_DESTROY, sent}, {"o", WM_DESTROY, sent}}));
    EXPECT_FALSE(pm::IsInitialized());

    pm::DisplayOptions opt;
    opt.kind = pm::DisplayKind::Headless;
    hab = pm::Initialize(opt);
    ASSERT_NE(0u, hab);
    EXPECT_EQ(pm::DisplayKind::Headless, pm::QueryDisplayKind());
    EXPECT_EQ(0u, pm::CreateWindow(HWND_DESKTOP, kRec, "x", 0, 0, 0, 1, 1)) << "no queue yet";
    EXPECT_EQ(PMERR_NO_MSG_QUEUE, pm::TakeLastError());
    EXPECT_FALSE(pm::IsWindow(w));
    EXPECT_FALSE(pm::IsWindow(o));
    EXPECT_EQ(0u, pm::FindAtom("LEFTOVER"));
    EXPECT_EQ(0u, pm::QueryPresParamLong(HWND_DESKTOP, PP_FONTNAMESIZE, 0));
}

TEST(PmStartTest, DesktopSizeComesFromOptionsOrTheEnvironment) {
    // Claim: the desktop size is the options', else TBY_DESKTOP_SIZE's, else
    // 1280x1024; a malformed setting gives the default.
    struct Case {
        const char* env;
        int w, h;           // options
        LONG cx, cy;        // expected
    } cases[] = {
        {nullptr, 0, 0, 1280, 1024}, {"800x600", 0, 0, 800, 600}, {"800x600", 320, 200, 320, 200},
        {"800x", 0, 0, 1280, 1024}, {"-5x10", 0, 0, 1280, 1024}, {"10x10junk", 0, 0, 1280, 1024},
    };
    const char* saved = std::getenv("TBY_DESKTOP_SIZE");
    std::string keep = saved ? saved : "";
    for (const Case& c : cases) {
        if (c.env) setenv("TBY_DESKTOP_SIZE", c.env, 1);
        else unsetenv("TBY_DESKTOP_SIZE");
        pm::DisplayOptions opt;
        opt.kind = pm::DisplayKind::Headless;
        opt.width = c.w;
        opt.height = c.h;
        HAB hab = pm::Initialize(opt);
        ASSERT_NE(0u, hab);
        EXPECT_EQ(c.cx, pm::QuerySysValue(SV_CXSCREEN)) << (c.env ? c.env : "(unset)");
        EXPECT_EQ(c.cy, pm::QuerySysValue(SV_CYSCREEN)) << (c.env ? c.env : "(unset)");
        pm::Terminate(hab);
    }
    if (saved) setenv("TBY_DESKTOP_SIZE", keep.c_str(), 1);
    else unsetenv("TBY_DESKTOP_SIZE");
}

} // namespace
} // namespace pmtest

namespace {
// Style names resolve per class first, then among the window styles.
TEST(StyleNamesTest, ClassNamesThenWindowStyles) {
    pm::RegisterStyleNames("TestClass", {{"TS_ROUND", 0x0004}, {"WS_GROUP", 0x0008}});
    pm::RegisterStyleNames(nullptr, {{"WS_TABSTOP", WS_TABSTOP}});
    ULONG v = 0;
    EXPECT_TRUE(pm::LookupStyleName("TestClass", "TS_ROUND", &v));
    EXPECT_EQ(0x0004u, v);
    EXPECT_TRUE(pm::LookupStyleName("TestClass", "WS_TABSTOP", &v)) << "class-free names serve every class";
    EXPECT_EQ(WS_TABSTOP, v);
    EXPECT_FALSE(pm::LookupStyleName("OtherClass", "TS_ROUND", &v)) << "a class's names stay its own";
    EXPECT_FALSE(pm::LookupStyleName("TestClass", "NO_SUCH", &v));
}
} // namespace
