# The web server objects (installer/webserver/): the Windows server family
# over the registry store, lighttpd and Apache httpd.
file(GLOB webserver_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webserver/*.cpp)
file(GLOB webserver_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webserver/*_test.cpp)
list(REMOVE_ITEM webserver_sources ${webserver_tests})
add_library(installer_webserver STATIC ${webserver_sources})
target_include_directories(installer_webserver PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_webserver PUBLIC installer_port base)

if(TRADEWELL_TESTS)
  add_executable(webserver_test ${webserver_tests})
  target_link_libraries(webserver_test PRIVATE installer_webserver test_support GTest::gtest_main)
  gtest_discover_tests(webserver_test DISCOVERY_MODE PRE_TEST)
endif()
