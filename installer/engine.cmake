# The installation engine (installer/engine/): what an installation decides
# and proves without any window: the safeguards it sets, the administrator
# password, the checks through the web server.
file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp)
file(GLOB engine_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*_test.cpp)
list(REMOVE_ITEM engine_sources ${engine_tests})
add_library(installer_engine STATIC ${engine_sources})
target_include_directories(installer_engine PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_engine PUBLIC installer_probes installer_webserver shop_common)

if(TRADEWELL_TESTS)
  add_executable(engine_test ${engine_tests})
  target_link_libraries(engine_test PRIVATE installer_engine test_support GTest::gtest_main)
  add_dependencies(engine_test shop)
  gtest_discover_tests(engine_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()
