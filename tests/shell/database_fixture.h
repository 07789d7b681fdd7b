// The fixture of the application-file and object-store tests: the window
// system on a headless desktop (the clipboard and the name dialog need it),
// a scratch directory with one new application file opened, record texts of
// each kind built field by field, and an answerer for the name dialog.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/os/syscalls.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "tests/support/boxrecorder.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/testsupport.h"

namespace dbtest {

// Answers the name dialog with Yes (101, the Save As form) under name, or
// Cancel for a null name; each dialog's title goes to *titles when given.
inline void AnswerSaveAsName(const char* name, std::vector<std::string>* titles = nullptr) {
    pm::SetDialogResponder([name, titles](HWND dlg, ULONG id) {
        if (id != DLG_OBJECTNAME_YESNO) return;
        if (titles) titles->push_back(pm::WindowText(dlg));
        if (!name) {
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), 0);
            return;
        }
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, name);
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), 0);
    });
}

// A record text: each field followed by the byte 0xFF.
inline std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) out += f + "\xFF";
    return out;
}

inline std::string Repeat(int n, const std::string& field) {
    std::string out;
    for (int i = 0; i < n; ++i) out += field + "\xFF";
    return out;
}

// A record of each kind, laid out as its module stores it, named name.
// Table: name, physical name, data source, description, reserved text, five
// reserved numbers, one column (13 fields) and no key.
inline std::string TableRecord(const std::string& name, const std::string& physical = "CUSTOMER") {
    return Fields({name, physical, "DSN=QEDBF;DB=/srv/data;", "Our customers", "", "", "", "", "", "", "1", "Name",
                   "The customer's name", "1", "30", "0", "1", "NAME", "", "", "", "", "", "", "0"});
}
// Query: the thirteen fields of its definition.
inline std::string QueryRecord(const std::string& name) {
    return Fields({name, "0", "Customers in Boston", " SELECT Name \nFROM Customers \nWHERE City = 'Boston'", "0", "0",
                   "10;10;120;90;", "", "", "", "", "", ""});
}
// Form or report: name, 73 attribute fields, one Detail section without
// controls.
inline std::string FormRecord(const std::string& name) {
    return Fields({name, "", "Customers", name}) + Repeat(70, "") + Fields({"4"}) + Repeat(17, "") + Fields({"0"});
}
// Macro: name, the six display fields, one row.
inline std::string MacroRecord(const std::string& name) {
    return Fields({name, "1", "0", "80", "80", "160", "80", "", "0", "Msg(\"Hello\")", "greets"});
}

inline std::string RecordOfKind(long kind, const std::string& name) {
    switch (kind) {
    case OBJECT_TABLE: return TableRecord(name);
    case OBJECT_QUERY: return QueryRecord(name);
    case OBJECT_MACRO: return MacroRecord(name);
    default: return FormRecord(name);
    }
}

// A second process that opens the application file at path and holds a
// designer's lock on the object of kind and name: it tells 'L' once it holds
// it, releases it when told and tells 'U', then, when told again, runs
// `last` (when given) on its file and tells what that gives.  Its exit
// status says which step failed (0: none).
inline pid_t SpawnDesignLockHolder(dftest::Channel& ch, const std::string& path, long kind, const char* name,
                                   const std::function<char(KVDATABASE*)>& last = nullptr) {
    return dftest::Spawn([&] {
        os::RestoreCalls();
        KVDATABASE* other = nullptr;
        if (KVDATABASE::Open(&other, path.c_str())) return 1;
        KVSTRING rec;
        if (other->FindObject(kind, name, rec, 1, 0, DESIGN_LOCK_TIMEOUT)) return 2;
        long pos = 0;
        other->GetObjectPos(&pos);
        ch.TellParent('L');
        ch.FromParent();
        if (other->UnlockObject(pos)) return 3;
        ch.TellParent('U');
        ch.FromParent();
        if (last) ch.TellParent(last(other));
        return 0;
    });
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        ASSERT_EQ(0, InitWindowSystem(tbytest::HeadlessDisplay())) << GetErrorText();
        path = dir.file("APP.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << GetErrorText();
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        if (db) {
            db->file.Close();
            delete db;
        }
        TermWindowSystem();
        ClearError();
    }

    // Stores a new record; its record number.
    long Insert(long kind, const std::string& record) {
        KVSTRING text(record.c_str());
        KVNUMBER number;
        EXPECT_EQ(0, db->InsertObject(number, kind, text)) << GetErrorText();
        return number.Int();
    }
    // The records of a kind in file order ("" after a failure).
    std::vector<std::string> Records(long kind) {
        std::vector<std::string> out;
        KVSTRING rec;
        long rc = db->GetFirstObject(kind, rec);
        while (rc == 0) {
            out.emplace_back(rec.Str());
            rc = db->GetNextObject(kind, rec);
        }
        if (rc != ERR_END_OF_FILE) out.emplace_back("");
        ClearError();
        return out;
    }
    // The names of a kind, sorted (free records are reused, so file order
    // says little).
    std::vector<std::string> Names(long kind) {
        std::vector<std::string> out;
        for (const std::string& r : Records(kind)) out.push_back(r.substr(0, r.find('\xFF')));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Answers the next name dialogs: each types its name and presses OK (or
    // presses Cancel for a null name); seen gets the dialogs' titles.
    void AnswerNames(std::vector<const char*> names) {
        pm::SetDialogResponder([this, names](HWND dlg, ULONG id) {
            if (id != DLG_OBJECTNAME && id != DLG_OBJECTNAME_YESNO) return;
            seenTitles.push_back(pm::WindowText(dlg));
            seenPrompts.push_back(pm::QueryDlgItemText(dlg, DID_OBJECTNAME_PROMPT));
            for (const char* n : names) {
                if (!n) {
                    pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
                    return;
                }
                pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, n);
                pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
                if (!pm::IsWindowVisible(dlg)) return;
            }
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        });
    }

    KVAPPBASE app;
    tbytest::TempDir dir;
    std::string path;
    KVDATABASE* db = nullptr;
    std::vector<std::string> seenTitles, seenPrompts;
};

} // namespace dbtest
