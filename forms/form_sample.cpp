// The sample application's forms and report: "Customers", a form over the
// Customers table with one control of every kind and the customer's orders
// in the subform "Customer orders", and "Orders by customer", a report of
// the orders grouped by customer.  Layer: forms; calls shell.
//
// They are built through the object's own operations, as the designer
// builds them, and stored with Save.
#include <initializer_list>
#include <string>

#include "foundation/errors.h"
#include "forms/form.h"
#include "shell/database.h"

namespace {

// A label and a text box bound to column, on one row of the Detail section.
long LabelledEntry(KVFORMSECTION* s, KVFORMCTL*& c, const char* label, const char* column, long top, long width,
                   long length) {
    // c is used twice, first for the label and then for the text box, so on success the caller
    // holds the text box and can set more on it. The suffix keeps the label's name apart from the
    // entry's, which is the column name itself.
    long rc = s->AddStatic(&c, (std::string(column) + " label").c_str(), 20, top, 110, 22, label);
    if (rc == 0) rc = c->alignment.Int(ALIGN_RIGHT);
    if (rc == 0) rc = s->AddEntry(&c, column, 140, top, width, 22, column, length);
    return rc;
}

// Takes over the form: it is saved only if every building step succeeded, but discarded either
// way, so callers must not use it afterwards. The first error is the one returned.
long StoreAndDelete(KVFORM* form, long rc) {
    if (rc == 0) rc = form->Save();
    DiscardForm(form);
    return rc;
}

// Each step runs only while rc is 0, so header, detail and c are used only after the call that
// sets them has succeeded. The builders below follow the same pattern.
long CustomerOrdersForm(KVDATABASE* db) {
    KVFORM* form = nullptr;
    if (long rc = KVFORM::New(&form, "Customer orders", 0, db)) return rc;
    KVFORMSECTION* detail = nullptr;
    long rc = form->source.Str("Orders");
    if (rc == 0) rc = form->description.Str("The orders of one customer; the Customers form shows it");
    // Shown as continuous rows, one order a row.
    if (rc == 0) rc = form->defaultView.Int(FORM_VIEW_CONTINUOUS);
    // Without the navigation row and record selectors, the low subform window is left to the
    // orders themselves.
    if (rc == 0) rc = form->vcrControls.Int(0);
    if (rc == 0) rc = form->recordSelectors.Int(0);
    KVFORMSECTION *header = nullptr, *footer = nullptr;
    // Header and footer are made as a pair; only the header is wanted, so the footer gets height
    // 0.
    if (rc == 0) rc = form->AddHeaderFooter(&header, 24, &footer, 0);
    if (rc == 0) rc = form->AddSection(&detail, SECTION_DETAIL, 28);
    if (rc == 0) rc = header->backColor.Int(CLR_PALEGRAY_INDEX);
    KVFORMCTL* c = nullptr;
    long x = 10;
    for (const char* heading : {"Order", "Product", "Quantity", "Date"}) {
        if (rc == 0) rc = header->AddStatic(&c, (std::string(heading) + " heading").c_str(), x, 2, 90, 20, heading);
        x += 100;
    }
    // Starts again at 10 so that each entry stands under its heading, at 10, 110, 210 and 310. The
    // two lists must therefore keep the same order.
    x = 10;
    for (const char* column : {"OrderID", "ProductID", "Quantity", "OrderDate"}) {
        if (rc == 0) rc = detail->AddEntry(&c, column, x, 4, 90, 22, column, 0);
        if (rc == 0) rc = c->gridWidth.Int(96);
        x += 100;
    }
    // c is still the last entry made, OrderDate. Another column at the end of the list would take
    // the date format instead.
    if (rc == 0) rc = c->format.Str("dd mmm yyyy");
    return StoreAndDelete(form, rc);
}

// The sections are 40, 420 and 34 high, 494 together, which leaves 66 of the form's 560 for the
// frame and the navigation row. The controls end at 530, inside the section width of 540.
long CustomersForm(KVDATABASE* db) {
    KVFORM* form = nullptr;
    if (long rc = KVFORM::New(&form, "Customers", 0, db)) return rc;
    KVFORMSECTION *header = nullptr, *detail = nullptr, *footer = nullptr;
    KVFORMCTL* c = nullptr;
    long rc = form->source.Str("Customers");
    if (rc == 0) rc = form->description.Str("Customers with their orders");
    if (rc == 0) rc = form->title.Str("Customers");
    if (rc == 0) rc = form->width.Int(590);
    if (rc == 0) rc = form->height.Int(560);
    if (rc == 0) rc = form->sectionWidth.Int(540);
    if (rc == 0) rc = form->AddHeaderFooter(&header, 40, &footer, 34);
    if (rc == 0) rc = form->AddSection(&detail, SECTION_DETAIL, 420);
    if (rc == 0) rc = header->backColor.Int(CLR_PALEGRAY_INDEX);
    if (rc == 0) rc = header->AddStatic(&c, "Title", 20, 8, 300, 26, "Customers");
    if (rc == 0) rc = c->fontSize.Int(14);
    // The sample's guided tour, the macro of that name.
    if (rc == 0) rc = header->AddButton(&c, "Tour", 420, 6, 110, 28, "~Tour");
    if (rc == 0) rc = c->onPush.Str("Tour");
    if (rc == 0) rc = c->statusBarText.Str("Runs the macro Tour");

    if (rc == 0) rc = LabelledEntry(detail, c, "Number:", "CustomerID", 10, 80, 0);
    if (rc == 0) rc = LabelledEntry(detail, c, "Name:", "Name", 40, 240, 30);
    if (rc == 0) rc = LabelledEntry(detail, c, "Phone:", "Phone", 70, 140, 14);
    // LabelledEntry left c on the Phone text box, so the help text belongs to the entry and not to
    // its label.
    if (rc == 0) rc = c->statusBarText.Str("The customer's telephone number");

    // The city from a list of the cities served, or typed.
    if (rc == 0) rc = detail->AddStatic(&c, "City label", 20, 100, 110, 22, "City:");
    if (rc == 0) rc = c->alignment.Int(ALIGN_RIGHT);
    if (rc == 0) rc = detail->AddComboBox(&c, "City", 140, 100, 160, 22);
    if (rc == 0) rc = c->source.Str("City");
    if (rc == 0) rc = c->rowSourceType.Int(1);
    if (rc == 0) rc = c->rowSource.Str("Boston;Chicago;Denver;Portland;Seattle");
    if (rc == 0) rc = c->limitToList.Int(0);

    // A calculated control over several lines.
    if (rc == 0) rc = detail->AddStatic(&c, "Address label", 20, 130, 110, 22, "Card:");
    if (rc == 0) rc = c->alignment.Int(ALIGN_RIGHT);
    // The leading equals sign makes this an expression instead of a column name. Name "Corner
    // shop" and City "Denver" give "Corner shop (Denver)".
    if (rc == 0) rc = detail->AddMLE(&c, "Card", 140, 130, 240, 44, "=[Name] & \" (\" & [City] & \")\"", 0);

    // Kind of customer: an option group of radio buttons.
    if (rc == 0) rc = detail->AddGroupBox(&c, "Kind", 390, 10, 140, 92);
    if (rc == 0) rc = c->caption.Str("Kind");
    // Matches the option value of Shop, the first button below, so a new record starts as a shop.
    if (rc == 0) rc = c->defaultValue.Str("1");
    long y = 30;
    int value = 1;
    for (const char* kind : {"Shop", "Trade", "Private"}) {
        if (rc == 0) rc = detail->AddRadioButton(&c, kind, 400, y, 18, 18);
        if (rc == 0) rc = c->inGroup.Str("Kind");
        // Shop gets 1, Trade 2 and Private 3, so changing the order of the list changes what each
        // number means. This must come before the label is added, which makes c point to the
        // label.
        if (rc == 0) rc = c->optionValue.Int(value++);
        if (rc == 0) rc = detail->AddStatic(&c, (std::string(kind) + " label").c_str(), 422, y, 100, 18, kind);
        if (rc == 0) rc = c->fontWeight.Int(5);
        y += 22;
    }
    if (rc == 0) rc = detail->AddCheckBox(&c, "Active", 390, 110, 18, 18);
    if (rc == 0) rc = c->defaultValue.Str("1");
    if (rc == 0) rc = detail->AddStatic(&c, "Active label", 412, 110, 120, 18, "Active customer");
    if (rc == 0) rc = c->fontWeight.Int(5);
    if (rc == 0) rc = detail->AddToggleButton(&c, "Preferred", 390, 136, 140, 24, "Preferred", "");
    if (rc == 0) rc = detail->AddSpinButton(&c, "Discount", 390, 164, 70, 22);
    if (rc == 0) rc = c->defaultValue.Str("0");
    if (rc == 0) rc = c->statusBarText.Str("Discount in percent");
    if (rc == 0) rc = detail->AddListBox(&c, "Products", 20, 190, 200, 70);
    if (rc == 0) rc = c->rowSourceType.Int(1);
    // With two columns the items are read in pairs: 101 and "Ledger book" make the first row, five
    // rows in all. Only semicolons separate items, so "Ink, blue" stays one text.
    if (rc == 0) rc = c->rowSource.Str("101;Ledger book;102;Fountain pen;103;Desk lamp;104;Filing box;105;Ink, blue");
    if (rc == 0) rc = c->columnCount.Int(2);
    if (rc == 0) rc = c->columnWidths.Str("0.4;1.6");
    if (rc == 0) rc = c->boundColumn.Int(1);
    if (rc == 0) rc = detail->AddBitmap(&c, "Logo", 240, 190, 70, 70);
    if (rc == 0) rc = detail->AddBox(&c, "Frame", 330, 190, 200, 70);
    // Stands inside the frame just added, with 20 units free on each side: 350 to 510 within 330
    // to 530, and 210 to 240 within 190 to 260.
    if (rc == 0) rc = detail->AddButton(&c, "Next customer", 350, 210, 160, 30, "~Next customer");
    // An expression, marked by the equals sign, where the Tour button names a macro.
    if (rc == 0) rc = c->onPush.Str("=GotoNextRecord()");
    if (rc == 0) rc = detail->AddLine(&c, "Rule", 20, 270, 510, 1);

    // The customer's orders, linked by the customer number.
    if (rc == 0) rc = detail->AddStatic(&c, "Orders label", 20, 280, 200, 22, "Orders");
    // Ends at 414, just inside the Detail section's height of 420; a taller subform needs a taller
    // section.
    if (rc == 0) rc = detail->AddSubform(&c, "Orders", 20, 304, 510, 110);
    // Must equal the name CustomerOrdersForm stores its form under.
    if (rc == 0) rc = c->source.Str("Customer orders");
    // The two link lists are paired by position. When the subform opens, the parent's current
    // CustomerID becomes its criterion, so customer 7 shows only the orders whose CustomerID is 7.
    if (rc == 0) rc = c->subformLinkFields.Str("CustomerID");
    if (rc == 0) rc = c->formLinkFields.Str("CustomerID");

    if (rc == 0) rc = footer->AddStatic(&c, "Hint", 20, 6, 400, 22, "Use the buttons below to move between customers.");
    if (rc == 0) rc = c->fontWeight.Int(5);
    return StoreAndDelete(form, rc);
}

// A report is built from the same class as a form; the 1 passed to New is what sets it apart. As
// in the forms, one c serves for each control in turn, so a property line applies to the control
// added last.
long OrdersReport(KVDATABASE* db) {
    KVFORM* report = nullptr;
    if (long rc = KVFORM::New(&report, "Orders by customer", 1, db)) return rc;
    KVFORMSECTION *pageHeader = nullptr, *pageFooter = nullptr, *groupHeader = nullptr, *groupFooter = nullptr;
    KVFORMSECTION *detail = nullptr, *footer = nullptr, *header = nullptr;
    KVFORMCTL* c = nullptr;
    long rc = report->source.Str("Orders");
    if (rc == 0) rc = report->description.Str("Every order, customer by customer, with the units ordered");
    if (rc == 0) rc = report->AddHeaderFooter(&header, 50, &footer, 40);
    if (rc == 0) rc = report->AddPageHeaderFooter(&pageHeader, 30, &pageFooter, 30);
    if (rc == 0) rc = report->AddSection(&detail, SECTION_DETAIL, 24);
    if (rc == 0) rc = report->AddGroupHeaderFooter(&groupHeader, 34, &groupFooter, 30, 0);
    // Orders are grouped by this column; it is set on the header only, the footer being made with
    // it as a pair.
    if (rc == 0) rc = groupHeader->groupField.Str("CustomerID");
    if (rc == 0) rc = groupHeader->shown.Int(1);
    if (rc == 0) rc = groupFooter->shown.Int(1);
    if (rc == 0) rc = header->AddStatic(&c, "Title", 0, 10, 400, 30, "Orders by customer");
    if (rc == 0) rc = c->fontSize.Int(16);
    long x = 40;
    for (const char* column : {"OrderID", "OrderDate", "ProductID", "Quantity"}) {
        if (rc == 0) rc = pageHeader->AddStatic(&c, (std::string(column) + " heading").c_str(), x, 4, 110, 22, column);
        // The entry takes the same x as its heading, so both move together: 40, 160, 280 and 400.
        // The last column ends at 510, within the 520 of the heading rule.
        if (rc == 0) rc = detail->AddEntry(&c, column, x, 2, 110, 20, column, 0);
        if (rc == 0) rc = c->borderStyle.Int(0);
        x += 120;
    }
    // c is the Quantity entry here, the last of the loop. Right alignment puts its figures above
    // the two totals, which also stand at 400 with width 110.
    if (rc == 0) rc = c->alignment.Int(ALIGN_RIGHT);
    if (rc == 0) rc = pageHeader->AddLine(&c, "Heading rule", 0, 28, 520, 1);
    if (rc == 0) rc = groupHeader->AddStatic(&c, "Customer label", 0, 6, 100, 22, "Customer");
    if (rc == 0) rc = groupHeader->AddEntry(&c, "Customer", 100, 6, 80, 22, "CustomerID", 0);
    if (rc == 0) rc = c->borderStyle.Int(0);
    if (rc == 0) rc = groupFooter->AddStatic(&c, "Units label", 280, 4, 100, 22, "Units:");
    // The section decides what is summed: here one customer's orders, in the report footer all of
    // them. Customers with 5 and 7 units show 5 and 7, and the end of the report shows 12.
    if (rc == 0) rc = groupFooter->AddEntry(&c, "Customer units", 400, 4, 110, 22, "=Sum([Quantity])", 0);
    if (rc == 0) rc = c->alignment.Int(ALIGN_RIGHT);
    if (rc == 0) rc = footer->AddStatic(&c, "Total label", 280, 8, 100, 22, "All units:");
    if (rc == 0) rc = footer->AddEntry(&c, "All units", 400, 8, 110, 22, "=Sum([Quantity])", 0);
    if (rc == 0) rc = c->alignment.Int(ALIGN_RIGHT);
    if (rc == 0) rc = pageFooter->AddEntry(&c, "Printed", 0, 4, 200, 22, "=Date('dd mmm yyyy')", 0);
    return StoreAndDelete(report, rc);
}

} // namespace

// The orders form goes first, so that the subform named in Customers is already stored. The first
// failure stops the rest, and what was stored before it is not removed here.
long AddSampleForms(KVDATABASE* db) {
    long rc = CustomerOrdersForm(db);
    if (rc == 0) rc = CustomersForm(db);
    if (rc == 0) rc = OrdersReport(db);
    return rc;
}
