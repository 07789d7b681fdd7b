// The static text: a label, its Caption the text.  Layer: forms; calls foundation and platform/pm.
//
// Not handled yet: mnemonics that move the focus (Alt+key).
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

#include "forms/section.h"
#include "platform/pm/static.h"

long KVFORMSTATIC::Create() {
    const ULONG align = alignment.Int() == ALIGN_RIGHT ? SS_RIGHT : alignment.Int() == ALIGN_CENTRE ? SS_CENTER : SS_LEFT;
    return CreateControlWindow(this, &formWindow, WC_STATIC, caption.Str(), SS_TEXT | SS_VCENTER | align);
}
