# The wizard's step operations over the installation engine
# (installer/install_steps) and their use by build/bin/installer.
file(GLOB install_steps_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install_steps/*.cpp)
file(GLOB install_steps_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install_steps/*_test.cpp)
list(REMOVE_ITEM install_steps_sources ${install_steps_tests})
add_library(installer_install_steps STATIC ${install_steps_sources})
target_include_directories(installer_install_steps PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_install_steps PUBLIC
  installer_wizard installer_engine)

# The program and the package's helpers are defined by fragments included
# after this one: link them once the whole directory is read.
function(install_steps_link_program)
  if(TARGET installer)
    link_unzip(installer)
    target_link_libraries(installer PRIVATE installer_install_steps)
  endif()
  if(TARGET install_steps_test AND TARGET data_tw)
    add_dependencies(install_steps_test data_tw)
  endif()
endfunction()
cmake_language(DEFER CALL install_steps_link_program)

if(TRADEWELL_TESTS)
  add_executable(install_steps_test ${install_steps_tests})
  target_link_libraries(install_steps_test PRIVATE installer_install_steps test_support GTest::gtest_main)
  add_dependencies(install_steps_test setup shop)
  # The package directory holds setup.so, unzip.so and data.tw, as beside
  # the installer.
  target_compile_definitions(install_steps_test PRIVATE PACKAGE_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(install_steps_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()
