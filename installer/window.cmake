# The window (installer/window/): the form layer's FLTK backend and event
# loop, and the program build/bin/installer, which shows the wizard in it or,
# with --answers, installs without it. Without FLTK at configure time the
# window and the program are skipped, so everything else still builds.
set(FLTK_SKIP_OPENGL ON)
set(FLTK_SKIP_FORMS ON)
set(FLTK_SKIP_IMAGES ON)
set(FLTK_SKIP_FLUID ON)
find_package(FLTK QUIET)
find_package(X11 QUIET)
if(NOT FLTK_FOUND)
  message(STATUS "FLTK not found: the installer's window and build/bin/installer are skipped (Debian: libfltk1.3-dev)")
  return()
endif()

file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*.cpp)
file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*_test.cpp)
list(REMOVE_ITEM window_sources ${window_tests})
add_library(installer_window STATIC ${window_sources})
target_include_directories(installer_window SYSTEM PUBLIC ${FLTK_INCLUDE_DIR})
target_link_libraries(installer_window PUBLIC installer_forms installer_port ${FLTK_BASE_LIBRARY} ${X11_LIBRARIES})

add_executable(installer ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(installer PRIVATE installer_wizard installer_window installer_unattended)
link_unzip(installer)

if(TRADEWELL_TESTS)
  add_executable(installer_window_test ${window_tests})
  target_link_libraries(installer_window_test PRIVATE installer_wizard installer_window test_support GTest::gtest_main)
  add_dependencies(installer_window_test setup_double_complete)
  target_compile_definitions(installer_window_test PRIVATE
    SETUP_DOUBLE_COMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-complete"
    TEST_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/test-artifacts/installer")
  # One test run for the binary: its cases share one X display and window manager.
  add_test(NAME installer_window_test COMMAND installer_window_test)
endif()
