// halvera-chat-service: the local chat service of Halvera One.
#include "config.hpp"
#include "log.hpp"
#include "service.hpp"

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <algorithm>
#include <pthread.h>
#include <sys/resource.h>
#include <string>
#include <thread>

namespace {

using namespace halvera::chat;

// An empty optional means the flag was not given, which lets main fall back to the configuration
// or a default. For a flag given twice the last value wins, except that origins accumulate.
struct flags {
    std::optional<int> port;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> script;
    std::vector<std::string> origins;
};

const char* k_usage = "usage: halvera-chat-service [--port N] [--data-dir DIR] [--config FILE]\n"
                      "                            [--allow-origin ORIGIN]... [--script FILE]\n"
                      "  --port N               port on 127.0.0.1 (0: any free port); default 47821\n"
                      "  --data-dir DIR         where the certificate and the local model choice are kept\n"
                      "  --config FILE          configuration file; default ~/.config/halvera-one/chat-service.json\n"
                      "  --allow-origin ORIGIN  also answer pages of this origin (besides halvera://app)\n"
                      "  --script FILE          answer chat requests from a test script instead of a model\n";

// Reads strict name and value pairs, so "--port=80" is not understood. Returns nullopt once the
// problem has been printed, leaving main only the exit status to choose.
std::optional<flags> read_flags(int argc, char** argv) {
    flags f;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(k_usage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "halvera-chat-service: %s needs a value\n%s", log_value(name).c_str(), k_usage);
            return std::nullopt;
        }
        std::string value = argv[++i];
        if (name == "--port") {
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            // The empty test is needed because strtol turns "" into 0 with end on the terminator,
            // which would pass as port 0. "80x" fails on the leftover "x", and a number too big
            // for long is clamped by strtol and so fails the range check.
            if (value.empty() || *end != '\0' || n < 0 || n > 65535) {
                std::fprintf(stderr, "halvera-chat-service: --port takes a number from 0 to 65535\n");
                return std::nullopt;
            }
            f.port = static_cast<int>(n);
        } else if (name == "--data-dir") {
            f.data_dir = value;
        } else if (name == "--config") {
            f.config = value;
        } else if (name == "--allow-origin") {
            f.origins.push_back(value);
        } else if (name == "--script") {
            f.script = value;
        } else {
            std::fprintf(stderr, "halvera-chat-service: unknown flag %s\n%s", log_value(name).c_str(), k_usage);
            return std::nullopt;
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    auto f = read_flags(argc, argv);
    // Status 2 marks a bad command line; failures in configuration, setup or binding return 1.
    if (!f) return 2;

    // Replies run on many short-lived workers; a few shared allocator pools keep memory from
    // scattering over one pool per worker and staying there after a burst.
    ::mallopt(M_ARENA_MAX, 2);
    // Every streaming reply holds two sockets; the usual soft limit of 1024 descriptors would cap
    // the service far below what the machine allows.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. A hard limit
        // of 4096 gives 4096, and one of 1048576 gives 65536. If the call fails, the service
        // carries on with the old limit.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // A client that disconnects mid-reply must cost a failed write, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGHUP);
    // Blocked before the threads below are started, because a new thread inherits the mask. No
    // thread is then killed by these signals, and they stay pending until sigwait in the stopper
    // takes them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto env = process_environment();
    auto config_path = f->config.value_or(default_config_path(env));
    // The second argument tells load_config whether the path was named on the command line or is
    // the default.
    auto config = load_config(config_path, f->config.has_value(), env);
    if (!config) {
        std::fprintf(stderr, "halvera-chat-service: %s\n", log_value(config.error().message, 4000).c_str());
        return 1;
    }
    for (const auto& warning : config->warnings) log_line("warning: " + log_value(warning, 4000));
    // Origins from the command line add to the configured ones and do not replace them.
    for (auto& origin : f->origins) config->allowed_origins.push_back(origin);
    // Read before config is moved into the service below.
    int port = f->port.value_or(config->port);

    service_options options{f->data_dir.value_or(default_data_dir(env)), f->script};
    auto service = chat_service::create(std::move(*config), options);
    if (!service) {
        std::fprintf(stderr, "halvera-chat-service: %s\n", log_value(service.error().message, 4000).c_str());
        return 1;
    }
    auto bound = (*service)->bind(port);
    if (!bound) {
        std::fprintf(stderr, "halvera-chat-service: %s\n", bound.error().message.c_str());
        return 1;
    }
    if ((*service)->tls().created) {
        std::fprintf(stderr, "[chat-service] made a new certificate for 127.0.0.1 at %s\n",
                     (*service)->tls().certificate.c_str());
    }
    // Prints the port that bind returned, not the one asked for, since port 0 leaves the choice to
    // the system.
    std::printf("listening on https://127.0.0.1:%d\n", *bound);
    // Standard output is buffered when it is a pipe, so without the flush a parent process would
    // not see this line while run() blocks.
    std::fflush(stdout);

    // Waits for a stop signal on an ordinary thread, where stop() may take locks or allocate,
    // which a signal handler may not. It borrows locals of main, so it has to be joined before
    // they go.
    std::thread stopper([&stop_signals, &service] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        (*service)->stop();
    });
    (*service)->run();
    // run() also returns when listening fails; the stopper is released the same way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // If a signal already ended the wait, the extra SIGTERM does no harm: the thread's handle
    // stays valid until this join.
    stopper.join();
    return 0;
}
