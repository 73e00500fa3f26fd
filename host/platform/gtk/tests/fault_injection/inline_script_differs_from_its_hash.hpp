#pragma once

// Fault injection, for the window tests only (see inline_script_differs_from_its_hash.cpp).

#include "halvera/core/asset_table.hpp"

namespace halvera::fault_injection {

[[nodiscard]] const asset_table& inline_script_differs_from_its_hash() noexcept;

} // namespace halvera::fault_injection

#define HALVERA_SERVED_ASSET_TABLE ::halvera::fault_injection::inline_script_differs_from_its_hash
