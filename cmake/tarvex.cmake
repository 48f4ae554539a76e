# Build rules shared by every target of our own.

if(WIN32)
  set(TARVEX_PLATFORM_DIR windows)
else()
  set(TARVEX_PLATFORM_DIR posix)
endif()

function(tarvex_target_options target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  endif()
  if(TARVEX_SANITIZE AND NOT WIN32)
    # Undefined behaviour ends the test like a memory fault does.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TARVEX_TSAN AND NOT WIN32)
    # -O1 keeps the instrumented tests' run short. Boost.Asio's fences are
    # beyond ThreadSanitizer (GCC says so with -Wtsan); the tests it runs
    # start no event loop.
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer -O1 -Wno-tsan)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# How library code compiles: in batches of eight, so that the headers and
# templates the sources share (the JSON reader's above all) are parsed and
# instantiated once a batch.
function(tarvex_library_compile_options target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Sources of one module tree: every .cpp below `root`, without tests, keeping
# only the folder of the platform being built (windows/ or posix/).
function(tarvex_collect_sources out root)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  set(kept)
  foreach(file IN LISTS all)
    file(RELATIVE_PATH rel ${root} ${file})
    if(rel MATCHES "_test\\.cpp$" OR rel MATCHES "(^|/)test_support/")
      continue()
    endif()
    if(WIN32 AND rel MATCHES "(^|/)posix/")
      continue()
    endif()
    if(NOT WIN32 AND rel MATCHES "(^|/)windows/")
      continue()
    endif()
    list(APPEND kept ${file})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Tests and their helpers below `root`, with the same platform rule.
function(tarvex_collect_tests out root)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*_test.cpp ${root}/test_support/*.cpp)
  set(kept)
  foreach(file IN LISTS all)
    file(RELATIVE_PATH rel ${root} ${file})
    if(WIN32 AND rel MATCHES "(^|/)posix/")
      continue()
    endif()
    if(NOT WIN32 AND rel MATCHES "(^|/)windows/")
      continue()
    endif()
    list(APPEND kept ${file})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# How test code compiles: test sources build in batches of sixteen (their
# templates, GoogleTest's and the JSON reader's, are instantiated once a
# batch: sixteen cost a fifth less than eight), the third-party headers every
# test source reads are parsed once per executable, and the Windows build's
# tests run at -O1 (the shipped program keeps the Release -O3; a test gains
# nothing from it but compile time). The helpers of test_support/ build
# alone: their headers are shared.
function(tarvex_test_compile_options target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "(^|/)test_support/")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <nlohmann/json.hpp>
    <algorithm> <atomic> <chrono> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <thread> <vector>)
  if(WIN32 AND NOT MSVC)
    # mingw's GCC 12 sees std::string's inlined copies as out of bounds
    # once tests are optimised (false -Warray-bounds and -Wstringop-overflow
    # in char_traits).
    target_compile_options(${target} PRIVATE -O1 -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# One test executable: on Linux each case is its own CTest test, the cases of
# LONG_CASES started first; under Wine the executable runs in a prefix
# (WINE_PREFIX, default wineprefix), but for the cases of WINE_APART (see
# tarvex_add_wine_test).
function(tarvex_add_test_executable target)
  cmake_parse_arguments(arg "" "WINE_PREFIX" "SOURCES;LIBRARIES;LONG_CASES;WINE_APART" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  tarvex_target_options(${target})
  tarvex_test_compile_options(${target})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gmock GTest::gtest_main)
  if(WIN32)
    tarvex_add_wine_test(${target} PREFIX ${arg_WINE_PREFIX} APART ${arg_WINE_APART})
  else()
    include(GoogleTest)
    # The held-file tables and the switching property take minutes under the
    # sanitizers when they share the cores with the browser tests.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
    # CTest starts the costliest tests first: the long cases, given a cost
    # once the discovered tests are defined, then no longer end the run alone.
    set(costs_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_long_cases.cmake)
    set(costs)
    foreach(test IN LISTS arg_LONG_CASES)
      string(APPEND costs "set_tests_properties([=[${test}]=] PROPERTIES COST 1000)\n")
    endforeach()
    file(WRITE ${costs_file} "${costs}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${costs_file})
  endif()
endfunction()
