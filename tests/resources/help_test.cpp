// The help library of the main program: a panel for every window type's
// extended help and for each command of the shared help table, each with a
// title and text, found by id and listed by QueryHelpPanels.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pm/pmerror.h"
#include "platform/pm/resource.h"
#include "resources/resources.h"

namespace {

using namespace pm;

TEST(HelpLibraryTest, EveryWindowTypeAndSharedCommandHasAPanel) {
    // Claim: the extended-help panels of the twelve window types and the
    // panels of the help table's commands exist with a title and some text.
    HMODULE m = RegisterTabulystResources();
    const unsigned ids[] = {6, 15, 23, 46, 77, 117, 143, 161, 75, 136,   // window types 101 to 112
                            111, 112, 124, 155, 280, 281, 282, 283};     // the shared commands
    for (unsigned id : ids) {
        const HelpPanel* p = FindHelpPanel(m, id);
        ASSERT_NE(nullptr, p) << "help panel " << id;
        EXPECT_GT(std::strlen(p->title), 0u) << "panel " << id << " has a title";
        size_t text = 0;
        for (const char* para : p->paragraphs) text += std::strlen(para);
        EXPECT_GT(text, 40u) << "panel " << id << " says something";
    }
    std::span<const HelpPanel> all = QueryHelpPanels(m);
    EXPECT_GE(all.size(), std::size(ids)) << "QueryHelpPanels lists the module's panels";
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].id, all[i].id) << "listed by id";
    EXPECT_TRUE(QueryHelpPanels(9999).empty()) << "no module, no panels";
    EXPECT_EQ(ERR_INVALID_MODULE, TakeLastError());
}

} // namespace
