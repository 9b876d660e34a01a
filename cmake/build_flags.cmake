# quorvel_build_flags: the project's own compile and link flags, for its
# targets alone (GoogleTest and Google Benchmark build with their own). The
# names floor links it PUBLIC, so every target of the project that links a
# floor has them; a program that links none links it itself.
add_library(quorvel_build_flags INTERFACE)
target_compile_options(quorvel_build_flags INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
  $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)
if(QUORVEL_HARDEN)
  # The tool is a static PIE: every object of it position-independent.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(quorvel_build_flags INTERFACE
    -fstack-protector-strong -Wformat -Werror=format-security)
  # FORTIFY needs the optimiser.
  target_compile_definitions(quorvel_build_flags INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  target_link_options(quorvel_build_flags INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
