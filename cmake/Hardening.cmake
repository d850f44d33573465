# The hardening Debian builds its packages with, for every build: a stack
# protector, a position-independent executable, relocations read-only once
# loaded and bound at start, and checked libc calls where the compiler
# optimises (they need it) and no sanitizer stands in for them.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
if(WIN32)
  # The PE counterparts: address space layout randomisation, no execution
  # of data.
  # The stack protector's runtime is a library of its own there (libssp).
  add_link_options(LINKER:--dynamicbase,--nxcompat -fstack-protector-strong)
else()
  add_link_options(LINKER:-z,relro,-z,now)
endif()
if(NOT YZ_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
