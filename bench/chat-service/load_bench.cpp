// Load: many replies streaming at once through one chat service for a while, counting streams
// that fail and following the service's memory before, during and after.
#include "service_process.hpp"
#include "test_upstream.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace halvera::chat::testing;
using json = nlohmann::json;

namespace {

struct process_figures {
    long rss_kib = 0;
    long threads = 0;
};

// The status file is read word by word. A line such as "VmRSS: 20480 kB" matches on its label, the
// number goes into rss_kib, and the unit is passed over as one more word that matches nothing. If
// the file can't be opened, as after the process has ended, both figures stay 0.
process_figures read_figures(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    process_figures f;
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> f.rss_kib;
        else if (key == "Threads:")
            status >> f.threads;
    }
    return f;
}

int service_pid(int port) {
    // The process whose listening socket is that port: found through /proc/net/tcp's inode.
    char hex[8];
    // The kernel's table writes ports as four upper-case hex digits, so port 8443 is searched for
    // as "20FB".
    std::snprintf(hex, sizeof hex, "%04X", port);
    std::ifstream tcp("/proc/net/tcp");
    std::string line, inode;
    while (std::getline(tcp, line)) {
        // A listening socket has no peer, so its remote address is all zeros, and 0A is the
        // listening state. Matching the port together with what follows it keeps out connections
        // that merely have this port at one end.
        if (line.find(std::string(":") + hex + " 00000000:0000 0A") != std::string::npos) {
            std::istringstream fields(line);
            std::string f;
            // The inode is the tenth field of a row. Each field read overwrites the one before, so
            // the last one read is what stays.
            for (int i = 0; i < 10 && fields >> f; ++i) inode = f;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        auto name = entry.path().filename().string();
        // Process folders have purely numeric names; this also makes the later stoi safe to call
        // on the name.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        // With the error code, a folder of descriptors that can't be opened, such as another
        // user's, gives an empty loop instead of an exception.
        for (const auto& fd : std::filesystem::directory_iterator(entry.path() / "fd", ec)) {
            // A descriptor may be closed between listing and reading. The link then reads as an
            // empty path, which matches no socket.
            auto target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (target == "socket:[" + inode + "]") return std::stoi(name);
        }
    }
    // With -1, read_figures looks for a folder that does not exist under /proc, so the memory and
    // thread columns show 0 while the stream counts still hold.
    return -1;
}

} // namespace

// A reply of `chunks` words, one every `gap`, then its end.
test_upstream::handler long_reply(int chunks, std::chrono::milliseconds gap) {
    // Both values are captured by copy, here and in the provider, because the handler runs long
    // after long_reply has returned.
    return [chunks, gap](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [chunks, gap](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < chunks; ++i) {
                auto chunk = completion_chunk("word" + std::to_string(i) + " ");
                // A failed write means the receiver has gone; returning false ends this reply
                // early instead of sleeping through the remaining words.
                if (!sink.write(chunk.data(), chunk.size())) return false;
                std::this_thread::sleep_for(gap);
            }
            std::string tail = "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n";
            sink.write(tail.data(), tail.size());
            sink.done();
            return true;
        });
    };
}

int main(int argc, char** argv) {
    int streams = argc > 1 ? std::atoi(argv[1]) : 200;
    int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    // The default limit stays at least 8 above the load: 200 streams give max(256, 208) = 256, and
    // 300 give 308. A third argument below the stream count tests the limit itself.
    int max_streams = argc > 3 ? std::atoi(argv[3]) : std::max(256, streams + 8);
    const auto gap = std::chrono::milliseconds(200);
    // The duration sets the number of words: 60 s at one word every 200 ms makes 60000 / 200 = 300
    // chunks.
    int chunks = static_cast<int>(seconds * 1000 / gap.count());

    temp_dir dir;
    test_upstream upstream(static_cast<std::size_t>(streams) * 2 + 64);
    service_setup setup;
    setup.config = {{"upstreams", {{"eden", {{"baseUrl", upstream.base_url()}, {"key", "sk-load"}}}}},
                    {"limits", {{"maxStreams", max_streams}}}};
    service_process service(dir.path(), setup);
    int pid = service_pid(service.port());

    // A few replies first, so that the start level holds what any first reply sets up.
    upstream.answer(long_reply(3, std::chrono::milliseconds(0)));
    for (int i = 0; i < 3; ++i) {
        auto warm = service.client();
        (void)post_chat(*warm, chat_body("warm up"));
    }
    // The long reply must be in place before the clients start. With the three-word reply still
    // set, a longer run would count its streams as failed, since their last word would be missing.
    upstream.answer(long_reply(chunks, gap));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto before = read_figures(pid);

    std::atomic<int> complete{0}, failed{0}, running{0};
    std::atomic<long> peak_rss{0}, peak_threads{0};
    std::atomic<bool> done{false};
    // Samples every 250 ms, so a shorter spike can be missed. Only this thread writes the two
    // peaks, which is why a plain compare and store is enough.
    std::thread monitor([&] {
        while (!done) {
            auto f = read_figures(pid);
            if (f.rss_kib > peak_rss) peak_rss = f.rss_kib;
            if (f.threads > peak_threads) peak_threads = f.threads;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    std::vector<std::string> failures;
    std::mutex failures_mutex;
    for (int i = 0; i < streams; ++i) {
        // The index is copied because the loop changes it while the thread runs. Everything else
        // is taken by reference, which holds because the threads are joined before those variables
        // go out of scope.
        clients.emplace_back([&, i] {
            auto client = service.client();
            // The timeout covers a silence between reads, not the whole reply, so a stream may
            // last much longer than 30 s while words keep coming.
            client->set_read_timeout(30, 0);
            ++running;
            auto reply = post_chat(*client, chat_body("stream " + std::to_string(i)));
            --running;
            // A stream counts as complete only if it ended with a "done" event and its text holds
            // the last word, "word299 " for 300 chunks. The trailing space matters: without it
            // "word29" would also be found inside "word299".
            bool ok = reply.last() && reply.last()->name == "done" &&
                      reply.text().find("word" + std::to_string(chunks - 1) + " ") != std::string::npos;
            if (ok) {
                ++complete;
            } else {
                ++failed;
                // The counters are atomic, but the vector is not, so the size check and the
                // insertion share one lock. Three examples are kept so that a mass failure does
                // not flood the report.
                std::lock_guard lock(failures_mutex);
                if (failures.size() < 3)
                    failures.push_back(reply.last() ? reply.last()->data.dump()
                                                    : "status " + std::to_string(reply.status));
            }
        });
    }
    for (auto& c : clients) c.join();
    // Measured from before the first thread was created to the end of the slowest stream, so it
    // comes out a little longer than the planned duration.
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Idle workers leave after 10 s; the after level is taken once they have.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    // The monitor runs on through the idle wait and stops only now. Joining it makes the peaks
    // final before they are printed, and a thread still joinable at its destruction would end the
    // program.
    done = true;
    monitor.join();
    auto after = read_figures(pid);

    std::printf("Service limit: %d streams at once.\n\n", max_streams);
    std::printf("| concurrent streams | held for | complete | failed | RSS before | RSS peak | RSS 12 s after | "
                "threads before / peak / after |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| %d | %.1f s | %d | %d | %.1f MiB | %.1f MiB | %.1f MiB | %ld / %ld / %ld |\n", streams, took,
                complete.load(), failed.load(), static_cast<double>(before.rss_kib) / 1024.0,
                static_cast<double>(peak_rss.load()) / 1024.0, static_cast<double>(after.rss_kib) / 1024.0,
                before.threads, peak_threads.load(), after.threads);
    for (const auto& f : failures) std::printf("\nfailure: %s\n", f.c_str());
    std::istringstream log(service.log());
    std::string line;
    int shown = 0;
    while (std::getline(log, line) && shown < 5) {
        // Picks log lines that report an outcome other than complete, at most five, to show the
        // service's side of the failures listed above.
        if (line.find("outcome=") != std::string::npos && line.find("outcome=complete") == std::string::npos) {
            std::printf("\nservice: %s\n", line.c_str());
            ++shown;
        }
    }
    // For looking at the service's memory by hand: HALVERA_BENCH_HOLD=seconds keeps it running.
    if (const char* hold = std::getenv("HALVERA_BENCH_HOLD")) {
        std::printf("\nservice pid %d held for %s s\n", pid, hold);
        // Flushed before the sleep, since output to a pipe or file is buffered and the pid would
        // otherwise appear only after the hold is over.
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(hold)));
    }
    // One failed stream is enough for a non-zero exit status, so a script can tell without reading
    // the table.
    return failed == 0 ? 0 : 1;
}
