#pragma once

#include <string>
#include <string_view>

namespace noctiva::base {

// The step of a file write that failed, so a caller can report where it happened. Refuse: the
// target was left alone before anything was written (see writeTargetOf).
enum class WriteStep { None, Refuse, Create, Write, Flush, Close, Rename };

struct WriteOutcome {
    WriteStep failedStep = WriteStep::None;
    int error = 0;  // errno of the failed step
    bool ok() const { return failedStep == WriteStep::None; }
};

const char* writeStepName(WriteStep step);

// A failed write in words for a message: "the file is read-only", "no program is reading the
// pipe", else the step and the system's reason ("rename: No space left on device").
std::string describeWriteFailure(const WriteOutcome& outcome);

// The permissions a replaced file gets: the old file's (0644 for a new one), or owner-only for a
// secret, which no other user may read even for a moment.
enum class FileMode { KeepOld, Private };

// Writes the whole content to `path` the way every save of the programs does (writeTargetOf):
// - a regular file (or a new one) is written to a temporary file beside it, flushed to disk and
//   renamed over it in one step, so a crash or a full disk at any point leaves the old file as it
//   was and a failed write removes its temporary file;
// - a symbolic link is written through: the file it names is replaced, the link stays;
// - a device or a named pipe is written where it is and stays what it is; a pipe that no program
//   reads fails at the Create step with ENXIO at once rather than wait for a reader;
// - "-" is standard output;
// - a file marked read-only is left as it is: the Refuse step with EACCES.
WriteOutcome writeFileAtomically(const std::string& path, std::string_view content,
                                 FileMode mode = FileMode::KeepOld);

// Appends the content to `path` by the same rules, with one write, so a line lands whole at the
// end even while another program appends to the same file. A regular file is made when missing
// (mode 0644) and grows; it is never replaced.
WriteOutcome appendToFile(const std::string& path, std::string_view content);

// Reads the whole of a regular file; false when it cannot be opened or read, or is no regular
// file (a folder, a pipe, a device): those are refused at once, never waited on.
bool readWholeFile(const std::string& path, std::string& content);

}  // namespace noctiva::base
