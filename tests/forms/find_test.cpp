// Tests of Find on a form: the matching rules, bisection against the
// record-by-record search on random sorted data, the wrap-round questions,
// where the form and the cursor are left, and the Find dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmsys.h"
#include "tests/forms/memsource.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"

using namespace formtest;

namespace {

// Each test builds a small form over an in-memory table, stores search settings in it, runs a
// search directly or through a command, and then checks the form's current record, the source's
// cursor and the message boxes raised. Open fills the table before it creates and displays the
// form, because the form reads its records from there. Options then sets what the next search
// looks for, and Find runs it from wherever GoTo or the previous search left the form. The tests
// share one table named Names, and the box recorder keeps its boxes and its answer between
// searches, so a test clears the list before it counts again.
class FindTest : public kvtest::InputTest {
public:
    // The form goes first, while the base fixture is still set up and the table scope and box
    // recorder, which are members, still exist.
    void TearDown() override {
        Close();
        kvtest::InputTest::TearDown();
    }
    // Open also calls this, so a test may open several forms in turn. A form that has a window is
    // ended through WM_CLOSE, while one that never got a window is deleted directly. Clearing
    // modified beforehand leaves no pending edit for the close to deal with, and the null pointer
    // makes a second call harmless.
    void Close() {
        if (!form) return;
        form->modified = 0;
        if (form->hwnd)
            pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
        else
            delete form;
        form = nullptr;
    }
    // A form over Names (Id, Name, Born) with a label, opened on record 1.
    void Open(const std::vector<std::string>& names, const std::string& order = "") {
        // The old form is closed before the rows it was showing are replaced.
        Close();
        MEMTABLE& t = tables.Table("Names");
        t.columns = {"Id", "Name", "Born"};
        t.types = {DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_DATE};
        t.rows.clear();
        t.versions.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            // Ids count from 1, so they equal the record numbers. The month is fixed and the day
            // runs from 01 to 09, so i = 1 gives 01/02/1990, and the tenth row repeats the date of
            // the first.
            t.rows.push_back({std::to_string(i + 1), names[i], "01/0" + std::to_string(i % 9 + 1) + "/1990"});
            // There is one version for each row, so both vectors must keep the same length.
            t.versions.push_back(0);
        }
        // An empty name means that the source is unsorted, which rules out bisection.
        t.orderColumn = order;
        ASSERT_EQ(0, KVFORM::New(&form, "Names", 0, nullptr)) << GetErrorText();
        form->source.Str("Names");
        form->width.Int(400);
        form->height.Int(200);
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 120));
        KVFORMCTL* label = nullptr;
        ASSERT_EQ(0, detail->AddStatic(&label, "Label", 10, 10, 80, 20, "Name"));
        ASSERT_EQ(0, detail->AddEntry(&id, "Id", 100, 10, 60, 22, "Id", 0));
        ASSERT_EQ(0, detail->AddEntry(&name, "Name", 100, 40, 200, 22, "Name", 30));
        ASSERT_EQ(0, detail->AddEntry(&born, "Born", 100, 70, 100, 22, "Born", 0));
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
        // Unless all fields are searched, Find looks in the current control, so the tests start on
        // Name.
        ASSERT_EQ(0, name->section->SetCurrentControl(name));
    }
    // The defaults ignore case, go forward and search the current field only. A match of 0 wants
    // the whole field, 1 its start and 2 any part of it.
    void Options(const char* text, long match, long caseFlag = 0, long forward = 1, long all = 0) {
        ASSERT_EQ(0, form->SetFindOptions(text, match, caseFlag, forward, all));
    }
    void GoTo(long record) { ASSERT_EQ(0, form->GotoRecordInForm(record)) << GetErrorText(); }
    // This asks the source's cursor, which a search moves, and not form->currentRecord; the two
    // must agree again once a search has ended.
    long Position() {
        long p = 0;
        form->recordSource->GetPosition(&p);
        return p;
    }
    MEMTABLE& Table() { return tables.Table("Names"); }

    MemSourceScope tables;
    tbytest::BoxRecorder boxes;
    KVFORM* form = nullptr;
    // Open sets these anew for each form, so they are of use only until the next Close.
    KVFORMCTL *id = nullptr, *name = nullptr, *born = nullptr;
};

// A result of 0 is a match. For whole field and start of field the sign tells where the text sorts
// against the value: "Smz" gives 1 and "Sma" gives -1 against "Smith". For any part of the field
// it carries no order: "MIT" with case gives 1 although M sorts before S.
TEST_F(FindTest, MatchValueFollowsTheMatchAndCaseSettings) {
    Open({"x"});
    struct CASE {
        const char* find;
        const char* value;
        long match, caseFlag, cmp;
    } cases[] = {
        {"smith", "Smith", 0, 0, 0},      {"smith", "Smith", 0, 1, 1},   {"Smi", "Smith", 0, 0, -1},
        {"Smi", "Smith", 1, 0, 0},        {"", "anything", 1, 0, 0},     {"Smz", "Smith", 1, 0, 1},
        {"Sma", "Smith", 1, 0, -1},       {"mit", "Smith", 1, 0, -1},    {"mit", "Smith", 2, 0, 0},
        {"MIT", "Smith", 2, 1, 1},        {"Smithson", "Smith", 1, 0, 1}, {"", "", 0, 0, 0},
    };
    for (const CASE& c : cases) {
        Options(c.find, c.match, c.caseFlag);
        // 99 is none of the expected results, so a call that leaves cmp unset fails the check.
        long cmp = 99;
        ASSERT_EQ(0, form->MatchValue(c.value, &cmp));
        EXPECT_EQ(c.cmp, cmp) << "'" << c.find << "' in '" << c.value << "' match " << c.match << " case "
                              << c.caseFlag;
    }
}

// On random sorted data the bisection of any range finds the record the
// record-by-record search of that range finds, in both directions and for
// both match modes that may bisect.
TEST_F(FindTest, BisectionFindsWhatTheLinearSearchFinds) {
    // The fixed seed makes every run use the same names and probes.
    std::mt19937 rng(20261227);
    for (int round = 0; round < 12; ++round) {
        // Up to 40 names of one to three letters out of four make duplicates likely, so the
        // bisection has to find the first equal record in the search direction and not just one of
        // them.
        std::vector<std::string> names(static_cast<size_t>(1 + rng() % 40));
        for (std::string& n : names) {
            n.clear();
            for (size_t k = 0, len = 1 + rng() % 3; k < len; ++k) n += static_cast<char>("abAB"[rng() % 4]);
        }
        // This sorts by bytes, capitals before small letters, which is why the probes below search
        // with case.
        std::sort(names.begin(), names.end());
        Open(names, "Name");
        const long n = static_cast<long>(names.size());
        for (int probe = 0; probe < 60; ++probe) {
            std::string text;
            // The text may be empty, which is a case of its own: it matches the start of every
            // value.
            for (size_t k = 0, len = rng() % 3; k < len; ++k) text += static_cast<char>("abAB"[rng() % 4]);
            const long match = static_cast<long>(rng() % 2), forward = static_cast<long>(rng() % 2);
            Options(text.c_str(), match, 1, forward);
            // The range always lies within the records: with n = 10 and lo = 4, the remainder is 0
            // to 6 and hi is 4 to 10.
            const long lo = 1 + static_cast<long>(rng() % n), hi = lo + static_cast<long>(rng() % (n - lo + 1));
            long linearRecord = 0, binaryRecord = 0, cmp = 0;
            KVFORMCTL *linearFound = nullptr, *binaryFound = nullptr;
            // The linear search takes its starting record first, so a backward search passes hi
            // before lo. The bisection gets the low bound first either way and takes the direction
            // from the options.
            ASSERT_EQ(0, forward ? form->SearchLinear(lo, hi, &linearRecord, &linearFound, &cmp)
                                 : form->SearchLinear(hi, lo, &linearRecord, &linearFound, &cmp));
            ASSERT_EQ(0, form->SearchBinary(lo, hi, &binaryRecord, &binaryFound, &cmp));
            ASSERT_EQ(linearRecord, binaryRecord) << "'" << text << "' match " << match << " forward " << forward
                                                  << " in " << lo << ".." << hi << " of " << n;
            EXPECT_EQ(linearFound, binaryFound);
        }
    }
}

TEST_F(FindTest, BisectionOnlyWhereTheOrderIsTheComparisonsOwn) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("N" + std::to_string(1000 + i));
    Open(names, "Name");
    Options("N1150", 0, 1);
    EXPECT_TRUE(form->CanBisect());
    // The count restarts here, so only the moves of the search itself are measured. Going record
    // by record from 1 to 151 would take about 150 of them, whereas halving 200 records takes
    // about eight steps.
    Table().moves = 0;
    ASSERT_EQ(0, form->Find(0));
    EXPECT_EQ(151, form->currentRecord);
    EXPECT_LT(Table().moves, 40) << "a sorted, unchanged source is bisected";

    // Each row changes one condition of the accepted search above, so a refusal can be put down to
    // that condition alone.
    struct CASE {
        const char* why;
        long match, caseFlag, all;
        KVFORMCTL* control;
    } refused[] = {
        {"any part of field", 2, 1, 0, name},
        {"without case (the source orders bytes)", 0, 0, 0, name},
        {"all fields", 0, 1, 1, name},
        {"another column", 0, 1, 0, id},
    };
    for (const CASE& c : refused) {
        Options("N1150", c.match, c.caseFlag, 1, c.all);
        ASSERT_EQ(0, c.control->section->SetCurrentControl(c.control));
        EXPECT_FALSE(form->CanBisect()) << c.why;
    }
    // The accepted state is restored first, so that the missing order is the only reason left for
    // a refusal.
    ASSERT_EQ(0, name->section->SetCurrentControl(name));
    Options("N1150", 0, 1);
    Table().orderColumn.clear();
    EXPECT_FALSE(form->CanBisect()) << "an unsorted source";
    Table().orderColumn = "Name";
    // A write through the form leaves the rows' order unknown.
    ASSERT_EQ(0, form->recordSource->LockRecord());
    // The value and the modified flag are set directly, in place of typing into the field.
    name->value->Str("N1150x");
    form->modified = 1;
    ASSERT_EQ(0, form->UpdateRecord()) << GetErrorText();
    EXPECT_FALSE(form->CanBisect()) << "after an update";
}

TEST_F(FindTest, FindAndFindNextStartAtTheCurrentRecordOrAfterIt) {
    Open({"Ann", "Bob", "Ann", "Cy"});
    Options("ann", 0);
    // The argument 1 includes the current record in the search, while 0 starts at the one beyond
    // it.
    ASSERT_EQ(0, form->Find(1));
    EXPECT_EQ(1, form->currentRecord) << "Find considers the current record";
    ASSERT_EQ(0, form->Find(0));
    EXPECT_EQ(3, form->currentRecord) << "Find next does not";
    EXPECT_EQ(name, form->activeSection->currentControl);
    EXPECT_TRUE(boxes.boxes.empty());
    // Backward, with case: "ann" is nowhere; from record 3 the question
    // offers the last record, and Yes searches 4 only.
    Options("ann", 0, 1, 0);
    boxes.answer = MBID_YES;
    ASSERT_EQ(0, form->Find(0));
    // The recorder answers the question with Yes, and the second search fails as well, which adds
    // the plain message.
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ("Value 'ann' not found.\n\nDo you want to continue searching from last record?", boxes.boxes[0].text);
    EXPECT_EQ("Value 'ann' not found.", boxes.boxes[1].text);
    EXPECT_EQ("Find", boxes.boxes[1].caption);
    EXPECT_EQ(3, form->currentRecord);
    EXPECT_EQ(3, Position()) << "the cursor is back on the current record";
}

TEST_F(FindTest, WrapQuestionsAndTheirAnswers) {
    Open({"Ann", "Bob", "Cy", "Dee", "Eve"});
    // Forward from record 1 that finds nothing asks nothing.
    Options("Zed", 0);
    // A forward search that includes record 1 has covered the whole table, so nothing is left to
    // continue with.
    ASSERT_EQ(0, form->Find(1));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Value 'Zed' not found.", boxes.boxes[0].text);
    // Forward from record 4: the question, then records 1 to 3.
    GoTo(4);
    boxes.boxes.clear();
    boxes.answer = MBID_YES;
    Options("Bob", 0);
    ASSERT_EQ(0, form->Find(1));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Value 'Bob' not found.\n\nDo you want to continue searching from first record?", boxes.boxes[0].text);
    EXPECT_EQ(2, form->currentRecord);
    // No ends the search quietly where it was.
    GoTo(4);
    boxes.boxes.clear();
    boxes.answer = MBID_NO;
    EXPECT_EQ(ERR_CANCELED, form->Find(1));
    // The cancel leaves an error set, which is cleared before the test goes on.
    ClearError();
    EXPECT_EQ(4, form->currentRecord);
    EXPECT_EQ(4, Position());
    EXPECT_EQ(1u, boxes.boxes.size());
    // Backward from the last record asks nothing.
    GoTo(5);
    boxes.boxes.clear();
    Options("Zed", 0, 0, 0);
    // Find(0) leaves out record 5 itself and searches 4 down to 1, and still no question is asked.
    ASSERT_EQ(0, form->Find(0));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Value 'Zed' not found.", boxes.boxes[0].text);
}

TEST_F(FindTest, AllFieldsSkipsLabelsAndDatesCompareByTheirEditForm) {
    Open({"Ann", "Name", "Cy"});
    // The label's caption "Name" is never matched; the second record's
    // Name column is.
    Options("Name", 0, 0, 1, 1);
    // On record 1 no field holds "Name", so a search that looked at the label would stop there
    // instead of on record 2.
    ASSERT_EQ(0, form->Find(1));
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ(name, form->activeSection->currentControl);
    // A date matches by the text shown, in the current record as in others.
    ASSERT_EQ(0, born->section->SetCurrentControl(born));
    KVSTRING shown;
    // The search text is taken from the control, so the test doesn't depend on how a date is
    // formatted for editing.
    ASSERT_EQ(0, born->value->ToEditString(shown));
    Options(shown.Str(), 0);
    // Record 2 is current and is found where it stands; the search from record 1 below has to
    // reach the same date by moving.
    ASSERT_EQ(0, form->Find(1));
    EXPECT_EQ(2, form->currentRecord);
    GoTo(1);
    ASSERT_EQ(0, form->Find(0));
    EXPECT_EQ(2, form->currentRecord) << GetErrorText();
}

TEST_F(FindTest, AnEditAfterAFailedSearchWritesTheCurrentRecord) {
    Open({"Ann", "Bob", "Cy"});
    GoTo(2);
    ASSERT_EQ(0, form->recordSource->LockRecord());
    name->value->Str("Bea");
    form->modified = 1;
    Options("Zed", 0);
    boxes.answer = MBID_YES;
    // The search examines record 3, then wraps round and fails, all while the edit of record 2 is
    // pending. It must leave both the edited value and the cursor as they were, or the update
    // would write the wrong text or the wrong row.
    ASSERT_EQ(0, form->Find(0));
    ASSERT_EQ(0, form->UpdateRecord()) << GetErrorText();
    // Row index 1 is record 2, and column index 1 is Name.
    EXPECT_EQ("Bea", Table().rows[1][1]);
    EXPECT_EQ("Cy", Table().rows[2][1]) << "not the last record examined";
}

TEST_F(FindTest, TheDialogShowsAndStoresTheSettings) {
    Open({"Ann", "Bob"});
    Options("An", 1, 0, 1, 0);
    std::string shownText;
    long shownStart = -1;
    // The responder acts in place of the user while FindDialog runs. It writes to locals of the
    // test, so it must be replaced before they go out of scope.
    pm::SetDialogResponder([&](HWND dlg, ULONG dlgId) {
        if (dlgId != 118) return;
        shownText = pm::QueryDlgItemText(dlg, 101);
        shownStart = pm::SendDlgItemMsg(dlg, 104, BM_QUERYCHECK) ? 1 : 0;
        // The text, match, case and direction are all changed from what Options stored, so one
        // that OK failed to store would show up in the checks below.
        pm::SetDlgItemText(dlg, 101, "Bob");
        pm::SendDlgItemMsg(dlg, 104, BM_SETCHECK, 0);
        pm::SendDlgItemMsg(dlg, 103, BM_SETCHECK, 1);
        pm::SendDlgItemMsg(dlg, 102, BM_SETCHECK, 1);
        pm::SendDlgItemMsg(dlg, 109, BM_SETCHECK, 1);
        pm::SendDlgItemMsg(dlg, 108, BM_SETCHECK, 0);
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), 0);
    });
    ASSERT_EQ(0, form->FindDialog()) << GetErrorText();
    EXPECT_EQ("An", shownText);
    EXPECT_EQ(1, shownStart);
    EXPECT_STREQ("Bob", form->findText.Str());
    EXPECT_EQ(0, form->findMatch);
    EXPECT_EQ(1, form->findCase);
    EXPECT_EQ(0, form->findForward);
    EXPECT_EQ(0, form->findAllFields);
    // The Find command: dialog, then the search from the current record.
    pm::SetDialogResponder([&](HWND dlg, ULONG) { pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), 0); });
    boxes.answer = MBID_YES;
    pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(248, 0), 0);
    Pump();
    // The stored search for "Bob" runs backward from record 1, finds nothing there, and reaches
    // record 2 only through the Yes to continuing from the last record.
    EXPECT_EQ(2, form->currentRecord);
    // Cancel stores nothing.
    pm::SetDialogResponder([&](HWND dlg, ULONG) { pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), 0); });
    EXPECT_EQ(ERR_CANCELED, form->FindDialog());
    ClearError();
    EXPECT_STREQ("Bob", form->findText.Str());
    pm::SetDialogResponder(nullptr);
}

// Help keeps the dialog open with what was typed; OK afterwards stores it.
TEST_F(FindTest, HelpKeepsTheDialogOpen) {
    Open({"Ann", "Bob"});
    bool openAfterHelp = false;
    pm::SetDialogResponder([&](HWND dlg, ULONG dlgId) {
        if (dlgId != 118) return;
        pm::SetDlgItemText(dlg, 101, "Bob");
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(998, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, FALSE));
        // Visibility is noted before OK is sent, since OK ends the dialog in any case.
        openAfterHelp = pm::IsWindowVisible(dlg);
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), 0);
    });
    EXPECT_EQ(0, form->FindDialog()) << GetErrorText();
    pm::SetDialogResponder(nullptr);
    EXPECT_TRUE(openAfterHelp) << "Help ended the Find dialog";
    EXPECT_STREQ("Bob", form->findText.Str()) << "the text typed before Help was lost";
}

} // namespace
