# The form layer (installer/forms/): components, forms, message boxes and the
# headless backend, with no window toolkit.
file(GLOB forms_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/*.cpp)
file(GLOB forms_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/*_test.cpp)
list(REMOVE_ITEM forms_sources ${forms_tests})
add_library(installer_forms STATIC ${forms_sources})
target_include_directories(installer_forms PUBLIC ${TRADEWELL_INCLUDE_ROOT})

if(TRADEWELL_TESTS)
  add_executable(installer_forms_test ${forms_tests})
  target_link_libraries(installer_forms_test PRIVATE installer_forms test_support GTest::gtest_main)
  gtest_discover_tests(installer_forms_test DISCOVERY_MODE PRE_TEST)
endif()
