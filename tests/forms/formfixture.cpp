// The layout tables and the sentinel form of the form tests.
#include "tests/forms/formfixture.h"

namespace formtest {

// An entry holds a place in the record counted from 1, whether the property is a number, and a
// function that gives access to it. A function is used because a pointer to member could not name
// entries such as events[...] or print.leftMargin, which lie inside an array or a nested object.
#define FF(n, num, m) {n, num, [](KVFORM& f) -> KVSTRING& { return f.m; }}
#define SF(n, num, m) {n, num, [](KVFORMSECTION& s) -> KVSTRING& { return s.m; }}
#define CF(n, num, m) {n, num, [](KVFORMCTL& c) -> KVSTRING& { return c.m; }}

// The places of a form's properties in its record, 1 to 74. Place 70 is left out on purpose: it
// holds the job properties, which are bytes and not text, and FillSentinels fills it separately.
// The table is built at the first call and shared afterwards.
const std::vector<FIELD<KVFORM>>& FormLayout() {
    static const std::vector<FIELD<KVFORM>> t = {
        FF(1, false, name), FF(2, false, description), FF(3, false, source), FF(4, false, title),
        FF(5, false, events[FORM_EVENT_BEGININSERT]), FF(6, false, events[FORM_EVENT_BEFOREINSERT]),
        FF(7, false, events[FORM_EVENT_AFTERINSERT]), FF(8, false, events[FORM_EVENT_CANCELINSERT]),
        FF(9, false, events[FORM_EVENT_BEGINUPDATE]), FF(10, false, events[FORM_EVENT_BEFOREUPDATE]),
        FF(11, false, events[FORM_EVENT_AFTERUPDATE]), FF(12, false, events[FORM_EVENT_CANCELUPDATE]),
        FF(13, false, events[FORM_EVENT_BEFOREDELETE]), FF(14, false, events[FORM_EVENT_AFTERDELETE]),
        FF(15, false, events[FORM_EVENT_CANCELDELETE]), FF(16, false, events[FORM_EVENT_BEFORECURRENT]),
        FF(17, false, events[FORM_EVENT_AFTERCURRENT]), FF(18, false, events[FORM_EVENT_BEFOREOPEN]),
        FF(19, false, events[FORM_EVENT_AFTEROPEN]), FF(20, false, events[FORM_EVENT_BEFORECLOSE]),
        FF(21, false, events[FORM_EVENT_AFTERCLOSE]), FF(22, false, reservedText22),
        FF(23, true, defaultView), FF(24, true, reserved24[0]), FF(25, true, reserved24[1]),
        FF(26, true, reserved24[2]), FF(27, true, vcrControls), FF(28, true, scrollBars),
        FF(29, true, reserved29[0]), FF(30, true, reserved29[1]), FF(31, true, gridX), FF(32, true, gridY),
        FF(33, true, reserved33[0]), FF(34, true, reserved33[1]), FF(35, true, reserved33[2]),
        FF(36, true, reserved33[3]), FF(37, true, reserved33[4]), FF(38, true, reserved33[5]),
        FF(39, true, reserved33[6]), FF(40, true, recordSelectors), FF(41, true, moveWithOwner),
        FF(42, true, left), FF(43, true, top), FF(44, true, width), FF(45, true, height),
        FF(46, true, sectionWidth), FF(47, false, reservedText47), FF(48, true, reserved48[0]),
        FF(49, true, reserved48[1]), FF(50, true, reserved48[2]), FF(51, true, reserved48[3]),
        FF(52, true, reserved48[4]), FF(53, false, reservedText53), FF(54, true, reserved54),
        FF(55, true, titleBar), FF(56, true, systemMenu), FF(57, true, sizingBorder), FF(58, true, minButton),
        FF(59, true, maxButton), FF(60, true, fieldListShown), FF(61, true, attributesShown),
        FF(62, true, paletteShown), FF(63, true, rulerShown), FF(64, true, gridShown), FF(65, true, toolboxShown),
        FF(66, true, sortingShown), FF(67, true, snapToGrid), FF(68, true, print.defaultPrinter),
        FF(69, false, print.queueName), FF(71, false, print.leftMargin), FF(72, false, print.rightMargin),
        FF(73, false, print.topMargin), FF(74, false, print.bottomMargin)};
    return t;
}

// Starts at place 2, since place 1 of a section's record is its kind, which FillSentinels writes
// itself. The last place is 18, which is also the size of the vector that takes the values.
const std::vector<FIELD<KVFORMSECTION>>& SectionLayout() {
    static const std::vector<FIELD<KVFORMSECTION>> t = {
        SF(2, false, groupField), SF(3, true, reserved3),    SF(4, false, reserved4),   SF(5, true, shown),
        SF(6, true, descending),  SF(7, true, reserved7),    SF(8, true, reserved8),    SF(9, false, onFormat),
        SF(10, false, onPrint),   SF(11, true, reserved11),  SF(12, true, reserved12),  SF(13, true, reserved13),
        SF(14, true, reserved14), SF(15, true, reserved15),  SF(16, true, height),      SF(17, true, borderStyle),
        SF(18, true, backColor)};
    return t;
}

// Places 1 to 65 without a gap. The place number counts, not the digits in a member's name:
// reserved25 stands at place 18, and place 25 is validationText. The control's type is not among
// them, as it comes before these fields.
const std::vector<FIELD<KVFORMCTL>>& ControlLayout() {
    static const std::vector<FIELD<KVFORMCTL>> t = {
        CF(1, false, name),           CF(2, false, caption),         CF(3, false, source),
        CF(4, true, rowSourceType),   CF(5, false, rowSource),       CF(6, true, columnCount),
        CF(7, false, reserved7),      CF(8, false, columnWidths),    CF(9, true, boundColumn),
        CF(10, true, listRows),       CF(11, true, listWidth),       CF(12, true, limitToList),
        CF(13, true, lineSlant),      CF(14, true, reserved14),      CF(15, true, reserved15),
        CF(16, false, optionValue),   CF(17, false, reserved17),     CF(18, true, reserved25),
        CF(19, false, format),        CF(20, true, length),          CF(21, true, decimalPlaces),
        CF(22, true, allowNull),      CF(23, false, statusBarText),  CF(24, false, validationRule),
        CF(25, false, validationText), CF(26, true, reserved26),     CF(27, true, reserved27),
        CF(28, false, subformLinkFields), CF(29, false, formLinkFields), CF(30, false, beforeUpdate),
        CF(31, false, afterUpdate),   CF(32, true, reserved32),      CF(33, true, reserved33),
        CF(34, false, onPush),        CF(35, false, onEnter),        CF(36, false, onExit),
        CF(37, false, onDoubleClick), CF(38, false, defaultValue),   CF(39, true, reserved39),
        CF(40, true, reserved40),     CF(41, true, tabStop),         CF(42, true, reserved42),
        CF(43, true, reserved43),     CF(44, true, reserved44),      CF(45, true, canGrow),
        CF(46, true, canShrink),      CF(47, true, gridWidth),       CF(48, true, left),
        CF(49, true, top),            CF(50, true, width),           CF(51, true, height),
        CF(52, true, backStyle),      CF(53, true, backColor),       CF(54, true, borderStyle),
        CF(55, true, borderColor),    CF(56, true, reserved56),      CF(57, true, foreColor),
        CF(58, false, fontName),      CF(59, true, fontSize),        CF(60, true, fontWeight),
        CF(61, true, italic),         CF(62, true, underline),       CF(63, true, alignment),
        CF(64, false, inGroup),       CF(65, true, reserved65)};
    return t;
}

#undef FF
#undef SF
#undef CF

// Gives the form's properties distinct values and builds, in the same pass, the record text that a
// form with these values should have. Both sides come from the same tables, so a property stored
// at a wrong place shows up as a difference between the two.
void FillSentinels(KVFORM* form, std::string* expected) {
    // One string for each of the 74 places, with place p at index p - 1. A larger place in the
    // table would need a larger vector here.
    std::vector<std::string> fields(74);
    for (const auto& f : FormLayout()) {
        const std::string v = Sentinel("form", f.place, f.number);
        // Numbers are set through Str as well, so the table needs one kind of access for all
        // properties.
        f.member(*form).Str(v.c_str());
        fields[f.place - 1] = v;
    }
    // The job properties: bytes that are no text, stored as hexadecimal.
    form->print.jobProperties = std::string("\x00\x01\xAB\xFF", 4);
    // Index 69 is place 70. The four bytes 00, 01, AB and FF become eight digits. The length 4 is
    // given above because the bytes begin with a zero, which would otherwise end the string at
    // once.
    fields[69] = "0001ABFF";
    *expected = Fields(fields);

    // The sections in the order of the record, with two nested groups: two headers in front of the
    // detail section and two footers behind it.
    const long kinds[] = {SECTION_HEADER, SECTION_PAGEHEADER, SECTION_GROUPHEADER, SECTION_GROUPHEADER, SECTION_DETAIL,
                          SECTION_GROUPFOOTER, SECTION_GROUPFOOTER, SECTION_PAGEFOOTER, SECTION_FOOTER};
    // Counts the sections from 1. The kind alone would not do for the values, as group headers and
    // footers occur twice: the two headers are numbers 3 and 4 and get the prefixes "s3_" and
    // "s4_".
    int s = 0;
    for (long kind : kinds) {
        ++s;
        auto* section = new KVFORMSECTION;
        // The section is created and added to the list directly, so its link back to the form has
        // to be set by hand.
        section->form = form;
        form->sections.Add(section);
        std::vector<std::string> sf(18);
        section->kind.Int(kind);
        sf[0] = std::to_string(kind);
        for (const auto& f : SectionLayout()) {
            const std::string v = Sentinel("s" + std::to_string(s) + "_", f.place, f.number, s * 100);
            f.member(*section).Str(v.c_str());
            sf[f.place - 1] = v;
        }
        // After its 18 fields a section's record gives the number of its controls. The detail
        // section holds one control of each kind in CONTROL_KINDS, the others hold none and end
        // with 0.
        const bool detail = kind == SECTION_DETAIL;
        *expected += Fields(sf) + Fields({std::to_string(detail ? CONTROL_KIND_COUNT : 0)});
        if (!detail) continue;
        for (long k : CONTROL_KINDS) {
            KVFORMCTL* control = nullptr;
            // Make creates the control that suits the kind, so the list covers each kind the
            // constant names.
            EXPECT_EQ(0, KVFORMCTL::Make(k, &control));
            std::vector<std::string> cf(65);
            for (const auto& f : ControlLayout()) {
                // The kind goes into both the prefix and the base number, k * 1000, so that equal
                // properties of two controls get different values.
                const std::string v = Sentinel("c" + std::to_string(k) + "_", f.place, f.number, k * 1000);
                f.member(*control).Str(v.c_str());
                cf[f.place - 1] = v;
            }
            // The control joins the section with its values already set. In the expected text its
            // kind comes first and its 65 fields follow, in the same order as the controls are
            // appended.
            section->AppendControl(control);
            *expected += Fields({std::to_string(k)}) + Fields(cf);
        }
    }
}

// Makes a form or a report without a database and fills it. The name passed to New does not last,
// since place 1 is the name and gets its sentinel. If New fails, the result is the null pointer
// and the expected text is left as it was.
KVFORM* SentinelForm(long isReport, std::string* expected) {
    KVFORM* form = nullptr;
    EXPECT_EQ(0, KVFORM::New(&form, "Sentinel", isReport, nullptr)) << GetErrorText();
    if (form) FillSentinels(form, expected);
    return form;
}

} // namespace formtest
