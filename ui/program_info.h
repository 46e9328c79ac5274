#pragma once

#include <optional>
#include <string>

namespace tavrel::ui {

struct Version {
    int major = 0;
    int minor = 0;
    int revision = 0;
    friend bool operator==(const Version&, const Version&) = default;
};

// The version the program was built as (1, 2, 34).
Version ProgramVersion();

// "major.minor.revision" in decimal, for example "1.2.34".
std::string VersionText(const Version& version);

// The absolute path of the running executable, from /proc/self/exe; none when
// /proc cannot be read. When the file was replaced while the program runs (a
// rebuild), the path it was started from is given.
std::optional<std::string> ExecutablePath();

// The folder that holds the executable, without a trailing "/" (except for the
// root folder itself). The program's own files lie in it or below it.
std::optional<std::string> ProgramFolder();

// The executable's file name without its extension: the part after the last
// "." of the name, unless the name begins with that "." ("tavrel-screenshot"
// stays as it is, "tavrel.bin" gives "tavrel"). To start the program again,
// use ExecutablePath: on Linux the name has no extension to add back.
std::optional<std::string> ExecutableName();

} // namespace tavrel::ui
