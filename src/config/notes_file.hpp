#pragma once

#include <string>
#include <vector>

#include "base/atomic_file.hpp"

namespace noctiva::config {

// The notes file of an audio file: the data folder's "Txt/" and the whole path with its extension
// changed to ".txt" and every "/", "\" and ":" turned into "_", so notes of files with the same
// name in different folders never meet. A name longer than a file name may be is cut and ends in
// a hash of the whole name, so it stays unique and the same from run to run.
std::string NotesFilePath(const std::string& dataFolder, const std::string& audioPath);

// The lines of a notes file in UTF-8 (CR LF, LF or CR ends; CP1251 or UTF-8 text). False when the
// file is missing or cannot be read.
bool ReadNotes(const std::string& notesPath, std::vector<std::string>& lines);

// Stores the lines: no lines at all removes the file (a missing file is no failure); otherwise the
// folder is made when missing and the file is written whole through a temporary file, so a crash
// or a full disk never leaves half a note. The outcome names the step that failed.
base::WriteOutcome SaveNotes(const std::string& notesPath, const std::vector<std::string>& lines);

}  // namespace noctiva::config
