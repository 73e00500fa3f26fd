# Builds the client with Vite into the folder the host embeds. Every source of the client is a
# dependency, so a changed character anywhere rebuilds the folder, and with it the embedded
# table and its script hashes.
find_program(NPM_EXECUTABLE npm REQUIRED)

set(HALVERA_DIST_DIR ${CMAKE_BINARY_DIR}/dist-halvera-desktop)
set(HALVERA_DIST_STAMP ${HALVERA_DIST_DIR}/index.html)

file(GLOB_RECURSE HALVERA_CLIENT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/client/*
  ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER HALVERA_CLIENT_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")

add_custom_command(
  OUTPUT ${HALVERA_DIST_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env
          HALVERA_DIST_DIR=${HALVERA_DIST_DIR}
          HALVERA_CHAT_SERVICE_BASE=${HALVERA_CHAT_SERVICE_BASE}
          ${NPM_EXECUTABLE} run --silent build
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${HALVERA_CLIENT_SOURCES}
          ${CMAKE_SOURCE_DIR}/package.json
          ${CMAKE_SOURCE_DIR}/package-lock.json
  COMMENT "Building the client"
  VERBATIM)
add_custom_target(client_dist ALL DEPENDS ${HALVERA_DIST_STAMP})
