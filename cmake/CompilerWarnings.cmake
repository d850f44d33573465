# Warnings for every target of the project, applied through one interface
# library so third-party code keeps its own flags.
add_library(yz_warnings INTERFACE)
target_compile_options(yz_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
# Off for a user's build, where a newer compiler's new warning must not stop
# the bar from building; on wherever the code is tested: the asan and fuzz
# presets set it, and `make test` / `make check` pass it to the default one.
option(YZ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(YZ_WARNINGS_AS_ERRORS)
  target_compile_options(yz_warnings INTERFACE -Werror)
endif()
