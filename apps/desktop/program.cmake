# The program itself: tarvex on Linux (on the simulated machine), tarvex.exe
# on Windows (a GUI program entered through wmain).

add_executable(tarvex ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp)
tarvex_target_options(tarvex)
target_link_libraries(tarvex PRIVATE tarvex_app tarvex_shell tarvex_page_assets)
if(WIN32)
  set_target_properties(tarvex PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(tarvex PRIVATE -municode)
  target_link_libraries(tarvex PRIVATE tarvex_resources shell32)
endif()

if(TARGET tarvex_app_tests AND NOT WIN32)
  # The end-to-end test starts the built program.
  add_dependencies(tarvex_app_tests tarvex)
  target_compile_definitions(tarvex_app_tests PRIVATE TARVEX_PROGRAM_PATH="$<TARGET_FILE:tarvex>")
endif()
