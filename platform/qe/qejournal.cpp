// The undo journal of file changes.  Layer: platform/qe.
#include "platform/qe/qejournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace qe {

namespace {
Failure JournalFailure(int error) {
    return MakeFailure(QE_ERR_IO, "Error writing the transaction journal: " + SystemErrorText(error) + ".");
}
} // namespace

Journal::Journal() = default;

Journal::~Journal() {
    if (spill_) std::fclose(spill_);
}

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
    if (count == 0) return true;
    if (std::fseek(spill_, static_cast<long>(spillSize_), SEEK_SET) != 0 ||
        std::fwrite(data, 1, count, spill_) != count) {
        *failure = JournalFailure(errno);
        return false;
    }
    spillSize_ += count;
    return true;
}

bool Journal::Unspill(uint64_t position, size_t count, std::string* data, Failure* failure) {
    data->assign(count, '\0');
    if (count == 0) return true;
    if (std::fseek(spill_, static_cast<long>(position), SEEK_SET) != 0 ||
        std::fread(data->data(), 1, count, spill_) != count) {
        *failure = JournalFailure(errno ? errno : EIO);
        return false;
    }
    return true;
}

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

bool Journal::Refers(const File& file) const {
    for (const Entry& e : entries_)
        if ((e.kind == Bytes || e.kind == Length) && e.file == &file) return true;
    return false;
}

bool Journal::Write(File& file, uint64_t offset, const void* data, size_t count, Failure* failure) {
    uint64_t size = 0;
    if (!file.Size(&size, failure)) return false;
    if (offset < size) {
        uint64_t keep = std::min<uint64_t>(count, size - offset);
        if (!SavedSinceMark(&file, offset, keep)) {
            std::string old(static_cast<size_t>(keep), '\0');
            size_t got = 0;
            if (!file.ReadAt(offset, old.data(), old.size(), &got, failure)) return false;
            old.resize(got);
            Entry e{Bytes, &file, offset, got, 0};
            if (!Spill(old.data(), old.size(), &e.saved, failure)) return false;
            entries_.push_back(e);
        }
    }
    if (offset + count > size && !LengthSavedSinceMark(&file)) entries_.push_back(Entry{Length, &file, size, 0, 0});
    return file.WriteAt(offset, data, count, failure);
}

bool Journal::Truncate(File& file, uint64_t size, Failure* failure) {
    uint64_t current = 0;
    if (!file.Size(&current, failure)) return false;
    if (size >= current) {
        if (size > current && !LengthSavedSinceMark(&file)) entries_.push_back(Entry{Length, &file, current, 0, 0});
        return file.Truncate(size, failure);
    }
    std::string old(static_cast<size_t>(current - size), '\0');
    size_t got = 0;
    if (!file.ReadAt(size, old.data(), old.size(), &got, failure)) return false;
    Entry e{Bytes, &file, size, got, 0};
    if (!Spill(old.data(), got, &e.saved, failure)) return false;
    entries_.push_back(e);
    return file.Truncate(size, failure);
}

bool Journal::NoteCreated(const std::string& path, Failure* failure) {
    Entry e{Created, nullptr, 0, path.size(), 0};
    if (!Spill(path.data(), path.size(), &e.saved, failure)) return false;
    entries_.push_back(e);
    return true;
}

bool Journal::DropFile(const std::string& path, Failure* failure) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string stash = dir + ".~" + base + "." + std::to_string(::getpid()) + "." + std::to_string(++dropCounter_);
    if (std::rename(path.c_str(), stash.c_str()) != 0) {
        *failure = MakeFailure(QE_ERR_IO, "Error removing file '" + path + "': " + SystemErrorText(errno) + ".");
        return false;
    }
    std::string both = path + '\0' + stash;
    Entry e{Dropped, nullptr, 0, both.size(), 0};
    if (!Spill(both.data(), both.size(), &e.saved, failure)) {
        std::rename(stash.c_str(), path.c_str());
        return false;
    }
    entries_.push_back(e);
    return true;
}

bool Journal::RollbackTo(size_t mark, Failure* failure) {
    bool ok = true;
    auto note = [&](const Failure& f) {
        if (ok) *failure = f;
        ok = false;
    };
    while (entries_.size() > mark) {
        Entry e = entries_.back();
        entries_.pop_back();
        Failure f;
        std::string saved;
        if (e.kind != Length && !Unspill(e.saved, static_cast<size_t>(e.length), &saved, &f)) {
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
    stepStart_ = std::min(stepStart_, entries_.size());
    if (entries_.empty()) spillSize_ = 0;
    return ok;
}

void Journal::Commit() {
    for (const Entry& e : entries_) {
        if (e.kind != Dropped) continue;
        std::string both;
        Failure ignored;
        if (Unspill(e.saved, static_cast<size_t>(e.length), &both, &ignored))
            ::unlink(both.substr(both.find('\0') + 1).c_str());
    }
    entries_.clear();
    stepStart_ = 0;
    spillSize_ = 0;
}

} // namespace qe
