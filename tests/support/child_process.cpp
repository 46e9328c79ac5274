/*
 * Lets a test start a program with an environment it composes and end it again.
 * InheritedEnvironment copies this process's environ, WithEntries edits that copy, and
 * SpawnProcess hands argv and env to posix_spawnp as null-ended pointer arrays. EndProcess always
 * reaps the child, so none is left behind as a zombie.
 */
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

#include <csignal>
#include <sys/wait.h>

extern char** environ;

namespace tavrel::test {
namespace {

// The pointers point into `strings`, so they are valid only while that vector lives unchanged; the
// trailing null ends the list, as spawn expects.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

} // namespace

std::vector<std::string> InheritedEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    return env;
}

std::vector<std::string> WithEntries(std::vector<std::string> env,
                                     const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        // The key keeps its "=", so "LANG=C" removes "LANG=..." entries but not "LANGUAGE=...".
        const std::string key = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
        // "LANG=" is no longer than its key "LANG=", so it only removes.
        if (entry.size() > key.size()) {
            env.push_back(entry);
        }
    }
    return env;
}

pid_t SpawnProcess(std::vector<std::string> argv, std::vector<std::string> env,
                   const posix_spawn_file_actions_t* actions) {
    auto args = CStrings(argv);
    auto envp = CStrings(env);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) {
        return -1;
    }
    return pid;
}

void EndProcess(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    // waitpid with WNOHANG returns the pid once the child has ended and been reaped.
    if (!Eventually([pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 2000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace tavrel::test
