# ltl_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 LABELS label)
# One GoogleTest executable; its cases are registered with CTest one by one so that
# a failure names the case and ctest -j spreads them over the cores.
# One label only: gtest_discover_tests writes its properties out flat, so a list would
# turn its second item into a property name (and lose the timeout after it).
function(ltl_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  list(LENGTH T_LABELS nlabels)
  if(nlabels GREATER 1)
    message(FATAL_ERROR "ltl_add_test(${T_NAME}): give one label, not ${T_LABELS}")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
    DISCOVERY_TIMEOUT 60)
endfunction()
