#pragma once

#include <string>
#include <string_view>

namespace noctiva::base {

// The step of a file write that failed, so a caller can report where it happened.
enum class WriteStep { None, Create, Write, Flush, Close, Rename };

struct WriteOutcome {
    WriteStep failedStep = WriteStep::None;
    int error = 0;  // errno of the failed step
    bool ok() const { return failedStep == WriteStep::None; }
};

const char* writeStepName(WriteStep step);

// Writes the whole content to a temporary file beside `path`, flushes it to disk and renames it
// over `path` in one step. A crash or a full disk at any point leaves the old file as it was;
// a failed write removes its temporary file. A symbolic link is written through (the file it
// names is replaced, the link stays); a file the user may not write (see replaceRefusal) is left
// as it is and the save fails at the Create step with EACCES.
WriteOutcome writeFileAtomically(const std::string& path, std::string_view content);

// Reads the whole of a regular file; false when it cannot be opened or read, or is no regular
// file (a folder, a pipe, a device): those are refused at once, never waited on.
bool readWholeFile(const std::string& path, std::string& content);

}  // namespace noctiva::base
