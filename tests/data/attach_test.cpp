// Attaching tables: a table the program created is attached from each kind
// of data source through the dialogs a user answers, and the stored
// definition gives back its columns, types and keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/attach.h"
#include "platform/pm/dialog.h"
#include "platform/pm/filedlg.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmwin.h"
#include "tests/data/tablefixture.h"

namespace {

using tabletest::COL;

// A definition as text: one line per column (name|type|length|decimals|
// nullable|format) and per key (type:segment+/-...).
std::vector<std::string> Describe(const KVTABLE* t, bool keys = true) {
    std::vector<std::string> out;
    for (KVGLISTITEM* i = t->columns.First(); i; i = i->next) {
        const KVCOLUMN* c = KVLIST<KVCOLUMN>::DataOf(i);
        out.push_back(std::string(c->physicalName.Str()) + "|" + std::to_string(c->type.Int()) + "|" +
                      (c->length.IsNull() ? "-" : std::to_string(c->length.Int())) + "|" +
                      (c->decimals.IsNull() ? "-" : std::to_string(c->decimals.Int())) + "|" +
                      std::to_string(c->nullable.Int()) + "|" + c->format.Str());
    }
    if (keys)
        for (KVGLISTITEM* i = t->keys.First(); i; i = i->next) {
            const KVKEY* k = KVLIST<KVKEY>::DataOf(i);
            std::string line = "key " + std::to_string(k->type.Int()) + ":";
            for (KVGLISTITEM* s = k->segments.First(); s; s = s->next) {
                const KVKEYSEGMENT* seg = KVLIST<KVKEYSEGMENT>::DataOf(s);
                line += std::string(seg->column->physicalName.Str()) + (seg->descending.Int() ? "-" : "+");
            }
            out.push_back(line);
        }
    return out;
}

class AttachTest : public tabletest::TableTest {
protected:
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        tabletest::TableTest::TearDown();
    }
    // Answers the table list (choosing item, or Cancel when empty), the
    // file dialog (typing file) and the name dialog (typing name, or
    // Cancel when null).  listed gets the table list's items and title.
    void Answer(const std::string& item, const std::string& file, const char* name) {
        pm::SetDialogResponder([this, item, file, name](HWND dlg, ULONG id) {
            auto press = [dlg](ULONG button) {
                pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(button, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
            };
            if (id == DLG_SELECTDATASOURCE) {
                listed.push_back(pm::WindowText(dlg) + "/" + pm::QueryDlgItemText(dlg, DID_TABLESELECT_LABEL));
                MRESULT n = pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_QUERYITEMCOUNT);
                LONG chosen = LIT_NONE;
                for (MRESULT i = 0; i < n; ++i) {
                    char text[300] = "";
                    pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_QUERYITEMTEXT,
                                       pm::MPFromShorts(static_cast<int>(i), sizeof text), pm::MPFromPtr(text));
                    listed.push_back(text);
                    if (item == text) chosen = static_cast<LONG>(i);
                }
                if (chosen == LIT_NONE) return press(DID_CANCEL);
                pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_SELECTITEM, pm::MPFromLong(chosen), TRUE);
                // Enter in the list is OK.
                pm::SendMsg(dlg, WM_CONTROL, pm::MPFromShorts(DID_TABLESELECT_LIST, LN_ENTER), 0);
            } else if (id == DID_FILEDLG) {
                if (file.empty()) return press(DID_CANCEL);
                pm::SetDlgItemText(dlg, DID_FILENAME_ED, file.c_str());
                press(DID_OK);
            } else if (id == DLG_OBJECTNAME) {
                seenPrompts.push_back(pm::QueryDlgItemText(dlg, DID_OBJECTNAME_PROMPT));
                if (!name) return press(DID_CANCEL);
                pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, name);
                press(DID_OK);
            }
        });
    }
    KVTABLE* Attached(const char* name) {
        KVTABLE* t = nullptr;
        EXPECT_EQ(0, LoadTable(db, name, &t)) << GetErrorText();
        return Keep(t);
    }
    std::vector<std::string> listed;
};

TEST_F(AttachTest, TableTheProgramCreatedComesBackFromEachKind) {
    // Claim: attaching the physical table a save created gives back its
    // columns (types, lengths, decimals, nullability) and keys; the
    // definition points at the same physical table and stores nothing in
    // the data source.  dBASE keeps dates as text and binary data as memos,
    // and has no keys in its catalog.
    struct {
        DataSourceKind kind;
        const char* choice;
        std::vector<std::string> described;
    } const cases[] = {
        // Decimals stay only for DB2/2's numeric types and where Oracle7
        // has a scale; long columns have no length; Oracle7's catalog
        // knows no descending index columns.
        {DATASOURCE_DB2, "DB2/2",
         {"ORDERNO|2|32|0|0|", "CUSTOMER|1|30|-|0|", "AMOUNT|2|32|2|1|", "ORDERED|3|32|-|1|", "NOTES|1|-|-|1|",
          "PICTURE|4|-|-|1|", "key 3:ORDERNO+", "key 1:CUSTOMER+", "key 0:ORDERED-AMOUNT+"}},
        {DATASOURCE_ORACLE, "Oracle",
         {"ORDERNO|2|32|0|0|", "CUSTOMER|1|30|-|0|", "AMOUNT|2|32|2|1|", "ORDERED|3|32|-|1|", "NOTES|1|-|-|1|",
          "PICTURE|4|32|-|1|", "key 3:ORDERNO+", "key 1:CUSTOMER+", "key 0:ORDERED+AMOUNT+"}},
        {DATASOURCE_DBASE, "dBase IV",
         {"ORDERNO|2|32|0|1|", "CUSTOMER|1|30|0|1|", "AMOUNT|2|32|2|1|", "ORDERED|1|26|0|1|", "NOTES|1|0|0|1|",
          "PICTURE|1|0|0|1|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        KVTABLE* t = MakeAllTypes(c.kind);
        ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
        std::string physical = t->physicalName.Str();

        prompt_.choice = c.choice;
        listed.clear();
        Answer(physical, physical + ".DBF", "Attached");
        ASSERT_EQ(0, AttachTable(db)) << GetErrorText();
        KVTABLE* a = Attached("Attached");
        ASSERT_TRUE(a);
        EXPECT_STREQ(physical.c_str(), a->physicalName.Str());
        EXPECT_STREQ(t->dataSource.Str(), a->dataSource.Str());
        EXPECT_EQ(c.described, Describe(a, c.kind != DATASOURCE_DBASE));
        if (c.kind == DATASOURCE_DBASE) {
            EXPECT_EQ(nullptr, a->keys.First()) << "a dBASE file attaches without keys";
        }
        if (c.kind != DATASOURCE_DBASE) {
            EXPECT_EQ("Select Table to Attach/~Table", listed.at(0));
            EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), physical));
        }
        ASSERT_EQ(0, db->DeleteObject(OBJECT_TABLE, "Attached", 0)) << GetErrorText();
    }
}

TEST_F(AttachTest, CancelsAndFailuresStoreNothing) {
    // Claim: cancelling the kind, the list or the file dialog gives 0,
    // cancelling the name dialog 96; nothing is stored in any of these cases.
    prompt_.result = ERR_CANCELED;
    EXPECT_EQ(0, AttachTable(db)) << "the data-source choice cancelled";
    prompt_.result = 0;
    Answer("", "", "x");
    EXPECT_EQ(0, AttachDBaseTable(db)) << "the file dialog cancelled";

    KVTABLE* t = Make("Orders", DATASOURCE_ORACLE, {{"Id", 2, 0, 0, 0}});
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    Answer("NO.SUCH", "", "x");
    EXPECT_EQ(0, AttachOracleTable(db)) << "the table list cancelled";
    Answer(t->physicalName.Str(), "", nullptr);
    EXPECT_EQ(ERR_CANCELED, AttachOracleTable(db)) << "the name dialog cancelled";
    EXPECT_EQ("Table name", seenPrompts.at(0));
    ClearError();
    EXPECT_EQ(std::vector<std::string>{"Orders"}, Names(OBJECT_TABLE));
}

TEST_F(AttachTest, CatalogTypesAndKeysOfTablesMadeElsewhere) {
    // Claim: tables created by another program are read by the catalog
    // tables' rules: code page 0 makes binary, graphic types are refused,
    // TIME gets "GT", COLNAMES give segments with their directions, and an
    // Oracle7 LONG RAW or RAW column is binary and each description its
    // position.
    KVDB q;
    prompt_.logins = {{"SAMPLE", "clerk", "secret"}, {"", "clerk", ""}};
    ASSERT_EQ(0, q.Connect("DSN=QEDBM;")) << GetErrorText();
    ASSERT_EQ(0, q.Execute("CREATE TABLE SALES.EMP (LASTNAME CHAR(20) NOT NULL, HIREDATE DATE, AT TIME, "
                           "PAY DECIMAL(9,2), RATE FLOAT, RAWID CHAR(8) FOR BIT DATA)"))
        << GetErrorText();
    ASSERT_EQ(0, q.Execute("CREATE INDEX BYNAME ON SALES.EMP (LASTNAME, HIREDATE DESC)")) << GetErrorText();
    ASSERT_EQ(0, q.Execute("CREATE TABLE SALES.PICS (NAME VARGRAPHIC(10))")) << GetErrorText();
    q.Disconnect();
    KVTABLE* t = nullptr;
    ASSERT_EQ(0, ReadAttachedTable(db, DATASOURCE_DB2, "SALES", "EMP", "EMP", &t)) << GetErrorText();
    Keep(t);
    EXPECT_EQ((std::vector<std::string>{"LASTNAME|1|20|-|0|", "HIREDATE|3|32|-|1|GD", "AT|3|32|-|1|GT",
                                        "PAY|2|32|2|1|", "RATE|2|32|-|1|", "RAWID|4|32|-|1|",
                                        "key 0:LASTNAME+HIREDATE-"}),
              Describe(t));
    EXPECT_STREQ("SALES.EMP", t->physicalName.Str());
    t = nullptr;
    EXPECT_NE(0, ReadAttachedTable(db, DATASOURCE_DB2, "SALES", "PICS", "PICS", &t));
    EXPECT_STREQ("DB2/2 graphic data types not supported.", GetErrorText());
    EXPECT_EQ(nullptr, t);
    ClearError();

    ASSERT_EQ(0, q.Connect("DSN=QEOR;")) << GetErrorText();
    ASSERT_EQ(0, q.Execute("CREATE TABLE SALES.IMG (ID NUMBER(10) NOT NULL, DATA LONG RAW, TAG RAW(8), TXT LONG)"))
        << GetErrorText();
    ASSERT_EQ(0, q.Execute("ALTER TABLE SALES.IMG ADD CONSTRAINT IMGPK PRIMARY KEY (ID)")) << GetErrorText();
    q.Disconnect();
    ASSERT_EQ(0, ReadAttachedTable(db, DATASOURCE_ORACLE, "SALES", "IMG", "IMG", &t)) << GetErrorText();
    Keep(t);
    EXPECT_EQ((std::vector<std::string>{"ID|2|32|0|0|", "DATA|4|32|-|1|", "TAG|4|32|-|1|", "TXT|1|-|-|1|",
                                        "key 3:ID+"}),
              Describe(t));
    EXPECT_STREQ("1", KVLIST<KVCOLUMN>::DataOf(t->columns.First())->description.Str());
}

} // namespace
