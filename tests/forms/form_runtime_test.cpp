// Tests of forms at run time: the record state machine and the order of the
// events with scripted cancels, typing into controls through injected input,
// committing and validation, Undo, deleting with a pending edit, calculated
// controls and the form window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/scrollbar.h"
#include "shell/function.h"
#include "tests/forms/memsource.h"
#include "tests/forms/forminput.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

using namespace formtest;

namespace {

// The event log the forms' events write through Note(name), and the event
// that the script cancels (its Note sets the form's cancel flag).
std::vector<std::string> g_events;
std::string g_cancelOn;
std::string g_closeOn;          // the event during which the form is asked to close
MRESULT g_closeReply = 0;
KVFORM* g_form = nullptr;

long NoteWork(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    g_events.push_back(args[0]->Str());
    if (g_form && g_closeOn == args[0]->Str()) g_closeReply = pm::SendMsg(g_form->hwnd, WM_CLOSE, 0, 0);
    if (g_form && g_cancelOn == args[0]->Str()) g_form->cancelEvent = 1;
    return result.Str("0");
}

void RegisterNote() {
    KVFUNCTION* f = nullptr;
    if (FindFunction(&f, "Note") == 0) return;
    ClearError();
    ASSERT_EQ(0, KVFUNCTION::Register(&f, "Note", "Notes an event", DATATYPE_LONG, ""));
    f->AddParm("Event", "", 1);
    f->work = NoteWork;
}

const char* const kEventNames[FORM_EVENT_COUNT] = {
    "BeginInsert",  "BeforeInsert",  "AfterInsert",  "CancelInsert", "BeginUpdate", "BeforeUpdate",
    "AfterUpdate",  "CancelUpdate",  "BeforeDelete", "AfterDelete",  "CancelDelete", "BeforeCurrent",
    "AfterCurrent", "BeforeOpen",    "AfterOpen",    "BeforeClose",  "AfterClose"};

class FormRuntimeTest : public FormInputTest {
public:
    void SetUp() override {
        FormInputTest::SetUp();
        RegisterNote();
        Reset();
    }
    void TearDown() override {
        Reset();
        FormInputTest::TearDown();
    }
    // Closes the form and gives the table its three rows again.
    void Reset() {
        if (form) {
            // Whatever the case left pending is dropped, so that the form
            // closes (and deletes itself).
            form->cancelEvent = 0;
            form->modified = 0;
            for (KVGLISTITEM* s = form->sections.First(); s; s = s->next)
                for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next)
                    KVLIST<KVFORMCTL>::DataOf(c)->dirty = 0;
            g_cancelOn.clear();
            if (form->hwnd)
                pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
            else
                delete form;
            form = nullptr;
        }
        g_form = nullptr;
        boxes.boxes.clear();
        MEMTABLE& t = tables.Table("Customers");
        t.columns = {"CustomerID", "Name", "City"};
        t.types = {DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_STRING};
        t.rows = {{"1", "Alder Books", "Boston"}, {"2", "Birchwood Crafts", "Chicago"}, {"3", "Cedar Office", "Boston"}};
        t.versions = {0, 0, 0};
        t.log.clear();
        g_events.clear();
        g_cancelOn.clear();
        g_closeOn.clear();
    }
    // The form over Customers: the number, the name (not empty) and the city
    // (a validation rule), a calculated control, every event noted.
    void Build(const char* cityRule = "<> \"Nowhere\"") {
        ASSERT_EQ(0, KVFORM::New(&form, "Customers", 0, nullptr)) << GetErrorText();
        g_form = form;
        form->source.Str("Customers");
        form->width.Int(500);
        form->height.Int(300);
        for (int e = 0; e < FORM_EVENT_COUNT; ++e)
            form->events[e].Str((std::string("=Note(\"") + kEventNames[e] + "\")").c_str());
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 200));
        ASSERT_EQ(0, detail->AddEntry(&id, "CustomerID", 120, 10, 80, 22, "CustomerID", 0));
        ASSERT_EQ(0, detail->AddEntry(&name, "Name", 120, 40, 200, 22, "Name", 30));
        name->allowNull.Int(0);
        ASSERT_EQ(0, detail->AddEntry(&city, "City", 120, 70, 200, 22, "City", 20));
        city->validationRule.Str(cityRule);
        ASSERT_EQ(0, detail->AddEntry(&card, "Card", 120, 100, 300, 22, "=[Name] & \" of \" & [City]", 0));
    }
    void Open() {
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    void Command(USHORT command) {
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(command, 0), 0);
        Pump();
    }
    MEMTABLE& Table() { return tables.Table("Customers"); }
    // A form of the given size over the table Things, whose columns, value
    // types and rows the case has set, and its Detail section.
    void ThingsForm(long cx, long cy, long detailHeight, KVFORMSECTION** detail) {
        tables.Table("Things").versions.assign(tables.Table("Things").rows.size(), 0);
        ASSERT_EQ(0, KVFORM::New(&form, "Things", 0, nullptr));
        g_form = form;
        form->source.Str("Things");
        form->width.Int(cx);
        form->height.Int(cy);
        ASSERT_EQ(0, form->AddSection(detail, SECTION_DETAIL, detailHeight));
    }
    void TypeText(const std::string& text) { Type(text); }

    MemSourceScope tables;
    tbytest::BoxRecorder boxes;
    KVFORM* form = nullptr;
    KVFORMCTL *id = nullptr, *name = nullptr, *city = nullptr, *card = nullptr;
};

} // namespace

// The record state machine and the order of the events, with the script's
// cancels: each row opens the form, runs its steps and compares the events
// that ran, the state and what reached the table.
TEST_F(FormRuntimeTest, EventOrderAndCancelsFollowTheRecordStates) {
    struct CASE {
        const char* what;
        const char* cancelOn;
        std::function<void(FormRuntimeTest*)> steps;
        std::vector<std::string> events;   // after opening
        long record, newRecord, modified;
        std::vector<std::string> written;
    } cases[] = {
        {"next record", "", [](FormRuntimeTest* t) { t->Command(163); }, {"BeforeCurrent", "AfterCurrent"}, 2, 0, 0, {}},
        {"a cancelled Before current keeps the record", "BeforeCurrent", [](FormRuntimeTest* t) { t->Command(163); },
         {"BeforeCurrent"}, 1, 0, 0, {}},
        {"an edit written by the move", "",
         [](FormRuntimeTest* t) {
             t->TypeInto(t->name, "Alder and Sons");
             t->Command(163);
         },
         {"BeginUpdate", "BeforeCurrent", "BeforeUpdate", "AfterUpdate", "AfterCurrent"}, 2, 0, 0, {"update 1"}},
        {"a cancelled Before update writes nothing and stays", "BeforeUpdate",
         [](FormRuntimeTest* t) {
             t->TypeInto(t->name, "Alder and Sons");
             t->Command(163);
         },
         {"BeginUpdate", "BeforeCurrent", "BeforeUpdate"}, 1, 0, 1, {}},
        {"a cancelled Begin update starts no edit", "BeginUpdate",
         [](FormRuntimeTest* t) {
             t->name->FormWindow()->SetFocus();
             t->TypeText("XY");   // each change asks again
             t->Command(163);
         },
         {"BeginUpdate", "BeginUpdate", "BeforeCurrent", "AfterCurrent"}, 2, 0, 0, {}},
        {"past the last record the blank new record", "",
         [](FormRuntimeTest* t) {
             t->Command(165);
             t->Command(163);
         },
         {"BeforeCurrent", "AfterCurrent", "BeforeCurrent", "AfterCurrent"}, 4, 1, 0, {}},
        {"a new record saved", "",
         [](FormRuntimeTest* t) {
             t->Command(156);
             t->TypeInto(t->id, "9");
             t->TypeInto(t->name, "Dogwood");
             t->Command(244);
         },
         {"BeforeCurrent", "AfterCurrent", "BeginInsert", "BeforeInsert", "AfterInsert"}, 4, 0, 0, {"insert"}},
        {"a cancelled Before insert keeps the new record", "BeforeInsert",
         [](FormRuntimeTest* t) {
             t->Command(156);
             t->TypeInto(t->name, "Dogwood");
             t->Command(244);
         },
         {"BeforeCurrent", "AfterCurrent", "BeginInsert", "BeforeInsert"}, 4, 1, 1, {}},
        {"undo of a typed change", "",
         [](FormRuntimeTest* t) {
             t->TypeInto(t->name, "Wrong");
             t->Command(185);
             t->Command(163);
         },
         {"BeginUpdate", "CancelUpdate", "BeforeCurrent", "AfterCurrent"}, 2, 0, 0, {}},
        {"delete", "",
         [](FormRuntimeTest* t) { t->Command(218); },
         {"BeforeDelete", "BeforeCurrent", "AfterCurrent", "AfterDelete"}, 1, 0, 0, {"delete 1"}},
        {"a cancelled Before delete asks nothing", "BeforeDelete",
         [](FormRuntimeTest* t) { t->Command(218); }, {"BeforeDelete"}, 1, 0, 0, {}},
    };
    for (const CASE& c : cases) {
        Reset();
        Build();
        Open();
        EXPECT_EQ((std::vector<std::string>{"BeforeOpen", "BeforeCurrent", "AfterCurrent", "AfterOpen"}), g_events)
            << c.what << ": opening";
        g_events.clear();
        g_cancelOn = c.cancelOn;
        c.steps(this);
        EXPECT_EQ(c.events, g_events) << c.what;
        EXPECT_EQ(c.record, form->currentRecord) << c.what;
        EXPECT_EQ(c.newRecord, form->newRecord) << c.what;
        EXPECT_EQ(c.modified, form->modified) << c.what;
        EXPECT_EQ(c.written, Table().log) << c.what;
    }
}

// A cancelled Before open opens nothing and says nothing.
TEST_F(FormRuntimeTest, ACancelledBeforeOpenOpensNothing) {
    Build();
    g_cancelOn = "BeforeOpen";
    EXPECT_EQ(0, form->Display());
    EXPECT_EQ(0u, form->hwnd);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Values typed into the window reach the table after the commit and the
// write; the calculated control follows; what is shown is what is stored.
TEST_F(FormRuntimeTest, TypedValuesAreCommittedAndWritten) {
    Build();
    Open();
    EXPECT_EQ("Alder Books", Shown(name));
    EXPECT_EQ("Alder Books of Boston", Shown(card));
    TypeInto(city, "Salem");
    Key(VK_TAB);   // leaving the control commits it
    EXPECT_EQ(1, form->modified);
    EXPECT_EQ("Alder Books of Salem", Shown(card)) << "calculated controls recomputed after the commit";
    Command(244);
    EXPECT_EQ("Salem", Table().rows[0][2]);
    EXPECT_EQ(0, form->modified);
    Command(163);
    EXPECT_EQ("Birchwood Crafts", Shown(name));
    EXPECT_EQ("2", Shown(id));
    Command(162);
    EXPECT_EQ("Salem", Shown(city)) << "read back from the table";
}

// Validation: the typed text is a value, never code: quotes and blanks
// validate, names and functions typed do not run; a refusal keeps the user
// in the control with the text typed; Allow null No refuses empty text.
TEST_F(FormRuntimeTest, ValidationTakesTheTypedTextAsAValue) {
    struct CASE {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"O'Brien \"Corner\"", true},
        {"Nowhere", false},
        {"Note(\"typed\")", true},   // text, not a call: nothing noted
        {"[Name]", true},
        {"Nowhere\" OR \"1\"=\"1", true},
    };
    for (const CASE& c : cases) {
        Reset();
        Build();
        Open();
        g_events.clear();
        TypeInto(city, c.typed);
        Command(244);
        EXPECT_EQ(c.accepted ? 0 : 1, form->modified == 0 && form->cancelEvent == 0 ? 0 : 1) << c.typed;
        EXPECT_EQ(c.accepted ? c.typed : "Boston", Table().rows[0][2]) << c.typed;
        EXPECT_EQ(c.typed, Shown(city)) << "the typed text stays in the window: " << c.typed;
        for (const std::string& e : g_events) EXPECT_NE("typed", e) << "typed text ran as code";
        if (!c.accepted) {
            ASSERT_FALSE(boxes.boxes.empty());
            EXPECT_EQ("Value must be: <> \"Nowhere\"", boxes.boxes.back().text);
        }
    }
    Reset();
    Build();
    Open();
    TypeInto(name, "");
    Command(163);
    EXPECT_EQ(1, form->currentRecord) << "an empty name is refused in form view";
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("'Name' can not be null.", boxes.boxes.back().text);
    EXPECT_EQ("Alder Books", Table().rows[0][1]);
}

// A number control takes numbers only: text in place of the number, or
// around it, is refused with a box and the stored value stays, instead of
// the value silently becoming empty or the number's first digits.
TEST_F(FormRuntimeTest, ANumberControlRefusesTextThatIsNoNumber) {
    struct CASE {
        const char* typed;
        const char* stored;   // what reaches the table; null when refused
    } cases[] = {
        {"x1001", nullptr}, {"12abc", nullptr}, {"1,234", nullptr}, {"-", nullptr},
        {" 42 ", "42"},     {"-1.50", "-1.5"},  {"", ""},
    };
    for (const CASE& c : cases) {
        Reset();
        Build();
        Open();
        TypeInto(id, c.typed);
        Command(244);
        if (c.stored) {
            EXPECT_TRUE(boxes.boxes.empty()) << c.typed << ": " << boxes.boxes.front().text;
            EXPECT_EQ(c.stored, Table().rows[0][0]) << c.typed;
        } else {
            EXPECT_EQ(1, form->cancelEvent) << c.typed;
            ASSERT_FALSE(boxes.boxes.empty()) << c.typed;
            EXPECT_EQ("'CustomerID' must be a number.", boxes.boxes.back().text);
            EXPECT_EQ("1", Table().rows[0][0]) << c.typed;
            EXPECT_EQ(c.typed, Shown(id)) << "the typed text stays in the window";
        }
    }
}

// Deleting the current record with a pending edit: the edit goes with it
// and never lands in the record that takes its number.
TEST_F(FormRuntimeTest, DeletingDropsThePendingEdit) {
    Build();
    Open();
    TypeInto(name, "Pending");
    Key(VK_TAB);
    ASSERT_EQ(1, form->modified);
    TypeInto(city, "Typed too");
    Command(218);
    EXPECT_EQ((std::vector<std::string>{"delete 1"}), Table().log);
    ASSERT_EQ(2u, Table().rows.size());
    EXPECT_EQ("Birchwood Crafts", Table().rows[0][1]);
    EXPECT_EQ("Chicago", Table().rows[0][2]);
    EXPECT_EQ("Birchwood Crafts", Shown(name));
    EXPECT_EQ(0, form->modified);
}

// Another user's change between showing and editing a record: the write is
// refused with the data source's message and the record stays modified.
TEST_F(FormRuntimeTest, AConflictingChangeIsReported) {
    Build();
    Open();
    TypeInto(city, "Salem");
    ++Table().versions[0];   // another user wrote the row after it was locked
    Command(244);
    EXPECT_EQ("Boston", Table().rows[0][2]);
    EXPECT_EQ(1, form->modified);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(0u, boxes.boxes.front().text.find("Could not update record.")) << boxes.boxes.front().text;
    EXPECT_NE(std::string::npos, boxes.boxes.front().text.find("changed or deleted by another user"));
}

// Calculated controls that refer to each other stop the display with the
// circular-reference message; a forward reference evaluates on the spot.
TEST_F(FormRuntimeTest, CalculatedControlsResolveForwardAndRefuseCycles) {
    Build();
    KVFORMSECTION* detail = form->sections.At(0);
    KVFORMCTL *a = nullptr, *b = nullptr;
    ASSERT_EQ(0, detail->AddEntry(&a, "A", 10, 130, 60, 22, "=[B] + 1", 0));
    ASSERT_EQ(0, detail->AddEntry(&b, "B", 80, 130, 60, 22, "=[CustomerID] * 10", 0));
    Open();
    EXPECT_EQ("11", Shown(a));
    EXPECT_EQ("10", Shown(b));

    Reset();
    Build();
    detail = form->sections.At(0);
    ASSERT_EQ(0, detail->AddEntry(&a, "A", 10, 130, 60, 22, "=[B] + 1", 0));
    ASSERT_EQ(0, detail->AddEntry(&b, "B", 80, 130, 60, 22, "=[A] + 1", 0));
    EXPECT_NE(0, form->Display());
    EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("Circular reference found when evaluating control name"))
        << GetErrorText();
}

// A subform linked by the customer number shows the orders of the master's
// record and follows the master from record to record.
TEST_F(FormRuntimeTest, ALinkedSubformFollowsItsMaster) {
    MEMTABLE& orders = tables.Table("Orders");
    orders.columns = {"OrderID", "CustomerID", "Quantity"};
    orders.types = {DATATYPE_NUMBER, DATATYPE_NUMBER, DATATYPE_NUMBER};
    orders.rows = {{"1001", "1", "10"}, {"1002", "1", "2"}, {"1003", "2", "1"}, {"1004", "3", "25"}};
    orders.versions = {0, 0, 0, 0};
    Build();
    KVFORMCTL* holder = nullptr;
    ASSERT_EQ(0, form->sections.At(0)->AddSubform(&holder, "Orders", 10, 130, 400, 60));
    holder->source.Str("Customer orders");
    holder->subformLinkFields.Str("CustomerID");
    holder->formLinkFields.Str("CustomerID");
    KVFORM* sub = nullptr;
    ASSERT_EQ(0, KVFORM::New(&sub, "Customer orders", 0, nullptr));
    sub->source.Str("Orders");
    sub->parentForm = form;
    holder->subform = sub;
    KVFORMSECTION* lines = nullptr;
    KVFORMCTL *order = nullptr, *quantity = nullptr;
    ASSERT_EQ(0, sub->AddSection(&lines, SECTION_DETAIL, 30));
    ASSERT_EQ(0, lines->AddEntry(&order, "OrderID", 10, 4, 80, 22, "OrderID", 0));
    ASSERT_EQ(0, lines->AddEntry(&quantity, "Quantity", 100, 4, 80, 22, "Quantity", 0));
    Open();
    ASSERT_NE(0u, sub->hwnd) << "the subform opened in its container";
    EXPECT_EQ(id->FormWindow()->hwnd, pm::QueryFocus()) << "the master's first control keeps the focus";
    struct STEP {
        USHORT command;     // of the master; 0 on the subform: next record
        long master;
        const char* firstOrder;
        long orderCount;
    } steps[] = {{0, 1, "1001", 2}, {163, 2, "1003", 1}, {163, 3, "1004", 1}, {164, 1, "1001", 2}};
    for (const STEP& s : steps) {
        if (s.command) Command(s.command);
        Pump();
        EXPECT_EQ(s.master, form->currentRecord);
        EXPECT_EQ(s.firstOrder, Shown(order)) << "master record " << s.master;
        long count = 0;
        ASSERT_NE(nullptr, sub->recordSource);
        sub->recordSource->GetRecordCount(&count);
        EXPECT_EQ(s.orderCount, count) << "orders of customer " << s.master;
    }
    // Moving inside the subform keeps to the master's orders.
    pm::SendMsg(sub->hwnd, WM_COMMAND, pm::MPFromShorts(163, 0), 0);
    Pump();
    EXPECT_EQ("1002", Shown(order));
    EXPECT_EQ("2", Shown(quantity));
    // Committing the master's link control requeries the subform at once.
    TypeInto(id, "3");
    Key(VK_TAB);
    EXPECT_EQ("1004", Shown(order)) << "the orders of customer 3";
}

// The continuous view: as many Detail rows as fit (a cut row is shown but
// not counted), each showing its record, the blank new record after the
// last; moving past the rows scrolls them; a click in another row moves to
// its record.
TEST_F(FormRuntimeTest, TheContinuousViewShowsARowPerRecord) {
    Build();
    form->view = FORM_VIEW_CONTINUOUS;
    form->vcrControls.Int(0);
    form->sections.At(0)->height.Int(30);   // 29 pixels a row
    form->height.Int(100);                  // room for two or three rows in the client
    Open();
    RECTL client = {};
    form->QueryRect(&client);
    const long rowHeight = form->sections.At(0)->PixelHeight();
    const long full = client.yTop / rowHeight, cut = client.yTop % rowHeight ? 1 : 0;
    ASSERT_GE(full, 2);
    ASSERT_LE(full, 3);
    const std::vector<KVFORMSECTION*> rows = form->DetailRows();
    EXPECT_EQ(static_cast<size_t>(full + cut), rows.size()) << "a row for every part of the client";
    EXPECT_EQ(full, form->rowsShown) << "a row cut by the bottom is not counted";
    auto nameIn = [&](size_t row) { return Shown(rows[row]->FindControl("Name")); };
    EXPECT_EQ("Alder Books", nameIn(0));
    EXPECT_EQ("Birchwood Crafts", nameIn(1));
    EXPECT_EQ(rows[0], form->currentRow);
    const long shown = form->rowsShown;
    for (long i = 1; i <= shown; ++i) Command(163);
    EXPECT_EQ(shown + 1, form->currentRecord);
    EXPECT_EQ(2, form->firstShown) << "the rows scrolled by one";
    EXPECT_EQ(form->currentRow, rows[shown - 1]);
    // A click into the first row's number moves to that row's record.
    Click(rows[0]->FindControl("CustomerID")->FormWindow()->hwnd, 5, 8);
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ(rows[0], form->currentRow);
}

// A form window that is sized writes its new size back in hundredths of an
// inch and marks the form changed; its frame title is the Title, or "Form: "
// and the name without one.
TEST_F(FormRuntimeTest, SizingTheWindowWritesTheGeometryBack) {
    Build();
    form->title.SetNull();
    Open();
    EXPECT_EQ("Form: Customers", pm::WindowText(form->frame->hwnd));
    EXPECT_EQ(0, form->GetChanged());
    ASSERT_EQ(0, form->frame->Size(288, 192));
    Pump();
    EXPECT_EQ(300, form->width.Int()) << "288 pixels at 96 per inch";
    EXPECT_EQ(200, form->height.Int());
    EXPECT_EQ(1, form->GetChanged());
}

// A form asked to close while a record move runs its events is not deleted
// under the move: the close is refused with a message, the move finishes,
// and a later close succeeds.
TEST_F(FormRuntimeTest, AFormIsNotClosedWhileARecordMoves) {
    Build();
    Open();
    g_closeOn = "BeforeCurrent";
    Command(163);
    EXPECT_NE(0u, g_closeReply) << "refused while busy";
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("Form 'Customers' is busy and cannot be closed now.", boxes.boxes.back().text);
    EXPECT_EQ(2, form->currentRecord) << "the move went on";
    EXPECT_EQ("Birchwood Crafts", Shown(name));
    g_closeOn.clear();
    EXPECT_EQ(0u, pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0)) << "closes once the move is over";
    form = nullptr;   // deleted by its window
}

// Access keys: Alt and the character after "~" in a label's Caption makes
// current the tab-stop control at or below and right of the label; a
// command button's runs its On push.
TEST_F(FormRuntimeTest, AccessKeysReachTheirControls) {
    Build();
    KVFORMSECTION* detail = form->sections.At(0);
    KVFORMCTL *label = nullptr, *button = nullptr;
    ASSERT_EQ(0, detail->AddStatic(&label, "City label", 20, 70, 90, 22, "~City:"));
    ASSERT_EQ(0, detail->AddButton(&button, "Go", 20, 150, 90, 30, "~Next"));
    button->onPush.Str("=Note(\"pushed\")");
    Open();
    g_events.clear();
    Key('c', KC_ALT, 'c');
    EXPECT_EQ(city, form->activeSection->currentControl) << "the label's control became current";
    Key('n', KC_ALT, 'n');
    EXPECT_EQ((std::vector<std::string>{"pushed"}), g_events);
}

// Input into every kind that takes it, through the keyboard and the mouse,
// committed and written; the table holds what was entered.
TEST_F(FormRuntimeTest, EveryInputKindCommitsItsValue) {
    MEMTABLE& t = tables.Table("Things");
    t.columns = {"Text", "Notes", "City", "Qty", "Active", "Flag", "Kind", "Product"};
    t.types = {1, 1, 1, 2, 2, 2, 2, 1};
    t.rows = {{"a", "b", "Boston", "1", "0", "0", "1", "101"}};
    KVFORMSECTION* s = nullptr;
    ASSERT_NO_FATAL_FAILURE(ThingsForm(600, 420, 380, &s));
    KVFORMCTL *text, *notes, *cityBox, *qty, *active, *flag, *kind, *shop, *trade, *product;
    ASSERT_EQ(0, s->AddEntry(&text, "Text", 10, 10, 150, 22, "Text", 0));
    ASSERT_EQ(0, s->AddMLE(&notes, "Notes", 10, 40, 150, 44, "Notes", 0));
    ASSERT_EQ(0, s->AddComboBox(&cityBox, "City", 10, 100, 150, 22));
    cityBox->source.Str("City");
    cityBox->rowSourceType.Int(1);
    cityBox->rowSource.Str("Boston;Chicago;Denver");
    ASSERT_EQ(0, s->AddSpinButton(&qty, "Qty", 10, 140, 80, 22));
    qty->source.Str("Qty");
    ASSERT_EQ(0, s->AddCheckBox(&active, "Active", 200, 10, 20, 20));
    active->source.Str("Active");
    ASSERT_EQ(0, s->AddToggleButton(&flag, "Flag", 200, 40, 80, 24, "Flag", "Flag"));
    ASSERT_EQ(0, s->AddGroupBox(&kind, "Kind", 200, 80, 120, 80));
    kind->source.Str("Kind");
    ASSERT_EQ(0, s->AddRadioButton(&shop, "Shop", 210, 100, 20, 20));
    ASSERT_EQ(0, s->AddRadioButton(&trade, "Trade", 210, 130, 20, 20));
    shop->inGroup.Str("Kind");
    shop->optionValue.Str("1");
    trade->inGroup.Str("Kind");
    trade->optionValue.Str("2");
    ASSERT_EQ(0, s->AddListBox(&product, "Product", 350, 10, 150, 100));
    product->source.Str("Product");
    product->rowSourceType.Int(1);
    product->rowSource.Str("101;102;103");
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    EXPECT_EQ("1", Shown(shop)) << "the group shows its value";
    EXPECT_EQ("0", Shown(trade));

    TypeInto(text, "typed");
    TypeInto(notes, "two words");
    KVCOMBOBOX* combo = static_cast<KVCOMBOBOX*>(cityBox->FormWindow());
    combo->entry.SetFocus();
    Pump();
    Key(VK_END);
    for (int i = 0; i < 10; ++i) Key(VK_BACKSPACE);
    TypeText("Denver");
    TypeInto(qty, "7");
    Click(active->FormWindow()->hwnd, 5, 5);
    Click(flag->FormWindow()->hwnd, 10, 10);
    Click(trade->FormWindow()->hwnd, 7, 7);
    RECTL r = {};
    product->FormWindow()->QueryRect(&r);
    Click(product->FormWindow()->hwnd, 20, r.yTop - 24);   // the second row
    Command(244);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ((std::vector<std::string>{"typed", "two words", "Denver", "7", "1", "1", "2", "102"}), t.rows[0]);
    EXPECT_EQ(0, form->modified);
}

// A choice made with the space bar in an option group survives the Tab key
// through the group's other members and is stored when the focus leaves it.
TEST_F(FormRuntimeTest, AnOptionGroupChoiceSurvivesTabbingThroughTheGroup) {
    MEMTABLE& t = tables.Table("Things");
    t.columns = {"Kind", "Text"};
    t.types = {2, 1};
    t.rows = {{"1", "a"}};
    KVFORMSECTION* s = nullptr;
    ASSERT_NO_FATAL_FAILURE(ThingsForm(400, 300, 250, &s));
    KVFORMCTL* kind = nullptr;
    KVFORMCTL* members[3] = {};
    KVFORMCTL* text = nullptr;
    ASSERT_EQ(0, s->AddGroupBox(&kind, "Kind", 10, 10, 120, 110));
    kind->source.Str("Kind");
    const char* const names[3] = {"Shop", "Trade", "Private"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, s->AddRadioButton(&members[i], names[i], 20, 30 + 30 * i, 20, 20));
        members[i]->inGroup.Str("Kind");
        members[i]->optionValue.Str(std::to_string(i + 1).c_str());
    }
    ASSERT_EQ(0, s->AddEntry(&text, "Text", 150, 10, 100, 22, "Text", 0));
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    ASSERT_EQ(0, s->SetCurrentControl(members[0]));
    Pump();
    Command(159);   // Tab: to Trade
    Key(VK_SPACE, 0, ' ');
    ASSERT_EQ("1", Shown(members[1])) << "the space bar chose Trade";
    Command(159);   // Tab: to Private, inside the group
    EXPECT_EQ("1", Shown(members[1])) << "the choice is still shown";
    EXPECT_EQ("0", Shown(members[0]));
    EXPECT_EQ("0", Shown(members[2]));
    Command(159);   // Tab: out of the group
    ASSERT_EQ(text, s->currentControl);
    Command(244);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ("2", t.rows[0][0]) << "Trade was stored";
}

// The Up and Down keys step a spin button's number from the value it shows,
// negative numbers included, and the stepped number is stored.
TEST_F(FormRuntimeTest, TheArrowKeysStepASpinButton) {
    MEMTABLE& t = tables.Table("Things");
    t.columns = {"Qty"};
    t.types = {2};
    t.rows = {{"5"}, {"0"}};
    KVFORMSECTION* s = nullptr;
    ASSERT_NO_FATAL_FAILURE(ThingsForm(300, 200, 150, &s));
    KVFORMCTL* qty = nullptr;
    ASSERT_EQ(0, s->AddSpinButton(&qty, "Qty", 10, 10, 80, 22));
    qty->source.Str("Qty");
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    qty->FormWindow()->SetFocus();
    Pump();
    ASSERT_EQ("5", Shown(qty));
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ("7", Shown(qty)) << "two steps up";
    Command(163);   // the next record stores the first
    EXPECT_EQ("7", t.rows[0][0]);
    qty->FormWindow()->SetFocus();
    Pump();
    Key(VK_DOWN);
    EXPECT_EQ("-1", Shown(qty)) << "below zero";
}

// The single view scrolls a Detail section taller than the window by lines
// and by the scroll bar's slider, never past its extent; a combo box limited
// to its list refuses a value that is not in it.
TEST_F(FormRuntimeTest, TheSingleViewScrollsAndLimitedListsRefuse) {
    Build();
    form->sections.At(0)->height.Int(600);
    KVFORMCTL* limited = nullptr;
    ASSERT_EQ(0, form->sections.At(0)->AddComboBox(&limited, "Town", 120, 130, 150, 22));
    limited->rowSourceType.Int(1);
    limited->rowSource.Str("Boston;Chicago");
    limited->limitToList.Int(1);
    Open();
    long extent = 0, visible = 0;
    ASSERT_EQ(0, form->GetScrollExtent(&extent, &visible));
    ASSERT_GT(extent, 25);
    pm::SendMsg(form->hwnd, WM_VSCROLL, 0, pm::MPFromShorts(0, SB_LINEDOWN));
    Pump();
    EXPECT_EQ(-25, form->scrollOffset);
    long x = 0, y = 0, cx = 0, cy = 0;
    form->sections.At(0)->QueryPos(&x, &y, &cx, &cy);
    EXPECT_EQ(-25, y) << "the Detail section moved up by a line";
    pm::SendMsg(form->hwnd, WM_VSCROLL, 0, pm::MPFromShorts(30000, SB_SLIDERPOSITION));
    Pump();
    EXPECT_EQ(-extent, form->scrollOffset) << "clamped to the extent";
    pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(170, 0), 0);
    EXPECT_EQ(0, form->scrollOffset);

    KVCOMBOBOX* combo = static_cast<KVCOMBOBOX*>(limited->FormWindow());
    combo->entry.SetFocus();
    Pump();
    TypeText("Nowhere");
    Command(163);
    EXPECT_EQ(1, form->currentRecord) << "the move is refused";
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("Value must match one of the values in the list.", boxes.boxes.back().text);
}

TEST_F(FormRuntimeTest, TheDetailsControlsStayUnderTheFooter) {
    // Claim: where the Detail runs under the form's footer, a control of the
    // Detail that paints again (a button shows its press) leaves the footer
    // as it is.
    Build();
    KVFORMSECTION* detail = form->sections.At(0);
    detail->height.Int(600);
    KVFORMCTL* button = nullptr;
    ASSERT_EQ(0, detail->AddButton(&button, "Low", 20, 150, 400, 400, "Low"));
    KVFORMSECTION* footer = nullptr;
    ASSERT_EQ(0, form->AddSection(&footer, SECTION_FOOTER, 60));
    footer->backColor.Int(CLR_RED);
    Open();
    HWND low = button->FormWindow()->hwnd;
    RECTL b{}, f{};
    pm::QueryWindowRect(low, &b);
    pm::QueryWindowRect(footer->hwnd, &f);
    KVWINDOW::MapPoints(low, HWND_DESKTOP, reinterpret_cast<POINTL*>(&b), 2);
    KVWINDOW::MapPoints(footer->hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&f), 2);
    ASSERT_TRUE(b.yBottom < f.yTop && b.yTop > f.yBottom && b.xLeft < f.xRight) << "the button lies under the footer";
    const LONG x = (std::max(b.xLeft, f.xLeft) + std::min(b.xRight, f.xRight)) / 2, y = (f.yBottom + f.yTop) / 2;
    button->FormWindow()->RepaintNow();
    EXPECT_EQ(gpi::ColorRGB(CLR_RED), pm::QueryDesktopPixel(x, y));
}

// Record selectors: each Detail row's selector marks the current record
// (the new record with "*"); clicking one selects its row's record; every
// record can be selected and the selection deleted after the confirmation.
TEST_F(FormRuntimeTest, RecordSelectorsSelectAndDeleteRecords) {
    Build();
    form->view = FORM_VIEW_CONTINUOUS;
    form->vcrControls.Int(0);
    form->sections.At(0)->height.Int(30);
    form->height.Int(160);
    Open();
    const std::vector<KVFORMSECTION*> rows = form->DetailRows();
    ASSERT_GE(rows.size(), 4u);
    auto mark = [&](size_t row) {
        KVSTRING text;
        KVLIST<KVFORMCTL>::DataOf(rows[row]->selectorStrip->controls.First())->FormWindow()->GetText(text);
        return std::string(text.Str());
    };
    EXPECT_EQ("\xE2\x96\xB6", mark(0)) << "the current record";
    EXPECT_EQ("", mark(1));
    EXPECT_EQ("*", mark(3)) << "the row after the last record is the new record";
    KVFORMCTL* selector = KVLIST<KVFORMCTL>::DataOf(rows[1]->selectorStrip->controls.First());
    Click(selector->FormWindow()->hwnd, 5, 5);
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ(2, form->selStart);
    EXPECT_EQ(2, form->selEnd);
    EXPECT_EQ("\xE2\x96\xB6", mark(1));
    Command(188);
    EXPECT_EQ(1, form->selStart);
    EXPECT_EQ(3, form->selEnd);
    g_events.clear();
    Command(134);
    EXPECT_EQ((std::vector<std::string>{"delete 1", "delete 1", "delete 1"}), Table().log);
    EXPECT_TRUE(Table().rows.empty());
    EXPECT_EQ(1, form->newRecord) << "nothing left but the new record";
    EXPECT_EQ("AfterDelete", g_events.back());
}

TEST_F(FormRuntimeTest, AContinuousRowCutByTheBottomShowsItsTopUnderTheFooter) {
    // Claim: in the continuous view the last row, which only partly fits,
    // shows its top part: its controls keep their place from the row's top
    // as in every other row, and what does not fit lies under the footer.
    Build();
    form->view = FORM_VIEW_CONTINUOUS;
    form->vcrControls.Int(0);
    form->sections.At(0)->height.Int(40);
    form->height.Int(175);
    KVFORMSECTION* footer = nullptr;
    ASSERT_EQ(0, form->AddSection(&footer, SECTION_FOOTER, 30));
    footer->backColor.Int(CLR_RED);
    Open();
    const std::vector<KVFORMSECTION*> rows = form->DetailRows();
    ASSERT_GE(rows.size(), 2u);
    // The top of a row's first control below the row's top, on the desktop.
    auto offset = [](KVFORMSECTION* row) {
        HWND control = KVLIST<KVFORMCTL>::DataOf(row->controls.First())->FormWindow()->hwnd;
        RECTL c{}, r{};
        pm::QueryWindowRect(control, &c);
        pm::QueryWindowRect(row->hwnd, &r);
        KVWINDOW::MapPoints(control, HWND_DESKTOP, reinterpret_cast<POINTL*>(&c), 2);
        KVWINDOW::MapPoints(row->hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
        return r.yTop - c.yTop;
    };
    KVFORMSECTION* last = rows.back();
    RECTL lr{}, fr{};
    pm::QueryWindowRect(last->hwnd, &lr);
    pm::QueryWindowRect(footer->hwnd, &fr);
    KVWINDOW::MapPoints(last->hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&lr), 2);
    KVWINDOW::MapPoints(footer->hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&fr), 2);
    ASSERT_GT(lr.yTop, fr.yTop) << "the last row starts above the footer";
    ASSERT_LT(lr.yTop - fr.yTop, last->PixelHeight()) << "and does not fit above it";
    EXPECT_EQ(offset(rows[0]), offset(last));
    last->RepaintNow();
    EXPECT_EQ(gpi::ColorRGB(CLR_RED), pm::QueryDesktopPixel((fr.xLeft + fr.xRight) / 2, fr.yTop - 2))
        << "the footer over the row";
}

TEST_F(FormRuntimeTest, ASavedNewRecordIsMarkedCurrentNoLongerNew) {
    // Claim: once File, Save Record has added the new record, its
    // selector shows the current record's mark instead of the new record's.
    Build();
    Open();
    const std::vector<KVFORMSECTION*> rows = form->DetailRows();
    ASSERT_EQ(1u, rows.size());
    ASSERT_NE(nullptr, rows[0]->selectorStrip);
    auto mark = [&] {
        KVSTRING text;
        KVLIST<KVFORMCTL>::DataOf(rows[0]->selectorStrip->controls.First())->FormWindow()->GetText(text);
        return std::string(text.Str());
    };
    Command(156);   // Records, Go to, New
    ASSERT_EQ(4, form->currentRecord);
    EXPECT_EQ("*", mark());
    TypeInto(name, "Dogwood Garden");
    Command(244);   // File, Save Record
    ASSERT_EQ(4u, Table().rows.size()) << (boxes.boxes.empty() ? "the record was not added" : boxes.boxes.back().text);
    EXPECT_EQ(0, form->newRecord);
    EXPECT_EQ("\xE2\x96\xB6", mark());
}

// Tab order: Tab and Shift+Tab move through the tab-stop controls of the
// section in control order (labels and calculated controls included only
// when they are tab stops); Tab on the last one goes to the next record.
TEST_F(FormRuntimeTest, TabMovesThroughTheTabStopsAndOnToTheNextRecord) {
    Build();
    card->tabStop.Int(0);
    Open();
    EXPECT_EQ(id, form->activeSection->currentControl) << "the first tab stop is current after opening";
    Key(VK_TAB);
    EXPECT_EQ(name, form->activeSection->currentControl);
    Key(VK_TAB);
    EXPECT_EQ(city, form->activeSection->currentControl);
    Key(VK_BACKTAB, KC_SHIFT);
    EXPECT_EQ(name, form->activeSection->currentControl);
    Key(VK_TAB);
    Key(VK_TAB);   // past the last tab stop: the next record, its first control
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ(id, form->activeSection->currentControl);
    EXPECT_EQ("2", Shown(id));
}

// A Detail section taller than the window reaches under the navigation row;
// its record selector, marked anew at each move, never paints over the row.
TEST_F(FormRuntimeTest, TheRecordSelectorNeverPaintsOverTheNavigationRow) {
    Build();
    form->sections.At(0)->height.Int(900);
    Open();
    HWND first = form->navButtons[0].hwnd;
    ASSERT_NE(0u, first);
    auto pixels = [&] {
        RECTL r{};
        pm::QueryWindowRect(first, &r);
        POINTL corner{0, 0};
        KVWINDOW::MapPoints(first, HWND_DESKTOP, &corner, 1);
        std::vector<uint32_t> out;
        for (long y = 0; y < r.yTop; ++y)
            for (long x = 0; x < r.xRight; ++x) out.push_back(pm::QueryDesktopPixel(corner.x + x, corner.y + y));
        return out;
    };
    const std::vector<uint32_t> shown = pixels();
    Command(163);
    ASSERT_EQ(2, form->currentRecord);
    EXPECT_TRUE(shown == pixels()) << "the first-record button was painted over";
}

// Opening the form, and opening it again after a switch of views, is no
// edit: the controls' new windows (a combo box filling its list) start no
// update, and the first record is not written with values not yet shown.
TEST_F(FormRuntimeTest, OpeningAndSwitchingViewsWriteNothing) {
    Build();
    KVFORMCTL* town = nullptr;
    ASSERT_EQ(0, form->sections.At(0)->AddComboBox(&town, "Town", 120, 130, 150, 22));
    town->source.Str("City");
    town->rowSourceType.Int(1);
    town->rowSource.Str("Boston;Chicago");
    const std::vector<std::vector<std::string>> rows = Table().rows;
    Open();
    Command(193);   // Spreadsheet
    Command(263);   // Form
    ASSERT_EQ(FORM_VIEW_SINGLE, form->view);
    EXPECT_EQ("1", Shown(id));
    Command(163);   // the next record: the first one stays as it was
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ(rows, Table().rows);
    EXPECT_TRUE(Table().log.empty()) << Table().log.front();
    EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "BeginUpdate"), g_events.end()) << "an edit began";
}
