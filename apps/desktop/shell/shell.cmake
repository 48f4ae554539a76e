# The shell's build steps: the embedded page assets, the program file's
# Windows resources, and the programs and libraries the shell's tests use.

find_program(TARVEX_NODE node REQUIRED)
set(shell_dir ${CMAKE_CURRENT_SOURCE_DIR}/shell)
set(shell_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The folder embedded as the page: TARVEX_PAGE_DIR when set, else the page
# build's output. The program never embeds the shell's test site (only the
# shell's tests do): without the page's build, building the program stops
# with a message saying how to make it. The glob makes the build configure
# again when the page's output appears.
set(TARVEX_PAGE_DIR "" CACHE PATH "Folder embedded as the page (empty: the page build's output, ui/dist)")
set(ui_dist ${CMAKE_CURRENT_SOURCE_DIR}/ui/dist)
file(GLOB ui_dist_entry CONFIGURE_DEPENDS ${ui_dist}/index.html)
if(TARVEX_PAGE_DIR)
  set(page_dir ${TARVEX_PAGE_DIR})
else()
  set(page_dir ${ui_dist})
endif()
message(STATUS "Embedded page: ${page_dir}")

# A static library holding one generated table, `AssetTable {function}()`.
function(tarvex_embed_assets target folder function)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  set(out ${shell_generated}/${target}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${TARVEX_NODE} ${shell_dir}/assets/embed_assets.mjs ${folder} ${out} ${function}
    DEPENDS ${inputs} ${shell_dir}/assets/embed_assets.mjs
    COMMENT "Compressing the page files of ${folder}"
    VERBATIM)
  add_library(${target} STATIC ${out})
  tarvex_target_options(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

tarvex_embed_assets(tarvex_page_assets ${page_dir} page_assets)
tarvex_embed_assets(tarvex_test_site_assets ${shell_dir}/assets/test_site test_site_assets)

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
  enable_language(RC)
  set(TARVEX_ICON_FILE ${shell_generated}/tarvex.ico)
  set(TARVEX_MANIFEST_FILE ${shell_dir}/windows/tarvex.manifest)
  add_custom_command(
    OUTPUT ${TARVEX_ICON_FILE}
    COMMAND ${TARVEX_NODE} ${shell_dir}/assets/make_icon.mjs ${TARVEX_ICON_FILE}
    DEPENDS ${shell_dir}/assets/make_icon.mjs
    COMMENT "Drawing the program icon"
    VERBATIM)
  configure_file(${shell_dir}/windows/tarvex.rc.in ${shell_generated}/tarvex.rc @ONLY)
  set_source_files_properties(${shell_generated}/tarvex.rc PROPERTIES
    OBJECT_DEPENDS "${TARVEX_ICON_FILE};${TARVEX_MANIFEST_FILE}")
  # Linked into the program (and the shell's tests, for the tray's icon).
  add_library(tarvex_resources OBJECT ${shell_generated}/tarvex.rc)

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
