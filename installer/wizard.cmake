# The wizard: its form layer (installer/forms), the machine it asks
# (installer/port, without the window toolkit), the wizard itself
# (installer/wizard), the window (FLTK) and the program build/bin/installer.
# Without FLTK at configure time the window and the program are skipped, so
# everything else still builds.

file(GLOB forms_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/*.cpp)
list(FILTER forms_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(installer_forms STATIC ${forms_sources})
target_include_directories(installer_forms PUBLIC ${TRADEWELL_INCLUDE_ROOT})

add_library(installer_machine STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/port/machine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/directories.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/setup_library.cpp)
target_include_directories(installer_machine PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_machine PUBLIC shop_port ${CMAKE_DL_LIBS})

file(GLOB wizard_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wizard/*.cpp)
list(FILTER wizard_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(installer_wizard STATIC ${wizard_sources})
target_link_libraries(installer_wizard PUBLIC installer_forms installer_machine)

if(TRADEWELL_TESTS)
  # Two stand-ins for setup.so: one with the three entry points, one lacking
  # the last. Each lies in a directory of its own, as beside a program.
  foreach(kind complete incomplete)
    add_library(setup_double_${kind} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/wizard/test_doubles/setup_${kind}.c)
    set_target_properties(setup_double_${kind} PROPERTIES
      PREFIX "" OUTPUT_NAME setup
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-doubles/setup-${kind})
  endforeach()

  file(GLOB wizard_tests CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/forms/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/wizard/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/port/directories_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/port/machine_test.cpp)
  add_executable(wizard_test ${wizard_tests})
  target_link_libraries(wizard_test PRIVATE installer_wizard test_support GTest::gtest_main)
  add_dependencies(wizard_test setup_double_complete setup_double_incomplete)
  target_compile_definitions(wizard_test PRIVATE
    SETUP_DOUBLE_COMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-complete"
    SETUP_DOUBLE_INCOMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-incomplete")
  gtest_discover_tests(wizard_test DISCOVERY_MODE PRE_TEST)
endif()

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

add_library(installer_window STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/port/fltk_backend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/fltk_event_loop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/fltk_widgets.cpp)
target_include_directories(installer_window SYSTEM PUBLIC ${FLTK_INCLUDE_DIR})
target_link_libraries(installer_window PUBLIC installer_forms ${FLTK_BASE_LIBRARY} ${X11_LIBRARIES})

add_executable(installer ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(installer PRIVATE installer_wizard installer_window)

if(TRADEWELL_TESTS)
  file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/port/fltk_*_test.cpp)
  add_executable(installer_window_test ${window_tests})
  target_link_libraries(installer_window_test PRIVATE installer_wizard installer_window test_support GTest::gtest_main)
  add_dependencies(installer_window_test setup_double_complete)
  target_compile_definitions(installer_window_test PRIVATE
    SETUP_DOUBLE_COMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-complete"
    TEST_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/test-artifacts/installer")
  # One test run for the binary: its cases share one X display and window manager.
  add_test(NAME installer_window_test COMMAND installer_window_test)
endif()
