#pragma once

#include <memory>
#include <string>

namespace tavrel::test {

// A desktop session manager of the tests' own, speaking the X Session
// Management Protocol as GNOME's, KDE's and Xfce's do: a program started with
// address() in SESSION_MANAGER registers with it, and it asks the program to
// save and to end, as at log-out. One at a time per test process (ICE keeps
// process-wide state). It serves the program from a thread of its own, as a
// program that is starting waits for the manager's answers.
class TestSessionManager {
  public:
    // Null, with the reason on stderr, when it cannot listen.
    static std::unique_ptr<TestSessionManager> Start();
    ~TestSessionManager();

    TestSessionManager(const TestSessionManager&) = delete;
    TestSessionManager& operator=(const TestSessionManager&) = delete;

    // "SESSION_MANAGER=..." for the program's environment.
    std::string environment() const;

    // Waits until a program has registered and finished the first save a
    // session manager asks of a new client.
    bool WaitForClient(int milliseconds);
    // The end-of-session request: a global save with shutdown, no
    // interaction. True when the program answered that it saved.
    bool SaveForLogout(int milliseconds);
    // Tells the program to end, as after everyone saved.
    void Die();

    struct State;

  private:
    TestSessionManager() = default;
    std::unique_ptr<State> state_;
};

} // namespace tavrel::test
