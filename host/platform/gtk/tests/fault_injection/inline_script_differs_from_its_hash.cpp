// Fault injection, for the window tests only: the bytes of a build whose entry document's inline
// script was changed after its hash was taken. The table serves the tampered bytes but carries
// the script hashes of the real build, as a build that skipped rehashing would.

#include "inline_script_differs_from_its_hash.hpp"

#include "halvera/core/embedded_assets.hpp"

namespace halvera::fault_injection {

const asset_table& tampered_bytes_table() noexcept;

const asset_table& inline_script_differs_from_its_hash() noexcept {
    static const asset_table table = [] {
        asset_table tampered = tampered_bytes_table();
        const asset_table& real = embedded_asset_table();
        tampered.global_script_hashes = real.global_script_hashes;
        tampered.documents = real.documents;
        return tampered;
    }();
    return table;
}

} // namespace halvera::fault_injection
