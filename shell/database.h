// The application file and its object store.  Layer: shell; calls
// foundation, platform/pm and platform/os.
//
// An application file is a record file (foundation/datafile.h) whose record
// types are object types: one header record (type 0: version "1", the
// application's name, its description and a connect string) and one record
// per stored table, query, form, report and macro (types 1 to 5).  Every
// record is a text of fields, each followed by the byte 0xFF, the object's
// name first; the rest of a record belongs to the kind's own module.
//
// KVDATABASE is one open application file: its header fields, its object
// store (finding, walking, storing, renaming, deleting and locking object
// records; the object clipboard; default names; the name dialog) and its
// database window.  The program has one current application file
// (KVAPP::currentDatabase); queries may open another for a moment.
//
// Names.  An object's name is unique within its kind without regard to
// case, tables and queries sharing one name space (a record source may name
// either), and at most 64 characters long; names the user types must also
// pass ValidateObjectName (a letter first, then letters, digits, '_' and
// blanks).  Storing an object under a name in use replaces the other object
// (the caller has asked the user first); renaming never replaces anything.
//
// Safety of replacing.  A record that replaces others is written first; the
// others are then locked (a designer of another process keeps its object)
// and only then deleted.  When one of them cannot be had, the new record is
// taken back (an insert is deleted again, an update rewritten with the old
// text), so that a failure at any step leaves every stored object there.
//
// Locks.  A designer holds a shared lock on its object's record (FindObject
// with a lock, waiting up to DESIGN_LOCK_TIMEOUT) until it closes
// (UnlockObject).  Saving takes an exclusive lock on the record without
// waiting, so it fails at once while another process has the object open in
// a designer; so do renaming and deleting.  The system's record locks never
// stand between one process and itself, so this object also keeps the
// records it holds such locks on and refuses the same steps for them with
// the record file's lock violation: a designer of this process keeps its
// object as one of another process does.  Reading (open, run, copy) needs
// no lock.
//
// The kinds' modules live above this layer; KVOBJECTKIND is how they plug
// in what the database window and the store need of them (open, design,
// new, print, their own dialog, the physical table behind a table
// definition).  A kind that none has plugged in is stored and listed, and
// its commands fail with "<Kinds> are not available in this version.".
#pragma once

#include <vector>

#include "foundation/datafile.h"
#include "foundation/datatype.h"
#include "foundation/utility.h"
#include "platform/pm/pmtypes.h"
#include "shell/appservices.h"
#include "shell/dbwin.h"

class KVDATABASE;

// Codes of the application file (texts in the string table).
constexpr long ERR_APPFILE_EXISTS = 302;          // "INI file already exists."
constexpr long ERR_APPFILE_MISSING = 303;         // "INI file does not exist."
constexpr long ERR_INVALID_DATABASE = 304;        // "Invalid database handle."
constexpr long ERR_NO_DATABASE = 305;             // "No database currently open."
constexpr long ERR_INVALID_DATA_SOURCE = 306;     // "Data source is not a table, query or select statement."

// What the program writes into a new header record.
constexpr const char* APPFILE_VERSION = "1";
constexpr const char* APPFILE_CONNECT_STRING = "DSN=QEDBF;";
constexpr const char* APPFILE_EXTENSION = ".TBY";
// The proposal of the create dialog ("DB1.TBY", "DB2.TBY", ...).
constexpr const char* APPFILE_PROPOSAL = "DB%d.TBY";

// The New Form / New Report dialog: its combo box, its text and buttons.
constexpr ULONG DLG_NEWFORM = 117;
constexpr ULONG DID_NEWFORM_SOURCE = 102;
constexpr ULONG DID_NEWFORM_TEXT = 103;
constexpr ULONG DID_NEWFORM_QUICK = 289;
constexpr ULONG DID_NEWFORM_BLANK = 290;

// Longest object name, in characters.
constexpr long OBJECT_NAME_MAX = 64;
// How long a designer waits for the shared lock on its object's record (ms).
constexpr unsigned long DESIGN_LOCK_TIMEOUT = 1000;
// A record that replaces other objects of its name is written with its
// kind plus this as its type until they are gone, and only then given its
// kind: a process that dies in between leaves a record that the next Load
// settles (the replaced objects go, the new record stays), never two
// objects of one name.
constexpr long OBJECT_PENDING = 100;

// The clipboard formats of whole objects, indexed by object type; the
// record text exactly as stored.  Type 0 is never copied.
constexpr const char* OBJECT_CLIPBOARD_FORMATS[6] = {"KVDATABASE", "KVTABLE", "KVQUERY",
                                                     "KVFORM",     "KVREPORT", "KVMACRO"};

// The name dialogs: 102 with OK and Cancel (save, rename, paste), 101 with
// Yes, No and Cancel; the prompt and the entry field.
constexpr ULONG DLG_OBJECTNAME = 102;
constexpr ULONG DLG_OBJECTNAME_YESNO = 101;
constexpr ULONG DID_OBJECTNAME_PROMPT = 101;
constexpr ULONG DID_OBJECTNAME_ENTRY = 102;
// The commands that ask for a name (the dialog's mode; its title).
constexpr short NAME_MODE_SAVEAS = 183;    // "Save as"
constexpr short NAME_MODE_RENAME = 115;    // "Rename"
constexpr short NAME_MODE_PASTE = 133;     // "Paste"
constexpr short NAME_MODE_ATTACH = 182;    // attaching a table (no title)

// What a kind's module does for the database window and the object store.
// Every operation returns 0 or the status of its failure, recorded in the
// error state; the database window shows it under its own text.  The base
// class is what a kind gets while no module has plugged in: its commands
// fail with "<Kinds> are not available in this version." and its records
// have nothing outside the application file.
class KVOBJECTKIND {
public:
    explicit KVOBJECTKIND(long kind) : kind(kind) {}
    virtual ~KVOBJECTKIND() = default;

    // New on the kind's page (Alt+N, the New button, the New menu): a new
    // object in its designer.  source is a proposed record source for forms
    // and reports, the SQL text of a new query, or empty.
    virtual long DesignNew(KVDATABASE* db, const char* source);
    // Open on the kind's page: a table's or query's datasheet (an action
    // query is run), a form in form view, a report's print preview, a macro
    // run (name, optionally followed by '.' and a row name).
    virtual long Open(KVDATABASE* db, const char* name);
    // Design on the kind's page: the stored object in its designer.
    virtual long Design(KVDATABASE* db, const char* name);
    // Print (reports): with ask set the Print dialog comes first (96 when it
    // is cancelled).
    virtual long Print(KVDATABASE* db, const char* name, long ask);
    // The kind's own command of the File menu: attaching a table (tables),
    // the Run Macro dialog (macros).
    virtual long Dialog(KVDATABASE* db);
    // Before an object's record is deleted (by Delete, Cut, or being
    // replaced): removes what lies outside the application file, such as a
    // table's physical table.  ask set: the user may be asked first (96 for
    // Cancel ends the deletion, nothing deleted).  The base does nothing.
    virtual long DropData(KVDATABASE* db, const char* name, const KVSTRING& record, long ask);
    // Before a pasted record is stored: record holds the new name and the
    // rest of the copied record, and may be rewritten (a table is given a
    // physical table of its own).  The base gives a pasted table definition
    // no physical table (its physical name field emptied), so that two
    // definitions never share one.
    virtual long PreparePaste(KVDATABASE* db, KVSTRING& record);
    // The RunSQL action (queries): a query named "TMP" from the SQL text, a
    // select opened as its datasheet, any other statement executed with its
    // own confirmations.  The text reaching it is one statement that begins
    // with SELECT, INSERT, UPDATE or DELETE (the action refuses the rest).
    virtual long RunSQL(KVDATABASE* db, const char* sql);
    // After PreparePaste succeeded but the record could not be stored:
    // removes what PreparePaste made.  The base does nothing.
    virtual void UndoPaste(KVDATABASE* db, const KVSTRING& record);

    const long kind;   // OBJECT_TABLE ... OBJECT_MACRO
};

// The module of a kind (1 to 5; the base object while none has plugged in;
// null for other kinds).  SetObjectKind plugs one in (null: the base again);
// the caller keeps it alive while it is set.
KVOBJECTKIND* ObjectKind(long kind);
void SetObjectKind(long kind, KVOBJECTKIND* module);

class KVDATABASE {
public:
    KVDATABASE();
    // Frees the strings and the window object.  A record file still open is
    // closed quietly (with its locks); Close closes it first and reports.
    ~KVDATABASE();
    KVDATABASE(const KVDATABASE&) = delete;
    KVDATABASE& operator=(const KVDATABASE&) = delete;

    // ---- The application file ------------------------------------------------
    // Creates a new application file and closes it again.  A path whose
    // file part has no '.' gets ".TBY"; a missing directory of it is made
    // (one level).  The application is named `name`, or after its file (the
    // file part, upper-cased when ".TBY" was added) when name equals path.
    // An existing file is never touched: 302 "INI file already exists.",
    // also when another process creates it in the same moment.
    static long Create(const char* path, const char* name, const char* description);
    // Writes a new record file at path with this object's header record
    // (version "1", name, description, connect string).  302 when a file of
    // that name exists; a file that was made but could not take its header
    // is removed again.
    long CreateAppFile(const char* path);
    // Opens an application file (".TBY" added to a file part without '.')
    // into a new object in *out; on failure *out is null and nothing is
    // left open.  304 for a null out.
    static long Open(KVDATABASE** out, const char* path);
    // Opens the record file for shared reading and writing (its recovery
    // included) and reads the header: 303 when there is no such file (also
    // one that goes between the check and the open: none is created); a file
    // that is no application file, or whose version is not 1, is refused
    // with a message saying so and closed again, unchanged.  Every record is
    // checked: a damaged one, or a live record of a type that no object has,
    // gives "File is damaged.  Run repair immediately." and the file is
    // closed unchanged; a record left pending by a store that was cut short
    // is settled (the objects it replaces go, and it becomes the object).
    long Load(const char* path);
    // Closes an application file and deletes its object.  For the current
    // one, every other window of the main client is asked to close first
    // (WM_CLOSE in z-order); the first one that refuses (a non-zero reply)
    // stops it: that reply is the status, and the file stays open.  Then
    // the database window goes and window type 101 returns.  A failure to
    // close the record file ("Error closing file.") keeps the object.
    static long Close(KVDATABASE* db);
    // Creates and shows the database window of this file (the current one);
    // its activation installs window type 102.
    long ShowWindow();

    // ---- Finding and walking -------------------------------------------------------
    // The record of the object of kind and name (without regard to case)
    // into record; with lock set it is read again under a lock (exclusive
    // or shared, waiting up to timeout ms) and the file position stays on it.
    // 200 with "<Kind> '<name>' not found." when there is none.
    long FindObject(long kind, const char* name, KVSTRING& record, long lock = 0, long exclusive = 0,
                    long timeout = 0);
    // The records of one kind in file order; 200 at the end.
    long GetFirstObject(long kind, KVSTRING& record);
    long GetNextObject(long kind, KVSTRING& record);
    // The position (record number) of the record read last.
    long GetObjectPos(long* position);
    // FindObject, then the found record's position: what a loader keeps of
    // the object it reads.
    long FindObjectAt(long kind, const char* name, KVSTRING& record, long* position);
    // Releases the lock on the record at position.
    long UnlockObject(long position);

    // ---- Storing ------------------------------------------------------------------------
    // Stores a new object record of kind; its first field is the name (not
    // blank, at most 64 characters).  Objects of the kind with that name,
    // and tables or queries of the shared name space, are replaced (see
    // above).  recordNumber receives the new record's position.
    long InsertObject(KVNUMBER& recordNumber, long kind, KVSTRING& record);
    // Rewrites the object record at recordNumber (which must hold a record
    // of kind) and gives back its position, which may change.  designLocked:
    // the caller holds the design lock, which it keeps.  Other objects with
    // the new name are replaced as by InsertObject (of the same kind only
    // when the name changed).  While another process holds a lock on the
    // record the save fails at once with the record file's lock error.
    // Under its exclusive lock the record must still be the object: of the
    // kind and, unless this handle holds its design lock, named as the new
    // record ("<Kind> '<name>' was changed by another user." otherwise, as
    // for a record number another process's changes made out of date).  A
    // design lock is raised to exclusive and back in place, never let go; a
    // save whose record moved and whose lock cannot be had at the new number
    // reports that it was saved.
    long UpdateObject(KVNUMBER& recordNumber, long designLocked, long kind, KVSTRING& record);
    // Deletes an object record, after the kind's module has removed what
    // lies outside the file (DropData with ask).  When that fails, the user
    // is asked whether to delete the definition anyway.  A cancel anywhere
    // deletes nothing and gives 0.
    long DeleteObject(long kind, const char* name, long ask);
    // "Are you sure you want to delete <kind> '<name>'?" (OK/Cancel), then
    // DeleteObject.  Cancel: 0.
    long ConfirmDeleteObject(long kind, const char* name, long ask);
    // The Rename command: the name dialog (mode Rename) on the object's name,
    // then RenameObject.
    long RenameObjectDialog(long kind, const char* name);
    // Gives an object a new name: both names must be given; the new one must
    // pass the name checks and be free (another object of the name space
    // holding it is refused with "<Kind> '<name>' already exists.", never
    // replaced).  The same name in other letter case changes the stored name.
    long RenameObject(long kind, const char* oldName, const char* newName);

    // ---- The clipboard -----------------------------------------------------------------
    // Puts the object's record on the clipboard under its kind's format.
    long CopyObject(long kind, const char* name);
    // CopyObject, and only when the copy reached the clipboard, DeleteObject
    // without asking.
    long CutObject(long kind, const char* name);
    // Asks for a name (mode Paste), then stores the clipboard's record of
    // the kind under it (through the kind's PreparePaste).  Anything but OK
    // in the dialog: 0.  "No data on clipboard." when there is none.
    long PasteObject(long kind);

    // ---- Names ---------------------------------------------------------------------------
    // A default name for a new object: the kind name and one more than the
    // largest number that follows the kind name's length in any name of the
    // kind ("Form3" after "Form1", "Form2", "Orders").
    long NewObjectName(long kind, KVSTRING& out);
    // Checks a name the user gave an object of kind: trimmed in place, it
    // must pass ValidateObjectName and have at most 64 characters.  Then
    // *clashKind is the kind of another object that holds it (kind itself,
    // or a query for a table and a table for a query), 0 when it is free;
    // the record at position `own` (the object itself) does not count.
    long CheckObjectName(long kind, KVSTRING& name, long own, long* clashKind);
    // The modal name dialog (dialogId 102 or 101) for an object of kind,
    // mode NAME_MODE_*: name holds the proposal on entry and the chosen name
    // on return; *result the button that ended it (1 OK, 2 Cancel, 6 Yes,
    // 7 No).  oldName is the object's name before (empty for a new one).
    long AskObjectName(long kind, short mode, long dialogId, KVSTRING& name, long* result,
                       const char* oldName = "");

    // ---- SQL names ----------------------------------------------------------------------
    // An SQL identifier made from a name: upper case; letters are kept,
    // digits and '_' only after the first character kept, everything else
    // dropped; at most length characters.
    static long MakeSQLName(const char* name, KVSTRING& out, long length);
    // The name followed by the decimal number, the name cut so that the
    // whole has at most length characters (CUSTOMER, 12, 8: CUSTOM12).
    static long MakeNumberedName(const char* name, long number, KVSTRING& out, long length);

    // The New Form / New Report dialog 117 (kind OBJECT_FORM: a form, else a
    // report): the stored tables and select queries in one list sorted
    // without regard to case, the proposal in source selected where it is
    // listed.  *button is 289 (Quick), 290 (Blank) or DID_CANCEL; unless
    // cancelled, source becomes the selected item (typed text that selects
    // none leaves the proposal).  A dialog that cannot be loaded ends as a
    // cancel ("Error loading new form dialog." recorded, status 0).
    long NewFormDialog(long kind, KVSTRING& source, long* button);

    // Sends WM_CLOSE to the window of an open object: a form's own window,
    // else the designer, else the print preview ("Object not open." when it
    // has none); the status is the window's reply, non-zero when it refused.
    long CloseObject(long kind, const char* name);

    // ---- Header -------------------------------------------------------------------------------
    KVDATAFILE file;          // the open application file
    KVNUMBER version;         // the header's version; 1
    KVSTRING name;            // the application's name
    KVSTRING description;     // the application's description
    KVSTRING connectString;   // "DSN=QEDBF;" after loading
    KVSTRING directory;       // the absolute directory of the file, ending in '/'; its case as on disk
    KVDBWIN dbWindow;         // its window exists only for the current file

private:
    // One record that storing an object replaces.
    struct VICTIM {
        long kind;
        unsigned long pos;
    };
    long StoreObject(bool update, KVNUMBER& recordNumber, long designLocked, long kind, KVSTRING& record,
                     bool replace, const char* storedName = nullptr);
    long TakeForUpdate(unsigned long own, bool holding, long kind, const char* expected, KVSTRING& current);
    long KeepDesignLock(unsigned long own, unsigned long pos, long kind, const char* name);
    long CheckAndSettle(const char* path);
    long SettlePending(unsigned long pos, long kind);
    long FindNamed(long kind, const char* name, long skip, VICTIM* found, int room, int* count);
    long TakeBack(bool update, unsigned long pos, long kind, KVSTRING& oldRecord, KVNUMBER& recordNumber);
    long LockVictims(const VICTIM* victims, int count, const char* name, int* locked);
    void UnlockVictims(const VICTIM* victims, int count);
    long DropVictims(const VICTIM* victims, int count, const char* name, long ask);
    long RemoveVictims(const VICTIM* victims, int count, const char* name);
    // The records locked through FindObject until UnlockObject.
    bool DesignLocked(unsigned long pos) const;
    // Takes the shared lock of a designer on the record at pos again.
    long RelockDesign(unsigned long pos);
    void ListAdd(long kind, const char* name);
    void ListRemove(long kind, const char* name);

    std::vector<unsigned long> designLocks_;   // records locked by FindObject, until UnlockObject
};

// Kind names for messages, by object type: "Table" ... "Macro" where a
// message begins with the kind, "table" ... "macro" inside a sentence;
// "Database" and "database" for type 0; "" for other types.
const char* KindName(long kind);
const char* KindWord(long kind);

// The procedure of both name dialogs (AskObjectName).
MRESULT NameDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The procedure of the list dialog 109 when it lists tables: centred on the
// screen; Enter or a double click in its list (101) is OK.
MRESULT TableSelectDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- The current application file --------------------------------------------------

// The standard file dialog for a new (create non-zero: "Create Application",
// proposing the first "DB%d.TBY" from 1 that names no file in the current
// directory) or an existing application file ("Open Application", "*.TBY");
// out receives the full name chosen.  96 when cancelled; "Error opening file
// dialog." when it cannot be shown.
long AskAppFileName(long create, KVSTRING& out);
// Makes the file the current application file: closes the current one
// (stopping when that is refused), opens the file and shows its database
// window.  When the window fails, the file is closed again and the main
// frame has window type 101.
long OpenApplication(const char* path);
// Closes the current application file, if any (KVDATABASE::Close).
long CloseApplication();
// Closes the current application file, if any, as the program ends: every
// other window of the main client is asked to close, but a refusal no
// longer keeps the file open; the database window goes and the record file
// is closed (a failure to close it is not reported) and the object deleted.
void CloseApplicationAtExit();
// The current application file into *out; 305 "No database currently
// open." when there is none.
long GetCurrentDatabase(KVDATABASE** out);

// The application-file module as the application object's commands and
// start-up reach it: the file dialog, Create (named after the file, no
// description), OpenApplication and CloseApplication.
class KVDATABASEFILES : public KVAPPFILES {
public:
    long AskFileName(long create, KVSTRING& out) override;
    long Create(const char* path) override;
    long Open(const char* path) override;
    long Close() override;
    void CloseAtExit() override;
};

// 1 when path names a file that is no directory, else 0.
long FileExists(const char* path);
// The absolute form of a directory (empty: the current directory), its case
// as on disk, without a trailing '/'.  Fails with the system's return code,
// nothing recorded, when it does not exist.
long FullPathName(const char* directory, KVSTRING& out);
