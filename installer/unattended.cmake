# The unattended installation (installer --answers FILE): the answers file,
# the run that builds the plan from it for the installation engine, and its
# tests.
add_library(installer_unattended STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/unattended/answers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unattended/answers_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unattended/unattended_run.cpp)
target_include_directories(installer_unattended PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_unattended PUBLIC installer_engine installer_forms installer_port)

if(TRADEWELL_TESTS)
  add_executable(unattended_test
    ${CMAKE_CURRENT_SOURCE_DIR}/unattended/answers_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unattended/unattended_run_test.cpp)
  target_link_libraries(unattended_test PRIVATE installer_unattended test_support GTest::gtest_main)
  add_dependencies(unattended_test setup_double_complete)
  target_compile_definitions(unattended_test PRIVATE
    SETUP_DOUBLE_COMPLETE_DIR="${CMAKE_BINARY_DIR}/test-doubles/setup-complete")
  gtest_discover_tests(unattended_test DISCOVERY_MODE PRE_TEST)
endif()

# The end-to-end installations into running lighttpd and Apache httpd; they
# run build/bin/installer with data.tw, setup.so and unzip.so beside it.
if(TRADEWELL_TESTS)
  function(add_unattended_e2e_test)
    if(NOT TARGET installer)
      return()
    endif()
    # Each test of debian_install_e2e_test enters mount and network
    # namespaces of its own.
    foreach(e2e_test unattended_e2e_test debian_install_e2e_test)
      add_executable(${e2e_test} ${CMAKE_CURRENT_SOURCE_DIR}/unattended/${e2e_test}.cpp)
      target_link_libraries(${e2e_test} PRIVATE test_support GTest::gtest_main)
      target_compile_definitions(${e2e_test} PRIVATE INSTALLER_BIN="$<TARGET_FILE:installer>")
      add_dependencies(${e2e_test} installer setup unzip shop)
      if(TARGET data_tw)
        add_dependencies(${e2e_test} data_tw)
      endif()
      gtest_discover_tests(${e2e_test} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
    endforeach()
  endfunction()
  cmake_language(DEFER CALL add_unattended_e2e_test)
endif()
