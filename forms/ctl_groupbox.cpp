// The group box, which is also an option group: the toggle buttons, check
// boxes and radio buttons of its section whose In group names it are its
// members, and its value is the Option value of the checked member.  It has
// no window of its own; its section draws it.  Layer: forms; calls
// foundation.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"
#include "forms/section.h"

namespace {

template <class F>
void EachMember(KVFORMGROUPBOX* group, F f) {
    if (!group->section) return;
    for (KVGLISTITEM* i = group->section->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        const long k = c->Type();
        if ((k == CTL_TOGGLEBUTTON || k == CTL_CHECKBOX || k == CTL_RADIOBUTTON) &&
            c->inGroup.IComp(group->name.Str()) == 0)
            f(c);
    }
}

} // namespace

long KVFORMGROUPBOX::Create() { return 0; }

long KVFORMGROUPBOX::ShowValue() {
    long rc = 0;
    const char* held = value ? value->Str() : "";
    EachMember(this, [&](KVFORMCTL* m) {
        if (rc == 0 && m->FormWindow()->hwnd)
            rc = m->FormWindow()->SetText(!m->optionValue.IsNull() && m->optionValue.IComp(held) == 0 ? "1" : "0");
    });
    return rc;
}

long KVFORMGROUPBOX::GetText(KVSTRING& out) {
    out.SetNull();
    long rc = 0;
    // The last checked member in control order.
    EachMember(this, [&](KVFORMCTL* m) {
        KVSTRING state;
        if (rc == 0 && m->FormWindow()->hwnd && (rc = m->FormWindow()->GetText(state)) == 0 && state.Int() != 0)
            rc = out.Copy(m->optionValue);
    });
    return rc;
}
