# The wizard (installer/wizard/): the main window's pages, the step machine,
# the directory dialogs, and its page operations over the installation
# engine; on the form layer, so that it runs in the window and headless.
file(GLOB wizard_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wizard/*.cpp)
file(GLOB wizard_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wizard/*_test.cpp)
list(REMOVE_ITEM wizard_sources ${wizard_tests})
add_library(installer_wizard STATIC ${wizard_sources})
target_include_directories(installer_wizard PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_wizard PUBLIC installer_forms installer_engine installer_port)

if(TRADEWELL_TESTS)
  # The wizard with scripted page operations, headless.
  set(wizard_engine_tests ${CMAKE_CURRENT_SOURCE_DIR}/wizard/engine_steps_test.cpp)
  list(REMOVE_ITEM wizard_tests ${wizard_engine_tests})
  add_executable(wizard_test ${wizard_tests})
  target_link_libraries(wizard_test PRIVATE installer_wizard test_support GTest::gtest_main)
  add_dependencies(wizard_test setup_double_complete setup_double_incomplete)
  target_compile_definitions(wizard_test PRIVATE
    SETUP_DOUBLE_COMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-complete"
    SETUP_DOUBLE_INCOMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-incomplete")
  gtest_discover_tests(wizard_test DISCOVERY_MODE PRE_TEST)

  # The wizard with the real engine, headless, against web servers of its
  # own: the package directory holds setup.so, unzip.so and data.tw, as
  # beside the installer.
  add_executable(wizard_engine_test ${wizard_engine_tests})
  target_link_libraries(wizard_engine_test PRIVATE installer_wizard test_support GTest::gtest_main)
  add_dependencies(wizard_engine_test setup shop)
  if(TARGET data_tw)
    add_dependencies(wizard_engine_test data_tw)
  endif()
  target_compile_definitions(wizard_engine_test PRIVATE PACKAGE_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(wizard_engine_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()
