#pragma once

#include <string>
#include <vector>

namespace tavrel::test {

// The 31 lines of a configuration file with every option away from its
// default, and a Windows-1252 letter (0xE9) in the folder.
inline const std::vector<std::string> kChangedLines = {"TVR-V1.7", "/home/ana/F\xE9rias",
                                                       "F9",       "F8",
                                                       "Numpad 3", "PNG",
                                                       "95",       "Tela #",
                                                       "7",        "1",
                                                       "1280",     "960",
                                                       "1",        "50",
                                                       "False",    "True",
                                                       "Bicubic",  "0",
                                                       "1",        "2",
                                                       "1",        "English",
                                                       "1",        "10",
                                                       "Default",  "1",
                                                       "2",        "2",
                                                       "1",        "2",
                                                       "0"};

} // namespace tavrel::test
