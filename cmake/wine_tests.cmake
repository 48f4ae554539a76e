# Windows test executables run under Wine, each in one of two fresh prefixes
# inside the build folder, made once by a fixture that its tests require. The
# tests of one prefix run one at a time (they share its registry and
# services); the two prefixes, the back end's tests in one and the rest in
# the other, run side by side.

if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(TARVEX_WINE_RUN ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
  # name, then the first X display number its window tests may take.
  set(tarvex_wine_prefixes wineprefix 99 wineprefix-app 199)
  while(tarvex_wine_prefixes)
    list(POP_FRONT tarvex_wine_prefixes prefix display)
    add_test(NAME ${prefix} COMMAND ${TARVEX_WINE_RUN} --boot)
    set_tests_properties(${prefix} PROPERTIES
      FIXTURES_SETUP ${prefix}
      RESOURCE_LOCK ${prefix}
      TIMEOUT 600
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/${prefix}")
    set(TARVEX_WINE_DISPLAY_${prefix} ${display})
  endwhile()
endif()

# Runs `test` in the prefix `prefix` (default: wineprefix), with the extra
# environment entries given after it.
function(tarvex_wine_test_properties test)
  cmake_parse_arguments(arg "" "PREFIX;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT arg_PREFIX)
    set(arg_PREFIX wineprefix)
  endif()
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED ${arg_PREFIX}
    RESOURCE_LOCK ${arg_PREFIX}
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/${arg_PREFIX};TARVEX_WINE_DISPLAY=${TARVEX_WINE_DISPLAY_${arg_PREFIX}};${arg_ENVIRONMENT}")
endfunction()

# The switching property runs a few sequences there: the Linux runs cover the
# many, Wine adds the Windows build of the same code.
function(tarvex_add_wine_test target)
  cmake_parse_arguments(arg "" "PREFIX" "" ${ARGN})
  add_test(NAME ${target} COMMAND ${TARVEX_WINE_RUN} $<TARGET_FILE:${target}>)
  tarvex_wine_test_properties(${target} PREFIX ${arg_PREFIX} TIMEOUT 1200
    ENVIRONMENT "TARVEX_PROPERTY_SEED=1;TARVEX_PROPERTY_SEQUENCES=12")
  # The executable must import nothing that Wine's DLLs lack.
  add_test(NAME ${target}_wine_imports
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-wine-imports.sh $<TARGET_FILE:${target}>)
  tarvex_wine_test_properties(${target}_wine_imports PREFIX ${arg_PREFIX} TIMEOUT 120
    ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
endfunction()
