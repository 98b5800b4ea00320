# The web server objects: the registry store and the Windows server family,
# lighttpd and Apache httpd, with the platform files they need.
set(webserver_port_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/port/config_files.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/registry_location.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/registry_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/resolved_path.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/run_command.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/running_servers.cpp)
file(GLOB webserver_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webserver/*.cpp)
file(GLOB webserver_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webserver/*_test.cpp)
list(REMOVE_ITEM webserver_sources ${webserver_tests})

add_library(installer_webserver STATIC ${webserver_port_sources} ${webserver_sources})
target_include_directories(installer_webserver PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_webserver PUBLIC shop_common)

if(TRADEWELL_TESTS)
  add_executable(webserver_test ${webserver_tests}
    ${CMAKE_CURRENT_SOURCE_DIR}/port/registry_store_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/port/running_servers_test.cpp)
  target_link_libraries(webserver_test PRIVATE installer_webserver test_support GTest::gtest_main)
  gtest_discover_tests(webserver_test DISCOVERY_MODE PRE_TEST)
endif()
