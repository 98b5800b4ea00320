# What the installer's tests put in place of its surroundings
# (installer/test_doubles/): a machine with fixed answers, page operations
# that keep their contracts, an event loop with nothing to deliver (all
# headers), and two stand-ins for setup.so, one with the three
# entry points and one lacking the last, each in a directory of its own, as
# beside a program.
if(TRADEWELL_TESTS)
  foreach(kind complete incomplete)
    add_library(setup_double_${kind} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/test_doubles/setup_${kind}.c)
    set_target_properties(setup_double_${kind} PROPERTIES
      PREFIX "" OUTPUT_NAME setup
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-doubles/setup-${kind})
  endforeach()
endif()
