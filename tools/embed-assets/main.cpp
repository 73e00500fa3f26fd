// embed-assets: the client build folder in, the host's embedded table out (generated C++).
//
//   embed-assets --input DIR --output FILE.cpp --symbol ns::function [--allow-missing-entry]
//
// Every file is Brotli-compressed at quality 11 and keyed by its absolute path in the private
// origin ("/assets/x.js"). Every ".js" file contributes the SHA-256 of its bytes to the global
// script hashes; every ".html" file contributes the hashes of its inline scripts. The entry
// document must have exactly one inline script (the pre-paint theme script): anything else
// means the build would ship a policy that refuses it, or hashes a script nobody meant to run.

#include <openssl/evp.h>

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "html_scripts.hpp"
#include "table_writer.hpp"

namespace fs = std::filesystem;

namespace {

// Compared with file keys, so it needs the leading slash that list_files puts in front.
constexpr std::string_view entry_document_key = "/index.html";

struct options {
    fs::path input;
    fs::path output;
    std::string symbol;
    bool allow_missing_entry = false;
};

// Being noreturn lets callers use it in the middle of an expression or a function that returns a
// value, with no return after it.
[[noreturn]] void die(const std::string& message) {
    std::cerr << "embed-assets: " << message << "\n";
    std::exit(1);
}

options parse_options(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves i on to the value, so the loop does not read it again as an option. The next
        // argument is taken as it stands, even if it begins with two dashes.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) die(std::string(arg) + " needs a value");
            return argv[++i];
        };
        if (arg == "--input") {
            o.input = value();
        } else if (arg == "--output") {
            o.output = value();
        } else if (arg == "--symbol") {
            o.symbol = value();
        } else if (arg == "--allow-missing-entry") {
            o.allow_missing_entry = true;
        } else {
            die("unknown option " + std::string(arg) +
                " (usage: embed-assets --input DIR --output FILE --symbol NAME [--allow-missing-entry])");
        }
    }
    // Empty stands for not given, so an option passed with an empty value is refused here too.
    if (o.input.empty() || o.output.empty() || o.symbol.empty()) die("--input, --output and --symbol are required");
    return o;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::string compress(std::string_view bytes, const std::string& key) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    if (out.empty()) out.resize(16); // the bound is 0 only on overflow or for empty input
    // Goes in as the room available and comes back as the number of bytes written, which is why
    // out is cut to it afterwards.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        die("Brotli compression failed for " + key);
    }
    out.resize(size);
    return out;
}

// The source expression the policy carries: "'sha256-" + Base64(SHA-256(bytes)) + "'".
std::string sha256_source(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr) != 1) {
        die("SHA-256 failed");
    }
    // Base64 writes four characters for every three bytes begun, and EVP_EncodeBlock adds a
    // closing zero, hence the extra byte. The 32 bytes of a SHA-256 give 44 characters; the
    // returned length leaves the zero out.
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_size));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(length)) + "'";
}

bool ends_with(std::string_view text, std::string_view suffix) {
    // The size is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct source_file {
    std::string key;
    fs::path path;
};

// Linked folders are followed, and only regular files are kept. Sorting by key makes the order of
// the result independent of the order in which the file system lists its entries.
std::vector<source_file> list_files(const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(root, error)) die("the client build folder " + root.string() + " does not exist");
    std::vector<source_file> files;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) die("cannot list " + root.string() + ": " + error.message());
        if (!it->is_regular_file()) continue;
        // With the root dist, the file dist/assets/x.js gets the key /assets/x.js; generic_string
        // gives forward slashes on every platform.
        files.push_back({"/" + fs::relative(it->path(), root).generic_string(), it->path()});
    }
    // A failed step turns the iterator into the end iterator, which leaves the loop without
    // running its body again. Without this check a listing cut short would pass as complete.
    if (error) die("cannot list " + root.string() + ": " + error.message());
    std::sort(files.begin(), files.end(), [](const source_file& a, const source_file& b) { return a.key < b.key; });
    return files;
}

} // namespace

// The output is touched only after the files are read, compressed, checked and laid out, so a
// failure in any of those steps leaves an earlier table as it was.
int main(int argc, char** argv) {
    const options o = parse_options(argc, argv);
    const std::vector<source_file> sources = list_files(o.input);
    if (sources.empty()) die("the client build folder " + o.input.string() + " holds no files");

    // Both vectors run parallel to sources by index. They get their full size now, so no element
    // moves while the workers write to them.
    std::vector<embed_assets::packed_file> files(sources.size());
    std::vector<std::string> expanded(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        files[i].key = sources[i].key;
        expanded[i] = read_file(sources[i].path);
        files[i].expanded_size = expanded[i].size();
    }

    // Quality 11 is slow on the larger scripts; spread the files over the cores.
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the number is unknown, which max turns into one
    // worker. min avoids idle threads: 3 files on 8 cores give 3 workers.
    const unsigned workers =
        std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(files.size())));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            // The atomic next++ gives each index to a single worker. Each one writes only to its
            // own files[i] and merely reads expanded, so no lock is needed; a worker ends at its
            // first index past the last file.
            for (std::size_t i = next++; i < files.size(); i = next++) {
                files[i].compressed = compress(expanded[i], files[i].key);
            }
        });
    }
    // The compressed data may be read only after this, and destroying a thread that was not joined
    // would end the process.
    for (std::thread& t : pool) t.join();

    std::vector<std::string> global_hashes;
    std::vector<embed_assets::packed_document> documents;
    bool entry_seen = false;
    // Runs on one thread in key order, so the global hashes come out in key order as well.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& key = files[i].key;
        // Files with equal bytes each add their hash, so duplicates stay in the list. The ending
        // is compared with its case: a name in .JS adds nothing.
        if (ends_with(key, ".js")) global_hashes.push_back(sha256_source(expanded[i]));
        if (!ends_with(key, ".html")) continue;
        // The views point into expanded[i], which must stay unchanged while they are in use.
        const std::vector<std::string_view> scripts = embed_assets::inline_scripts(expanded[i]);
        if (key == entry_document_key) {
            entry_seen = true;
            if (scripts.size() != 1) {
                die("the entry document " + (o.input / "index.html").string() + " has " +
                    std::to_string(scripts.size()) +
                    " inline scripts; it must have exactly one (the pre-paint theme script)");
            }
        }
        // Documents without inline scripts get no record. This comes after the entry document's
        // check, which must see the case of zero scripts.
        if (scripts.empty()) continue;
        embed_assets::packed_document document{key, {}};
        for (const std::string_view script : scripts) document.hashes.push_back(sha256_source(script));
        documents.push_back(std::move(document));
    }
    // The option excuses only an absent entry document; one that is present must still have
    // exactly one inline script.
    if (!entry_seen && !o.allow_missing_entry) {
        die("the client build folder " + o.input.string() + " has no entry document index.html");
    }

    // Kept in the order of files, because write_table receives files together with the layout made
    // from these keys.
    std::vector<std::string> keys;
    for (const auto& f : files) keys.push_back(f.key);
    const std::optional<embed_assets::table_layout> layout = embed_assets::place_keys(keys);
    if (!layout) die("no perfect-hash layout found for " + std::to_string(keys.size()) + " keys");

    const std::string text =
        embed_assets::write_table(files, *layout, global_hashes, documents, o.symbol, o.input.filename().string());

    // Write beside the target and rename, so an interrupted build never leaves half a table.
    const fs::path partial = o.output.string() + ".partial";
    {
        std::error_code ignored;
        // A failure here needs no report of its own: if the folder is really missing, opening the
        // file fails and the check below ends the run. An output without a folder part has an
        // empty parent path.
        fs::create_directories(o.output.parent_path(), ignored);
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Covers a failed open too, since the stream then stays in its failed state through the
        // write.
        if (!out) die("cannot write " + partial.string());
    }
    std::error_code error;
    // The block above has closed the file before it is renamed. The partial file lies in the
    // output's own folder because a rename cannot cross file systems.
    fs::rename(partial, o.output, error);
    if (error) die("cannot write " + o.output.string() + ": " + error.message());
    return 0;
}
