# Read by cpack before it packs. cpack first builds what is not built yet, one job at a
# time unless told otherwise; here it builds in parallel, as `cmake --build -j` would
# (MAKEFLAGS of the caller's own wins).
if(NOT DEFINED ENV{MAKEFLAGS})
  cmake_host_system_information(RESULT wx_cores QUERY NUMBER_OF_LOGICAL_CORES)
  set(ENV{MAKEFLAGS} "-j${wx_cores}")
endif()
