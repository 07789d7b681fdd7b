// The container's state: records allocated, inserted in order or sorted,
// found by their texts, given emphasis, removed and freed; its information;
// and its refusal of record pointers that are not its own.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pm/container.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

class ContainerTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        cnr = pm::CreateWindow(HWND_DESKTOP, WC_CONTAINER, "", WS_VISIBLE, 0, 0, 200, 200, 0, HWND_TOP, 1);
    }
    // Adds a record named name at the end, as the toolkit's helper does.
    RECORDCORE* Add(const char* name) {
        auto* r = pm::PtrFromMP<RECORDCORE>(pm::SendMsg(cnr, CM_ALLOCRECORD, 0, 1));
        if (!r) return nullptr;
        r->pszName = name;
        RECORDINSERT ri{sizeof ri, CnrOrder(CMA_END), nullptr, TRUE, CMA_TOP, 1};
        if (pm::SendMsg(cnr, CM_INSERTRECORD, pm::MPFromPtr(r), pm::MPFromPtr(&ri)) != 1) return nullptr;
        return r;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (MRESULT r = pm::SendMsg(cnr, CM_QUERYRECORD, 0, pm::MPFromShorts(CMA_FIRST, CMA_ITEMORDER)); r > 0;
             r = pm::SendMsg(cnr, CM_QUERYRECORD, r, pm::MPFromShorts(CMA_NEXT, CMA_ITEMORDER)))
            out.push_back(pm::PtrFromMP<RECORDCORE>(r)->pszName);
        return out;
    }
    RECORDCORE* Find(const char* text, ULONG prefix = TRUE, ULONG caseSensitive = FALSE) {
        SEARCHSTRING ss{sizeof ss, text, prefix, caseSensitive, CV_NAME};
        MRESULT r = pm::SendMsg(cnr, CM_SEARCHSTRING, pm::MPFromPtr(&ss), pm::MPFromPtr(CnrOrder(CMA_FIRST)));
        return r > 0 ? pm::PtrFromMP<RECORDCORE>(r) : nullptr;
    }
    HWND cnr = 0;
};

// Names in alphabetical order without regard to case.
int CompareNames(RECORDCORE* a, RECORDCORE* b, void*) { return strcasecmp(a->pszName, b->pszName); }

TEST_F(ContainerTest, RecordsInOrderSortedAndFound) {
    // Claim: records are kept in the order they are inserted until a sort
    // function is set, which sorts them at once and places later ones; a
    // search finds the first record whose name begins with (or contains)
    // the text, ignoring case in any script unless asked not to.
    ASSERT_TRUE(Add("Orders"));
    ASSERT_TRUE(Add("banana"));
    ASSERT_TRUE(Add("Äpfel"));
    EXPECT_EQ((std::vector<std::string>{"Orders", "banana", "Äpfel"}), Names());
    CNRINFO ci{};
    ci.pSortRecord = CompareNames;
    ci.flWindowAttr = CV_NAME | CA_DRAWICON;
    ci.slBitmapOrIcon = SIZEL{16, 16};
    ASSERT_TRUE(pm::SendMsg(cnr, CM_SETCNRINFO, pm::MPFromPtr(&ci),
                            CMA_PSORTRECORD | CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
    EXPECT_EQ((std::vector<std::string>{"banana", "Orders", "Äpfel"}), Names()) << "sorted at once";
    ASSERT_TRUE(Add("apple"));
    EXPECT_EQ((std::vector<std::string>{"apple", "banana", "Orders", "Äpfel"}), Names()) << "placed by the sort";

    CNRINFO got{};
    EXPECT_EQ(static_cast<MRESULT>(sizeof got), pm::SendMsg(cnr, CM_QUERYCNRINFO, pm::MPFromPtr(&got), sizeof got));
    EXPECT_EQ(4u, got.cRecords);
    EXPECT_EQ(CV_NAME | CA_DRAWICON, got.flWindowAttr);
    EXPECT_EQ(16, got.slBitmapOrIcon.cx);

    struct Case {
        const char* text;
        ULONG prefix, caseSensitive;
        const char* found;   // null: none
    };
    const Case cases[] = {
        {"Ord", TRUE, FALSE, "Orders"},  {"ord", TRUE, FALSE, "Orders"}, {"ord", TRUE, TRUE, nullptr},
        {"äPF", TRUE, FALSE, "Äpfel"},   {"der", FALSE, FALSE, "Orders"}, {"der", TRUE, FALSE, nullptr},
        {"Zebra", TRUE, FALSE, nullptr}, {"", TRUE, FALSE, "apple"},
    };
    for (const Case& c : cases) {
        RECORDCORE* r = Find(c.text, c.prefix, c.caseSensitive);
        EXPECT_EQ(c.found ? std::string(c.found) : std::string("(none)"), r ? r->pszName : "(none)") << c.text;
    }
}

TEST_F(ContainerTest, EmphasisScrollingAndRemoval) {
    // Claim: the cursor emphasis and (in single selection) the selection
    // move between records; a query finds the records with an emphasis;
    // scrolling moves the view's origin; removing with CMA_FREE frees the
    // record and a removal of a name that no record has does nothing.
    RECORDCORE* a = Add("a");
    RECORDCORE* b = Add("b");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(pm::SendMsg(cnr, CM_SETRECORDEMPHASIS, pm::MPFromPtr(a), pm::MPFromShorts(TRUE, CRA_CURSORED)));
    EXPECT_TRUE(pm::SendMsg(cnr, CM_SETRECORDEMPHASIS, pm::MPFromPtr(b), pm::MPFromShorts(TRUE, CRA_CURSORED)));
    EXPECT_EQ(0u, a->flRecordAttr & CRA_CURSORED) << "one record has the cursor";
    EXPECT_EQ(pm::MPFromPtr(b), pm::SendMsg(cnr, CM_QUERYRECORDEMPHASIS, pm::MPFromPtr(CnrOrder(CMA_FIRST)),
                                            CRA_CURSORED));
    EXPECT_EQ(0, pm::SendMsg(cnr, CM_QUERYRECORDEMPHASIS, pm::MPFromPtr(b), CRA_CURSORED)) << "none after b";
    pm::SendMsg(cnr, CM_SETRECORDEMPHASIS, pm::MPFromPtr(a), pm::MPFromShorts(TRUE, CRA_SELECTED));
    pm::SendMsg(cnr, CM_SETRECORDEMPHASIS, pm::MPFromPtr(b), pm::MPFromShorts(TRUE, CRA_SELECTED));
    EXPECT_EQ(0u, a->flRecordAttr & CRA_SELECTED) << "single selection";

    struct Scroll {
        uintptr_t direction;
        LONG by;
        MRESULT reply;
        LONG x, y;   // the origin afterwards
    } const scrolls[] = {
        {CMA_VERTICAL, 64, TRUE, 0, 64}, {CMA_HORIZONTAL, -20, TRUE, -20, 64},
        {CMA_VERTICAL, -64, TRUE, -20, 0}, {CMA_HORIZONTAL, 20, TRUE, 0, 0}, {7, 5, FALSE, 0, 0},
    };
    for (const Scroll& sc : scrolls) {
        EXPECT_EQ(sc.reply, pm::SendMsg(cnr, CM_SCROLLWINDOW, sc.direction, static_cast<MPARAM>(sc.by)));
        CNRINFO ci{};
        pm::SendMsg(cnr, CM_QUERYCNRINFO, pm::MPFromPtr(&ci), sizeof ci);
        EXPECT_EQ(sc.x, ci.ptlOrigin.x) << "after " << sc.direction << " by " << sc.by;
        EXPECT_EQ(sc.y, ci.ptlOrigin.y) << "after " << sc.direction << " by " << sc.by;
    }

    EXPECT_EQ(nullptr, Find("zzz")) << "removing a name no record begins with finds nothing to remove";
    RECORDCORE* gone[] = {a};
    EXPECT_EQ(1, pm::SendMsg(cnr, CM_REMOVERECORD, pm::MPFromPtr(gone), pm::MPFromShorts(1, CMA_FREE | CMA_INVALIDATE)));
    EXPECT_EQ((std::vector<std::string>{"b"}), Names());
    EXPECT_EQ(-1, pm::SendMsg(cnr, CM_REMOVERECORD, pm::MPFromPtr(gone), pm::MPFromShorts(1, CMA_FREE)))
        << "a freed record is no record of the container any more";
    EXPECT_EQ(0, pm::SendMsg(cnr, CM_REMOVERECORD, 0, pm::MPFromShorts(0, 0))) << "count 0 removes every record";
}

TEST_F(ContainerTest, PointersThatAreNotItsRecordsAreRefused) {
    // Claim: a record of another container, a record inserted twice, a chain
    // that runs out, and an order record that is not inserted are refused
    // before anything changes; records still allocated when the container
    // goes are freed with it (the sanitizer run would report a leak).
    HWND other = pm::CreateWindow(HWND_DESKTOP, WC_CONTAINER, "", 0, 0, 0, 10, 10, 0, HWND_TOP, 2);
    auto* foreign = pm::PtrFromMP<RECORDCORE>(pm::SendMsg(other, CM_ALLOCRECORD, 8, 1));
    auto* two = pm::PtrFromMP<RECORDCORE>(pm::SendMsg(cnr, CM_ALLOCRECORD, 4, 2));
    ASSERT_TRUE(foreign && two && two->preccNextRecord);
    std::memset(RecordExtra(two), 0xAB, 4);   // the extra bytes are the caller's
    RECORDCORE local{};
    struct Case {
        const char* what;
        RECORDCORE* first;
        RECORDCORE* order;
        ULONG count;
    };
    const Case cases[] = {
        {"another container's record", foreign, CnrOrder(CMA_END), 1},
        {"a record of the stack", &local, CnrOrder(CMA_END), 1},
        {"a chain shorter than the count", two, CnrOrder(CMA_END), 3},
        {"after a record that is not inserted", two, two->preccNextRecord, 1},
    };
    for (const Case& c : cases) {
        RECORDINSERT ri{sizeof ri, c.order, nullptr, TRUE, CMA_TOP, c.count};
        EXPECT_EQ(0, pm::SendMsg(cnr, CM_INSERTRECORD, pm::MPFromPtr(c.first), pm::MPFromPtr(&ri))) << c.what;
    }
    CNRINFO ci{};
    pm::SendMsg(cnr, CM_QUERYCNRINFO, pm::MPFromPtr(&ci), sizeof ci);
    EXPECT_EQ(0u, ci.cRecords) << "nothing was inserted";
    RECORDINSERT ri{sizeof ri, CnrOrder(CMA_END), nullptr, TRUE, CMA_TOP, 2};
    EXPECT_EQ(2, pm::SendMsg(cnr, CM_INSERTRECORD, pm::MPFromPtr(two), pm::MPFromPtr(&ri)));
    EXPECT_EQ(0, pm::SendMsg(cnr, CM_INSERTRECORD, pm::MPFromPtr(two), pm::MPFromPtr(&ri))) << "inserted twice";
    RECORDCORE* inserted[] = {two};
    EXPECT_FALSE(pm::SendMsg(cnr, CM_FREERECORD, pm::MPFromPtr(inserted), 1)) << "an inserted record is not freed";
    RECORDCORE* foreignOnly[] = {foreign};
    EXPECT_FALSE(pm::SendMsg(cnr, CM_FREERECORD, pm::MPFromPtr(foreignOnly), 1));
    EXPECT_TRUE(pm::SendMsg(other, CM_FREERECORD, pm::MPFromPtr(foreignOnly), 1));
    EXPECT_EQ(-1, pm::SendMsg(cnr, CM_QUERYRECORD, pm::MPFromPtr(foreign), pm::MPFromShorts(CMA_NEXT, CMA_ITEMORDER)));
    pm::SendMsg(other, CM_ALLOCRECORD, 100, 3);   // left allocated: freed with its container
    pm::DestroyWindow(other);
}

} // namespace
} // namespace pmtest
