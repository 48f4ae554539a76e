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

# One test executable: on Linux each case is its own CTest test, under Wine
# the executable runs whole in the shared prefix.
function(tarvex_add_test_executable target)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  tarvex_target_options(${target})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gmock GTest::gtest_main)
  if(WIN32)
    tarvex_add_wine_test(${target})
  else()
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
