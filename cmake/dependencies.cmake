# Third-party code: Debian's packages. The Windows build sees the header-only
# libraries through a folder of links to their own include folders, never the
# whole system include folder, whose Linux headers would clash.

find_package(Threads REQUIRED)

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(TARVEX_SYSDEPS_DIR ${CMAKE_BINARY_DIR}/sysdeps/include)
  file(MAKE_DIRECTORY ${TARVEX_SYSDEPS_DIR})
  foreach(lib IN ITEMS nlohmann boost)
    if(NOT EXISTS ${TARVEX_SYSDEPS_DIR}/${lib})
      file(CREATE_LINK /usr/include/${lib} ${TARVEX_SYSDEPS_DIR}/${lib} SYMBOLIC)
    endif()
  endforeach()
  add_library(tarvex_sysdeps INTERFACE)
  target_include_directories(tarvex_sysdeps SYSTEM INTERFACE ${TARVEX_SYSDEPS_DIR})

  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Only the tests link GoogleTest: it builds at their -O1.
  foreach(lib IN ITEMS gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -O1)
  endforeach()
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(Boost 1.81 REQUIRED)
  find_package(GTest REQUIRED)
  add_library(tarvex_sysdeps INTERFACE)
  target_link_libraries(tarvex_sysdeps INTERFACE nlohmann_json::nlohmann_json Boost::headers)
endif()
