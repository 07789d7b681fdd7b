// Whole-file operations an installer needs: reading a file whole, writing
// one so that a crash or a full disk leaves the old file or the new one and
// never a torn one, copying with the source's permissions, renaming,
// symbolic links and empty directories.  Layer: platform/os; calls the
// kernel through the table of syscalls.h for every open, read, write and
// close, so that tests can fail them (a full disk, a read-only medium).
//
// Every function returns 0 or an operating-system code (oserror.h).
#pragma once

#include <string>

#include "platform/os/oserror.h"

namespace os {

// The whole content of path into *out; 2 when the file is missing.
long ReadWholeFile(const std::string& path, std::string* out);

// Writes data into a new temporary file beside path (created exclusively,
// permissions mode), flushes it to the disk and closes it; only when all of
// that succeeded does it take path's place by a rename.  On failure the
// temporary file is removed and path is as it was.
long ReplaceFileContents(const std::string& path, const std::string& data, unsigned mode = 0644);

// Copies source into a new temporary file beside target (created
// exclusively, with source's permission bits), flushed and closed; *temp
// names it.  target itself is not touched.  On failure nothing is left.
long CopyToTemporary(const std::string& source, const std::string& target, std::string* temp);

// True when both files exist and hold the same bytes.
bool SameContents(const std::string& a, const std::string& b);

// rename(2): to is replaced when it exists.
long RenameFile(const std::string& from, const std::string& to);
// symlink(2): a link at linkPath pointing at target.
long MakeSymbolicLink(const std::string& target, const std::string& linkPath);
// The target of the symbolic link at path; false when path is no link.
bool ReadSymbolicLink(const std::string& path, std::string* target);
// rmdir(2): removes an empty directory.
long RemoveDirectory(const std::string& path);

// mkdtemp(3): a new directory only the user may enter, under $TMPDIR (else
// /tmp), named prefix and six random characters; *out receives its path.
long MakePrivateTempDirectory(const std::string& prefix, std::string* out);

// The user's home directory: $HOME, else the password database's entry.
std::string HomeDirectory();
// True when the process runs as the superuser.
bool RunsAsRoot();

} // namespace os
