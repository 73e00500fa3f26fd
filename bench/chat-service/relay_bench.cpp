// Relay overhead: how long a chunk takes from the upstream to the client, straight from the test
// upstream and through the chat service, and how fast one stream can go either way.
#include "service_process.hpp"
#include "sse.hpp"
#include "test_upstream.hpp"
#include "upstream.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace halvera::chat;
using namespace halvera::chat::testing;
using json = nlohmann::json;

namespace {

// The handler that stamps a chunk and the client that receives it run in this same process, so
// both read one clock and their difference is a true interval. The steady clock does not jump when
// the system time is set.
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each chunk carries the moment it left the upstream, padded to the size of a typical delta.
test_upstream::handler timed_chunks(int count, std::chrono::microseconds gap, std::size_t pad) {
    return [=](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [=](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < count; ++i) {
                // The stamp comes first and the padding is spaces, so that a number parse of the
                // text stops right after the stamp.
                auto chunk = completion_chunk(std::to_string(now_ns()) + std::string(pad, ' '));
                if (!sink.write(chunk.data(), chunk.size())) return false;
                // A gap of zero skips the sleep altogether, which gives the back-to-back stream of
                // the throughput run.
                if (gap.count() > 0) std::this_thread::sleep_for(gap);
            }
            std::string tail = "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n";
            sink.write(tail.data(), tail.size());
            sink.done();
            return true;
        });
    };
}

// One latency is kept per frame that carries text, not per upstream chunk, so a relayed run with
// merged deltas has fewer entries than chunks sent.
struct run_result {
    std::vector<double> latencies_us;
    std::size_t text_bytes = 0;
    std::size_t frames = 0;
    double seconds = 0;
};

// Reads a stream of events, timing every text that carries a send time.
template <typename Client>
run_result read_stream(Client& client, const std::string& path, const std::string& body, bool service_frames) {
    run_result out;
    // The reader and the completion state live outside the receiver because one network read may
    // end in the middle of an event; what is left over has to survive until the next call.
    upstream_event_reader reader;
    completion_state state;
    auto started = now_ns();
    httplib::Request req;
    req.method = "POST";
    req.path = path;
    req.headers = {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}};
    req.body = body;
    // A receiver gets the body piece by piece as it arrives. Waiting for the full response would
    // give every chunk the same late arrival time.
    req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
        // Taken before any parsing, so the client's own JSON work is not counted as latency.
        // Events that came in the same read share this one time.
        auto arrived = now_ns();
        reader.feed(std::string_view(data, n), [&](std::string_view event) {
            std::string text;
            if (service_frames) {
                // Parsing without exceptions turns bad JSON into a discarded value. That is no
                // object, so the text stays empty and the event is skipped below.
                auto frame = json::parse(event, nullptr, false);
                if (frame.is_object() && frame.contains("text")) text = frame["text"];
            } else {
                read_completion_event(event, state, text);
            }
            // Events without text, such as the one with the finish reason, count neither as frames
            // nor as timings.
            if (text.empty()) return;
            ++out.frames;
            out.text_bytes += text.size();
            // Merged deltas hold several send times; the first one is the oldest chunk in the frame.
            char* end = nullptr;
            long long sent = std::strtoll(text.c_str(), &end, 10);
            // An unmoved end pointer means the text did not start with a number. Otherwise
            // nanoseconds become microseconds: sent at 5000000 and arrived at 5180000 gives 180.
            if (end != text.c_str() && sent > 0)
                out.latencies_us.push_back(static_cast<double>(arrived - sent) / 1000.0);
        });
        return true;
    };
    (void)client.send(req);
    // Covers the whole exchange, from sending the request to the end of the stream, not only the
    // time between first and last chunk.
    out.seconds = static_cast<double>(now_ns() - started) / 1e9;
    return out;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    int chunks = argc > 1 ? std::atoi(argv[1]) : 3000;
    int burst = argc > 2 ? std::atoi(argv[2]) : 200000;
    temp_dir dir;
    test_upstream upstream;
    service_setup setup;
    setup.config = {{"upstreams", {{"eden", {{"baseUrl", upstream.base_url()}, {"key", "sk-bench"}}}}}};
    service_process service(dir.path(), setup);
    auto via = service.client();
    httplib::Client direct(upstream.base_url());
    direct.set_tcp_nodelay(true);
    direct.set_read_timeout(60, 0);
    via->set_tcp_nodelay(true);
    via->set_read_timeout(60, 0);
    // The two paths need different bodies: the service takes its own chat request, while the
    // direct client speaks the upstream's completion format.
    const std::string chat = chat_body("bench").dump();
    const std::string completion = R"({"model":"m","stream":true,"messages":[{"role":"user","content":"bench"}]})";

    // Latency: chunks 2 ms apart, so that each one travels alone.
    upstream.answer(timed_chunks(200, std::chrono::microseconds(2000), 24));
    (void)read_stream(direct, "/v3/chat/completions", completion, false);
    (void)read_stream(*via, "/api/chat", chat, true);
    // Rounds alternate between the two paths, so that a busy moment of the machine shows in one
    // round rather than in one path.
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    // The two runs of 200 chunks before this only warm up both paths, and their results are
    // dropped. At 2 ms between chunks, 3000 chunks make each measured run last at least 6 s.
    upstream.answer(timed_chunks(chunks, std::chrono::microseconds(2000), 24));
    std::printf("## Relay latency per chunk (%d chunks per run, 2 ms apart)\n\n", chunks);
    std::printf("| round | path | chunks timed | p50 µs | p90 µs | p99 µs | max µs |\n|---|---|---|---|---|---|---|\n");
    std::vector<std::string> added;
    for (int round = 1; round <= rounds; ++round) {
        auto straight = read_stream(direct, "/v3/chat/completions", completion, false);
        auto relayed = read_stream(*via, "/api/chat", chat, true);
        // The pairs hold pointers, so the latency vectors are not copied into the list.
        for (auto [name, r] : {std::pair{"upstream → client directly (HTTP)", &straight},
                               std::pair{"upstream → chat service → client (HTTPS)", &relayed}}) {
            std::printf("| %d | %s | %zu | %.0f | %.0f | %.0f | %.0f |\n", round, name, r->latencies_us.size(),
                        percentile(r->latencies_us, 0.5), percentile(r->latencies_us, 0.9),
                        percentile(r->latencies_us, 0.99), percentile(r->latencies_us, 1.0));
        }
        char line[160];
        // This is the difference between two percentiles of separate runs, not a percentile of
        // differences: a direct p50 of 90 and a relayed p50 of 210 print as 120. Noise can make it
        // negative.
        std::snprintf(line, sizeof line, "round %d: p50 %.0f µs, p90 %.0f µs, p99 %.0f µs", round,
                      percentile(relayed.latencies_us, 0.5) - percentile(straight.latencies_us, 0.5),
                      percentile(relayed.latencies_us, 0.9) - percentile(straight.latencies_us, 0.9),
                      percentile(relayed.latencies_us, 0.99) - percentile(straight.latencies_us, 0.99));
        // Stored as a string of its own, because the buffer is gone after this round.
        added.push_back(line);
    }
    std::printf("\nAdded by the relay per chunk:\n\n");
    for (const auto& line : added) std::printf("- %s\n", line.c_str());
    std::printf("\n");

    // Throughput: one stream of chunks sent back to back.
    upstream.answer(timed_chunks(burst, std::chrono::microseconds(0), 16));
    auto fast_direct = read_stream(direct, "/v3/chat/completions", completion, false);
    auto fast_relay = read_stream(*via, "/api/chat", chat, true);
    std::printf("## Throughput of one stream (%d upstream chunks back to back)\n\n", burst);
    std::printf("| path | seconds | upstream chunks/s | text MB/s | frames at the client |\n|---|---|---|---|---|\n");
    for (auto [name, r] : {std::pair{"directly", &fast_direct}, std::pair{"through the chat service", &fast_relay}}) {
        // The rate is based on chunks the upstream sent, not on frames received: 200000 chunks in
        // 0.5 s are 400000 per second on either path. A frame count below the chunk count shows
        // how far deltas were merged on the way. The text volume includes stamps and padding, in
        // units of a million bytes.
        std::printf("| %s | %.2f | %.0f | %.1f | %zu |\n", name, r->seconds, burst / r->seconds,
                    static_cast<double>(r->text_bytes) / 1e6 / r->seconds, r->frames);
    }
    return 0;
}
