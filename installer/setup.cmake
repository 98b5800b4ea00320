# setup.so (installer/setup/), the library that the installer loads by name at
# run time: file-system kind, account check, POSIX ACLs. It takes the
# trusted walk from the platform layer, compiled into it.

find_path(ACL_INCLUDE_DIR sys/acl.h)
find_library(ACL_LIBRARY acl)
if(NOT ACL_INCLUDE_DIR OR NOT ACL_LIBRARY)
  message(FATAL_ERROR "libacl is missing (Debian: libacl1-dev)")
endif()

file(GLOB setup_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/setup/*.cpp)
file(GLOB setup_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/setup/*_test.cpp)
list(REMOVE_ITEM setup_sources ${setup_tests})
add_library(setup MODULE ${setup_sources} ${CMAKE_CURRENT_SOURCE_DIR}/port/trusted_path.cpp)
target_include_directories(setup PRIVATE ${TRADEWELL_INCLUDE_ROOT} ${ACL_INCLUDE_DIR})
target_link_libraries(setup PRIVATE ${ACL_LIBRARY})
set_target_properties(setup PROPERTIES
  PREFIX "" OUTPUT_NAME setup
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

if(TRADEWELL_TESTS)
  # The rights step of the engine drives the library as the installer does.
  add_executable(setup_test ${setup_tests})
  target_link_libraries(setup_test PRIVATE installer_engine test_support GTest::gtest_main ${CMAKE_DL_LIBS})
  target_compile_definitions(setup_test PRIVATE SETUP_LIBRARY="$<TARGET_FILE:setup>")
  add_dependencies(setup_test setup shop)
  gtest_discover_tests(setup_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()
