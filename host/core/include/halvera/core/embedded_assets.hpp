#pragma once

// The table generated from the client build folder (library halvera_embedded_assets).

#include "halvera/core/asset_table.hpp"

namespace halvera {

[[nodiscard]] const asset_table& embedded_asset_table() noexcept;

} // namespace halvera
