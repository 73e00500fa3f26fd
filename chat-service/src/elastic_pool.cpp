/*
 * Runs queued jobs on threads that are started on demand and retired after sitting idle. A queued
 * job either wakes a waiting worker or starts a new one, up to the maximum. A worker that leaves
 * moves its record to the finished list, and a separate reaper thread joins it and unmaps its
 * stack, since a thread cannot free the stack it runs on. One mutex guards the queue, both worker
 * lists, the idle count and the stop flags.
 */
#include "elastic_pool.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace halvera::chat {

namespace {
std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
} // namespace

elastic_pool::elastic_pool(std::size_t max_workers, std::size_t kept_workers, std::chrono::milliseconds idle_limit)
    : m_max_workers(max_workers), m_kept_workers(kept_workers), m_idle_limit(idle_limit), m_reaper([this] { reap(); }) {
}

elastic_pool::~elastic_pool() { shutdown(); }

void* elastic_pool::start(void* self) {
    auto* w = static_cast<worker*>(self);
    w->pool->work(w->id);
    return nullptr;
}

// The idle count is compared with the whole queue, not just this job: with two idle workers, a
// second queued job starts no thread but a third does.
void elastic_pool::enqueue(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(fn));
    // A job beyond the last worker waits for one to come free, as in a fixed pool.
    if (m_idle >= m_jobs.size() || m_workers.size() >= m_max_workers) {
        m_wake.notify_one();
        return;
    }
    auto w = std::make_unique<worker>();
    w->id = m_next_id++;
    w->pool = this;
    // A guard page below the stack turns an overflow into a crash instead of silent damage.
    auto guard = page_size();
    void* region =
        ::mmap(nullptr, k_stack_bytes + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (region == MAP_FAILED) {
        m_wake.notify_one();
        return;
    }
    ::mprotect(region, guard, PROT_NONE);
    w->stack = region;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, static_cast<char*>(region) + guard, k_stack_bytes);
    // The new thread blocks on m_mutex in work() until this call returns, so its record is in
    // m_workers before it can look itself up.
    int created = pthread_create(&w->thread, &attr, &elastic_pool::start, w.get());
    pthread_attr_destroy(&attr);
    if (created != 0) {
        ::munmap(region, k_stack_bytes + guard);
    } else {
        m_workers.emplace(w->id, std::move(w));
    }
    m_wake.notify_one();
}

void elastic_pool::shutdown() {
    std::unique_lock lock(m_mutex);
    if (m_reaper_stopping) return;
    m_stopping = true;
    m_wake.notify_all();
    auto workers = std::move(m_workers);
    m_workers.clear();
    lock.unlock();
    // Joined without the lock, because workers need it to drain the queue and leave. The reaper
    // stops only afterwards.
    for (auto& [_, w] : workers) join(*w);
    lock.lock();
    m_reaper_stopping = true;
    m_reap.notify_all();
    lock.unlock();
    m_reaper.join();
}

void elastic_pool::reap() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_reap.wait(lock, [this] { return m_reaper_stopping || !m_finished.empty(); });
        auto finished = std::move(m_finished);
        m_finished.clear();
        lock.unlock();
        for (auto& w : finished) join(*w);
        if (!finished.empty()) ::malloc_trim(0); // what the leaving workers' replies allocated is free
        lock.lock();
        if (m_reaper_stopping && m_finished.empty()) return;
    }
}

void elastic_pool::join(worker& w) {
    pthread_join(w.thread, nullptr);
    ::munmap(w.stack, k_stack_bytes + page_size());
}

void elastic_pool::work(std::size_t id) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        // False means the idle limit passed with no job and no stop.
        bool woke = m_wake.wait_for(lock, m_idle_limit, [this] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        if (!m_jobs.empty()) {
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (m_stopping) return;
        // Each departure shrinks m_workers under the lock, so with four kept and six idle, two
        // leave and the rest wait again.
        if (!woke && m_workers.size() > m_kept_workers) break;
    }
    // Hands its own record to the reaper; nothing of the pool is touched after the unlock.
    auto self = m_workers.find(id);
    if (self != m_workers.end()) {
        m_finished.push_back(std::move(self->second));
        m_workers.erase(self);
    }
    m_reap.notify_one();
}

} // namespace halvera::chat
