// The static text: a label, its Caption the text.  Layer: forms; calls foundation and platform/pm.
//
// Its mnemonic ("~" in the Caption) moves the focus to the control beside
// it (the section window handles Alt and a character).
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

#include "forms/section.h"
#include "platform/pm/static.h"

long KVFORMSTATIC::Create() {
    const ULONG align = alignment.Int() == ALIGN_RIGHT ? SS_RIGHT : alignment.Int() == ALIGN_CENTRE ? SS_CENTER : SS_LEFT;
    return CreateControlWindow(this, &formWindow, WC_STATIC, caption.Str(), SS_TEXT | SS_VCENTER | align);
}
