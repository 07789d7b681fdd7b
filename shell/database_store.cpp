// The object store of an application file: finding and walking object
// records, storing them under the replace protocol of database.h, deleting
// and renaming them, and moving them through the clipboard.  Layer: shell;
// calls foundation and platform/pm.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/msgbox.h"
#include "shell/database.h"

namespace {

// The kind that shares its name space with kind: queries for tables, tables
// for queries; 0 for the others.
long SharedKind(long kind) {
    if (kind == OBJECT_TABLE) return OBJECT_QUERY;
    if (kind == OBJECT_QUERY) return OBJECT_TABLE;
    return 0;
}

// A record that a designer of this process holds: the record file's own
// message for a record another process holds.
long HeldHere() { return SetErrorText("Error writing to file.  Lock violation."); }

long CheckKind(long kind) {
    if (kind >= OBJECT_TABLE && kind <= OBJECT_MACRO) return 0;
    return SetErrorText("Invalid object type.");
}

// The first field of a record (the object's name).
long FirstField(KVSTRING& record, KVSTRING& out) {
    long pos = 0;
    return GetFieldFromRec(record, pos, out);
}

// The record with its first field replaced by name.
long WithName(KVSTRING& record, const char* name, KVSTRING& out) {
    KVSTRING first;
    long pos = 0;
    if (long rc = GetFieldFromRec(record, pos, first)) return rc;
    KVSTRING newName(name);
    out.SetNull();
    if (long rc = AddFieldToRec(out, newName)) return rc;
    return out.Concat(record.Str() + pos);
}

// Characters of UTF-8 text.
long CharacterCount(const char* text) {
    long n = 0;
    for (const char* p = text; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// The checks every stored name passes: not blank, not too long.
long CheckStoredName(long kind, const KVSTRING& name) {
    if (name.IsNull()) return SetErrorText("%s name cannot be blank.", KindName(kind));
    if (CharacterCount(name.Str()) > OBJECT_NAME_MAX)
        return SetErrorText("%s name cannot be longer than %ld characters.", KindName(kind), OBJECT_NAME_MAX);
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Finding and walking
// ---------------------------------------------------------------------------

long KVDATABASE::FindObject(long kind, const char* name, KVSTRING& record, long lock, long exclusive,
                            long timeout) {
    KVSTRING found;
    long rc = file.GetFirstRec(kind, record, 0, 0, 0);
    while (rc == 0) {
        if ((rc = FirstField(record, found))) return rc;
        if (found.IComp(name) == 0) break;
        rc = file.GetNextRec(kind, record, 0, 0, 0);
    }
    if (rc == ERR_END_OF_FILE)
        return SetErrorCodeText(ERR_END_OF_FILE, "%s '%s' not found.", KindName(kind), name ? name : "");
    if (rc) return rc;
    if (!lock) return 0;
    long pos = 0;
    if ((rc = GetObjectPos(&pos))) return rc;
    if (DesignLocked(static_cast<unsigned long>(pos))) return HeldHere();
    rc = file.GetRec(record, 1, exclusive ? 1 : 0, timeout > 0 ? static_cast<unsigned long>(timeout) : 0);
    if (rc == 0) designLocks_.push_back(static_cast<unsigned long>(pos));
    return rc;
}

long KVDATABASE::GetFirstObject(long kind, KVSTRING& record) { return file.GetFirstRec(kind, record, 0, 0, 0); }

long KVDATABASE::GetNextObject(long kind, KVSTRING& record) { return file.GetNextRec(kind, record, 0, 0, 0); }

long KVDATABASE::GetObjectPos(long* position) {
    unsigned long pos = 0;
    if (long rc = file.GetPos(&pos)) return rc;
    *position = static_cast<long>(pos);
    return 0;
}

long KVDATABASE::FindObjectAt(long kind, const char* name, KVSTRING& record, long* position) {
    if (long rc = FindObject(kind, name, record)) return rc;
    return GetObjectPos(position);
}

long KVDATABASE::UnlockObject(long position) {
    const auto pos = static_cast<unsigned long>(position);
    if (long rc = file.UnlockRec(pos)) return rc;
    std::erase(designLocks_, pos);
    return 0;
}

bool KVDATABASE::DesignLocked(unsigned long pos) const {
    return std::find(designLocks_.begin(), designLocks_.end(), pos) != designLocks_.end();
}

long KVDATABASE::RelockDesign(unsigned long pos) {
    KVSTRING current;
    long rc = file.SetPos(pos);
    if (rc == 0) rc = file.GetRec(current, 1, 0, 0);
    if (rc == 0) designLocks_.push_back(pos);
    return rc;
}

// ---------------------------------------------------------------------------
// Storing
//
// StoreObject writes the record (a new one, or over the record at
// recordNumber) and then replaces the other objects of its name: it finds
// them before writing, locks each of them exclusively without waiting,
// lets the kind's module remove what lies outside the file (a table's
// physical table), and deletes them.  When a lock cannot be had, or the
// module fails and the user keeps the old definition, the new record is
// taken back and every other object stays.
// ---------------------------------------------------------------------------

namespace {
constexpr int kMaxVictims = 16;   // one more than the same-name records one store replaces
}

// Adds the positions of the records of kind named name (without regard to
// case) to found, passing over the record at skip; stops when found holds
// room entries.
long KVDATABASE::FindNamed(long kind, const char* name, long skip, VICTIM* found, int room, int* count) {
    KVSTRING record, recordName;
    long rc = file.GetFirstRec(kind, record, 0, 0, 0);
    while (rc == 0 && *count < room) {
        long pos = 0;
        if ((rc = GetObjectPos(&pos))) return rc;
        if ((rc = FirstField(record, recordName))) return rc;
        if (pos != skip && recordName.IComp(name) == 0) found[(*count)++] = VICTIM{kind, static_cast<unsigned long>(pos)};
        rc = file.GetNextRec(kind, record, 0, 0, 0);
    }
    return rc == ERR_END_OF_FILE ? ClearError() : rc;
}

long KVDATABASE::InsertObject(KVNUMBER& recordNumber, long kind, KVSTRING& record) {
    return StoreObject(false, recordNumber, 0, kind, record, true);
}

long KVDATABASE::UpdateObject(KVNUMBER& recordNumber, long designLocked, long kind, KVSTRING& record) {
    return StoreObject(true, recordNumber, designLocked, kind, record, true);
}

// Takes the record at own exclusively without waiting for an update (a
// design lock of this handle on it is raised to exclusive in place, so it
// is never let go), and checks under the lock that the record is still the
// object: of the kind, and, unless this handle holds the design lock (which
// no other process can delete the record under), named expected.  A
// record number may be out of date: the object's record may have gone, and
// another object may have taken its place.
long KVDATABASE::TakeForUpdate(unsigned long own, bool holding, long kind, const char* expected, KVSTRING& current) {
    if (long rc = file.SetPos(own)) return rc;
    if (long rc = file.GetRec(current, 1, 1, 0)) {
        // A design lock that a failure after the lock let go is taken again.
        if (holding) {
            KVSAVEDERROR saved;
            KVSTRING again;
            if (file.SetPos(own) == 0) file.GetRec(again, 1, 0, 0);
            saved.Restore();
        }
        return rc;
    }
    KVSTRING storedName;
    long rc = FirstField(current, storedName);
    const bool same = file.recHdr.type == kind && (holding || storedName.IComp(expected) == 0);
    if (rc == 0 && !same) rc = SetErrorText("%s '%s' was changed by another user.", KindName(kind), expected);
    if (rc) {
        KVSAVEDERROR saved;
        if (holding) {
            KVSTRING again;
            if (file.SetPos(own) == 0) file.GetRec(again, 1, 0, 0);   // back to the designer's shared lock
        } else {
            file.UnlockRec(own);
        }
        saved.Restore();
    }
    return rc;
}

// After an update of a record that this handle's designer holds: the lock
// goes back to shared, at the record's new number when it moved.  The save
// is written whatever happens here; a lock that cannot be had at the new
// number is reported as such.
long KVDATABASE::KeepDesignLock(unsigned long own, unsigned long pos, long kind, const char* name) {
    KVSTRING current;
    if (pos == own) {
        long rc = file.SetPos(own);
        if (rc == 0) rc = file.GetRec(current, 1, 0, 0);
        return rc;
    }
    // The new number first, then the old one goes.
    long rc = file.SetPos(pos);
    if (rc == 0) rc = file.GetRec(current, 1, 0, DESIGN_LOCK_TIMEOUT);
    std::erase(designLocks_, own);
    {
        KVSAVEDERROR saved;
        file.UnlockRec(own);
        saved.Restore();
    }
    if (rc == 0) {
        designLocks_.push_back(pos);
        return file.SetPos(pos);
    }
    std::string why = GetErrorText();
    return SetErrorText("%s '%s' was saved, but its designer could not lock it again.  %s", KindName(kind), name,
                        why.c_str());
}

long KVDATABASE::StoreObject(bool update, KVNUMBER& recordNumber, long designLocked, long kind,
                             KVSTRING& record, bool replace, const char* storedName) {
    if (long rc = CheckKind(kind)) return rc;
    KVSTRING newName;
    if (long rc = FirstField(record, newName)) return rc;
    if (long rc = CheckStoredName(kind, newName)) return rc;

    // The record being rewritten and its name before, as it stands now.
    const long own = update ? (recordNumber.IsNull() ? 0 : recordNumber.Int()) : -1;
    const unsigned long ownPos = static_cast<unsigned long>(own);
    const bool holding = update && designLocked && DesignLocked(ownPos);
    KVSTRING oldRecord, oldName;
    if (update) {
        if (long rc = file.SetPos(ownPos)) return rc;
        if (long rc = file.GetRec(oldRecord, 0, 0, 0)) return rc;
        if (file.recHdr.type != kind)
            return SetErrorText("The record to update is not a %s.", KindWord(kind));
        if (long rc = FirstField(oldRecord, oldName)) return rc;
        // A designer of this process has it: only that designer saves it.
        if (!designLocked && DesignLocked(ownPos)) return HeldHere();
    }

    // The objects the new name replaces: of the same kind only when the
    // name changes, and of the shared name space always.  They are looked
    // for before any record is held exclusively, as the walk may wait for
    // another process's save.
    VICTIM victims[kMaxVictims];
    int count = 0;
    if (!update || oldName.IComp(newName.Str()) != 0)
        if (long rc = FindNamed(kind, newName.Str(), own, victims, kMaxVictims, &count)) return rc;
    if (long shared = SharedKind(kind))
        if (long rc = FindNamed(shared, newName.Str(), -1, victims, kMaxVictims, &count)) return rc;
    if (count == kMaxVictims) return SetErrorText("Too many objects are named '%s'.", newName.Str());
    if (count > 0 && !replace)
        return SetErrorText("%s '%s' already exists.", KindName(victims[0].kind), newName.Str());

    // Then the record is taken exclusively, and must still be the object
    // and hold the name it had a moment ago.
    long rc = 0;
    if (update) {
        KVSTRING current, currentName;
        if ((rc = TakeForUpdate(ownPos, holding, kind, storedName ? storedName : newName.Str(), current))) return rc;
        rc = FirstField(current, currentName);
        if (rc == 0 && currentName.IComp(oldName.Str()) != 0)
            rc = SetErrorText("%s '%s' was changed by another user.", KindName(kind), oldName.Str());
        if (rc == 0) rc = oldRecord.Copy(current);
    }
    // Gives the exclusive lock on the record being rewritten back (to the
    // designer's shared lock when it holds one) on a failure from here on.
    auto release = [&] {
        if (!update) return;
        KVSAVEDERROR saved;
        if (holding) {
            KVSTRING again;
            if (file.SetPos(ownPos) == 0) file.GetRec(again, 1, 0, 0);
        } else {
            file.UnlockRec(ownPos);
        }
        saved.Restore();
    };
    if (rc) {
        release();
        return rc;
    }

    // The new record first; while it replaces others it is pending, and
    // this handle holds it exclusively.
    const long type = count > 0 ? kind + OBJECT_PENDING : kind;
    unsigned long pos = 0;
    if (update) {
        rc = file.SetPos(ownPos);
        if (rc == 0) rc = file.UpdateRec(type, record.Str(), record.Length());
        if (rc == 0) rc = file.GetPos(&pos);
        if (rc) {
            release();
            return rc;
        }
    } else {
        if ((rc = count > 0 ? file.InsertLockedRec(type, record.Str(), record.Length())
                            : file.InsertRec(type, record.Str(), record.Length())))
            return rc;
        if ((rc = file.GetPos(&pos))) return rc;
    }
    if ((rc = recordNumber.Int(static_cast<long>(pos)))) return rc;
    if (count > 0 && update && pos != ownPos) {
        // A pending record that moved: held again at its new number.  One
        // that another process took meanwhile is that process's to settle.
        KVSTRING current;
        rc = file.SetPos(pos);
        if (rc == 0) rc = file.GetRec(current, 1, 1, 0);
        if (rc) {
            release();
            return rc;
        }
    }

    // Then the others, each of them or none.
    int locked = 0;
    if (rc == 0) rc = LockVictims(victims, count, newName.Str(), &locked);
    if (rc == 0) rc = DropVictims(victims, count, newName.Str(), 0);
    if (rc) {
        KVSAVEDERROR saved;
        UnlockVictims(victims, locked);
        long back = TakeBack(update, pos, kind, oldRecord, recordNumber);
        std::string backText = back ? GetErrorText() : "";
        if (!update && count > 0) file.UnlockRec(pos);
        if (update && pos != ownPos) file.UnlockRec(ownPos);
        if (holding) {
            std::erase(designLocks_, ownPos);
            RelockDesign(static_cast<unsigned long>(recordNumber.Int()));
        }
        saved.Restore();
        if (back) AppendErrorText(("The new record could not be taken back: " + backText).c_str());
        return rc;
    }
    rc = RemoveVictims(victims, count, newName.Str());
    // Replaced or not, the new record is the object now.
    if (count > 0) {
        KVSAVEDERROR saved;
        long live = file.SetPos(pos);
        if (live == 0) live = file.UpdateRec(kind, record.Str(), record.Length());
        if (rc) saved.Restore();
        else rc = live;
    }
    if (update) ListRemove(kind, oldName.Str());
    ListAdd(kind, newName.Str());

    // The locks: the designer's goes back to shared, any other goes.
    long lrc = 0;
    if (holding) {
        lrc = KeepDesignLock(ownPos, pos, kind, newName.Str());
    } else {
        KVSAVEDERROR saved;
        if (update) file.UnlockRec(ownPos);
        if (count > 0 && (!update || pos != ownPos)) file.UnlockRec(pos);
        saved.Restore();
    }
    if (rc) return rc;
    if (lrc) return lrc;
    return file.SetPos(pos);
}

// Undoes the write of StoreObject: a new record is deleted again, an updated
// one gets its old text back (and may move once more).
long KVDATABASE::TakeBack(bool update, unsigned long pos, long kind, KVSTRING& oldRecord, KVNUMBER& recordNumber) {
    if (long rc = file.SetPos(pos)) return rc;
    if (!update) {
        long rc = file.DeleteRec();
        if (rc == 0) recordNumber.SetNull();
        return rc;
    }
    KVSTRING current;
    if (long rc = file.GetRec(current, 1, 1, 0)) return rc;
    long rc = file.UpdateRec(kind, oldRecord.Str(), oldRecord.Length());
    unsigned long now = pos;
    if (rc == 0) rc = file.GetPos(&now);
    KVSAVEDERROR saved;
    file.UnlockRec(pos);
    if (rc) {
        saved.Restore();
        return rc;
    }
    return recordNumber.Int(static_cast<long>(now));
}

// Locks every record to be replaced exclusively without waiting, and checks
// that it still holds the name; *locked counts the locks taken.
long KVDATABASE::LockVictims(const VICTIM* victims, int count, const char* name, int* locked) {
    KVSTRING record, recordName;
    for (int i = 0; i < count; ++i) {
        if (DesignLocked(victims[i].pos)) return HeldHere();
        if (long rc = file.SetPos(victims[i].pos)) return rc;
        if (long rc = file.GetRec(record, 1, 1, 0)) return rc;
        ++*locked;
        if (long rc = FirstField(record, recordName)) return rc;
        if (file.recHdr.type != victims[i].kind || recordName.IComp(name) != 0)
            return SetErrorText("%s '%s' was changed by another user.", KindName(victims[i].kind), name);
    }
    return 0;
}

void KVDATABASE::UnlockVictims(const VICTIM* victims, int count) {
    KVSAVEDERROR saved;
    for (int i = 0; i < count; ++i) file.UnlockRec(victims[i].pos);
    saved.Restore();
}

// Lets each victim's kind remove what lies outside the file.  When that
// fails, the user decides whether the definition goes anyway (Yes) or stays
// (No, Cancel: the failure).  A cancel (96) of the module ends with 96.
long KVDATABASE::DropVictims(const VICTIM* victims, int count, const char* name, long ask) {
    KVSTRING record;
    for (int i = 0; i < count; ++i) {
        if (long rc = file.SetPos(victims[i].pos)) return rc;
        if (long rc = file.GetRec(record, 0, 0, 0)) return rc;
        long rc = ObjectKind(victims[i].kind)->DropData(this, name, record, ask);
        if (rc == 0 || rc == ERR_CANCELED) {
            if (rc) return rc;
            continue;
        }
        ULONG answer = ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Delete Table",
                                    "Error deleting database table for '%s'.\n\n%s\n\n"
                                    "Do you want to delete the table design anyway?",
                                    name, GetErrorText());
        if (answer != MBID_YES) return rc;
        ClearError();
    }
    return 0;
}

// Deletes the locked victims and takes their names off the window's lists.
long KVDATABASE::RemoveVictims(const VICTIM* victims, int count, const char* name) {
    for (int i = 0; i < count; ++i) {
        long rc = file.SetPos(victims[i].pos);
        if (rc == 0) rc = file.DeleteRec();
        KVSAVEDERROR saved;
        file.UnlockRec(victims[i].pos);
        if (rc) {
            saved.Restore();
            UnlockVictims(victims + i + 1, count - i - 1);
            return rc;
        }
        ListRemove(victims[i].kind, name);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Checking on Load
// ---------------------------------------------------------------------------

// Walks every record of the file: a damaged one, or a live record of a type
// the application file never holds (a flipped byte), is reported as damage
// before it can hide an object; records left pending by a store that did
// not finish are settled.  The file itself is left as it is on damage.
long KVDATABASE::CheckAndSettle(const char* /*path*/) {
    std::vector<std::pair<unsigned long, long>> pending;
    long rc = file.CheckRecords([&](unsigned long pos, const KVDATAFILERECHDR& h) {
        if (h.type >= OBJECT_APPLICATION && h.type <= OBJECT_MACRO) return 0L;
        if (h.type > OBJECT_PENDING + OBJECT_APPLICATION && h.type <= OBJECT_PENDING + OBJECT_MACRO) {
            pending.emplace_back(pos, h.type - OBJECT_PENDING);
            return 0L;
        }
        return SetErrorText("File is damaged.  Run repair immediately.");
    });
    if (rc) return rc;
    for (const auto& [pos, kind] : pending) {
        KVSAVEDERROR saved;
        SettlePending(pos, kind);
        saved.Restore();
    }
    return file.SetPos(DATAFILE_FIRSTREC);
}

// A pending record whose store was cut short (no process holds it): the
// other objects of its name go, and it becomes the object.  A record that
// a live process still holds is left to that process.  What lies outside
// the file (a replaced table's physical table) is not touched here.
long KVDATABASE::SettlePending(unsigned long pos, long kind) {
    KVSTRING record, name;
    if (long rc = file.SetPos(pos)) return rc;
    if (long rc = file.GetRec(record, 1, 1, 0)) return rc;
    VICTIM victims[kMaxVictims];
    int count = 0, locked = 0;
    long rc = FirstField(record, name);
    if (rc == 0) rc = FindNamed(kind, name.Str(), static_cast<long>(pos), victims, kMaxVictims, &count);
    if (rc == 0)
        if (long shared = SharedKind(kind)) rc = FindNamed(shared, name.Str(), -1, victims, kMaxVictims, &count);
    if (rc == 0) rc = LockVictims(victims, count, name.Str(), &locked);
    if (rc == 0) rc = RemoveVictims(victims, count, name.Str());
    else UnlockVictims(victims, locked);
    if (rc == 0) rc = file.SetPos(pos);
    if (rc == 0) rc = file.UpdateRec(kind, record.Str(), record.Length());
    KVSAVEDERROR saved;
    file.UnlockRec(pos);
    saved.Restore();
    return rc;
}

// ---------------------------------------------------------------------------
// Deleting and renaming
// ---------------------------------------------------------------------------

long KVDATABASE::DeleteObject(long kind, const char* name, long ask) {
    if (long rc = CheckKind(kind)) return rc;
    KVSTRING record;
    long pos = 0;
    if (long rc = FindObjectAt(kind, name, record, &pos)) return rc;
    // Locked first, so that nothing outside the file goes while another
    // process still has the object in a designer.
    VICTIM victim{kind, static_cast<unsigned long>(pos)};
    KVSTRING recordName;
    if (long rc = FirstField(record, recordName)) return rc;
    int locked = 0;
    long rc = LockVictims(&victim, 1, recordName.Str(), &locked);
    if (rc == 0) rc = DropVictims(&victim, 1, recordName.Str(), ask);
    if (rc) {
        UnlockVictims(&victim, locked);
        return rc == ERR_CANCELED ? ClearError() : rc;
    }
    return RemoveVictims(&victim, 1, recordName.Str());
}

long KVDATABASE::ConfirmDeleteObject(long kind, const char* name, long ask) {
    if (long rc = CheckKind(kind)) return rc;
    ULONG answer = ShowMessageF(MB_OKCANCEL | MB_QUERY | MB_MOVEABLE, "Delete", "Are you sure you want to delete %s '%s'?",
                                KindWord(kind), name ? name : "");
    if (answer != MBID_OK) return 0;
    return DeleteObject(kind, name, ask);
}

long KVDATABASE::RenameObjectDialog(long kind, const char* name) {
    if (long rc = CheckKind(kind)) return rc;
    KVSTRING record;
    if (long rc = FindObject(kind, name, record)) return rc == ERR_END_OF_FILE ? SetErrorText("%s", GetErrorText()) : rc;
    KVSTRING newName(name);
    long result = 0;
    if (long rc = AskObjectName(kind, NAME_MODE_RENAME, DLG_OBJECTNAME, newName, &result, name)) return rc;
    if (result != MBID_OK) return 0;
    return RenameObject(kind, name, newName.Str());
}

long KVDATABASE::RenameObject(long kind, const char* oldName, const char* newName) {
    if (long rc = CheckKind(kind)) return rc;
    if (!oldName || !*oldName || !newName || !*newName) return SetErrorText("Name cannot be blank.");
    if (std::strcmp(oldName, newName) == 0) return 0;
    KVSTRING record;
    if (long rc = FindObject(kind, oldName, record)) return rc == ERR_END_OF_FILE ? SetErrorText("%s", GetErrorText()) : rc;
    long pos = 0;
    if (long rc = GetObjectPos(&pos)) return rc;
    KVSTRING name(newName);
    long clash = 0;
    if (long rc = CheckObjectName(kind, name, pos, &clash)) return rc;
    if (clash) return SetErrorText("%s '%s' already exists.", KindName(clash), name.Str());
    KVSTRING renamed;
    if (long rc = WithName(record, name.Str(), renamed)) return rc;
    KVNUMBER recordNumber;
    if (long rc = recordNumber.Int(pos)) return rc;
    return StoreObject(true, recordNumber, 0, kind, renamed, false, oldName);
}

// ---------------------------------------------------------------------------
// The clipboard
// ---------------------------------------------------------------------------

long KVDATABASE::CopyObject(long kind, const char* name) {
    if (long rc = CheckKind(kind)) return rc;
    KVSTRING record;
    if (long rc = FindObject(kind, name, record)) return rc;
    return CopyToClipboard(record, OBJECT_CLIPBOARD_FORMATS[kind]);
}

long KVDATABASE::CutObject(long kind, const char* name) {
    // Nothing is deleted unless its copy is on the clipboard.
    if (long rc = CopyObject(kind, name)) return rc;
    return DeleteObject(kind, name, 0);
}

long KVDATABASE::PasteObject(long kind) {
    if (long rc = CheckKind(kind)) return rc;
    KVSTRING copied;
    if (long rc = PasteFromClipboard(copied, OBJECT_CLIPBOARD_FORMATS[kind])) return rc;
    KVSTRING name;
    long result = 0;
    if (long rc = AskObjectName(kind, NAME_MODE_PASTE, DLG_OBJECTNAME, name, &result)) return rc;
    if (result != MBID_OK) return 0;
    KVSTRING record;
    if (long rc = WithName(copied, name.Str(), record)) return rc;
    KVOBJECTKIND* module = ObjectKind(kind);
    if (long rc = module->PreparePaste(this, record)) return rc;
    KVNUMBER recordNumber;
    long rc = InsertObject(recordNumber, kind, record);
    if (rc) {
        KVSAVEDERROR saved;
        module->UndoPaste(this, record);
        saved.Restore();
    }
    return rc;
}

// ---------------------------------------------------------------------------
// The database window's lists follow the store; their results are not
// checked (the stored records are what counts, and a new window lists them
// afresh).
// ---------------------------------------------------------------------------

void KVDATABASE::ListAdd(long kind, const char* name) {
    if (!dbWindow.hwnd) return;
    KVSAVEDERROR saved;
    dbWindow.AddObjectName(kind, name);
    saved.Restore();
}

void KVDATABASE::ListRemove(long kind, const char* name) {
    if (!dbWindow.hwnd) return;
    KVSAVEDERROR saved;
    dbWindow.RemoveObjectName(kind, name);
    saved.Restore();
}
