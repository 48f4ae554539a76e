# The programs and libraries the shell's tests use (the embedded assets and
# the program file's Windows resources are made in assets/).

set(shell_dir ${CMAKE_CURRENT_SOURCE_DIR}/shell)

if(TARGET tarvex_app_tests)
  target_link_libraries(tarvex_app_tests PRIVATE tarvex_test_site_assets)
  target_compile_definitions(tarvex_app_tests PRIVATE TARVEX_SHELL_TEST_SITE="${shell_dir}/assets/test_site")
  if(NOT WIN32)
    # The asset tests decode what the browser would, with the system's Brotli.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
    target_link_libraries(tarvex_app_tests PRIVATE PkgConfig::BROTLIDEC)
  endif()
endif()

if(WIN32)
  # The stand-in for the browser in the window tests: one plain window.
  add_executable(tarvex_stand_in_browser WIN32 ${shell_dir}/windows/test_support/stand_in_browser.cpp)
  tarvex_target_options(tarvex_stand_in_browser)

  if(TARGET tarvex_app_tests)
    target_link_libraries(tarvex_app_tests PRIVATE tarvex_resources version)
    add_dependencies(tarvex_app_tests tarvex_stand_in_browser)
    target_compile_definitions(tarvex_app_tests PRIVATE
      TARVEX_STAND_IN_BROWSER="$<TARGET_FILE:tarvex_stand_in_browser>")
  endif()
endif()

if(WIN32)
  # Starts and drives the program under Wine for the end-to-end test.
  add_executable(tarvex_program_driver ${shell_dir}/windows/test_support/program_driver.cpp)
  tarvex_target_options(tarvex_program_driver)
  target_include_directories(tarvex_program_driver PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(tarvex_program_driver PRIVATE tarvex_engine)
  target_link_options(tarvex_program_driver PRIVATE -municode)
endif()
