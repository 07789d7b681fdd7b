// The object operations' dialogs: New Form / New Report (117) and the
// table list of dialog 109.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pm/combobox.h"
#include "platform/pm/dialog.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "tests/shell/database_fixture.h"

namespace {

using dbtest::Fields;

// Runs the New Form / New Report dialog against a small set of stored tables and queries and
// checks what it shows and what it hands back. Run installs a responder that records the dialog's
// texts, list, selection and entry in the fixture's fields, and only then lets the test's action
// answer it. Each Run overwrites those fields, so a test must compare them before it runs the
// dialog again. Press builds the simplest action, a single button command.
class NewFormDialogTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        dbtest::DatabaseTest::SetUp();
        // The objects go in out of order and in mixed letter case, so that neither insertion order
        // nor a plain byte comparison gives the expected list.
        Insert(OBJECT_TABLE, dbtest::TableRecord("orders"));
        Insert(OBJECT_TABLE, dbtest::TableRecord("Customers", "CUST2"));
        Insert(OBJECT_QUERY, Fields({"Big orders", "0", "", "SELECT * FROM orders"}));
        // This query deletes rows, so it must be missing from the list, while the select query
        // above must be in it.
        Insert(OBJECT_QUERY, Fields({"Purge", "3", "", "DELETE FROM orders"}));
        Insert(OBJECT_TABLE, dbtest::TableRecord("apple", "APPLE"));
    }
    // Runs the dialog for kind with the proposal; act answers it.
    long Run(long kind, const char* proposal, std::function<void(HWND)> act, std::string* chosen) {
        pm::SetDialogResponder([this, act](HWND dlg, ULONG id) {
            // The responder takes its id as a filter, so a dialog other than this one gets no
            // answer from it.
            if (id != DLG_NEWFORM) return;
            HWND combo = pm::WindowFromDlgItem(dlg, DID_NEWFORM_SOURCE);
            // The state is taken before act runs, because act may change the entry or end the
            // dialog.
            seen = pm::WindowText(dlg) + "|" + pm::QueryDlgItemText(dlg, DID_NEWFORM_QUICK) + "|" +
                   pm::QueryDlgItemText(dlg, DID_NEWFORM_BLANK) + "|" + pm::QueryDlgItemText(dlg, DID_NEWFORM_TEXT);
            items.clear();
            MRESULT n = pm::SendMsg(combo, LM_QUERYITEMCOUNT, 0, 0);
            for (MRESULT i = 0; i < n; ++i) {
                char text[100] = "";
                pm::SendMsg(combo, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(i), sizeof text),
                            pm::MPFromPtr(text));
                items.push_back(text);
            }
            selected = static_cast<long>(pm::SendMsg(combo, LM_QUERYSELECTION, pm::MPFromLong(LIT_FIRST), 0));
            entry = pm::WindowText(combo);
            act(dlg);
        });
        KVSTRING source(proposal);
        long button = 0;
        // Zero is expected for Cancel as well: the button value, not the return code, tells how
        // the dialog ended.
        EXPECT_EQ(0, db->NewFormDialog(kind, source, &button)) << GetErrorText();
        *chosen = source.Str();
        return button;
    }
    static std::function<void(HWND)> Press(ULONG id) {
        return [id](HWND dlg) {
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(id, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        };
    }
    std::string seen, entry;
    std::vector<std::string> items;
    long selected = -1;
};

TEST_F(NewFormDialogTest, ListsTablesAndSelectQueriesAndHandsBackTheChoice) {
    // Claim: the texts follow the kind; tables and select queries (no
    // action query) form one list sorted without regard to case; the
    // proposal is in the entry and selected where listed; the selected item
    // is the source, and typed text that selects none keeps the proposal.
    std::string chosen;
    EXPECT_EQ(static_cast<long>(DID_NEWFORM_QUICK), Run(OBJECT_FORM, "ORDERS", Press(DID_NEWFORM_QUICK), &chosen));
    EXPECT_EQ("New Form|Quick Form|Blank Form|Click Quick Form to create a form with all fields on it.\nClick Blank "
              "Form to create a blank form.",
              seen);
    EXPECT_EQ((std::vector<std::string>{"apple", "Big orders", "Customers", "orders"}), items);
    // Positions count from 0, so "orders" is item 3 after apple, Big orders and Customers; the
    // proposal "ORDERS" matched it in another letter case.
    EXPECT_EQ(3, selected);
    EXPECT_EQ("orders", entry) << "selecting the proposal shows its listed spelling";
    EXPECT_EQ("orders", chosen) << "the listed spelling";

    EXPECT_EQ(static_cast<long>(DID_NEWFORM_BLANK),
              Run(OBJECT_REPORT, "Nothing",
                  [](HWND dlg) {
                      // The entry is changed first and the button pressed after, so the dialog
                      // closes with text that matches no item.
                      pm::SetWindowText(pm::WindowFromDlgItem(dlg, DID_NEWFORM_SOURCE), "typed");
                      Press(DID_NEWFORM_BLANK)(dlg);
                  },
                  &chosen));
    EXPECT_EQ("New Report|Quick Report|Blank Report|Click Quick Report to create a report with all fields on it.\n"
              "Click Blank Report to create a blank report.",
              seen);
    EXPECT_EQ(LIT_NONE, selected);
    EXPECT_EQ("Nothing", chosen);

    EXPECT_EQ(static_cast<long>(DID_CANCEL), Run(OBJECT_FORM, "apple", Press(DID_CANCEL), &chosen));
    EXPECT_EQ("apple", chosen);
}

} // namespace
