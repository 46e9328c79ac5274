/*
 * A small XSMP session manager built on SMlib and ICElib. Start sets up SMlib with NewClient as
 * the hook for each new connection, listens on every transport ICE offers, joins their network ids
 * into the SESSION_MANAGER address and starts a thread running Serve. That thread polls the
 * listeners and the open client connection under State::lock and accepts a new connection only
 * while none is open. Its messages go to the callbacks, which record registration and finished
 * saves in State. The test thread takes the same lock to send SaveYourself or Die, and waits on
 * those counters through WaitUntil.
 */
#include "tests/support/session_manager.h"
#include "tests/support/eventually.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace tavrel::test {

// Shared by the server thread and the test thread; connection and client are null while no program
// is connected, and savesDone also counts the first save RegisterClient asks for.
struct TestSessionManager::State {
    int listenCount = 0;
    IceListenObj* listeners = nullptr;
    std::string address;
    IceConn connection = nullptr;
    SmsConn client = nullptr;
    bool registered = false;
    int savesDone = 0;
    bool lastSaveSucceeded = false;
    // Every ICE and SM call, and the fields above, are under this lock.
    std::mutex lock;
    // Atomic because Serve reads it outside the lock.
    std::atomic<bool> stop = false;
    std::thread server;
};

namespace {

// Host-based authentication that admits any host, so a program connects without ICE authentication
// data; Start installs it for SMlib and for each listener.
Bool AcceptAnyHost(char*) {
    return True;
}

// The defaults of both libraries end the process on errors of one peer.
void IgnoreIoError(IceConn) {}
void ReportError(SmsConn, Bool, int code, unsigned long, int, int, SmPointer) {
    std::fprintf(stderr, "test session manager: protocol error %d\n", code);
}

Status RegisterClient(SmsConn conn, SmPointer data, char* previousId) {
    auto* state = static_cast<TestSessionManager::State*>(data);
    // The previous id is freed unread: each program gets a fresh id rather than resuming an
    // earlier one.
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    if (id == nullptr) {
        return 0;
    }
    const Status status = SmsRegisterClientReply(conn, id);
    std::free(id);
    state->registered = true;
    // What the protocol asks of a manager for a client new to the session.
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return status;
}

void SaveYourselfDone(SmsConn, SmPointer data, Bool success) {
    auto* state = static_cast<TestSessionManager::State*>(data);
    // Every done message counts, but only the latest one's success is kept.
    ++state->savesDone;
    state->lastSaveSucceeded = success != 0;
}

void InteractRequest(SmsConn conn, SmPointer, int) {
    // Interaction is granted at once.
    SmsInteract(conn);
}
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void Phase2Request(SmsConn conn, SmPointer) {
    // Phase 2 is granted at once, as there are no other clients to wait for.
    SmsSaveYourselfPhase2(conn);
}

void CloseConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
    auto* state = static_cast<TestSessionManager::State*>(data);
    SmFreeReasons(count, reasons);
    // The ICE connection is fetched before SmsCleanUp frees conn; clearing both fields afterwards
    // lets ServeOnce poll only the listeners and accept again.
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    state->client = nullptr;
    state->connection = nullptr;
}

// Properties are only freed, since the callback owns what SMlib hands it; nothing is stored.
void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) {
    // Every property request gets an empty list.
    SmsReturnProperties(conn, 0, nullptr);
}

Status NewClient(SmsConn conn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                 char**) {
    auto* state = static_cast<TestSessionManager::State*>(data);
    // Called once per new connection; the latest connection becomes the client.
    state->client = conn;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    // All ten callbacks get the State as their data, so they run on the server thread within
    // IceProcessMessages while ServeOnce holds the lock.
    callbacks->register_client = {RegisterClient, data};
    callbacks->interact_request = {InteractRequest, data};
    callbacks->interact_done = {InteractDone, data};
    callbacks->save_yourself_request = {SaveYourselfRequest, data};
    callbacks->save_yourself_phase2_request = {Phase2Request, data};
    callbacks->save_yourself_done = {SaveYourselfDone, data};
    callbacks->close_connection = {CloseConnection, data};
    callbacks->set_properties = {SetProperties, data};
    callbacks->delete_properties = {DeleteProperties, data};
    callbacks->get_properties = {GetProperties, data};
    return 1;
}

// One round of serving the listeners and the client; the lock is held.
void ServeOnce(TestSessionManager::State& state) {
    // Listeners come first and the connection last, so fds.back() is the connection's slot
    // whenever connection is set.
    std::vector<pollfd> fds;
    for (int i = 0; i < state.listenCount; ++i) {
        fds.push_back({IceGetListenConnectionNumber(state.listeners[i]), POLLIN, 0});
    }
    if (state.connection != nullptr) {
        fds.push_back({IceConnectionNumber(state.connection), POLLIN, 0});
    }
    // A 10 ms timeout keeps each hold on the lock short.
    if (::poll(fds.data(), fds.size(), 10) <= 0) {
        return;
    }
    for (int i = 0; i < state.listenCount; ++i) {
        // A waiting listener is not accepted while a connection is open; it stays readable and is
        // served after that connection closes.
        if ((fds[static_cast<std::size_t>(i)].revents & POLLIN) != 0 &&
            state.connection == nullptr) {
            IceAcceptStatus accepted{};
            // Failed accepts leave connection null.
            state.connection = IceAcceptConnection(state.listeners[i], &accepted);
            if (accepted != IceAcceptSuccess) {
                state.connection = nullptr;
            }
            return; // its descriptor joins the next round
        }
    }
    // A hang-up also goes through IceProcessMessages, which reports it as an I/O error and leads
    // to the cleanup below.
    if (state.connection != nullptr && (fds.back().revents & (POLLIN | POLLHUP)) != 0 &&
        IceProcessMessages(state.connection, nullptr, nullptr) == IceProcessMessagesIOError) {
        if (state.client != nullptr) {
            SmsCleanUp(state.client);
            state.client = nullptr;
        }
        IceSetShutdownNegotiation(state.connection, False);
        IceCloseConnection(state.connection);
        state.connection = nullptr;
    }
}

void Serve(TestSessionManager::State& state) {
    // The sleep sits outside the lock's scope, so the lock is free between rounds.
    while (!state.stop) {
        {
            const std::lock_guard<std::mutex> held(state.lock);
            ServeOnce(state);
        }
        // Lets the test's own calls take the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The server thread changes the state under its lock.
bool WaitUntil(TestSessionManager::State& state, int milliseconds,
               const std::function<bool()>& condition) {
    return Eventually(
        [&] {
            // The condition is checked under the lock on every try.
            const std::lock_guard<std::mutex> held(state.lock);
            return condition();
        },
        milliseconds);
}

} // namespace

std::unique_ptr<TestSessionManager> TestSessionManager::Start() {
    std::unique_ptr<TestSessionManager> manager(new TestSessionManager());
    manager->state_ = std::make_unique<State>();
    State& state = *manager->state_;
    // The handlers are process-wide and installed before SmsInitialize.
    IceSetIOErrorHandler(IgnoreIoError);
    SmsSetErrorHandler(ReportError);
    char error[256] = {};
    if (SmsInitialize("tavrel-tests", "1", NewClient, &state, AcceptAnyHost, sizeof error, error) ==
        0) {
        std::fprintf(stderr, "test session manager: %s\n", error);
        // Returning here destroys the manager with no thread and no listeners, so the destructor's
        // checks skip them.
        return nullptr;
    }
    if (IceListenForConnections(&state.listenCount, &state.listeners, sizeof error, error) == 0) {
        std::fprintf(stderr, "test session manager: cannot listen: %s\n", error);
        return nullptr;
    }
    for (int i = 0; i < state.listenCount; ++i) {
        IceSetHostBasedAuthProc(state.listeners[i], AcceptAnyHost);
    }
    // The network ids of all listeners, joined by ICE; an empty address when it returns null.
    char* ids = IceComposeNetworkIdList(state.listenCount, state.listeners);
    state.address = ids != nullptr ? ids : "";
    std::free(ids);
    state.server = std::thread(Serve, std::ref(state));
    return manager;
}

TestSessionManager::~TestSessionManager() {
    // The thread is joined first, so nothing else touches ICE while the client, the connection and
    // the listeners are released.
    if (state_->server.joinable()) {
        state_->stop = true;
        state_->server.join();
    }
    if (state_->client != nullptr) {
        SmsCleanUp(state_->client);
    }
    if (state_->connection != nullptr) {
        IceSetShutdownNegotiation(state_->connection, False);
        IceCloseConnection(state_->connection);
    }
    if (state_->listeners != nullptr) {
        IceFreeListenObjs(state_->listenCount, state_->listeners);
    }
}

std::string TestSessionManager::environment() const {
    return "SESSION_MANAGER=" + state_->address;
}

bool TestSessionManager::WaitForClient(int milliseconds) {
    State& state = *state_;
    // savesDone reaching 1 means the first save asked for in RegisterClient is done.
    return WaitUntil(state, milliseconds,
                     [&state] { return state.registered && state.savesDone >= 1; });
}

bool TestSessionManager::SaveForLogout(int milliseconds) {
    State& state = *state_;
    int before = 0;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        if (state.client == nullptr) {
            return false;
        }
        // The count is taken under the same lock that sends the request, so no done message can
        // slip in between and be counted as this save.
        before = state.savesDone;
        // A global save with shutdown, no interaction, not fast.
        SmsSaveYourself(state.client, SmSaveBoth, True, SmInteractStyleNone, False);
        // IceFlush sends the request now instead of leaving it buffered.
        IceFlush(state.connection);
    }
    // True only when a done message newer than before arrives in time and reports success.
    return WaitUntil(state, milliseconds, [&state, before] { return state.savesDone > before; }) &&
           state.lastSaveSucceeded;
}

void TestSessionManager::Die() {
    const std::lock_guard<std::mutex> held(state_->lock);
    // Without a client this does nothing; it does not wait for the program to close its
    // connection.
    if (state_->client != nullptr) {
        SmsDie(state_->client);
        IceFlush(state_->connection);
    }
}

} // namespace tavrel::test
