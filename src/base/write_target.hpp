#pragma once

#include <string>

namespace noctiva::base {

// The rules every save of a whole file follows before it writes a new version beside the old one
// and renames it into place.

// The file a save of `path` is to replace. A symbolic link (or a chain of them) is followed to
// the file it names, so the save changes that file and the link stays a link; any other path is
// returned as given. A link that names a missing file gives that file's path, which the save
// then creates.
std::string resolveWriteTarget(const std::string& path);

// Why an existing file must not be replaced by a save: EACCES when it is marked read-only (no
// write permission bit for anyone) or the process may not write it; 0 when it may be replaced
// or does not exist. A rename into the folder would get past both, so a save asks first. The
// read-only mark is honoured for the superuser too: it is the user's own wish for that file,
// which the superuser's licence to write anything should not silently override.
int replaceRefusal(const std::string& path);

// Creates a new empty file with a short unique name in the folder of `path` (mode 0600, close on
// exec) and returns its descriptor, or -1 with errno set. The name does not grow with the
// target's, so a target whose name is already near the file system's limit can still be saved.
int createTempBeside(const std::string& path, std::string& tempPath);

// The folder part of `path` for opening the folder itself: "." for a bare name, "/" for a file
// at the root.
std::string folderToSync(const std::string& path);

}  // namespace noctiva::base
