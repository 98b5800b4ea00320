# setup.so, the library that the installer loads by name at run time, and the
# installing steps' helpers (installer/steps) with their platform layer.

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

# The walk that opens only what no account but root can redirect; the
# extraction target is entered through it too (package.cmake).
add_library(installer_trusted_path STATIC ${CMAKE_CURRENT_SOURCE_DIR}/port/trusted_path.cpp)
target_include_directories(installer_trusted_path PUBLIC ${TRADEWELL_INCLUDE_ROOT})

file(GLOB steps_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/steps/*.cpp)
file(GLOB steps_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/steps/*_test.cpp)
list(REMOVE_ITEM steps_sources ${steps_tests})
add_library(installer_steps STATIC ${steps_sources}
  ${CMAKE_CURRENT_SOURCE_DIR}/port/file_replacement.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/file_copy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port/datagram.cpp)
target_include_directories(installer_steps PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_steps PUBLIC installer_trusted_path shop_port)

if(TRADEWELL_TESTS)
  add_executable(setup_test ${setup_tests})
  target_link_libraries(setup_test PRIVATE installer_steps test_support GTest::gtest_main ${CMAKE_DL_LIBS})
  target_compile_definitions(setup_test PRIVATE SETUP_LIBRARY="$<TARGET_FILE:setup>")
  add_dependencies(setup_test setup shop)
  gtest_discover_tests(setup_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")

  add_executable(installer_steps_test ${steps_tests} ${CMAKE_CURRENT_SOURCE_DIR}/port/file_replacement_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/port/trusted_path_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/port/target_directory.cpp ${CMAKE_CURRENT_SOURCE_DIR}/port/target_directory_test.cpp)
  target_link_libraries(installer_steps_test PRIVATE installer_steps test_support GTest::gtest_main)
  gtest_discover_tests(installer_steps_test DISCOVERY_MODE PRE_TEST)
endif()
