# The installation engine (installer/engine/): an installation carried out
# from a plan without any window, its steps reporting as values, with what
# the steps decide and write: URL rules, the journal that undoes a run, the
# program copy, the configuration rewrite, the rights, the safeguards, the
# administrator password, the checks through the web server, the report.
file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp)
file(GLOB engine_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*_test.cpp)
list(REMOVE_ITEM engine_sources ${engine_tests})
add_library(installer_engine STATIC ${engine_sources})
target_include_directories(installer_engine PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_engine PUBLIC
  installer_probes installer_webserver installer_package installer_port base os)

if(TRADEWELL_TESTS)
  add_executable(engine_test ${engine_tests})
  target_link_libraries(engine_test PRIVATE installer_engine test_support GTest::gtest_main)
  add_dependencies(engine_test setup shop)
  # The package directory holds setup.so, unzip.so and data.tw, as beside
  # the installer; data.tw is defined by a later fragment.
  target_compile_definitions(engine_test PRIVATE PACKAGE_DIR="${CMAKE_BINARY_DIR}/bin")
  function(engine_test_needs_package)
    if(TARGET data_tw)
      add_dependencies(engine_test data_tw)
    endif()
  endfunction()
  cmake_language(DEFER CALL engine_test_needs_package)
  gtest_discover_tests(engine_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()
