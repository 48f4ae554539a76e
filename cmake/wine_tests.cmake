# Windows test executables run under Wine, in fresh prefixes inside the build
# folder, each made once by a fixture that its tests require. The tests of one
# prefix run one at a time (they share its registry and services); prefixes
# run side by side.

# A fresh prefix `prefix`, made by a fixture of the same name. Each prefix's
# window tests take X displays from their own hundred (99, 199, ...), so that
# prefixes side by side do not race for one.
function(tarvex_add_wine_prefix prefix)
  get_property(count GLOBAL PROPERTY TARVEX_WINE_PREFIX_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR display "${count} * 100 + 99")
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY TARVEX_WINE_PREFIX_COUNT ${count})
  set_property(GLOBAL PROPERTY TARVEX_WINE_DISPLAY_${prefix} ${display})
  add_test(NAME ${prefix} COMMAND ${TARVEX_WINE_RUN} --boot)
  set_tests_properties(${prefix} PROPERTIES
    FIXTURES_SETUP ${prefix}
    RESOURCE_LOCK ${prefix}
    TIMEOUT 600
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/${prefix}")
endfunction()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(TARVEX_WINE_RUN ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
  tarvex_add_wine_prefix(wineprefix)
endif()

# Runs `test` in the prefix `prefix` (default: wineprefix), with the extra
# environment entries given after it.
function(tarvex_wine_test_properties test)
  cmake_parse_arguments(arg "" "PREFIX;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT arg_PREFIX)
    set(arg_PREFIX wineprefix)
  endif()
  get_property(display GLOBAL PROPERTY TARVEX_WINE_DISPLAY_${arg_PREFIX})
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED ${arg_PREFIX}
    RESOURCE_LOCK ${arg_PREFIX}
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/${arg_PREFIX};TARVEX_WINE_DISPLAY=${display};${arg_ENVIRONMENT}")
endfunction()

# The switching property runs a few sequences there: the Linux runs cover the
# many, Wine adds the Windows build of the same code. The executable runs in
# PREFIX (default: wineprefix, made once for all), made here when named. Each
# test named in APART (a GoogleTest filter) runs in a prefix of its own,
# PREFIX-1, PREFIX-2 and so on, the rest in PREFIX.
function(tarvex_add_wine_test target)
  cmake_parse_arguments(arg "" "PREFIX" "APART" ${ARGN})
  if(arg_PREFIX)
    tarvex_add_wine_prefix(${arg_PREFIX})
  else()
    set(arg_PREFIX wineprefix)
  endif()
  set(property_run "TARVEX_PROPERTY_SEED=1;TARVEX_PROPERTY_SEQUENCES=12")
  set(rest)
  set(index 0)
  foreach(filter IN LISTS arg_APART)
    math(EXPR index "${index} + 1")
    string(REPLACE "*" "" name "${target}.${filter}")
    tarvex_add_wine_prefix(${arg_PREFIX}-${index})
    add_test(NAME ${name} COMMAND ${TARVEX_WINE_RUN} $<TARGET_FILE:${target}> --gtest_filter=${filter})
    tarvex_wine_test_properties(${name} PREFIX ${arg_PREFIX}-${index} TIMEOUT 1200
      ENVIRONMENT "${property_run}")
    string(APPEND rest ":${filter}")
  endforeach()
  set(rest_filter)
  if(rest)
    string(SUBSTRING "${rest}" 1 -1 rest)
    set(rest_filter "--gtest_filter=-${rest}")
  endif()
  add_test(NAME ${target} COMMAND ${TARVEX_WINE_RUN} $<TARGET_FILE:${target}> ${rest_filter})
  tarvex_wine_test_properties(${target} PREFIX ${arg_PREFIX} TIMEOUT 1200 ENVIRONMENT "${property_run}")
  # The executable must import nothing that Wine's DLLs lack.
  add_test(NAME ${target}_wine_imports
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-wine-imports.sh $<TARGET_FILE:${target}>)
  tarvex_wine_test_properties(${target}_wine_imports PREFIX ${arg_PREFIX} TIMEOUT 120
    ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
endfunction()
