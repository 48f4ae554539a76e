# The program itself: tarvex on Linux (on the simulated machine), tarvex.exe
# on Windows (a GUI program entered through wmain).

add_executable(tarvex ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp)
tarvex_target_options(tarvex)
target_link_libraries(tarvex PRIVATE tarvex_app tarvex_shell tarvex_page_assets)
if(WIN32)
  set_target_properties(tarvex PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(tarvex PRIVATE -municode)
  target_link_libraries(tarvex PRIVATE tarvex_resources shell32)
  if(MINGW)
    # The program users get carries no symbol table (about 4 MB instead of 7).
    target_link_options(tarvex PRIVATE $<$<CONFIG:Release>:-s>)
  endif()
endif()

if(TARGET tarvex_app_tests AND NOT WIN32)
  # The end-to-end test starts the built program; the ThreadSanitizer build
  # runs only the tests that need none. Only the tests' link waits for the
  # program: their compile goes on beside its build.
  if(NOT TARVEX_TSAN)
    set_property(TARGET tarvex_app_tests APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:tarvex>)
  endif()
  target_compile_definitions(tarvex_app_tests PRIVATE TARVEX_PROGRAM_PATH="$<TARGET_FILE:tarvex>")
endif()

if(NOT WIN32)
  add_test(NAME run_sh_prints_the_page_and_keeps_the_checkout_clean
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/run_sh_test.sh $<TARGET_FILE:tarvex>)
  set_tests_properties(run_sh_prints_the_page_and_keeps_the_checkout_clean PROPERTIES TIMEOUT 120)
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  add_test(NAME tarvex_exe_smoke
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/program-smoke.sh ${TARVEX_WINE_RUN} $<TARGET_FILE:tarvex>)
  tarvex_wine_test_properties(tarvex_exe_smoke TIMEOUT 120)
  # Runs beside the other Wine tests one at a time: they share the prefix's
  # registry and services.
  add_test(NAME tarvex_exe_e2e
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/program-e2e.sh ${TARVEX_WINE_RUN} $<TARGET_FILE:tarvex>
            $<TARGET_FILE:tarvex_program_driver>)
  tarvex_wine_test_properties(tarvex_exe_e2e TIMEOUT 600)
  add_test(NAME tarvex_exe_stripped COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-stripped.sh $<TARGET_FILE:tarvex>)
  set_tests_properties(tarvex_exe_stripped PROPERTIES ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
  add_test(NAME tarvex_exe_wine_imports COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-wine-imports.sh $<TARGET_FILE:tarvex>)
  tarvex_wine_test_properties(tarvex_exe_wine_imports TIMEOUT 120 ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
endif()
