// What one request on the private origin costs: the entry document (lookup, expansion, policy
// with its hashes) and the largest script (lookup, expansion), with the parts measured alone.

#include <benchmark/benchmark.h>

#include <string>

#include "halvera/core/content_security_policy.hpp"
#include "halvera/core/embedded_assets.hpp"
#include "halvera/core/request_handler.hpp"

namespace {

// Size means the expanded size, not the stored one. On a tie the earlier entry stays, an empty
// suffix matches every entry, and null comes back when nothing matches. The pointer refers into
// the table itself, so nothing has to be freed.
const halvera::asset_entry* largest(std::string_view suffix) {
    const halvera::asset_entry* found = nullptr;
    for (const halvera::asset_entry& entry : halvera::embedded_asset_table().entries) {
        if (!entry.key.ends_with(suffix)) continue;
        if (found == nullptr || entry.expanded_size > found->expanded_size) found = &entry;
    }
    return found;
}

// The handler is built before the loop, so its construction is not part of the figure; one
// iteration is one complete serve call.
void serve(benchmark::State& state, std::string_view path) {
    const halvera::request_handler handler(halvera::embedded_asset_table());
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto served = handler.serve(path);
        // A path that can't be served ends the benchmark with an error, so a quick refusal never
        // passes for a fast result.
        if (!served) {
            state.SkipWithError("not served");
            return;
        }
        bytes = served->body.size();
        benchmark::DoNotOptimize(served);
    }
    // The library wants the total over all iterations: 1000 iterations of a 50000-byte body are 50
    // million bytes, from which it derives bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetLabel(std::string(path) + ", " + std::to_string(bytes) + " bytes");
}

void serve_entry_document(benchmark::State& state) { serve(state, "/"); }

void serve_largest_script(benchmark::State& state) {
    const halvera::asset_entry* script = largest(".js");
    if (script == nullptr) {
        state.SkipWithError("the client build has no script");
        return;
    }
    serve(state, script->key);
}

void serve_largest_asset(benchmark::State& state) { serve(state, largest("")->key); }

void lookup_only(benchmark::State& state) {
    const halvera::asset_table& table = halvera::embedded_asset_table();
    for (auto _ : state) benchmark::DoNotOptimize(table.find("/index.html"));
}

// The entry is looked up once outside the loop, leaving expansion as the only work measured.
void entry_document_expansion_only(benchmark::State& state) {
    const halvera::asset_entry* entry = halvera::embedded_asset_table().find("/index.html");
    for (auto _ : state) benchmark::DoNotOptimize(halvera::expand(*entry));
}

// Parsing the configured policy is left out of the timing; measured are the copy, the added
// sources and the conversion to text.
void policy_only(benchmark::State& state) {
    const auto parsed = halvera::content_security_policy::parse(halvera::configured_security_policy);
    const halvera::asset_table& table = halvera::embedded_asset_table();
    for (auto _ : state) {
        // Each iteration needs a fresh copy. Adding to one shared policy would pile up hashes, and
        // every round would be slower than the last.
        halvera::content_security_policy policy = parsed;
        auto& script = policy.directive("script-src");
        script.sources.emplace_back("'self'");
        for (const std::string_view hash : table.global_script_hashes) script.sources.emplace_back(hash);
        for (const std::string_view hash : table.document_script_hashes("/index.html"))
            script.sources.emplace_back(hash);
        benchmark::DoNotOptimize(policy.to_string());
    }
}

} // namespace

BENCHMARK(serve_entry_document)->Unit(benchmark::kMicrosecond);
BENCHMARK(serve_largest_script)->Unit(benchmark::kMicrosecond);
BENCHMARK(serve_largest_asset)->Unit(benchmark::kMicrosecond);
// A lookup does far less than the other cases, hence nanoseconds here.
BENCHMARK(lookup_only)->Unit(benchmark::kNanosecond);
BENCHMARK(entry_document_expansion_only)->Unit(benchmark::kMicrosecond);
BENCHMARK(policy_only)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
