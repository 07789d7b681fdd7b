// Editing in a form's sections at run time: starting an edit, option
// groups, the current control, committing a control with its validation,
// and tab order.  Layer: forms; calls data (parser and evaluator), shell and
// foundation.
//
// Trust.  What the user types is data: the validation rule is parsed with a
// placeholder as its left operand, and the placeholder resolves to the typed
// value as a literal of the control's type, so that no typed quote, blank,
// name or function call ever becomes part of the expression that is run.
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "data/eval.h"
#include "data/token.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmwin.h"
#include "platform/qe/qeconvert.h"
#include "shell/tabulyst.h"

namespace {

// The left operand of a validation rule: a bracketed name no control can
// have (control names hold no control characters).
constexpr const char* kTypedValue = "[\x1F]";

struct TYPEDVALUE {
    KVFORM* form;
    const KVSTRING* text;
    long type;
};

long ResolveTyped(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result, long* valueType) {
    auto* typed = static_cast<TYPEDVALUE*>(context);
    if (name && std::strcmp(name, kTypedValue) == 0) {
        *valueType = typed->type;
        return result->text.Copy(*typed->text);
    }
    return KVFORM::ResolveName(typed->form, name, aggregateKind, result, valueType);
}

bool IsTwoState(const KVFORMCTL* c) {
    return c->Type() == CTL_TOGGLEBUTTON || c->Type() == CTL_CHECKBOX || c->Type() == CTL_RADIOBUTTON;
}

void Message(const char* text) { ShowMessage(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, text); }

// The subforms whose Form link fields name a committed control follow it.
void RequeryLinkedSubforms(KVFORM* form, const char* controlName) {
    for (KVGLISTITEM* s = form->sections.First(); s; s = s->next)
        for (KVGLISTITEM* i = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (!c->subform || !c->subform->hwnd) continue;
            std::string links = std::string(c->formLinkFields.Str()) + ";";
            for (size_t start = 0, end; (end = links.find(';', start)) != std::string::npos; start = end + 1) {
                std::string item = links.substr(start, end - start);
                while (!item.empty() && item.front() == ' ') item.erase(0, 1);
                while (!item.empty() && item.back() == ' ') item.pop_back();
                if (strcasecmp(item.c_str(), controlName) == 0) {
                    if (c->subform->Requery() != 0) ShowError("Error opening source query.");
                    break;
                }
            }
        }
}

} // namespace

KVFORMCTL* KVFORMSECTION::OptionGroupOf(const KVFORMCTL* member) const {
    if (!IsTwoState(member) || member->inGroup.IsNull()) return nullptr;
    KVFORMCTL* group = FindControl(member->inGroup.Str());
    return group && group->Type() == CTL_GROUPBOX ? group : nullptr;
}

// ---------------------------------------------------------------------------
// Starting an edit
// ---------------------------------------------------------------------------

namespace {

// The first change of a record: its Begin event and, for an existing
// record, the lock.  False when the change may not start an edit.
bool StartEdit(KVFORMSECTION* s, KVFORMCTL* c) {
    KVFORM* form = s->form;
    if (!form->newRecord && !form->locked && form->recordSource) {
        long rc = form->recordSource->MoveTo(form->currentRecord);
        if (rc == 0) rc = form->recordSource->LockRecord();
        if (rc) {
            ShowError("Error locking current record.");
            s->updating = 1;
            c->ShowValue();
            s->updating = 0;
            return false;
        }
        form->locked = 1;
    }
    return true;
}

} // namespace

long KVFORMSECTION::ControlChanged(KVFORMCTL* c) {
    if (updating || !c) return 0;
    if (c->readOnly) {
        updating = 1;
        c->ShowValue();
        updating = 0;
        ClearError();
        Message("Column is read-only.");
        return 0;
    }
    form->cancelEvent = 0;
    if (!form->modified && !c->dirty) {
        form->RunEvent(form->newRecord ? FORM_EVENT_BEGININSERT : FORM_EVENT_BEGINUPDATE);
        if (form->cancelEvent) return 0;
    }
    if (!c->dirty && !StartEdit(this, c)) return 0;
    c->dirty = 1;
    return 0;
}

long KVFORMSECTION::ControlClicked(KVFORMCTL* c) {
    if (updating || !c) return 0;
    KVFORMCTL* group = OptionGroupOf(c);
    KVFORMCTL* holder = group ? group : c;
    updating = 1;
    if (c->readOnly || holder->readOnly) {
        holder->ShowValue();
        updating = 0;
        ClearError();
        Message("Column is read-only.");
        return 0;
    }
    if (!StartEdit(this, holder)) {
        updating = 0;
        return 0;
    }
    if (group) {
        // One member of the group checked, the others not.
        for (KVGLISTITEM* i = controls.First(); i; i = i->next) {
            KVFORMCTL* member = KVLIST<KVFORMCTL>::DataOf(i);
            if (member != c && IsTwoState(member) && member->inGroup.IComp(c->inGroup.Str()) == 0 &&
                member->FormWindow()->hwnd)
                member->FormWindow()->SetText("0");
        }
        if (c->FormWindow()->hwnd) c->FormWindow()->SetText("1");
    }
    holder->dirty = 1;
    updating = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// The current control and committing
// ---------------------------------------------------------------------------

long KVFORMSECTION::SetCurrentControl(KVFORMCTL* c) {
    if (!c) {
        currentControl = nullptr;
        return 0;
    }
    KVFORMSECTION* active = form->activeSection;
    KVFORMCTL* present = active ? active->currentControl : nullptr;
    if (c != present) {
        const bool sameGroup = present && active == this && OptionGroupOf(present) &&
                               OptionGroupOf(present) == OptionGroupOf(c);
        form->cancelEvent = 0;
        long rc = present && !sameGroup ? active->UpdateCurrentControl() : 0;
        if (rc == 0 && !form->cancelEvent && c->tabStop.Int() != 0) {
            form->RunEvent(c->onEnter);
            if (!form->cancelEvent) form->selStart = form->selEnd = 0;
            // A control of another Detail row: the form moves to its record.
            if (kind.Int() == SECTION_DETAIL && form->currentRow && form->currentRow != this) {
                const std::vector<KVFORMSECTION*> rows = form->DetailRows();
                for (size_t i = 0; i < rows.size(); ++i)
                    if (rows[i] == this) {
                        form->GotoRecord(form->firstShown + static_cast<long>(i));
                        ClearError();
                    }
                if (form->currentRow != this) return 0;
            }
            currentControl = c;
            if (kind.Int() == SECTION_DETAIL) form->focusName.Copy(c->name);
            form->activeSection = this;
            form->activeSectionKind = kind.Int();
            // Inside an option group the members show the group, whose
            // choice is still in their windows, uncommitted: showing the
            // stored value again would take the choice back.
            if (present && !sameGroup) {
                present->section->updating = 1;
                present->ShowValue();
                present->section->updating = 0;
            }
            // Text kinds now show the plain edit form; the others show the
            // same either way, and their window may hold the click or the
            // choice that made them current.
            const long k = c->Type();
            if (k == CTL_ENTRY || k == CTL_MLE || k == CTL_SPINBUTTON) {
                updating = 1;
                c->ShowValue();
                updating = 0;
            }
        }
        if (rc) return rc;
    }
    // The focus goes to the current control's window, unless it is there
    // already (inside a combo box's entry, say).
    KVFORMCTL* current = form->activeSection ? form->activeSection->currentControl : nullptr;
    KVWINDOW* window = current ? current->FormWindow() : nullptr;
    if (window && window->hwnd) {
        const HWND focus = pm::QueryFocus();
        if (focus != window->hwnd && !pm::IsChild(focus, window->hwnd)) window->SetFocus();
        // The status bar says what the control is for while it is current.
        if (application && application->statusBar.hwnd &&
            application->statusBar.SetHint(window->hwnd, current->statusBarText.Str() ? current->statusBarText.Str() : ""))
            ClearError();
    }
    return 0;
}

namespace {

// Whether typed text is a number and nothing else: blanks, a sign, digits
// with at most one point, blanks.  Blank text is no value at all.
bool ReadsAsNumber(const char* text) {
    const qe::NumberScan s = qe::ScanNumber(text);
    if (!s.found) {
        for (const char* p = text; *p; ++p)
            if (*p != ' ' && (*p < '\t' || *p > '\r')) return false;
        return true;
    }
    const char* p = s.end;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    return *p == '\0';
}

} // namespace

long CheckControlText(KVFORM* form, KVFORMCTL* target, const KVSTRING& text, bool* holds) {
    *holds = false;
    // Allow null: No refuses an empty value.
    if (!target->allowNull.IsNull() && target->allowNull.Int() == 0 && text.IsNull()) {
        ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "'%s' can not be null.", target->name.Str());
        return 0;
    }
    // A number is typed as one: text around it or in place of it would be
    // dropped without a word when the value takes the text.
    if (target->value && target->value->Type() == DATATYPE_NUMBER && !text.IsNull() && !ReadsAsNumber(text.Str())) {
        ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "'%s' must be a number.", target->name.Str());
        return 0;
    }
    // A date likewise: the date value runs impossible dates on and reads
    // text without digits as today, so 2/31 or a word would store another day.
    if (target->value && target->value->Type() == DATATYPE_DATE && !KVDATE::ReadsAsDate(text.Str())) {
        ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "'%s' must be a valid date.", target->name.Str());
        return 0;
    }
    KVSTRING rule(target->validationRule);
    rule.Trim();
    if (!rule.IsNull()) {
        KVBTREE<KVSYNTAXNODE>* tree = nullptr;
        long pos = 0;
        KVSTRING column(kTypedValue);
        if (ParseWholeCriteria(column, rule, pos, tree) != 0) {
            DeleteSyntaxTree(tree);
            ShowError("Validation expression error [%s].", rule.Str());
            return 0;
        }
        KVSTRING expression;
        SyntaxTreeToText(tree, expression);
        DeleteSyntaxTree(tree);
        // The typed text as a value of the control's type.
        KVSTRING* literal = nullptr;
        if (long rc = KVSTRING::Create(&literal, target->value->Type(), 0)) return rc;
        literal->Str(text.Str());
        TYPEDVALUE typed = {form, literal, target->value->Type()};
        KVSTRING result;
        long type = DATATYPE_STRING;
        const long rc = Evaluate(expression.Str(), result, type, &typed, ResolveTyped, 0);
        delete literal;
        bool ruleHolds = false;
        if (rc) {
            ShowError("Error processing expression [%s].", expression.Str());
        } else {
            KVNUMBER number(result.Str());
            ruleHolds = !result.IsNull() && (type == DATATYPE_STRING || (!number.IsNull() && number.Compare(KVNUMBER("0")) != 0));
        }
        if (!ruleHolds) {
            if (rc == 0)
                ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "%s",
                             target->validationText.IsNull()
                                 ? ("Value must be: " + std::string(rule.Str())).c_str()
                                 : target->validationText.Str());
            return 0;
        }
    }
    *holds = true;
    return 0;
}

long KVFORMSECTION::UpdateCurrentControl() {
    form->cancelEvent = 0;
    KVFORMCTL* c = currentControl;
    if (!c) return 0;
    if (c->Type() == CTL_SUBFORM) {
        KVFORM* sub = c->subform;
        return sub && sub->activeSection ? sub->activeSection->UpdateCurrentControl() : 0;
    }
    KVFORMCTL* target = OptionGroupOf(c) ? OptionGroupOf(c) : c;
    if (target->dirty && target->value) {
        KVSTRING text;
        if (long rc = target->GetText(text)) {
            ShowError("Error getting data from control window.");
            return rc;
        }
        bool holds = false;
        if (long rc = CheckControlText(form, target, text, &holds)) return rc;
        if (!holds) {
            form->cancelEvent = 1;
            return 0;
        }
        if (target->Type() == CTL_COMBOBOX && target->limitToList.Int() != 0 &&
            static_cast<KVCOMBOBOX*>(target->FormWindow())->list.selection.Count() == 0) {
            form->cancelEvent = 1;
            Message("Value must match one of the values in the list.");
            return 0;
        }
        KVSTRING kept;
        if (long rc = target->value->ToEditString(kept)) return rc;
        if (long rc = target->value->Str(text.Str())) return rc;
        form->RunEvent(target->beforeUpdate);
        if (form->cancelEvent) {
            target->value->Str(kept.Str());
            return 0;
        }
        form->modified = 1;
        target->dirty = 0;
        form->RunEvent(target->afterUpdate);
        form->cancelEvent = 0;
        if (long rc = form->RecomputeCalculated()) return rc;
        RequeryLinkedSubforms(form, target->name.Str());
    }
    if (!form->cancelEvent) form->RunEvent(c->onExit);
    return 0;
}

// ---------------------------------------------------------------------------
// Tab order
// ---------------------------------------------------------------------------

namespace {

KVFORMCTL* TabStopFrom(KVGLISTITEM* from, bool forward) {
    for (KVGLISTITEM* i = from; i; i = forward ? i->next : i->prev) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        if (c->tabStop.Int() != 0) return c;
    }
    return nullptr;
}

} // namespace

namespace {

// Makes c current; a subform control that shows a form goes on into it:
// in form view to the first tab stop of the form's active section, in its
// spreadsheet view to the first cell.
long EnterControl(KVFORMSECTION* section, KVFORMCTL* c) {
    if (long rc = section->SetCurrentControl(c)) return rc;
    KVFORM* sub = c->Type() == CTL_SUBFORM ? c->subform : nullptr;
    if (!sub || !sub->hwnd || section->currentControl != c) return 0;
    if (sub->view == FORM_VIEW_SPREADSHEET) return sub->grid.hwnd ? sub->grid.GotoCell(1, 0) : 0;
    return sub->activeSection ? sub->activeSection->FocusFirstControl() : 0;
}

} // namespace

long KVFORMSECTION::FocusFirstControl() {
    KVFORMCTL* c = TabStopFrom(controls.First(), true);
    if (c) return EnterControl(this, c);
    currentControl = nullptr;   // a section without tab stops has no current control
    return 0;
}

long KVFORMSECTION::FocusLastControl() {
    KVFORMCTL* c = TabStopFrom(controls.Last(), false);
    if (c) return EnterControl(this, c);
    currentControl = nullptr;
    return 0;
}

long KVFORMSECTION::NextControl() {
    if (!currentControl) return 0;
    KVFORMCTL* next = TabStopFrom(controls.Find(currentControl)->next, true);
    if (next) return EnterControl(this, next);
    if (long rc = FocusFirstControl()) return rc;
    return kind.Int() == SECTION_DETAIL && !form->cancelEvent ? form->NextRecord() : 0;
}

long KVFORMSECTION::PrevControl() {
    if (!currentControl) return 0;
    KVFORMCTL* prev = TabStopFrom(controls.Find(currentControl)->prev, false);
    if (prev) return EnterControl(this, prev);
    if (long rc = FocusLastControl()) return rc;
    return kind.Int() == SECTION_DETAIL && !form->cancelEvent ? form->PreviousRecord() : 0;
}

namespace {

// The subform control of the parent form that shows form, or null.
KVFORMCTL* ShowingControl(KVFORM* form) {
    KVFORM* parent = form->parentForm;
    if (!parent) return nullptr;
    for (KVGLISTITEM* s = parent->sections.First(); s; s = s->next)
        for (KVGLISTITEM* i = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); i; i = i->next)
            if (KVLIST<KVFORMCTL>::DataOf(i)->subform == form) return KVLIST<KVFORMCTL>::DataOf(i);
    return nullptr;
}

// Leaves a subform for the parent's control after (before) the subform
// control; false when the form is no subform.
bool TabOutOfSubform(KVFORM* form, bool forward, long* rc) {
    KVFORMCTL* holder = ShowingControl(form);
    if (!holder) return false;
    KVFORMSECTION* section = holder->section;
    // The walk starts at the subform control, which itself is never current.
    section->currentControl = holder;
    section->form->activeSection = section;
    section->form->activeSectionKind = section->kind.Int();
    *rc = forward ? section->NextControl() : section->PrevControl();
    return true;
}

} // namespace

long KVFORMSECTION::TabForward() {
    long rc = 0;
    if (form && TabOutOfSubform(form, true, &rc)) return rc;
    return NextControl();
}

long KVFORMSECTION::TabBackward() {
    long rc = 0;
    if (form && TabOutOfSubform(form, false, &rc)) return rc;
    return PrevControl();
}

namespace {

long FocusSection(KVFORMSECTION* from, bool forward) {
    KVFORM* form = from->form;
    std::vector<KVFORMSECTION*> shown;
    for (KVGLISTITEM* s = form ? form->sections.First() : nullptr; s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (form->IsShown(section) && section->hwnd) shown.push_back(section);
    }
    size_t at = 0;
    while (at < shown.size() && shown[at] != from) ++at;
    if (at == shown.size()) return KV_SETERROR(ERR_SECTION_NOT_FOUND);
    const size_t n = shown.size();
    for (size_t step = 1; step <= n; ++step) {
        KVFORMSECTION* next = shown[forward ? (at + step) % n : (at + n - step % n) % n];
        if (!TabStopFrom(forward ? next->controls.First() : next->controls.Last(), forward)) continue;
        return forward ? next->FocusFirstControl() : next->FocusLastControl();
    }
    return 0;
}

} // namespace

long KVFORMSECTION::FocusNextSection() { return FocusSection(this, true); }
long KVFORMSECTION::FocusPrevSection() { return FocusSection(this, false); }
