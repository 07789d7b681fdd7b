// What an installation has changed so far, so that a cancelled or failed
// installation can put everything back.  Layer: setup; calls platform/os.
//
// Every change setup makes to the disk goes through one of the calls below
// first; Undo then reverses them, newest first, and Commit makes them final
// (the backups of replaced program files go, the backups of the user's data
// stay beside their files).
#pragma once

#include <string>
#include <vector>

class INSTALLLOG {
public:
    // A directory that did not exist and was made.
    void MadeDirectory(const std::string& path);
    // A file or link that did not exist and was made (a placed file, a
    // temporary file not yet placed).
    void MadeFile(const std::string& path);
    // A file that was renamed to backup before a new one took its name;
    // keep: the backup stays after the installation (the user's data).
    void Replaced(const std::string& path, const std::string& backup, bool keep);
    // Remembers the content of path (or that it is missing) before a change
    // that rewrites it whole; 0, or the code of a read that failed.
    long Remember(const std::string& path);
    // Forgets a file made earlier (a temporary file that was placed or
    // removed by the installation itself).
    void Forget(const std::string& path);

    // Puts back every change, newest first; the paths that could not be put
    // back, one per line (empty when all were).
    std::string Undo();
    // Makes every change final.
    void Commit();

private:
    enum Kind { DIRECTORY, FILE, REPLACED, REMEMBERED };
    struct Change {
        Kind kind;
        std::string path;
        std::string backup;     // REPLACED: where the old file is
        bool keep = false;      // REPLACED: the backup stays after Commit
        bool existed = false;   // REMEMBERED: the file was there
        std::string content;    // REMEMBERED: its bytes
    };
    std::vector<Change> changes_;
};

// Makes directory and the missing directories above it, each logged; 0 or
// an operating-system code.
long MakeDirectories(INSTALLLOG& log, const std::string& directory);
