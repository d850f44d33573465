# YZ_SANITIZE is a list such as "address;undefined"; it instruments the whole build.
set(YZ_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined")
if(YZ_SANITIZE)
  list(JOIN YZ_SANITIZE "," _yz_sanitizers)
  add_compile_options(-fsanitize=${_yz_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_yz_sanitizers})
endif()
