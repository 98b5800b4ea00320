# The installer's three network probes with the server verdict
# (installer/probes/).
file(GLOB probes_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/probes/*.cpp)
file(GLOB probes_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/probes/*_test.cpp)
list(REMOVE_ITEM probes_sources ${probes_tests})
add_library(installer_probes STATIC ${probes_sources})
target_link_libraries(installer_probes PUBLIC installer_port)

if(TRADEWELL_TESTS)
  add_executable(probes_test ${probes_tests})
  target_link_libraries(probes_test PRIVATE installer_probes test_support GTest::gtest_main)
  add_dependencies(probes_test shop deny_syscall)
  gtest_discover_tests(probes_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()
