# The hardening Debian builds its packages with, for every build: a stack
# protector, a position-independent executable, relocations read-only once
# loaded and bound at start, and checked libc calls where the compiler
# optimises (they need it) and no sanitizer stands in for them.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro,-z,now)
if(NOT YZ_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
