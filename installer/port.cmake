# The installer's platform layer (installer/port/): the only code of the
# installer that calls the operating system: event loop and sockets, names,
# directories, the trusted walk, file replacement and copy, datagrams, the
# registry store, configuration files, commands, the running servers and
# setup.so's loading. Built position-independent, as setup.so takes a piece.
file(GLOB port_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/port/*.cpp)
file(GLOB port_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/port/*_test.cpp)
list(REMOVE_ITEM port_sources ${port_tests})
add_library(installer_port STATIC ${port_sources})
target_include_directories(installer_port PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_port PUBLIC base os ${CMAKE_DL_LIBS})
set_target_properties(installer_port PROPERTIES POSITION_INDEPENDENT_CODE ON)

if(TRADEWELL_TESTS)
  add_executable(installer_port_test ${port_tests})
  target_link_libraries(installer_port_test PRIVATE installer_port test_support GTest::gtest_main)
  add_dependencies(installer_port_test setup_double_complete setup_double_incomplete)
  target_compile_definitions(installer_port_test PRIVATE
    SETUP_DOUBLE_COMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-complete"
    SETUP_DOUBLE_INCOMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-incomplete")
  gtest_discover_tests(installer_port_test DISCOVERY_MODE PRE_TEST)
endif()
