# Warnings for every target of the project, applied through one interface
# library so third-party code keeps its own flags.
add_library(yz_warnings INTERFACE)
target_compile_options(yz_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
option(YZ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
if(YZ_WARNINGS_AS_ERRORS)
  target_compile_options(yz_warnings INTERFACE -Werror)
endif()
