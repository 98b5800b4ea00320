# The package: unzip.so (the extraction library), the archive component and
# Extract, and the product archive data.tw.

find_package(ZLIB REQUIRED)

# What unzip.so and the archive listing share: the ZIP layout and entry names.
add_library(zip_layout STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/zip_layout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/entry_name.cpp)
target_include_directories(zip_layout PUBLIC ${TRADEWELL_INCLUDE_ROOT})
set_target_properties(zip_layout PROPERTIES POSITION_INDEPENDENT_CODE ON)

# unzip.so lands beside the installer, without the "lib" prefix; only its
# entry point is exported.
add_library(unzip SHARED
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/unzip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/archive_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/entry_data.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unzip/target_tree.cpp)
target_include_directories(unzip PUBLIC ${TRADEWELL_INCLUDE_ROOT})
target_link_libraries(unzip PRIVATE zip_layout ZLIB::ZLIB)
set_target_properties(unzip PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
