// The undo journal of file changes.  Layer: platform/qe.
#include "platform/qe/qejournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace qe {

namespace {
Failure JournalFailure(int error) {
    return MakeFailure(QE_ERR_IO, "Error writing the transaction journal: " + SystemErrorText(error) + ".");
}

const char kJournalMagic[] = "TABULYST JOURNAL 1\n";
constexpr size_t kMagicLength = sizeof kJournalMagic - 1;
const char kRecordMark[] = "TBJR";
// The sum of the fixed fields Append writes: mark 4, kind 1, zeros 3, offset 8, count 8, name
// length 4, zero 4. Recover reads them back at offsets 4, 8, 16 and 24, so the two change
// together.
constexpr size_t kRecordHeader = 32;
constexpr uint32_t kSuperLimit = 4096;

// Low byte first by shifting, so the file reads the same whatever the machine's byte order; Get is
// the inverse.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
void Put64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>(v >> (8 * i));
}
// Starts at the highest byte and shifts down to the first: the four bytes 34 12 00 00 (hex) give
// 0x1234.
uint64_t Get(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The hash so far goes in and the new one comes out, so a record can be hashed in pieces: Recover
// chains header, name and chunks and gets what Append computed over them in one call.
uint32_t Fnv(uint32_t hash, const void* data, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i) hash = (hash ^ p[i]) * 16777619u;
    return hash;
}
constexpr uint32_t kFnvStart = 2166136261u;

// Keeps the trailing slash, so that a name can be appended directly: "d/A.DBF" gives "d/" here and
// "A.DBF" from NamePart. Without a slash it is empty, which leaves the name relative to the
// working directory.
std::string DirectoryPart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string NamePart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The children a super-journal lists, one path a line.
std::vector<std::string> Children(const std::string& super) {
    std::vector<std::string> out;
    File f;
    Failure ignored;
    uint64_t size = 0;
    if (!f.Open(super, false, &ignored) || !f.Size(&size, &ignored) || size > (1u << 20)) return out;
    std::string text(static_cast<size_t>(size), '\0');
    size_t got = 0;
    if (!f.ReadAt(0, text.data(), text.size(), &got, &ignored)) return out;
    text.resize(got);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // A last line without its newline was cut short while being written and is left out.
        if (nl == std::string::npos) break;
        if (nl > pos) out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}
} // namespace

// ---------------------------------------------------------------- disk journals

bool DiskJournal::Append(Kind kind, const std::string& target, uint64_t offset, const void* data, size_t count,
                         const std::string& super, uint64_t* position, Failure* failure) {
    std::string bytes;
    if (!file_.IsOpen()) {
        // A journal left here was rolled back when the write lock was taken,
        // so whatever is still there is stale.
        if (!file_.Create(path_, failure)) {
            Failure ignored;
            if (!IsJournal(path_)) {
                *failure = MakeFailure(QE_ERR_IO, "The file '" + path_ +
                                                      "' is in the place of the table's journal and is not one.");
                return false;
            }
            // Open's own failure is dropped, so *failure still holds what Create reported; a
            // failed truncation reports itself.
            if (!file_.Open(path_, true, &ignored) || !file_.Truncate(0, failure)) {
                file_.Close();
                return false;
            }
        }
        bytes.assign(kJournalMagic, kMagicLength);
        Put32(bytes, static_cast<uint32_t>(super.size()));
        bytes += super;
        // The file is new or has just been emptied, so the header and the first record go out
        // together at offset 0.
        size_ = 0;
    }
    // Only the name is stored; Recover puts its own directory in front, so the journal still works
    // when the directory is reached by another path.
    std::string name = NamePart(target);
    size_t start = bytes.size();
    bytes.append(kRecordMark, 4);
    bytes += static_cast<char>(kind);
    bytes.append(3, '\0');
    Put64(bytes, offset);
    Put64(bytes, count);
    Put32(bytes, static_cast<uint32_t>(name.size()));
    Put32(bytes, 0);
    bytes += name;
    *position = size_ + bytes.size();
    // Worked example for the position just set: with no super-journal the file header takes 19 + 4
    // = 23 bytes, and for the name "T.DBF" the saved bytes begin at 23 + 32 + 5 = 60. Ten saved
    // bytes and the check end the file at 74, where the next record starts.
    bytes.append(static_cast<const char*>(data), count);
    // The check runs from the record's mark to its last saved byte; the file header in front of a
    // first record is not part of it.
    Put32(bytes, Fnv(kFnvStart, bytes.data() + start, bytes.size() - start));
    if (!file_.WriteAt(size_, bytes.data(), bytes.size(), failure)) {
        // A journal that never held a whole record guards nothing.
        if (size_ == 0) Remove();
        return false;
    }
    // Advances only after a whole write, so the next Append starts over the remains of a record
    // that failed.
    size_ += bytes.size();
    return true;
}

// A count of 0 succeeds without touching the file; RollbackTo relies on this for length entries,
// which have no saved bytes.
bool DiskJournal::ReadSaved(uint64_t position, size_t count, std::string* data, Failure* failure) const {
    data->assign(count, '\0');
    size_t got = 0;
    if (count && (!file_.ReadAt(position, data->data(), count, &got, failure) || got != count)) {
        // ReadAt does not count the end of the file as a failure, so a short read has to be given
        // an error here.
        if (got != count) *failure = JournalFailure(EIO);
        return false;
    }
    return true;
}

void DiskJournal::Abandon() {
    file_.Close();
    size_ = 0;
}

void DiskJournal::Remove() {
    // Without an open handle nothing is deleted: a journal file that this object did not make or
    // take over stays for Recover.
    if (!file_.IsOpen()) return;
    file_.Close();
    ::unlink(path_.c_str());
    size_ = 0;
}

// Compares only as many bytes as were read, so an empty file passes as well. A file that is
// missing or cannot be read gives false.
bool DiskJournal::IsJournal(const std::string& path) {
    File f;
    Failure ignored;
    char head[kMagicLength];
    size_t got = 0;
    if (!f.Open(path, false, &ignored) || !f.ReadAt(0, head, sizeof head, &got, &ignored)) return false;
    // Also the start of one whose first write was cut short.
    return std::memcmp(head, kJournalMagic, got) == 0;
}

bool DiskJournal::Recover(const std::string& path, Failure* failure) {
    // A file of that name that is no journal of ours is none of our business.
    if (!IsJournal(path)) return true;
    File journal;
    // The file may have vanished since IsJournal looked; then there is nothing to roll back and
    // this counts as success.
    if (!journal.Open(path, false, failure)) return !Exists(path);
    uint64_t size = 0;
    if (!journal.Size(&size, failure)) return false;
    // Succeeds only for a range wholly inside the size taken above, so a cut-short field looks
    // like the end of the journal and not like an error.
    auto read = [&](uint64_t at, void* into, size_t count) {
        size_t got = 0;
        Failure ignored;
        return at + count <= size && journal.ReadAt(at, into, count, &got, &ignored) && got == count;
    };
    // The header: a journal cut inside it guarded nothing yet.
    unsigned char head[kMagicLength + 4];
    std::string super;
    bool whole = read(0, head, sizeof head) && std::memcmp(head, kJournalMagic, kMagicLength) == 0;
    uint64_t pos = sizeof head;
    if (whole) {
        uint32_t length = static_cast<uint32_t>(Get(head + kMagicLength, 4));
        super.assign(length, '\0');
        whole = length <= kSuperLimit && read(pos, super.data(), length);
        pos += length;
    }
    // data is the position of the saved bytes in the journal, not the bytes: they are hashed in
    // chunks now and read again when they are put back, so large records are not all held in
    // memory.
    struct Record {
        uint8_t kind;
        uint64_t offset, count, data;
        std::string name;
    };
    std::vector<Record> records;
    // Collects records up to the first that is cut short, malformed or fails its check, and
    // changes no file while doing so. What was collected before that point is still undone.
    while (whole) {
        unsigned char h[kRecordHeader];
        if (!read(pos, h, sizeof h) || std::memcmp(h, kRecordMark, 4) != 0) break;
        Record r{h[4], Get(h + 8, 8), Get(h + 16, 8), 0, {}};
        uint64_t nameLength = Get(h + 24, 4);
        // count is compared with the journal's size before it enters the sum, so that a huge value
        // cannot wrap the sum round and pass. The 4 is the check after the saved bytes.
        if (r.kind < OldBytes || r.kind > Created || nameLength == 0 || nameLength > 4096 ||
            r.count > size || pos + kRecordHeader + nameLength + r.count + 4 > size)
            break;
        r.name.assign(static_cast<size_t>(nameLength), '\0');
        if (!read(pos + kRecordHeader, r.name.data(), r.name.size()) || r.name.find('/') != std::string::npos) break;
        r.data = pos + kRecordHeader + nameLength;
        uint32_t hash = Fnv(Fnv(kFnvStart, h, sizeof h), r.name.data(), r.name.size());
        std::string chunk;
        bool readable = true;
        // Hashes in pieces of at most 65536 bytes: 150000 saved bytes are read as 65536, 65536 and
        // 18928.
        for (uint64_t done = 0; done < r.count && readable;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(r.count - done, 1 << 16));
            chunk.resize(n);
            readable = read(r.data + done, chunk.data(), n);
            hash = Fnv(hash, chunk.data(), n);
            done += n;
        }
        unsigned char check[4];
        if (!readable || !read(r.data + r.count, check, 4) || Get(check, 4) != hash) break;
        pos = r.data + r.count + 4;
        records.push_back(std::move(r));
    }
    // A super-journal that is gone means its transaction was committed.  It
    // is looked for where it was made and, for a directory reached by another
    // path than the writer's, beside this journal.
    std::string dir = DirectoryPart(path);
    if (!super.empty() && !Exists(super) && Exists(dir + NamePart(super))) super = dir + NamePart(super);
    // Without a super-journal the presence of this journal alone means its changes were not kept.
    // With one, the super-journal's presence decides.
    bool undo = super.empty() || Exists(super);
    bool ok = true;
    if (undo) {
        // Keeps each target open under its name, so that many records for one file share one
        // handle. The pointers given out stay valid when the vector grows, because the File
        // objects lie on the heap.
        std::vector<std::pair<std::string, std::unique_ptr<File>>> open;
        auto target = [&](const std::string& name) -> File* {
            for (auto& [n, f] : open)
                if (n == name) return f.get();
            auto f = std::make_unique<File>();
            Failure ignored;
            if (!f->Open(dir + name, true, &ignored) || f->ReadOnly()) return nullptr;
            open.emplace_back(name, std::move(f));
            return open.back().second.get();
        };
        // Newest first, so that where records overlap the oldest saved state is written last and
        // stays.
        for (size_t i = records.size(); i-- > 0 && ok;) {
            const Record& r = records[i];
            // The handle is closed before the file goes. Older records for the same name then find
            // no file and are passed over by the Exists test below.
            if (r.kind == Created) {
                for (auto& [n, f] : open)
                    if (n == r.name) f->Close();
                ::unlink((dir + r.name).c_str());
                continue;
            }
            if (!Exists(dir + r.name)) continue;  // nothing left to put back into
            File* f = target(r.name);
            if (!f) {
                *failure = MakeFailure(QE_ERR_IO, "The file '" + dir + r.name +
                                                      "' was left half-changed and cannot be written to undo it.");
                ok = false;
                break;
            }
            // Cuts only a file that is longer; when the process died before the growth began there
            // is nothing to cut. Example: a file grows from 100 to 150 and is then cut to 60.
            // Undoing writes bytes 60 to 150 back first, and this record then cuts the file to
            // 100.
            if (r.kind == OldLength) {
                uint64_t now = 0;
                ok = f->Size(&now, failure) && (now <= r.offset || f->Truncate(r.offset, failure));
                continue;
            }
            std::string saved(static_cast<size_t>(r.count), '\0');
            if (!read(r.data, saved.data(), saved.size())) {
                *failure = JournalFailure(EIO);
                ok = false;
                break;
            }
            ok = f->WriteAt(r.offset, saved.data(), saved.size(), failure);
        }
    }
    // The journal stays for another try. Records hold absolute offsets and old contents, so
    // undoing them a second time gives the same result.
    if (!ok) return false;
    journal.Close();
    ::unlink(path.c_str());
    // The last journal of a rolled-back transaction takes its super-journal.
    if (!super.empty() && Exists(super)) {
        // A child counts as present at its listed path or beside the super-journal. While one
        // remains the super-journal must stay, or that child would be taken for committed and not
        // rolled back.
        bool any = false;
        for (const std::string& child : Children(super))
            any = any || Exists(child) || Exists(DirectoryPart(super) + NamePart(child));
        if (!any) ::unlink(super.c_str());
    }
    return true;
}

// ---------------------------------------------------------------- the journal

Journal::Journal() = default;

// Neither rolls back nor commits. Closing the stream also deletes the file, as tmpfile promises.
Journal::~Journal() {
    if (spill_) std::fclose(spill_);
}

// A new step saves ranges again even if an earlier step has them: if a transaction changed a byte
// from A to B and a statement then changes it to C, rolling back the statement needs B, not A.
size_t Journal::Mark() {
    stepStart_ = entries_.size();
    return entries_.size();
}

bool Journal::Spill(const void* data, size_t count, uint64_t* position, Failure* failure) {
    if (!spill_) {
        spill_ = std::tmpfile();
        if (!spill_) {
            *failure = JournalFailure(errno);
            return false;
        }
    }
    *position = spillSize_;
    // The position is valid but nothing is stored there; Unspill reads nothing for a count of 0
    // either.
    if (count == 0) return true;
    // Appends follow one another without a seek, so that they stay in the
    // stream's buffer instead of costing a write each.
    if ((!spillAtEnd_ && std::fseek(spill_, static_cast<long>(spillSize_), SEEK_SET) != 0) ||
        std::fwrite(data, 1, count, spill_) != count) {
        spillAtEnd_ = false;
        *failure = JournalFailure(errno);
        return false;
    }
    spillAtEnd_ = true;
    spillSize_ += count;
    return true;
}

bool Journal::Unspill(uint64_t position, size_t count, std::string* data, Failure* failure) {
    data->assign(count, '\0');
    // Must come before any use of spill_, which may still be null: length entries of unguarded
    // files come here with a count of 0.
    if (count == 0) return true;
    // Reading moves the stream, so the next Spill has to seek to the end again. C also requires a
    // seek between reading and writing on one stream.
    spillAtEnd_ = false;
    if (std::fseek(spill_, static_cast<long>(position), SEEK_SET) != 0 ||
        std::fread(data->data(), 1, count, spill_) != count) {
        *failure = JournalFailure(errno ? errno : EIO);
        return false;
    }
    return true;
}

// Looks for one entry that holds the whole range. With 0 to 10 and 10 to 20 saved separately, 5 to
// 15 gives false and is saved once more; that costs space only, since rolling back writes the
// older entries over it last.
bool Journal::SavedSinceMark(const File* file, uint64_t offset, uint64_t length) const {
    for (size_t i = stepStart_; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.kind == Bytes && e.file == file && e.offset <= offset && offset + length <= e.offset + e.length)
            return true;
    }
    return false;
}

bool Journal::LengthSavedSinceMark(const File* file) const {
    for (size_t i = stepStart_; i < entries_.size(); ++i)
        if (entries_[i].kind == Length && entries_[i].file == file) return true;
    return false;
}

// Created and Dropped entries hold paths in place of a File pointer, so they do not tie a File to
// its address.
bool Journal::Refers(const File& file) const {
    for (const Entry& e : entries_)
        if ((e.kind == Bytes || e.kind == Length) && e.file == &file) return true;
    return false;
}

// Each file has one pairing, and a second call replaces its journal. Pairings last until Commit
// clears them, so files must be guarded again afterwards.
void Journal::Guard(const File& file, DiskJournal* disk) {
    for (Guarded& g : guarded_)
        if (g.file == &file) {
            g.disk = disk;
            return;
        }
    guarded_.push_back(Guarded{&file, disk});
}

DiskJournal* Journal::DiskOf(const File* file) const {
    for (const Guarded& g : guarded_)
        if (g.file == file) return g.disk;
    return nullptr;
}

bool Journal::SaveOnDisk(DiskJournal* disk, DiskJournal::Kind kind, const std::string& target, uint64_t offset,
                         const void* data, size_t count, uint64_t* position, Failure* failure) {
    // The empty super-journal name is harmless for a journal already open: Append writes the name
    // only when it starts the file. A journal made here enters disks_ once, for Commit to remove
    // or abandon.
    if (disk->IsOpen() || !transaction_) {
        bool made = !disk->IsOpen();
        if (!disk->Append(kind, target, offset, data, count, std::string(), position, failure)) return false;
        if (made) disks_.push_back(disk);
        return true;
    }
    // A table journal of a transaction names its super-journal, and the
    // super-journal lists it, each before the change the journal guards.
    // The first table journal is written before the super-journal exists:
    // a crash between the two leaves a journal whose super-journal is gone,
    // which is only removed, and rightly so, as nothing was changed yet.
    std::string line = disk->path() + "\n";
    bool first = super_.empty();
    if (first) {
        // Process id, counter and time together keep the names of different processes and of
        // successive transactions apart.
        static unsigned serial = 0;
        super_ = DirectoryPart(disk->path()) + ".~tby-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) +
                 "-" + std::to_string(static_cast<long long>(std::time(nullptr))) + ".TJS";
    } else {
        // The line goes in before the table journal exists. Otherwise a crash between the two
        // could leave an unlisted journal; recovering the listed ones would remove the
        // super-journal, and the unlisted one would then pass for committed. A listed journal that
        // was never made does no harm, as Recover checks that children exist.
        uint64_t size = 0;
        if (!superFile_.Size(&size, failure) || !superFile_.WriteAt(size, line.data(), line.size(), failure))
            return false;
    }
    if (!disk->Append(kind, target, offset, data, count, super_, position, failure)) return false;
    disks_.push_back(disk);
    if (first && (!superFile_.Create(super_, failure) || !superFile_.WriteAt(0, line.data(), line.size(), failure)))
        return false;
    return true;
}

// Makes an empty record on first use. The path is part of the key because one journal can guard
// several files. References into a std::map survive later insertions, which Write depends on.
Journal::OnDisk& Journal::OnDiskOf(const DiskJournal* disk, const std::string& path) {
    return onDisk_[std::make_pair(disk, path)];
}

// Checks only the last range that starts at or before offset. With 0 to 100 and 40 to 50 held, a
// query for 45 to 60 sees just 40 to 50 and gives false; the bytes are then journalled again,
// which recovery tolerates.
bool Journal::Covers(const OnDisk& d, uint64_t offset, uint64_t length) {
    auto it = d.bytes.upper_bound(offset);
    if (it == d.bytes.begin()) return false;
    --it;
    return it->second >= offset + length;
}

// Saves the old state first and writes last. Writing 30 bytes at 90 into a file of 100 saves the
// 10 bytes from 90 and then the length 100; rolling back cuts the file to 100 and then restores
// those 10 bytes.
bool Journal::Write(File& file, uint64_t offset, const void* data, size_t count, Failure* failure) {
    uint64_t size = 0;
    if (!file.Size(&size, failure)) return false;
    DiskJournal* disk = DiskOf(&file);
    // Null while the journal has not been made, since it then holds nothing to compare with.
    OnDisk* onDisk = disk && disk->IsOpen() ? &OnDiskOf(disk, file.Path()) : nullptr;
    if (offset < size) {
        uint64_t keep = std::min<uint64_t>(count, size - offset);
        if (!SavedSinceMark(&file, offset, keep)) {
            std::string old;
            size_t got = static_cast<size_t>(keep);
            if (!FromLastWrite(&file, offset, got, &old)) {
                old.assign(got, '\0');
                if (!file.ReadAt(offset, old.data(), old.size(), &got, failure)) return false;
                old.resize(got);
            }
            // Bytes the disk journal already holds from earlier in the
            // transaction, or that lie past the length it will cut the file
            // back to, need only the statement's copy, in the spill file.
            const bool toDisk = disk && !(onDisk && (Covers(*onDisk, offset, got) ||
                                                     (onDisk->length && offset >= onDisk->oldLength)));
            Entry e{Bytes, &file, offset, got, 0, toDisk ? disk : nullptr};
            if (toDisk ? !SaveOnDisk(disk, DiskJournal::OldBytes, file.Path(), offset, old.data(), old.size(), &e.saved, failure)
                       : !Spill(old.data(), old.size(), &e.saved, failure))
                return false;
            if (toDisk) {
                // Looked up afresh, because onDisk is null when SaveOnDisk has only now made the
                // journal. The longer end is kept when a range at the same offset is saved twice.
                uint64_t& end = OnDiskOf(disk, file.Path()).bytes[offset];
                end = std::max(end, offset + got);
            }
            entries_.push_back(e);
        }
    }
    if (offset + count > size && !LengthSavedSinceMark(&file)) {
        uint64_t ignored = 0;
        if (disk && !(onDisk && onDisk->length)) {
            if (!SaveOnDisk(disk, DiskJournal::OldLength, file.Path(), size, nullptr, 0, &ignored, failure)) return false;
            OnDisk& d = OnDiskOf(disk, file.Path());
            d.length = true;
            d.oldLength = size;
        }
        // The old length travels in the entry's offset, so rolling back needs no saved bytes for
        // it, even when the disk journal already had an older length.
        entries_.push_back(Entry{Length, &file, size, 0, 0, disk});
    }
    if (!file.WriteAt(offset, data, count, failure)) {
        // A failed write may have changed part of the range, so the kept copies no longer tell
        // what the file holds. The entries stay, and rolling back restores the range.
        ForgetWrites();
        return false;
    }
    NoteWrite(&file, offset, data, count);
    return true;
}

bool Journal::FromLastWrite(const File* file, uint64_t offset, size_t count, std::string* old) const {
    for (const LastWrite& w : lastWrites_)
        if (w.file == file && w.offset <= offset && offset + count <= w.offset + w.bytes.size()) {
            old->assign(w.bytes, static_cast<size_t>(offset - w.offset), count);
            return true;
        }
    return false;
}

void Journal::NoteWrite(const File* file, uint64_t offset, const void* data, size_t count) {
    // Only small writes (a record, a header's count) are kept; a write
    // overlapping a kept one replaces it.
    for (LastWrite& w : lastWrites_)
        if (w.file == file && offset < w.offset + w.bytes.size() && w.offset < offset + count) w.file = nullptr;
    // Tested only after overlapping copies were dropped: a large write is not kept itself but
    // still makes older copies stale.
    if (count > 4096) return;
    LastWrite* into = &lastWrites_[0];
    // Prefers a free slot, otherwise the one written longer ago: with serials 7 and 8 in use, 7
    // gives way.
    for (LastWrite& w : lastWrites_)
        if (!w.file ? into->file != nullptr : into->file && w.serial < into->serial) into = &w;
    into->file = file;
    into->serial = ++writeSerial_;
    into->offset = offset;
    into->bytes.assign(static_cast<const char*>(data), count);
}

void Journal::ForgetWrites() {
    for (LastWrite& w : lastWrites_) w.file = nullptr;
}

bool Journal::Truncate(File& file, uint64_t size, Failure* failure) {
    ForgetWrites();
    uint64_t current = 0;
    if (!file.Size(&current, failure)) return false;
    DiskJournal* disk = DiskOf(&file);
    // Growing loses no bytes, so the old length is enough to undo it.
    if (size >= current) {
        if (size > current && !LengthSavedSinceMark(&file)) {
            uint64_t ignored = 0;
            if (disk && !SaveOnDisk(disk, DiskJournal::OldLength, file.Path(), current, nullptr, 0, &ignored, failure))
                return false;
            entries_.push_back(Entry{Length, &file, current, 0, 0, disk});
        }
        return file.Truncate(size, failure);
    }
    // Saves the whole tail without looking for earlier copies. Cutting 150 to 60 saves 90 bytes at
    // offset 60, and writing them back makes the file 150 long again.
    std::string old(static_cast<size_t>(current - size), '\0');
    size_t got = 0;
    if (!file.ReadAt(size, old.data(), old.size(), &got, failure)) return false;
    old.resize(got);
    Entry e{Bytes, &file, size, got, 0, disk};
    if (disk ? !SaveOnDisk(disk, DiskJournal::OldBytes, file.Path(), size, old.data(), got, &e.saved, failure)
             : !Spill(old.data(), got, &e.saved, failure))
        return false;
    entries_.push_back(e);
    return file.Truncate(size, failure);
}

bool Journal::NoteCreated(const std::string& path, Failure* failure) {
    // A file made beside a table (its index file, NAME.TIX beside NAME.TBJ)
    // is noted in that table's disk journal too, so that a crash does not
    // leave it.
    auto stem = [](const std::string& p) { return p.substr(0, p.rfind('.')); };
    for (const Guarded& g : guarded_) {
        // Directory and name up to the last dot must both agree: "d/A.TIX" and "d/A.TBJ" share
        // "d/A".
        if (!g.disk || DirectoryPart(g.disk->path()) != DirectoryPart(path) || stem(g.disk->path()) != stem(path))
            continue;
        uint64_t ignored = 0;
        if (!SaveOnDisk(g.disk, DiskJournal::Created, path, 0, nullptr, 0, &ignored, failure)) return false;
        break;
    }
    Entry e{Created, nullptr, 0, path.size(), 0, nullptr};
    if (!Spill(path.data(), path.size(), &e.saved, failure)) return false;
    entries_.push_back(e);
    return true;
}

bool Journal::DropFile(const std::string& path, Failure* failure) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Staying in the same directory keeps the rename within one file system. For process 812 and a
    // first drop, "d/A.DBF" becomes "d/.~A.DBF.812.1".
    std::string stash = dir + ".~" + base + "." + std::to_string(::getpid()) + "." + std::to_string(++dropCounter_);
    if (std::rename(path.c_str(), stash.c_str()) != 0) {
        *failure = MakeFailure(QE_ERR_IO, "Error removing file '" + path + "': " + SystemErrorText(errno) + ".");
        return false;
    }
    // A zero byte cannot occur in a path, so it separates the two; RollbackTo and Commit split at
    // the first one.
    std::string both = path + '\0' + stash;
    Entry e{Dropped, nullptr, 0, both.size(), 0, nullptr};
    if (!Spill(both.data(), both.size(), &e.saved, failure)) {
        // Without an entry nobody would find the hidden file again, so the rename is taken back at
        // once.
        std::rename(stash.c_str(), path.c_str());
        return false;
    }
    entries_.push_back(e);
    return true;
}

// Works from memory and leaves the disk journals in place, even at mark 0; Commit is what removes
// or abandons them.
bool Journal::RollbackTo(size_t mark, Failure* failure) {
    ForgetWrites();
    bool ok = true;
    auto note = [&](const Failure& f) {
        if (ok) *failure = f;
        ok = false;
    };
    while (entries_.size() > mark) {
        Entry e = entries_.back();
        // Removed before it is undone, so an entry that fails is not tried again and the loop goes
        // on to older ones.
        entries_.pop_back();
        Failure f;
        std::string saved;
        bool read = e.disk ? e.disk->ReadSaved(e.saved, static_cast<size_t>(e.length), &saved, &f)
                           : Unspill(e.saved, static_cast<size_t>(e.length), &saved, &f);
        if (e.kind != Length && !read) {
            note(f);
            continue;
        }
        switch (e.kind) {
        case Bytes:
            if (!e.file->WriteAt(e.offset, saved.data(), saved.size(), &f)) note(f);
            break;
        case Length:
            if (!e.file->Truncate(e.offset, &f)) note(f);
            break;
        case Created: ::unlink(saved.c_str()); break;
        case Dropped: {
            size_t zero = saved.find('\0');
            std::string path = saved.substr(0, zero), stash = saved.substr(zero + 1);
            if (std::rename(stash.c_str(), path.c_str()) != 0) {
                note(MakeFailure(QE_ERR_IO, "Error restoring file '" + path + "': " + SystemErrorText(errno) + "."));
            }
            break;
        }
        }
    }
    // Keeps the index within the list: with 7 entries and the step starting at 5, rolling back to
    // 3 moves the start to 3.
    stepStart_ = std::min(stepStart_, entries_.size());
    // With no entries left no position in the spill file is in use, so it is filled again from 0,
    // after a seek.
    if (entries_.empty()) {
        spillSize_ = 0;
        spillAtEnd_ = false;
    }
    if (!ok) undoFailed_ = true;
    return ok;
}

void Journal::Commit() {
    // The locks go with the commit: another process may write from now on.
    ForgetWrites();
    for (const Entry& e : entries_) {
        if (e.kind != Dropped) continue;
        std::string both;
        Failure ignored;
        if (Unspill(e.saved, static_cast<size_t>(e.length), &both, &ignored))
            ::unlink(both.substr(both.find('\0') + 1).c_str());
    }
    // The commit point: the super-journal goes first, then each table's
    // journal.  After a failed roll back they stay, for the next opener.
    if (undoFailed_) {
        // Closes the handles but leaves the files, so that Recover can finish the undoing from
        // them.
        for (DiskJournal* d : disks_) d->Abandon();
        superFile_.Close();
    } else {
        superFile_.Close();
        // This one removal commits all the tables together. Were a table's journal removed first,
        // a crash at that point would keep that table's changes while the others were rolled back.
        if (!super_.empty()) ::unlink(super_.c_str());
        for (DiskJournal* d : disks_) d->Remove();
    }
    // Everything but the spill stream starts afresh; the stream stays open and is written again
    // from 0.
    super_.clear();
    disks_.clear();
    onDisk_.clear();
    guarded_.clear();
    transaction_ = false;
    undoFailed_ = false;
    entries_.clear();
    stepStart_ = 0;
    spillSize_ = 0;
    spillAtEnd_ = false;
}

} // namespace qe
