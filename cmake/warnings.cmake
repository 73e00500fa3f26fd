# One set of warnings for every C++ target (host, chat service, build tools, shared code): the strictest any of them
# had, plus shadowing and lossy conversions, which are where this code's quiet faults would hide.
# ./halvera test turns warnings into errors, so a warning cannot land unnoticed.
option(HALVERA_WARNINGS_AS_ERRORS "Treat compiler warnings of every C++ target as errors" OFF)

set(HALVERA_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

# For every target of the calling directory and the directories it adds.
macro(halvera_use_project_warnings)
  add_compile_options(${HALVERA_WARNING_FLAGS})
  if(HALVERA_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
  endif()
endmacro()
