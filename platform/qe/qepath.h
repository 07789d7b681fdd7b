// Paths as the data sources name them: '/' and '\' alike, components found
// without regard to case (names reach the library upper-cased from connect
// strings and from the program's own physical names, while the files keep
// their own spelling on disk).  Layer: platform/qe; calls the operating
// system only.
#pragma once

#include <string>
#include <vector>

namespace qe {

// Backslashes become slashes, runs of slashes one, and a trailing slash goes
// (except for the root itself).
std::string NormalizeSlashes(const std::string& path);

// Joins a relative path to a directory; an absolute path stays as it is.
std::string JoinPath(const std::string& directory, const std::string& path);

// The directory part (without a trailing slash; "/" for the root, "." when
// there is none) and the last component of a path.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// Finds an existing path: each component is taken as spelled when it exists,
// else the one entry of its directory that matches it without regard to case.
// Returns false when a component is missing or matches several entries;
// *resolved then holds the text of the failure's reason.
bool ResolvePathNoCase(const std::string& path, std::string* resolved);

// The entry of directory whose name equals name without regard to case (the
// exact spelling first); false when there is none or it is not unique.
bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string* found);

// Entries of a directory that match name without regard to case.
std::vector<std::string> ListEntriesNoCase(const std::string& directory, const std::string& name);

// True when path names a regular file (links followed).
bool IsRegularFile(const std::string& path);

} // namespace qe
