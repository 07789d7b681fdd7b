// System values and the atom table.  Layer: platform/pm.
#include <cctype>
#include <cstring>

#include "platform/pm/pmerror.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// Longest accepted name in bytes, without the terminating null.
constexpr size_t kMaxAtomName = 255;

// Comparing lengths first settles most mismatches cheaply and keeps the loop inside both strings.
// "Edit" and "EDIT" match. The casts to unsigned char matter because tolower takes no negative
// values other than EOF, and a plain char above 0x7F may be negative.
bool SameName(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ValidName(const char* name) {
    return name && *name && std::strlen(name) <= kMaxAtomName;
}

} // namespace

// Indexes without a line below read as 0. The height given here is also what DeviceRect subtracts
// from to turn bottom-up window coordinates into top-down ones.
void ResetSysValues(int width, int height) {
    LONG* v = S().sysValues;
    for (int i = 0; i < SV_LIMIT; ++i) v[i] = 0;
    v[SV_CXSCREEN] = width;
    v[SV_CYSCREEN] = height;
    v[SV_CXVSCROLL] = 16;
    v[SV_CYHSCROLL] = 16;
    v[SV_CYTITLEBAR] = 20;
    v[SV_CXSIZEBORDER] = 4;
    v[SV_CYSIZEBORDER] = 4;
    v[SV_CXBORDER] = 1;
    v[SV_CYBORDER] = 1;
    v[SV_CXDLGFRAME] = 3;
    v[SV_CYDLGFRAME] = 3;
    v[SV_CXMINMAXBUTTON] = 20;
    v[SV_CYMINMAXBUTTON] = 20;
    v[SV_CXICON] = 32;
    v[SV_CYICON] = 32;
    v[SV_CXPOINTER] = 32;
    v[SV_CYPOINTER] = 32;
    v[SV_CYMENU] = 20;
    v[SV_DBLCLKTIME] = 500;
    v[SV_CXDBLCLK] = 4;
    v[SV_CYDBLCLK] = 4;
    v[SV_CXMOTIONSTART] = 4;
    v[SV_CYMOTIONSTART] = 4;
    v[SV_CXVSCROLLARROW] = 16;
    v[SV_CYVSCROLLARROW] = 16;
    v[SV_CXHSCROLLARROW] = 16;
    v[SV_CYHSCROLLARROW] = 16;
    v[SV_CMOUSEBUTTONS] = 3;
}

// Numbers restart at 0xC000, so an atom kept from before the reset may come to stand for a
// different name.
void ResetAtoms() {
    S().atoms.clear();
    S().nextAtom = 0xC000;
}

} // namespace detail

using namespace detail;

LONG QuerySysValue(LONG index) {
    if (!S().initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (index <= 0 || index >= SV_LIMIT) return Fail(PMERR_INVALID_INDEX);
    return S().sysValues[index];
}

BOOL SetSysValue(LONG index, LONG value) {
    if (!S().initialized) return Fail(PMERR_NOT_INITIALIZED);
    // The screen size stays as ResetSysValues set it, because the desktop window's size and the
    // coordinate flip in DeviceRect depend on it.
    if (index <= 0 || index >= SV_LIMIT || index == SV_CXSCREEN || index == SV_CYSCREEN)
        return Fail(PMERR_INVALID_INDEX);
    S().sysValues[index] = value;
    return TRUE;
}

// A name already present gives its existing atom and one more use: adding "Foo" and then "FOO"
// yields 0xC000 twice, with two uses and the spelling "Foo".
ATOM AddAtom(const char* name) {
    if (!ValidName(name)) return Fail(PMERR_INVALID_ATOM_NAME);
    State& s = S();
    for (auto& [atom, e] : s.atoms)
        if (SameName(e.name, name)) {
            ++e.uses;
            return atom;
        }
    // Numbers of deleted atoms are not reused, so 0xC000 to 0xFFFE allows 16383 new names between
    // resets.
    if (s.nextAtom == 0xFFFF) return Fail(PMERR_INVALID_ATOM);   // table full
    ATOM atom = s.nextAtom++;
    s.atoms[atom] = State::AtomEntry{name, 1};
    return atom;
}

ATOM FindAtom(const char* name) {
    if (!ValidName(name)) return Fail(PMERR_INVALID_ATOM_NAME);
    for (auto& [atom, e] : S().atoms)
        if (SameName(e.name, name)) return atom;
    return Fail(PMERR_INVALID_ATOM);
}

BOOL DeleteAtom(ATOM atom) {
    auto& atoms = S().atoms;
    auto it = atoms.find(atom);
    if (it == atoms.end()) return Fail(PMERR_INVALID_ATOM);
    // Each AddAtom needs its own DeleteAtom. Once the last use is gone, adding the name again
    // gives a new number.
    if (--it->second.uses == 0) atoms.erase(it);
    return TRUE;
}

std::string QueryAtomName(ATOM atom) {
    auto& atoms = S().atoms;
    auto it = atoms.find(atom);
    if (it == atoms.end()) {
        Fail(PMERR_INVALID_ATOM);
        // An empty result can't be mistaken for a real name, since ValidName keeps empty names out
        // of the table.
        return std::string();
    }
    return it->second.name;
}

// An entry is erased when its count reaches 0, so a result of 0 means there is no such atom. No
// error is recorded for that.
ULONG QueryAtomUsage(ATOM atom) {
    auto& atoms = S().atoms;
    auto it = atoms.find(atom);
    return it == atoms.end() ? 0 : it->second.uses;
}

} // namespace pm
