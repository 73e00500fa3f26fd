#pragma once
// Notices at once when a client closes its connection while its reply is still being produced,
// so that the upstream request behind it is cut instead of running on unseen.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Client;
}

namespace halvera::chat {

// What one reply shares with the watch: whether its client has gone, and the upstream request
// to cut when it does.
class stream_state {
public:
    [[nodiscard]] bool gone() const { return m_gone.load(std::memory_order_acquire); }
    void abort();

    // The upstream client of this reply, while its request runs.
    void attach(httplib::Client* client);
    void detach();

private:
    std::atomic<bool> m_gone{false};
    std::mutex m_mutex;
    httplib::Client* m_client = nullptr;
};

class disconnect_watch {
public:
    disconnect_watch();
    ~disconnect_watch();
    disconnect_watch(const disconnect_watch&) = delete;
    disconnect_watch& operator=(const disconnect_watch&) = delete;

    // Keeps watching `fd` for the client's hang-up until the registration ends.
    class registration {
    public:
        registration(disconnect_watch& watch, int fd, std::shared_ptr<stream_state> state);
        ~registration();
        registration(const registration&) = delete;
        registration& operator=(const registration&) = delete;

    private:
        disconnect_watch& m_watch;
        std::uint64_t m_id = 0;
    };

    // Ends every reply still running, and every one that starts from now on (shutdown).
    void abort_all();

private:
    void run();

    struct entry {
        int fd;
        std::shared_ptr<stream_state> state;
        bool hung_up = false;
    };

    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_aborting{false};
    std::mutex m_mutex;
    std::map<std::uint64_t, entry> m_entries;
    std::uint64_t m_next_id = 1;
    std::thread m_thread;
};

} // namespace halvera::chat
