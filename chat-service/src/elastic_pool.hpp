#pragma once
// Workers for the HTTPS server that come and go with the load: a reply holds its worker for as
// long as it streams, so a burst of replies needs many workers, and afterwards their stacks and
// buffers should go back to the system rather than wait for the next burst.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace halvera::chat {

class elastic_pool final : public httplib::TaskQueue {
public:
    elastic_pool(std::size_t max_workers, std::size_t kept_workers, std::chrono::milliseconds idle_limit);
    ~elastic_pool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Each worker runs on a stack of this size that the pool maps and unmaps itself: the C
    // library would keep the stacks of finished threads cached, and resident, for reuse.
    static constexpr std::size_t k_stack_bytes = 512 * 1024;

private:
    struct worker {
        pthread_t thread{};
        void* stack = nullptr;
        std::size_t id = 0;
        elastic_pool* pool = nullptr;
    };

    static void* start(void* self);
    void work(std::size_t id);
    void reap();
    static void join(worker& w);

    const std::size_t m_max_workers;
    const std::size_t m_kept_workers;
    const std::chrono::milliseconds m_idle_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_reap;
    std::deque<std::function<void()>> m_jobs;
    std::map<std::size_t, std::unique_ptr<worker>> m_workers;
    std::vector<std::unique_ptr<worker>> m_finished;
    std::size_t m_next_id = 0;
    std::size_t m_idle = 0;
    bool m_stopping = false;
    bool m_reaper_stopping = false;
    std::thread m_reaper; // joins leaving workers and unmaps their stacks
};

} // namespace halvera::chat
