#pragma once

// Everything of the host's core in one include.

#include "halvera/core/application.hpp"
#include "halvera/core/asset_table.hpp"
#include "halvera/core/command_bridge.hpp"
#include "halvera/core/commands.hpp"
#include "halvera/core/content_security_policy.hpp"
#include "halvera/core/keychain_error.hpp"
#include "halvera/private_origin.hpp"
#include "halvera/core/request_handler.hpp"
#include "halvera/result.hpp"
#include "halvera/core/services.hpp"
#include "halvera/core/startup.hpp"
#include "halvera/core/utf8.hpp"
