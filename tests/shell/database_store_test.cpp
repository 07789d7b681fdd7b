// The object store: the naming rules, replacing same-name objects without
// losing one on a failure, renaming that never replaces, design locks
// between two processes, deleting through the kind's module, default names,
// and cut, copy and paste of every kind's record.
#include "shell/database.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/os/syscalls.h"
#include "platform/pm/clipboard.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/shell/database_fixture.h"

namespace {

using dbtest::DatabaseTest;
using dbtest::Fields;
using dbtest::FormRecord;
using dbtest::QueryRecord;
using dbtest::RecordOfKind;
using dbtest::TableRecord;

class StoreTest : public DatabaseTest {
protected:
    void TearDown() override {
        os::RestoreCalls();
        for (long k = OBJECT_TABLE; k <= OBJECT_MACRO; ++k) SetObjectKind(k, nullptr);
        DatabaseTest::TearDown();
    }
    // The record number of the stored object of kind and name (-1: none).
    long PosOf(long kind, const char* name) {
        KVSTRING rec;
        long pos = -1;
        if (db->FindObject(kind, name, rec) == 0) db->GetObjectPos(&pos);
        ClearError();
        return pos;
    }
};

TEST_F(StoreTest, NamingRules) {
    // Claim: a name is unique per kind without regard to case, tables and
    // queries share one name space, the object itself is no clash, names
    // are trimmed and checked, and 64 characters is the longest.
    Insert(OBJECT_TABLE, TableRecord("Orders"));
    Insert(OBJECT_QUERY, QueryRecord("Totals"));
    Insert(OBJECT_FORM, FormRecord("Orders"));
    Insert(OBJECT_FORM, FormRecord("Invoice"));
    const long invoice = PosOf(OBJECT_FORM, "Invoice");
    const std::string longest(64, 'n'), tooLong(65, 'n');
    const struct {
        long kind;
        std::string typed;
        long own;
        const char* message;   // null: the name passes
        long clash;
        const char* checked;   // the name after the check
    } cases[] = {
        {OBJECT_TABLE, "orders", -1, nullptr, OBJECT_TABLE, "orders"},
        {OBJECT_QUERY, "ORDERS", -1, nullptr, OBJECT_TABLE, "ORDERS"},
        {OBJECT_TABLE, "totals", -1, nullptr, OBJECT_QUERY, "totals"},
        {OBJECT_QUERY, "Totals", -1, nullptr, OBJECT_QUERY, "Totals"},
        {OBJECT_FORM, "Totals", -1, nullptr, 0, "Totals"},
        {OBJECT_REPORT, "Orders", -1, nullptr, 0, "Orders"},
        {OBJECT_FORM, "  Invoice ", -1, nullptr, OBJECT_FORM, "Invoice"},
        {OBJECT_FORM, "INVOICE", invoice, nullptr, 0, "INVOICE"},
        {OBJECT_MACRO, longest, -1, nullptr, 0, longest.c_str()},
        {OBJECT_MACRO, tooLong, -1, "Macro name cannot be longer than 64 characters.", 0, nullptr},
        {OBJECT_FORM, "   ", -1, "Object names cannot be blank.", 0, nullptr},
        {OBJECT_FORM, "1st quarter", -1, "Object names must begin with a letter.", 0, nullptr},
        {OBJECT_FORM, "Q1-Q2", -1, "Object names may only contain letters, numbers, underscores and spaces.", 0, nullptr},
        {OBJECT_FORM, "Order_lines 2", -1, nullptr, 0, "Order_lines 2"},
    };
    for (const auto& c : cases) {
        KVSTRING name(c.typed.c_str());
        long clash = -1;
        long rc = db->CheckObjectName(c.kind, name, c.own, &clash);
        if (c.message) {
            EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << c.typed;
            EXPECT_STREQ(c.message, GetErrorText()) << c.typed;
        } else {
            EXPECT_EQ(0, rc) << c.typed << ": " << GetErrorText();
            EXPECT_EQ(c.clash, clash) << c.typed;
            EXPECT_STREQ(c.checked, name.Str()) << c.typed;
        }
        ClearError();
    }
    // The store itself refuses names it could not keep.
    const struct {
        std::string record;
        const char* message;
    } refused[] = {
        {Fields({"", "x"}), "Form name cannot be blank."},
        {FormRecord(tooLong), "Form name cannot be longer than 64 characters."},
    };
    for (const auto& r : refused) {
        KVSTRING text(r.record.c_str());
        KVNUMBER number;
        EXPECT_EQ(ERROR_FREE_MESSAGE, db->InsertObject(number, OBJECT_FORM, text));
        EXPECT_STREQ(r.message, GetErrorText());
        ClearError();
    }
    EXPECT_EQ((std::vector<std::string>{"Invoice", "Orders"}), Names(OBJECT_FORM));
}

TEST_F(StoreTest, StoringUnderANameInUseReplacesTheOthers) {
    // Claim: insert and update replace the objects of the new name (of the
    // kind, and tables and queries of one another), and only those.
    Insert(OBJECT_TABLE, TableRecord("Orders"));
    Insert(OBJECT_FORM, FormRecord("Orders"));
    Insert(OBJECT_QUERY, QueryRecord("Totals"));
    Insert(OBJECT_FORM, FormRecord("Invoice"));

    Insert(OBJECT_FORM, FormRecord("ORDERS") + "new\xFF");
    EXPECT_EQ((std::vector<std::string>{"Invoice", "ORDERS"}), Names(OBJECT_FORM));
    Insert(OBJECT_QUERY, QueryRecord("orders"));
    EXPECT_TRUE(Names(OBJECT_TABLE).empty()) << "the query took the table's name";
    EXPECT_EQ((std::vector<std::string>{"Totals", "orders"}), Names(OBJECT_QUERY));

    // An update that keeps its name replaces nothing of its kind; one that
    // takes another's name (from its designer, which holds it) replaces it.
    KVNUMBER number;
    KVSTRING held;
    ASSERT_EQ(0, db->FindObject(OBJECT_FORM, "Invoice", held, 1, 0, DESIGN_LOCK_TIMEOUT)) << GetErrorText();
    ASSERT_EQ(0, number.Int(PosOf(OBJECT_FORM, "Invoice")));
    KVSTRING renamed(FormRecord("Orders").c_str());
    ASSERT_EQ(0, db->UpdateObject(number, 1, OBJECT_FORM, renamed)) << GetErrorText();
    ASSERT_EQ(0, db->UnlockObject(number.Int()));
    EXPECT_EQ((std::vector<std::string>{FormRecord("Orders")}), Records(OBJECT_FORM));
    EXPECT_EQ(number.Int(), PosOf(OBJECT_FORM, "Orders")) << "the record number given back";
    KVSTRING table(TableRecord("Totals").c_str());
    ASSERT_EQ(0, number.Int(PosOf(OBJECT_FORM, "Orders")));
    EXPECT_EQ(ERROR_FREE_MESSAGE, db->UpdateObject(number, 0, OBJECT_TABLE, table)) << "a record of another kind";
    EXPECT_EQ((std::vector<std::string>{"Totals", "orders"}), Names(OBJECT_QUERY));
}

TEST_F(StoreTest, AFailedReplaceLosesNothing) {
    // Claim: the new record is written before the old ones go, so a write
    // that fails leaves the old object; and when an old one cannot be had
    // (another process has it in its designer), the new record is taken
    // back and both stores are as they were.
    Insert(OBJECT_FORM, FormRecord("Invoice"));
    Insert(OBJECT_TABLE, TableRecord("Orders"));
    static int writes;
    writes = 0;
    os::Calls().write = [](int fd, const void* b, size_t n) -> ssize_t {
        if (++writes > 1) {
            errno = EIO;
            return -1;
        }
        return os::DefaultCalls().write(fd, b, n);
    };
    KVSTRING text((FormRecord("Invoice") + "second\xFF").c_str());
    KVNUMBER number;
    EXPECT_NE(0, db->InsertObject(number, OBJECT_FORM, text));
    os::RestoreCalls();
    ClearError();
    EXPECT_EQ((std::vector<std::string>{FormRecord("Invoice")}), Records(OBJECT_FORM));

    dftest::Channel ch;
    pid_t child = dftest::Spawn([&] {
        KVDATABASE* other = nullptr;
        if (KVDATABASE::Open(&other, path.c_str())) return 1;
        KVSTRING rec;
        if (other->FindObject(OBJECT_TABLE, "Orders", rec, 1, 0, DESIGN_LOCK_TIMEOUT)) return 2;
        ch.TellParent('L');
        ch.FromParent();
        return 0;
    });
    ASSERT_EQ('L', ch.FromChild());
    KVSTRING query(QueryRecord("ORDERS").c_str());
    EXPECT_EQ(ERROR_FREE_MESSAGE, db->InsertObject(number, OBJECT_QUERY, query));
    EXPECT_STREQ("Error writing to file.  Lock violation.", GetErrorText());
    ClearError();
    EXPECT_EQ((std::vector<std::string>{TableRecord("Orders")}), Records(OBJECT_TABLE));
    EXPECT_TRUE(Records(OBJECT_QUERY).empty()) << "the new query was taken back";
    ch.TellChild('R');
    EXPECT_EQ(0, dftest::Wait(child));
}

TEST_F(StoreTest, RenamingNeverReplaces) {
    // Claim: a rename runs the name checks and refuses a name in use; the
    // same name in other letter case is stored; a missing object or a blank
    // name is refused.
    Insert(OBJECT_TABLE, TableRecord("Orders"));
    Insert(OBJECT_QUERY, QueryRecord("Totals"));
    Insert(OBJECT_FORM, FormRecord("Orders"));
    Insert(OBJECT_FORM, FormRecord("Invoice"));
    const struct {
        long kind;
        const char* from;
        const char* to;
        const char* message;   // null: renamed
    } cases[] = {
        {OBJECT_FORM, "Orders", "invoice", "Form 'invoice' already exists."},
        {OBJECT_TABLE, "Orders", "TOTALS", "Query 'TOTALS' already exists."},
        {OBJECT_QUERY, "Totals", "orders", "Table 'orders' already exists."},
        {OBJECT_FORM, "Orders", "Orders-2", "Object names may only contain letters, numbers, underscores and spaces."},
        {OBJECT_FORM, "Missing", "Other", "Form 'Missing' not found."},
        {OBJECT_FORM, "Orders", "", "Name cannot be blank."},
        {OBJECT_FORM, "Orders", "Sales", nullptr},
        {OBJECT_FORM, "invoice", "INVOICE", nullptr},
        {OBJECT_TABLE, "Orders", "Customers", nullptr},
    };
    for (const auto& c : cases) {
        long rc = db->RenameObject(c.kind, c.from, c.to);
        if (c.message) {
            EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << c.from << " to " << c.to;
            EXPECT_STREQ(c.message, GetErrorText()) << c.from << " to " << c.to;
        } else {
            EXPECT_EQ(0, rc) << c.from << " to " << c.to << ": " << GetErrorText();
        }
        ClearError();
    }
    EXPECT_EQ((std::vector<std::string>{"INVOICE", "Sales"}), Names(OBJECT_FORM));
    EXPECT_EQ((std::vector<std::string>{TableRecord("Customers")}), Records(OBJECT_TABLE)) << "the rest kept";
    EXPECT_EQ((std::vector<std::string>{"Totals"}), Names(OBJECT_QUERY));
}

TEST_F(StoreTest, ADesignLockMakesTheOtherProcessFailAtOnce) {
    // Claim: while another process has an object in its designer, this
    // process's save, second designer, rename, delete and replacement of it
    // fail at once (the clock never moves) and change nothing; reading and
    // copying it still work.  Once that designer closes the save succeeds;
    // a save that holds the design lock keeps it, so that the other process
    // cannot open its designer then.
    const std::string original = dbtest::MacroRecord("Startup");
    const std::string changed = original + Fields({"", "0", "Beep()", ""});
    Insert(OBJECT_MACRO, original);
    static long long now;
    now = 0;
    os::Calls().monotonicMs = [] { return now; };
    os::Calls().pauseMs = [](long ms) { now += ms; };

    dftest::Channel ch;
    pid_t child = dbtest::SpawnDesignLockHolder(ch, path, OBJECT_MACRO, "Startup", [](KVDATABASE* other) {
        KVSTRING rec;
        return other->FindObject(OBJECT_MACRO, "Startup", rec, 1, 0, 0) ? 'F' : 'S';
    });
    ASSERT_EQ('L', ch.FromChild());

    const long pos = PosOf(OBJECT_MACRO, "Startup");
    KVNUMBER number, other;
    KVSTRING rec;
    const struct {
        const char* what;
        std::function<long()> call;
    } refused[] = {
        {"save", [&] {
             KVSTRING text(changed.c_str());
             number.Int(pos);
             return db->UpdateObject(number, 0, OBJECT_MACRO, text);
         }},
        {"second designer", [&] { return db->FindObject(OBJECT_MACRO, "Startup", rec, 1, 0, DESIGN_LOCK_TIMEOUT); }},
        {"rename", [&] { return db->RenameObject(OBJECT_MACRO, "Startup", "Begin"); }},
        {"delete", [&] { return db->DeleteObject(OBJECT_MACRO, "Startup", 0); }},
        {"replace", [&] {
             KVSTRING text(changed.c_str());
             return db->InsertObject(other, OBJECT_MACRO, text);
         }},
    };
    for (const auto& r : refused) {
        ClearError();
        EXPECT_NE(0, r.call()) << r.what;
        EXPECT_NE(nullptr, std::strstr(GetErrorText(), "Lock violation.")) << r.what << ": " << GetErrorText();
        EXPECT_EQ(0, now) << r.what << " did not wait";
        EXPECT_EQ((std::vector<std::string>{original}), Records(OBJECT_MACRO)) << r.what << " changed nothing";
    }
    EXPECT_EQ(0, db->FindObject(OBJECT_MACRO, "Startup", rec)) << "reading needs no lock";
    EXPECT_EQ(0, db->CopyObject(OBJECT_MACRO, "Startup")) << GetErrorText();

    ch.TellChild('R');
    ASSERT_EQ('U', ch.FromChild());
    ASSERT_EQ(0, db->FindObject(OBJECT_MACRO, "Startup", rec, 1, 0, DESIGN_LOCK_TIMEOUT)) << GetErrorText();
    KVSTRING text(changed.c_str());
    number.Int(pos);
    ASSERT_EQ(0, db->UpdateObject(number, 1, OBJECT_MACRO, text)) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{changed}), Records(OBJECT_MACRO));
    ch.TellChild('T');
    EXPECT_EQ('F', ch.FromChild()) << "the design lock stayed through the save";
    EXPECT_EQ(0, db->UnlockObject(number.Int()));
    EXPECT_EQ(0, dftest::Wait(child));
}

TEST_F(StoreTest, ADesignerOfThisProcessKeepsItsObject) {
    // Claim: while a designer of this process holds the design lock, the
    // object cannot be saved without that lock, renamed, deleted, replaced
    // or opened in a second designer, and its lock stays; its own save keeps
    // the lock on the record it moved to; once unlocked, all of that works.
    const std::string original = FormRecord("Orders");
    Insert(OBJECT_FORM, original);
    KVSTRING rec;
    ASSERT_EQ(0, db->FindObject(OBJECT_FORM, "Orders", rec, 1, 0, DESIGN_LOCK_TIMEOUT)) << GetErrorText();
    long pos = 0;
    ASSERT_EQ(0, db->GetObjectPos(&pos));
    KVNUMBER number, other;
    const struct {
        const char* what;
        std::function<long()> call;
    } refused[] = {
        {"save without the lock", [&] {
             KVSTRING text((original + "changed\xFF").c_str());
             number.Int(pos);
             return db->UpdateObject(number, 0, OBJECT_FORM, text);
         }},
        {"second designer", [&] { return db->FindObject(OBJECT_FORM, "Orders", rec, 1, 0, DESIGN_LOCK_TIMEOUT); }},
        {"rename", [&] { return db->RenameObject(OBJECT_FORM, "Orders", "Sales"); }},
        {"delete", [&] { return db->DeleteObject(OBJECT_FORM, "Orders", 0); }},
        {"replace", [&] {
             KVSTRING text(FormRecord("ORDERS").c_str());
             return db->InsertObject(other, OBJECT_FORM, text);
         }},
    };
    for (const auto& r : refused) {
        ClearError();
        EXPECT_NE(0, r.call()) << r.what << " went through";
        EXPECT_NE(nullptr, std::strstr(GetErrorText(), "Lock violation.")) << r.what << ": " << GetErrorText();
        EXPECT_EQ((std::vector<std::string>{original}), Records(OBJECT_FORM)) << r.what << " changed nothing";
    }
    ClearError();

    // The designer's own save, longer so that the record moves.
    KVSTRING longer((original + std::string(200, 'x') + "\xFF").c_str());
    number.Int(pos);
    ASSERT_EQ(0, db->UpdateObject(number, 1, OBJECT_FORM, longer)) << GetErrorText();
    EXPECT_NE(pos, number.Int()) << "the record moved";
    EXPECT_NE(0, db->RenameObject(OBJECT_FORM, "Orders", "Sales")) << "the moved record is still the designer's";
    ClearError();
    EXPECT_EQ(0, db->UnlockObject(number.Int())) << GetErrorText();
    EXPECT_EQ(0, db->RenameObject(OBJECT_FORM, "Orders", "Sales")) << GetErrorText();
    EXPECT_EQ(0, db->DeleteObject(OBJECT_FORM, "Sales", 0)) << GetErrorText();
    EXPECT_TRUE(Records(OBJECT_FORM).empty());
}

TEST_F(StoreTest, CutCopyAndPasteEachKind) {
    // Claim: copy puts the stored record text under the kind's format; a
    // paste stores it under the name given in the Paste dialog (a table
    // without a physical table of its own until its module makes one); cut
    // is copy and delete, and its paste brings the object back.
    const char* formats[] = {"", "KVTABLE", "KVQUERY", "KVFORM", "KVREPORT", "KVMACRO"};
    const char* prompts[] = {"", "Table name", "Query name", "Form name", "Report name", "Macro name"};
    for (long kind = OBJECT_TABLE; kind <= OBJECT_MACRO; ++kind) {
        // Tables and queries share one name space: each kind its own names.
        const std::string original = std::string(KindName(kind)) + " original", copy = std::string(KindName(kind)) + " copy";
        std::string lower = original;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string record = RecordOfKind(kind, original);
        // What a pasted copy holds: its new name and the rest of the record.
        auto pasted = [&](const std::string& name) {
            std::string rest = record.substr(record.find('\xFF'));
            if (kind == OBJECT_TABLE) rest.replace(0, rest.find('\xFF', 1), "\xFF");
            return name + rest;
        };
        Insert(kind, record);
        ASSERT_EQ(0, db->CopyObject(kind, lower.c_str())) << kind << ": " << GetErrorText();
        KVSTRING clip;
        ASSERT_EQ(0, PasteFromClipboard(clip, formats[kind])) << kind;
        EXPECT_EQ(record, clip.Str()) << kind << ": the record as stored";

        seenTitles.clear();
        seenPrompts.clear();
        AnswerNames({copy.c_str()});
        ASSERT_EQ(0, db->PasteObject(kind)) << kind << ": " << GetErrorText();
        EXPECT_EQ((std::vector<std::string>{"Paste"}), seenTitles) << kind;
        EXPECT_EQ((std::vector<std::string>{prompts[kind]}), seenPrompts) << kind;
        KVSTRING stored;
        ASSERT_EQ(0, db->FindObject(kind, copy.c_str(), stored)) << kind;
        EXPECT_EQ(pasted(copy), stored.Str()) << kind;

        ASSERT_EQ(0, db->CutObject(kind, original.c_str())) << kind << ": " << GetErrorText();
        EXPECT_EQ((std::vector<std::string>{copy}), Names(kind)) << kind << ": cut deletes";
        AnswerNames({original.c_str()});
        ASSERT_EQ(0, db->PasteObject(kind)) << kind << ": " << GetErrorText();
        ASSERT_EQ(0, db->FindObject(kind, original.c_str(), stored)) << kind;
        EXPECT_EQ(pasted(original), stored.Str()) << kind << ": back after cut and paste";
    }
}

TEST_F(StoreTest, PastingAsksAboutANameInUseAndCanBeCancelled) {
    // Claim: a paste onto a name in use asks "... already exists.  Do you
    // want to replace it?" (No the default): No keeps the dialog open, Yes
    // replaces; Cancel stores nothing; an empty clipboard says so.
    Insert(OBJECT_TABLE, TableRecord("Orders"));
    Insert(OBJECT_QUERY, QueryRecord("Totals"));
    ASSERT_EQ(0, db->CopyObject(OBJECT_QUERY, "Totals"));
    tbytest::BoxRecorder boxes;
    boxes.answer = MBID_NO;
    AnswerNames({"orders", nullptr});
    EXPECT_EQ(0, db->PasteObject(OBJECT_QUERY)) << GetErrorText();
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Table 'orders' already exists.  Do you want to replace it?", boxes.boxes[0].text);
    EXPECT_EQ("Paste", boxes.boxes[0].caption);
    EXPECT_EQ(MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE, boxes.boxes[0].style);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE)) << "No, then Cancel: nothing stored";

    boxes.answer = MBID_YES;
    AnswerNames({"orders"});
    EXPECT_EQ(0, db->PasteObject(OBJECT_QUERY)) << GetErrorText();
    EXPECT_TRUE(Names(OBJECT_TABLE).empty());
    EXPECT_EQ((std::vector<std::string>{"Totals", "orders"}), Names(OBJECT_QUERY));

    boxes.boxes.clear();
    AnswerNames({"Bad-name", nullptr});
    EXPECT_EQ(0, db->PasteObject(OBJECT_QUERY));
    ASSERT_EQ(1u, boxes.boxes.size()) << "the invalid name is shown and the dialog stays";
    EXPECT_EQ(0u, boxes.boxes[0].text.find("Invalid name.")) << boxes.boxes[0].text;

    ASSERT_TRUE(pm::OpenClipbrd(app.anchorBlock));
    pm::EmptyClipbrd(app.anchorBlock);
    pm::CloseClipbrd(app.anchorBlock);
    EXPECT_EQ(ERROR_FREE_MESSAGE, db->PasteObject(OBJECT_QUERY));
    EXPECT_STREQ("No data on clipboard.", GetErrorText());
}

TEST_F(StoreTest, ACutWhoseCopyFailedDeletesNothing) {
    // Claim: when the clipboard does not take the copy, cut reports it and
    // the object stays.
    Insert(OBJECT_FORM, FormRecord("Orders"));
    ASSERT_TRUE(pm::OpenClipbrd(app.anchorBlock)) << "held by someone else";
    EXPECT_NE(0, db->CutObject(OBJECT_FORM, "Orders"));
    EXPECT_STRNE("", GetErrorText());
    pm::CloseClipbrd(app.anchorBlock);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_FORM));
}

// A table module whose physical tables cannot be dropped, or whose drop the
// user cancels.
class DropKind : public KVOBJECTKIND {
public:
    DropKind() : KVOBJECTKIND(OBJECT_TABLE) {}
    long DropData(KVDATABASE*, const char* name, const KVSTRING& record, long ask) override {
        dropped.push_back(std::string(name) + (ask ? " asked" : ""));
        seenRecord = record.Str();
        if (result == ERR_CANCELED) return KV_SETERROR(ERR_CANCELED);
        return result ? SetErrorText("The data source is not available.") : 0;
    }
    long result = 0;
    std::vector<std::string> dropped;
    std::string seenRecord;
};

TEST_F(StoreTest, DeletingGoesThroughTheKindsModule) {
    // Claim: deleting a table lets its module drop the physical table first
    // (with the caller's ask flag); a drop that fails asks whether to delete
    // the design anyway (Yes deletes, No keeps it, with the error); a
    // cancelled drop deletes nothing and is no error; Delete asks first.
    DropKind tables;
    SetObjectKind(OBJECT_TABLE, &tables);
    tbytest::BoxRecorder boxes;
    Insert(OBJECT_TABLE, TableRecord("Orders"));

    tables.result = ERR_CANCELED;
    EXPECT_EQ(0, db->DeleteObject(OBJECT_TABLE, "Orders", 1));
    EXPECT_EQ((std::vector<std::string>{"Orders asked"}), tables.dropped);
    EXPECT_EQ(TableRecord("Orders"), tables.seenRecord);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE));

    tables.result = 1;
    boxes.answer = MBID_NO;
    EXPECT_EQ(ERROR_FREE_MESSAGE, db->DeleteObject(OBJECT_TABLE, "orders", 0));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Error deleting database table for 'Orders'.\n\nThe data source is not available.\n\n"
              "Do you want to delete the table design anyway?",
              boxes.boxes[0].text);
    EXPECT_EQ("Delete Table", boxes.boxes[0].caption);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE));
    ClearError();

    boxes.answer = MBID_YES;
    EXPECT_EQ(0, db->DeleteObject(OBJECT_TABLE, "Orders", 0)) << GetErrorText();
    EXPECT_TRUE(Names(OBJECT_TABLE).empty());

    // Replacing a table drops its physical table without asking; a drop the
    // user will not give up keeps the old table and takes the new query back.
    Insert(OBJECT_TABLE, TableRecord("Orders"));
    tables.dropped.clear();
    boxes.answer = MBID_NO;
    KVSTRING query(QueryRecord("Orders").c_str());
    KVNUMBER number;
    EXPECT_EQ(ERROR_FREE_MESSAGE, db->InsertObject(number, OBJECT_QUERY, query));
    EXPECT_EQ((std::vector<std::string>{"Orders"}), tables.dropped);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE));
    EXPECT_TRUE(Names(OBJECT_QUERY).empty());
    ClearError();

    boxes.boxes.clear();
    boxes.answer = MBID_CANCEL;
    tables.result = 0;
    EXPECT_EQ(0, db->ConfirmDeleteObject(OBJECT_TABLE, "Orders", 1));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Are you sure you want to delete table 'Orders'?", boxes.boxes[0].text);
    EXPECT_EQ(MB_OKCANCEL | MB_QUERY | MB_MOVEABLE, boxes.boxes[0].style);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE));
    boxes.answer = MBID_OK;
    EXPECT_EQ(0, db->ConfirmDeleteObject(OBJECT_TABLE, "Orders", 1));
    EXPECT_TRUE(Names(OBJECT_TABLE).empty());
}

TEST_F(StoreTest, DefaultNamesCountOnFromTheLargestNumber) {
    // Claim: the default name is the kind name and one more than the largest
    // number after the kind name's length, whatever the characters before.
    const struct {
        long kind;
        std::vector<std::string> names;
        const char* expect;
    } cases[] = {
        {OBJECT_FORM, {}, "Form1"},
        {OBJECT_FORM, {"Form1", "Form2", "Orders"}, "Form3"},
        {OBJECT_TABLE, {"Table"}, "Table1"},
        {OBJECT_REPORT, {"Report9", "Report10x", "Summary12"}, "Report11"},
        {OBJECT_MACRO, {"Autoe7", "Autoexec9", "Mac", "Macro 5"}, "Macro8"},
        {OBJECT_QUERY, {"Qry12"}, "Query1"},
    };
    for (const auto& c : cases) {
        for (const std::string& n : c.names) Insert(c.kind, RecordOfKind(c.kind, n));
        KVSTRING out;
        EXPECT_EQ(0, db->NewObjectName(c.kind, out)) << c.expect;
        EXPECT_STREQ(c.expect, out.Str());
        for (const std::string& n : c.names) db->DeleteObject(c.kind, n.c_str(), 0);
    }
}

} // namespace
