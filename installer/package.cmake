# The package: unzip.so (the extraction library), the archive component and
# Extract, and the product archive data.tw.

find_package(ZLIB REQUIRED)

# What unzip.so and the archive listing share: the ZIP layout, entry names
# and the archive file's reads.
add_library(zip_layout STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/zip_layout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/entry_name.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/archive_file.cpp)
target_include_directories(zip_layout PUBLIC ${TRADEWELL_INCLUDE_ROOT})
set_target_properties(zip_layout PROPERTIES POSITION_INDEPENDENT_CODE ON)

# unzip.so lands beside the installer, without the "lib" prefix; only its
# entry point is exported, nothing of the static libraries it takes in.
add_library(unzip SHARED
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/unzip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/entry_data.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/target_tree.cpp)
target_include_directories(unzip PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(unzip PRIVATE zip_layout os ZLIB::ZLIB)
target_link_options(unzip PRIVATE "LINKER:--exclude-libs,ALL")
set_target_properties(unzip PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The archive component and Extract. unzip.so is linked at load time; a
# program that uses them calls link_unzip(<target>), which also lets it find
# unzip.so beside itself (run path $ORIGIN), wherever the pair is copied.
add_library(installer_package STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/package/package_archive.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/package/extract.cpp)
target_include_directories(installer_package PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(installer_package PUBLIC unzip zip_layout installer_port os)
function(link_unzip target)
  target_link_libraries(${target} PRIVATE installer_package)
  set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH "$ORIGIN")
endfunction()

if(TRADEWELL_TESTS)
  file(GLOB package_tests CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/unzip/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/package/*_test.cpp)
  add_executable(package_test ${package_tests})
  link_unzip(package_test)
  target_link_libraries(package_test PRIVATE test_support GTest::gtest_main)
  gtest_discover_tests(package_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SHOP_BIN=$<TARGET_FILE:shop>")
endif()

# data.tw: the program and the two sample shops, packed by Info-ZIP's zip
# (make_data_tw.sh says what goes in). Built by default, so tests find it.
find_program(ZIP_PROGRAM zip)
if(ZIP_PROGRAM)
  file(GLOB_RECURSE sample_shop_files CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/storefront/* ${CMAKE_SOURCE_DIR}/sample/* ${CMAKE_SOURCE_DIR}/dbfsample/*)
  set(data_tw ${CMAKE_BINARY_DIR}/bin/data.tw)
  add_custom_command(OUTPUT ${data_tw}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/make_data_tw.sh
            ${CMAKE_SOURCE_DIR} $<TARGET_FILE:shop> $<TARGET_FILE:dbftool>
            ${CMAKE_BINARY_DIR}/data.tw.stage ${data_tw}
    DEPENDS shop dbftool ${CMAKE_CURRENT_SOURCE_DIR}/package/make_data_tw.sh
            ${CMAKE_SOURCE_DIR}/scripts/sample-shop-files.sh
            ${CMAKE_SOURCE_DIR}/demo/items.csv ${sample_shop_files}
    COMMENT "Packing data.tw")
  add_custom_target(data_tw ALL DEPENDS ${data_tw})
else()
  message(WARNING "zip is missing (scripts/packages-test.txt lists it): data.tw is not built")
endif()

if(TARGET package_test AND TARGET data_tw)
  add_dependencies(package_test data_tw)
endif()

# The unpacking benchmark (make bench): unzip.so against Info-ZIP's unzip. The
# benchmarks target is defined after this directory, hence the deferred call.
add_executable(bench_unzip EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/unzip_bench.cpp)
link_unzip(bench_unzip)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies benchmarks bench_unzip)
if(TARGET data_tw)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies benchmarks data_tw)
endif()
