// The container helpers: items added by name, found and removed by a prefix
// of it without regard to case, kept sorted by ContainerStringCompare, with
// the cursor on the newest; the view settings reach the container.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containr.h"
#include "tests/foundation/windowtest.h"

namespace kvtest {
namespace {

class ContainerHelpersTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(0, container.Create(HWND_DESKTOP, WC_CONTAINER, nullptr, WS_VISIBLE, 0, 0, 200, 200)) << GetErrorText();
    }
    // The names in the container's order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        MRESULT r = 0;
        container.SendMsg(CM_QUERYRECORD, 0, pm::MPFromShorts(CMA_FIRST, CMA_ITEMORDER), &r);
        while (r != 0 && r != -1) {
            auto* rec = pm::PtrFromMP<RECORDCORE>(r);
            names.push_back(rec->pszName);
            container.SendMsg(CM_QUERYRECORD, r, pm::MPFromShorts(CMA_NEXT, CMA_ITEMORDER), &r);
        }
        return names;
    }
    KVWINDOW container;
};

TEST(ContainerStringCompareTest, OrdersNamesWithoutRegardToCase) {
    // Claim: the sort callback compares name texts ignoring case.
    RECORDCORE apple{}, banana{}, upper{}, lower{}, none{};
    apple.pszName = "apple";
    banana.pszName = "Banana";
    upper.pszName = "ABC";
    lower.pszName = "abc";
    EXPECT_LT(ContainerStringCompare(&apple, &banana, nullptr), 0) << "apple before Banana";
    EXPECT_GT(ContainerStringCompare(&banana, &apple, nullptr), 0);
    EXPECT_EQ(0, ContainerStringCompare(&upper, &lower, nullptr)) << "ABC equals abc";
    EXPECT_LT(ContainerStringCompare(&none, &apple, nullptr), 0) << "no name orders first";
}

TEST_F(ContainerHelpersTest, ItemsAreAddedFoundAndRemovedByName) {
    // Claim: added items keep copies of their names, in a sorted container
    // in name order, the newest with the cursor; a prefix finds an item in
    // any case; removing a name no item begins with does nothing.
    ASSERT_EQ(0, SetContainerSortFunction(container, ContainerStringCompare));
    std::string orders = "Orders";
    ASSERT_EQ(0, AddContainerItem(container, orders.c_str(), 7));
    orders = "changed";   // the container has its own copy
    ASSERT_EQ(0, AddContainerItem(container, "customers", 0));
    ASSERT_EQ(0, AddContainerItem(container, "Accounts", 0));
    EXPECT_EQ((std::vector<std::string>{"Accounts", "customers", "Orders"}), Names());

    RECORDCORE* cursored = nullptr;
    ASSERT_EQ(0, QueryContainerEmphasis(container, nullptr, CRA_CURSORED, &cursored));
    ASSERT_NE(nullptr, cursored);
    EXPECT_STREQ("Accounts", cursored->pszName) << "the newest item has the cursor";

    RECORDCORE* found = nullptr;
    ASSERT_EQ(0, FindContainerItem(container, "ord", &found));
    ASSERT_NE(nullptr, found);
    EXPECT_STREQ("Orders", found->pszName);
    EXPECT_EQ(7u, found->hptrMiniIcon);
    ASSERT_EQ(0, FindContainerItem(container, "Zebra", &found));
    EXPECT_EQ(nullptr, found);

    EXPECT_EQ(0, RemoveContainerItem(container, "Xyz"));
    EXPECT_EQ(3u, Names().size()) << "nothing begins with Xyz";
    EXPECT_EQ(0, RemoveContainerItem(container, "CUST"));
    EXPECT_EQ((std::vector<std::string>{"Accounts", "Orders"}), Names());
    EXPECT_EQ(0, RemoveContainerItem(container, "Accounts"));
    EXPECT_EQ(0, RemoveContainerItem(container, "Orders"));
    EXPECT_TRUE(Names().empty());
}

TEST_F(ContainerHelpersTest, ViewSettingsReachTheContainer) {
    // Claim: the view attributes, sort function and icon size are set in the
    // container's information; a record the container never made is refused
    // with an error rather than followed.
    ASSERT_EQ(0, SetContainerWindowAttr(container, CV_NAME | CV_MINI));
    ASSERT_EQ(0, SetContainerSortFunction(container, ContainerStringCompare));
    ASSERT_EQ(0, SetContainerIconSize(container, 16, 12));
    CNRINFO info{};
    container.SendMsg(CM_QUERYCNRINFO, pm::MPFromPtr(&info), sizeof info);
    EXPECT_EQ(CV_NAME | CV_MINI, info.flWindowAttr);
    EXPECT_EQ(&ContainerStringCompare, info.pSortRecord);
    EXPECT_EQ(16, info.slBitmapOrIcon.cx);
    EXPECT_EQ(12, info.slBitmapOrIcon.cy);

    RECORDCORE stray{};
    RECORDCORE* out = nullptr;
    EXPECT_NE(0, QueryContainerEmphasis(container, &stray, CRA_SELECTED, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_NE(0, InsertContainerRecords(container, &stray, CnrOrder(CMA_END), true, CMA_TOP, 1, nullptr));
    ClearError();
}

} // namespace
} // namespace kvtest
