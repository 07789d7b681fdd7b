// The macro designer driven by injected input: rows typed into its grid,
// saved under a name, reloaded and run; the columns switched on and off;
// the questions before running and closing; Save As moving the design lock
// to the new record; the names the Name column takes.
#include "shell/macrod.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/utility.h"
#include "platform/os/syscalls.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/macro.h"
#include "tests/shell/macro_fixture.h"

namespace macrotest {
namespace {

class DesignerTest : public MacroAppTest {
protected:
    void TearDown() override {
        // Designers left open close without questions.
        for (KVGLISTITEM* n = app->openObjects.First(); n;) {
            auto* m = dynamic_cast<KVMACRO*>(static_cast<KVAPPOBJECT*>(n->data));
            n = n->next;
            if (m && m->designer.hwnd) {
                m->designer.grid.SetModified(0);
                m->designer.Close();
            }
        }
        MacroAppTest::TearDown();
    }
    // The macro whose designer is open under that name.
    KVMACRO* Designed(const char* name) {
        KVAPPOBJECT* found = nullptr;
        if (app->FindOpenObject(OBJECT_MACRO, name, &found)) {
            ClearError();
            return nullptr;
        }
        return static_cast<KVMACRO*>(found);
    }
    void Type(const std::string& text) {
        pm::InjectText(text);
        Pump();
    }
    void Key(USHORT vk) {
        pm::InjectKeyStroke(vk);
        Pump();
    }
    void Command(KVMACRO* m, USHORT id) {
        pm::SendMsg(m->designer.hwnd, WM_COMMAND, pm::MPFromShorts(id, CMDSRC_MENU), 0);
        Pump();
    }
    // Answers the name dialog with name and Yes (null: Cancel).
    void AnswerName(const char* name) { dbtest::AnswerSaveAsName(name, &asked); }
    std::string Stored(const char* name) {
        KVSTRING rec;
        if (db->FindObject(OBJECT_MACRO, name, rec)) {
            ClearError();
            return "";
        }
        return rec.Str();
    }
    bool Visible(KVMACRO* m, long column) { return m->designer.grid.columns.At(column)->visible != 0; }

    std::vector<std::string> asked;
};

// A new macro: rows typed into the grid (the Condition column switched on
// first), saved under a name, closed, reloaded and run from the designer.
TEST_F(DesignerTest, TypeSaveReloadRun) {
    ASSERT_EQ(0, DesignNewMacro(db)) << GetErrorText();
    KVMACRO* m = Designed("Macro1");
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("Macro: Macro1", pm::WindowText(m->designer.frame->hwnd));
    EXPECT_EQ(WINDOW_MACRODESIGN, app->windowType);
    EXPECT_FALSE(Visible(m, 0)) << "a new macro hides Name";
    EXPECT_FALSE(Visible(m, 1)) << "and Condition";
    EXPECT_TRUE(Visible(m, 2));

    Command(m, CMD_MACROCONDITIONS);
    EXPECT_TRUE(Visible(m, 1));
    EXPECT_TRUE(m->designer.grid.IsModified()) << "switching a column on is a change";
    KVGRID& grid = m->designer.grid;
    grid.SetCurrentCell(0, 1);
    Pump();
    // Condition, Action, Comment per row; Tab moves on (to the next row's
    // first shown column after Comment).
    const std::vector<std::vector<const char*>> typed = {
        {"W", "N() < 2", "loop"}, {"", "Inc()", ""}, {"", "Rec('x')", ""}, {"Endw", "", ""}};
    for (const auto& row : typed)
        for (const char* cell : row) {
            if (*cell) Type(cell);
            Key(VK_TAB);
        }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    AnswerName("Loop");
    Command(m, CMD_MACROSAVE);
    ASSERT_EQ(1u, asked.size()) << "a macro never saved asks for its name";
    EXPECT_EQ("Save as", asked[0]);
    EXPECT_TRUE(Boxes().empty());
    const std::string expected = dbtest::Fields({"Loop", "", "1", "80", "80", "160", "80", "", "4", "N() < 2", "loop",
                                                 "", "", "Inc()", "", "", "", "Rec('x')", "", "", "5", "", ""});
    EXPECT_EQ(expected, Stored("Loop")) << "trailing empty rows are not saved";
    EXPECT_EQ("Macro: Loop", pm::WindowText(m->designer.frame->hwnd));
    EXPECT_FALSE(grid.IsModified());

    Command(m, CMD_MACROCLOSE);
    EXPECT_EQ(nullptr, Designed("Loop")) << "closing deletes the macro";

    ASSERT_EQ(0, DesignMacro(db, "Loop")) << GetErrorText();
    m = Designed("Loop");
    ASSERT_NE(nullptr, m);
    KVSTRING cell;
    m->designer.grid.GetCell(0, 2, cell);
    EXPECT_STREQ("N() < 2", cell.Str());
    m->designer.grid.GetCell(3, 1, cell);
    EXPECT_STREQ("5", cell.Str());
    Command(m, CMD_MACRORUN);
    EXPECT_EQ("xx", g_recording.log);
    EXPECT_TRUE(Boxes().empty());
}

// Running or closing a changed macro asks first: No to the run question
// does not run; No to the close question closes without saving; Cancel
// keeps the designer.
TEST_F(DesignerTest, QuestionsBeforeRunAndClose) {
    Store(MacroRecordOf("Greet", {{"", 0, "Rec('g')"}}));
    ASSERT_EQ(0, DesignMacro(db, "Greet")) << GetErrorText();
    KVMACRO* m = Designed("Greet");
    ASSERT_NE(nullptr, m);
    const std::string before = Stored("Greet");
    m->designer.grid.SetCurrentCell(0, 2);
    Pump();
    Type("Rec('changed')");
    Key(VK_TAB);

    boxes.answer = MBID_NO;
    Command(m, CMD_MACRORUN);
    EXPECT_EQ("", g_recording.log) << "No does not run";
    std::vector<std::string> shown = Boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("You must save the macro before you may run it.  Do you want to save now?", shown[0]);

    boxes.answer = MBID_YES;
    Command(m, CMD_MACRORUN);
    EXPECT_EQ("changed", g_recording.log) << "Yes saves and runs";
    EXPECT_NE(before, Stored("Greet"));
    Boxes();

    m->designer.grid.SetCurrentCell(0, 2);
    Pump();
    Type("Rec('again')");
    Key(VK_TAB);
    boxes.answer = MBID_CANCEL;
    EXPECT_NE(0, static_cast<long>(pm::SendMsg(m->designer.hwnd, WM_CLOSE, 0, 0)));
    EXPECT_EQ("Save macro 'Greet'?", Boxes().at(0));
    ASSERT_EQ(m, Designed("Greet")) << "Cancel keeps the designer";
    const std::string saved = Stored("Greet");
    boxes.answer = MBID_NO;
    EXPECT_EQ(0, static_cast<long>(pm::SendMsg(m->designer.hwnd, WM_CLOSE, 0, 0)));
    EXPECT_EQ(nullptr, Designed("Greet"));
    EXPECT_EQ(saved, Stored("Greet")) << "No closes without saving";
}

// Save As of a stored macro: a new record under the new name, the old one
// unchanged; the design lock moves to the new record; the title follows.
TEST_F(DesignerTest, SaveAsMovesTheLock) {
    Store(MacroRecordOf("Old", {{"", 0, "Rec('o')"}}));
    const std::string old = Stored("Old");
    ASSERT_EQ(0, DesignMacro(db, "Old")) << GetErrorText();
    KVMACRO* m = Designed("Old");
    ASSERT_NE(nullptr, m);
    EXPECT_NE(0, db->RenameObject(OBJECT_MACRO, "Old", "Other")) << "the designer holds its record";
    ClearError();

    AnswerName("Newer");
    Command(m, CMD_MACROSAVEAS);
    EXPECT_EQ(old, Stored("Old"));
    EXPECT_NE("", Stored("Newer"));
    EXPECT_EQ("Macro: Newer", pm::WindowText(m->designer.frame->hwnd));
    EXPECT_EQ(0, db->RenameObject(OBJECT_MACRO, "Old", "Other")) << "the old record is free: " << GetErrorText();
    EXPECT_NE(0, db->DeleteObject(OBJECT_MACRO, "Newer", 0)) << "the new one is held";
    ClearError();
    Boxes();
}

// The Name column takes object names, trimmed, and may be emptied again;
// the column widths dragged are kept in the macro.
TEST_F(DesignerTest, NamesAndWidths) {
    ASSERT_EQ(0, DesignNewMacro(db)) << GetErrorText();
    KVMACRO* m = Designed("Macro1");
    ASSERT_NE(nullptr, m);
    Command(m, CMD_MACRONAMES);
    KVGRID& grid = m->designer.grid;
    const struct {
        const char* typed;
        const char* stored;   // null: refused
    } cases[] = {{"  Step2 ", "Step2"}, {"1abc", nullptr}, {"   ", nullptr}};
    for (const auto& c : cases) {
        grid.SetCurrentCell(0, 0);
        Pump();
        Type(c.typed);
        Key(VK_TAB);
        KVSTRING cell;
        grid.GetCell(0, 0, cell);
        std::vector<std::string> shown = Boxes();
        if (c.stored) {
            EXPECT_STREQ(c.stored, cell.Str()) << c.typed;
            EXPECT_TRUE(shown.empty()) << c.typed;
        } else {
            EXPECT_EQ(1u, shown.size()) << c.typed << " is refused";
            grid.LoadEditor();   // the refused text leaves the editor
            Pump();
        }
    }
    pm::SendMsg(m->designer.hwnd, GRIDN_COLUMNWIDTH, pm::MPFromLong(2), pm::MPFromLong(222));
    EXPECT_EQ(222, m->actionWidth.Int());
    // Check marks of the shared menu bar follow the switches.
    HWND menu = app->menus[WINDOW_MACRODESIGN - WINDOW_NOAPPLICATION];
    auto checked = [&](USHORT id) {
        return static_cast<long>(pm::SendMsg(menu, MM_QUERYITEMATTR, pm::MPFromShorts(id, TRUE), MIA_CHECKED)) != 0;
    };
    EXPECT_TRUE(checked(CMD_MACRONAMES));
    EXPECT_FALSE(checked(CMD_MACROCONDITIONS));
    Command(m, CMD_MACROSINGLESTEP);
    EXPECT_EQ(1, app->singleStep);
    EXPECT_TRUE(checked(CMD_MACROSINGLESTEP));
    Command(m, CMD_MACROSINGLESTEP);
    EXPECT_EQ(0, app->singleStep);
    EXPECT_FALSE(checked(CMD_MACROSINGLESTEP));
}

// A macro that another process has in its designer cannot be designed
// here: the designer does not open, at once, and no half-made macro stays
// behind; once the other designer has closed it opens.
TEST_F(DesignerTest, HeldByAnotherProcess) {
    Store(MacroRecordOf("Shared", {{"", 0, "Rec('s')"}}));
    static long long now;
    now = 0;
    os::Calls().monotonicMs = [] { return now; };
    os::Calls().pauseMs = [](long ms) { now += ms; };
    dftest::Channel ch;
    pid_t child = dbtest::SpawnDesignLockHolder(ch, path, OBJECT_MACRO, "Shared");
    ASSERT_EQ('L', ch.FromChild());
    EXPECT_NE(0, DesignMacro(db, "Shared"));
    EXPECT_NE(nullptr, std::strstr(GetErrorText(), "Lock violation.")) << GetErrorText();
    EXPECT_EQ(0, now) << "the designer did not wait";
    ClearError();
    EXPECT_EQ(nullptr, Designed("Shared"));
    EXPECT_EQ(0, app->openObjects.Count()) << "the macro that could not be designed is gone";
    ch.TellChild('R');
    ASSERT_EQ('U', ch.FromChild());
    os::RestoreCalls();
    EXPECT_EQ(0, DesignMacro(db, "Shared")) << GetErrorText();
    EXPECT_NE(nullptr, Designed("Shared"));
    ch.TellChild('E');
    EXPECT_EQ(0, dftest::Wait(child));
}

} // namespace
} // namespace macrotest
