// halvera-devserver --port N: the embedded table over plain HTTP on 127.0.0.1 (N = 0: any free
// port). Prints "listening on http://127.0.0.1:<port>" once it accepts connections; SIGTERM or
// SIGINT stop it cleanly.

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "halvera/core/embedded_assets.hpp"
#include "halvera/core/request_handler.hpp"

namespace {

int parse_port(int argc, char** argv) {
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc{} || end != value.data() + value.size() || port < 0 || port > 65535) port = -1;
        } else {
            port = -1;
            break;
        }
    }
    return port;
}

// The request target as sent, without query or fragment: the handler does its own decoding.
std::string_view request_path(const httplib::Request& request) {
    std::string_view target = request.target.empty() ? std::string_view(request.path) : request.target;
    if (const auto end = target.find_first_of("?#"); end != std::string_view::npos) target = target.substr(0, end);
    return target;
}

} // namespace

int main(int argc, char** argv) {
    const int port = parse_port(argc, argv);
    if (port < 0) {
        std::cerr << "usage: halvera-devserver --port N   (N = 0 picks a free port)\n";
        return 2;
    }

    // Signals are taken by one thread through sigwait, so the server can be stopped from
    // ordinary code rather than from a signal handler. Block them before any thread starts.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    const halvera::request_handler handler(halvera::embedded_asset_table());
    httplib::Server server;
    // Debian builds httplib with response compression, which it applies whenever the browser offers
    // to accept it. The window gets the expanded bytes, so the pages here must too; compressing
    // every response afresh would also cost more than half a second for a large script. The
    // request object is httplib's own, only handed out as const.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        halvera::result<halvera::served_asset> served = handler.serve(request_path(request));
        if (!served) {
            response.status = 404;
            response.set_content(served.error().message, "text/plain; charset=utf-8");
            return;
        }
        response.status = served->status;
        if (served->content_security_policy) {
            response.set_header("Content-Security-Policy", *served->content_security_policy);
        }
        response.set_content(std::move(served->body), served->content_type);
    });

    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        bound = -1;
    }
    if (bound <= 0) {
        std::cerr << "halvera-devserver: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }

    std::atomic<bool> listen_ended{false};
    std::thread stopper([&server, &listen_ended, stop_signals] {
        int received = 0;
        sigwait(&stop_signals, &received);
        // The signal may come before the accept loop has started (even before the line below is
        // printed), and a stop() made then is forgotten by the loop: wait for it to run.
        while (!server.is_running() && !listen_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });

    std::printf("listening on http://127.0.0.1:%d\n", bound);
    std::fflush(stdout);

    const bool listened = server.listen_after_bind();
    listen_ended = true;
    // When the server ended on its own, wake the stopper with the signal it waits for.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return listened ? 0 : 1;
}
