# Windows test executables run under Wine, in one fresh prefix inside the
# build folder, made once by a fixture that every Wine test requires.

if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(TARVEX_WINE_RUN ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
  set(TARVEX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine_prefix COMMAND ${TARVEX_WINE_RUN} --boot)
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine
    TIMEOUT 600
    ENVIRONMENT "WINEPREFIX=${TARVEX_WINEPREFIX}")
endif()

# The switching property runs a few sequences there: the Linux runs cover the
# many, Wine adds the Windows build of the same code.
function(tarvex_add_wine_test target)
  add_test(NAME ${target} COMMAND ${TARVEX_WINE_RUN} $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT 1200
    ENVIRONMENT "WINEPREFIX=${TARVEX_WINEPREFIX};TARVEX_PROPERTY_SEED=1;TARVEX_PROPERTY_SEQUENCES=12")
  # The executable must import nothing that Wine's DLLs lack.
  add_test(NAME ${target}_wine_imports
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-wine-imports.sh $<TARGET_FILE:${target}>)
  set_tests_properties(${target}_wine_imports PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT 120
    ENVIRONMENT "WINEPREFIX=${TARVEX_WINEPREFIX};OBJDUMP=${CMAKE_OBJDUMP}")
endfunction()
