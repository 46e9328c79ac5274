#pragma once

#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

// This process's environment, as "NAME=value" entries.
std::vector<std::string> InheritedEnvironment();
// env with entries ("NAME=value") added, each replacing any entry of the same
// name; an entry with nothing after the "=" leaves that name out instead.
std::vector<std::string> WithEntries(std::vector<std::string> env,
                                     const std::vector<std::string>& entries);

// Starts argv[0] (searched on PATH) with exactly this environment; -1 when it
// cannot be started.
pid_t SpawnProcess(std::vector<std::string> argv, std::vector<std::string> env,
                   const posix_spawn_file_actions_t* actions);
// Ends a process the test started and waits for it: asked first, killed when
// it has not gone within two seconds.
void EndProcess(pid_t pid);

} // namespace tavrel::test
