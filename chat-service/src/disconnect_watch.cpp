#include "disconnect_watch.hpp"

#include <httplib.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

namespace halvera::chat {

void stream_state::abort() {
    m_gone.store(true, std::memory_order_release);
    std::lock_guard lock(m_mutex);
    // Shuts the upstream socket down under the client's own lock, which is safe while another
    // thread is blocked reading from it.
    if (m_client) m_client->stop();
}

void stream_state::attach(httplib::Client* client) {
    std::lock_guard lock(m_mutex);
    m_client = client;
}

void stream_state::detach() {
    std::lock_guard lock(m_mutex);
    m_client = nullptr;
}

disconnect_watch::disconnect_watch() {
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    m_thread = std::thread([this] { run(); });
}

disconnect_watch::~disconnect_watch() {
    m_stopping = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_wake);
    ::close(m_epoll);
}

disconnect_watch::registration::registration(disconnect_watch& watch, int fd, std::shared_ptr<stream_state> state)
    : m_watch(watch) {
    if (watch.m_aborting) state->abort();
    if (fd < 0) return;
    std::lock_guard lock(watch.m_mutex);
    m_id = watch.m_next_id++;
    watch.m_entries.emplace(m_id, entry{fd, std::move(state)});
    epoll_event ev{};
    // Only the hang-up matters: a client reading a reply sends nothing until it has it all.
    ev.events = EPOLLRDHUP;
    ev.data.u64 = m_id;
    ::epoll_ctl(watch.m_epoll, EPOLL_CTL_ADD, fd, &ev);
}

disconnect_watch::registration::~registration() {
    if (m_id == 0) return;
    std::lock_guard lock(m_watch.m_mutex);
    auto found = m_watch.m_entries.find(m_id);
    if (found == m_watch.m_entries.end()) return;
    if (!found->second.hung_up) ::epoll_ctl(m_watch.m_epoll, EPOLL_CTL_DEL, found->second.fd, nullptr);
    m_watch.m_entries.erase(found);
}

void disconnect_watch::abort_all() {
    m_aborting = true;
    std::lock_guard lock(m_mutex);
    for (auto& [_, e] : m_entries) {
        if (!e.hung_up) ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, e.fd, nullptr);
        e.hung_up = true;
    }
}

void disconnect_watch::run() {
    std::vector<epoll_event> events(64);
    std::vector<std::shared_ptr<stream_state>> to_abort;
    while (!m_stopping) {
        int n = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 100);
        {
            std::lock_guard lock(m_mutex);
            for (int i = 0; i < n; ++i) {
                auto id = events[static_cast<std::size_t>(i)].data.u64;
                if (id == 0) continue;
                auto found = m_entries.find(id);
                if (found == m_entries.end() || found->second.hung_up) continue;
                found->second.hung_up = true;
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, found->second.fd, nullptr);
            }
            // An upstream request that had not yet connected when its client left is cut on a later
            // round, once it has a socket to shut.
            for (auto& [_, e] : m_entries) {
                if (e.hung_up) to_abort.push_back(e.state);
            }
        }
        for (auto& state : to_abort) state->abort();
        to_abort.clear();
    }
}

} // namespace halvera::chat
