/*
 * Tracks TLS connections through OpenSSL's callbacks and shuts down those that overstay. The start
 * of a handshake admits a connection: an entry goes into the map and a link to it into the TLS
 * object. The serving side then moves the entry between phases, and freeing the object releases
 * it. A watcher thread scans the map meanwhile, so m_mutex guards the entries. The gate must
 * outlive its connections, whose links point back to it.
 */
#include "connection_gate.hpp"

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace halvera::chat {
namespace {

using clock_type = std::chrono::steady_clock;

// What a connection's TLS object carries: its gate and its entry there.
struct link {
    connection_gate* gate;
    std::uint64_t id;
};

int context_index() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

} // namespace

// Stays outside the unnamed namespace: the class befriends this name in halvera::chat, and a type
// in there would be a different one without access.
struct gate_callbacks {
    static int connection_index() {
        static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &on_free);
        return index;
    }

    static void on_info(const SSL* ssl, int where, int) {
        // The first thing the library does with a new connection is to start its handshake.
        if ((where & SSL_CB_HANDSHAKE_START) == 0) return;
        auto* gate = static_cast<connection_gate*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), context_index()));
        auto* mutable_ssl = const_cast<SSL*>(ssl);
        // A connection can start a handshake more than once; the link already set keeps it from
        // being admitted twice.
        if (!gate || SSL_get_ex_data(mutable_ssl, connection_index())) return;
        gate->admit(mutable_ssl);
    }

    // The library frees a connection's TLS object before it closes the socket.
    static void on_free(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
        auto* l = static_cast<link*>(ptr);
        if (!l) return;
        l->gate->release(l->id);
        delete l;
    }

    static const link* link_of(const SSL* ssl) {
        return ssl ? static_cast<const link*>(SSL_get_ex_data(ssl, connection_index())) : nullptr;
    }
};

// The thread starts at once and uses the other members, so m_watcher must remain the last one
// declared.
connection_gate::connection_gate(gate_limits limits) : m_limits(limits), m_watcher([this] { run(); }) {}

connection_gate::~connection_gate() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watcher.join();
    // Closed only after the join, when the watcher can no longer shut down these descriptors.
    for (auto& [_, e] : m_entries) ::close(e.fd);
}

void connection_gate::watch(SSL_CTX* context) {
    SSL_CTX_set_ex_data(context, context_index(), this);
    SSL_CTX_set_info_callback(context, &gate_callbacks::on_info);
}

void connection_gate::admit(SSL* ssl) {
    // A descriptor of the gate's own for the same socket: the library closes its descriptor when
    // it pleases, and the number may then be given to another connection.
    int fd = ::fcntl(SSL_get_fd(ssl), F_DUPFD_CLOEXEC, 0);
    // Without a descriptor the connection goes on unwatched: it gets no link, so move_to returns
    // early for it.
    if (fd < 0) return;
    auto now = clock_type::now();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_next_id++;
        m_entries.emplace(id, entry{fd, phase::head, now, now + m_limits.request, false});
    }
    SSL_set_ex_data(ssl, gate_callbacks::connection_index(), new link{this, id});
}

// Closing under the lock keeps the watcher from shutting down a number that has already been given
// to another socket.
void connection_gate::release(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    ::close(found->second.fd);
    m_entries.erase(found);
}

void connection_gate::move_to(const SSL* ssl, phase at, std::chrono::milliseconds allowed) {
    const auto* l = gate_callbacks::link_of(ssl);
    if (!l) return;
    auto now = clock_type::now();
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(l->id);
    if (found == m_entries.end()) return;
    found->second.at = at;
    found->second.since = now;
    found->second.deadline = now + allowed;
}

void connection_gate::head_read(const SSL* ssl, bool body_follows) {
    move_to(ssl, body_follows ? phase::body : phase::serving, m_limits.request);
}

void connection_gate::request_read(const SSL* ssl) { move_to(ssl, phase::serving, m_limits.request); }

// The next head may come after the idle time and still gets its full allowance: 30 s plus 10 s
// with the default limits.
void connection_gate::reply_sent(const SSL* ssl) { move_to(ssl, phase::head, m_limits.keep_alive + m_limits.request); }

void connection_gate::cut(entry& e) {
    // The worker's blocked read returns at once, and the library ends the connection.
    ::shutdown(e.fd, SHUT_RDWR);
    e.cut = true;
}

// Wakes about every 50 ms, so a deadline can be overrun by roughly that much. The pointers in
// `waiting` hold because the lock is released only during the wait, and the list is rebuilt after
// it.
void connection_gate::run() {
    std::unique_lock lock(m_mutex);
    std::vector<entry*> waiting;
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(50));
        auto now = clock_type::now();
        waiting.clear();
        for (auto& [_, e] : m_entries) {
            if (e.cut || e.at == phase::serving) continue;
            if (now >= e.deadline)
                cut(e);
            else
                waiting.push_back(&e);
        }
        if (waiting.size() <= m_limits.max_waiting) continue;
        // Counted before the patient ones are filtered out: with 70 waiting and a limit of 64 the
        // excess is 6, but if only 4 have waited a full second, only those 4 are cut.
        auto excess = waiting.size() - m_limits.max_waiting;
        std::erase_if(waiting, [&](const entry* e) { return now - e->since < m_limits.patience; });
        std::sort(waiting.begin(), waiting.end(), [](const entry* a, const entry* b) { return a->since < b->since; });
        for (std::size_t i = 0; i < std::min(excess, waiting.size()); ++i) cut(*waiting[i]);
    }
}

} // namespace halvera::chat
