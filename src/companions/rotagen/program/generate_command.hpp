#pragma once

#include <cstdio>
#include <span>
#include <string>

namespace noctiva::companions::rotagen {

inline constexpr const char* kGenerateUsage =
    "rotagen generate [--db FILE | --tracks FILE.tsv] --rules FILE [--hours N] [--seed N]\n"
    "                 [--start HH:MM] [-o OUT.m3u | --to-player]";

// The class of the player's port, which --to-player hands the list to.
inline constexpr const char* kPlayerClass = "TForm1";

// `rotagen generate ...` (the arguments after "generate"): the list as M3U to OUT.m3u (written
// as the player writes its files: see writeListFile), to the running player (--to-player: its
// data folder's Temp/Stack.m3u, then MSG_LOAD_STACK, so Master is replaced), or to standard
// output. The generation log (with a line per hour when writing a file) and errors go to
// standard error, standard output carries nothing but the list. 0 when the list was made, 1 when
// the rules, the library or the output failed or no track could be planned at all (an empty list
// is written nowhere and handed to no one), 2 for a wrong command line.
int runGenerate(std::span<char* const> args, std::FILE* out, std::FILE* err);

}  // namespace noctiva::companions::rotagen
