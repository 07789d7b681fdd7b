// The installation's record of its changes.  Layer: setup; calls
// platform/os.
#include "setup/journal.h"

#include "platform/os/file.h"
#include "platform/os/fileops.h"

// Keeps a list of disk changes in the order they were logged, to be reversed or made final later.
// Most logging calls only append an entry, but Remember also reads the file's bytes into it, so it
// has to run before the file is rewritten. Undo walks the list from the back and Commit deletes
// the backups not marked to be kept; both leave the list empty. MakeDirectories logs each level it
// creates.
void INSTALLLOG::MadeDirectory(const std::string& path) { changes_.push_back({DIRECTORY, path, "", false, false, ""}); }

void INSTALLLOG::MadeFile(const std::string& path) { changes_.push_back({FILE, path, "", false, false, ""}); }

void INSTALLLOG::Replaced(const std::string& path, const std::string& backup, bool keep) {
    changes_.push_back({REPLACED, path, backup, keep, false, ""});
}

// A missing file counts as success with existed left false, which makes Undo delete the path; any
// other read error logs nothing.
long INSTALLLOG::Remember(const std::string& path) {
    Change c{REMEMBERED, path, "", false, false, ""};
    long rc = os::ReadWholeFile(path, &c.content);
    if (rc == os::RC_FILE_NOT_FOUND) {
        c.content.clear();
    } else if (rc) {
        return rc;
    } else {
        c.existed = true;
    }
    changes_.push_back(std::move(c));
    return 0;
}

void INSTALLLOG::Forget(const std::string& path) {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
        if (it->kind == FILE && it->path == path) {
            // The base() of a reverse iterator points one element further on, so next(it).base()
            // is the match itself.
            changes_.erase(std::next(it).base());
            return;
        }
}

std::string INSTALLLOG::Undo() {
    std::string failed;
    auto fail = [&](const std::string& path) { failed += path + "\n"; };
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        switch (it->kind) {
        case DIRECTORY:
            if (os::RemoveDirectory(it->path)) fail(it->path);
            break;
        case FILE:
            // A file that is already gone counts as undone.
            if (os::DeleteFile(it->path.c_str()) && os::FileExists(it->path.c_str())) fail(it->path);
            break;
        case REPLACED:
            if (os::RenameFile(it->backup, it->path)) fail(it->path);
            break;
        case REMEMBERED:
            if (it->existed ? os::ReplaceFileContents(it->path, it->content) != 0
                            : os::DeleteFile(it->path.c_str()) != 0 && os::FileExists(it->path.c_str()))
                fail(it->path);
            break;
        }
    }
    changes_.clear();
    return failed;
}

void INSTALLLOG::Commit() {
    for (const Change& c : changes_)
        if (c.kind == REPLACED && !c.keep) os::DeleteFile(c.backup.c_str());
    changes_.clear();
}

// Parents are made and logged first, so Undo removes "/a/b" before "/a".
long MakeDirectories(INSTALLLOG& log, const std::string& directory) {
    if (directory.empty() || os::DirectoryExists(directory.c_str())) return 0;
    size_t slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        if (long rc = MakeDirectories(log, directory.substr(0, slash))) return rc;
    if (long rc = os::MakeDirectory(directory.c_str())) return rc;
    log.MadeDirectory(directory);
    return 0;
}
