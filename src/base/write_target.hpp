#pragma once

#include <string>
#include <string_view>

namespace noctiva::base {

// The rules every write of a whole file (or a line appended to one) follows: what stands at the
// path decides how it is written. A save never turns a device, a pipe or a link into a file.

// The name that stands for standard output on a command line.
inline constexpr std::string_view kStandardOutputName = "-";

enum class WriteTargetKind {
    // A regular file, or nothing yet: a new version is written beside it and renamed over it.
    Replace,
    // A character or block device or a named pipe: written where it is, never replaced.
    InPlace,
    // "-": the process's standard output.
    StandardOutput,
    // A file marked read-only, or one that cannot be opened for writing at all (a socket):
    // left as it is, `error` says why.
    Refused,
};

struct WriteTarget {
    WriteTargetKind kind = WriteTargetKind::Replace;
    std::string path;  // with symbolic links followed to the file they name
    int error = 0;     // errno for Refused
};

// How a write to `path` is to be done.
WriteTarget writeTargetOf(const std::string& path);

// The file a save of `path` is to replace. A symbolic link (or a chain of them) is followed to
// the file it names, so the save changes that file and the link stays a link; any other path is
// returned as given. A link that names a missing file gives that file's path, which the save
// then creates.
std::string resolveWriteTarget(const std::string& path);

// Why an existing file must not be written by a save: EACCES when it is marked read-only (no
// write permission bit for anyone) or the process may not write it; 0 when it may be written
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
