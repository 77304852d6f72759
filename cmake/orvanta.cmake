# orvanta_module(<target> [QT] [TSAN] [DEPS <libs>...] [TEST_DEPS <libs>...])
#
# Builds the directory's sources (every *.cpp except *_test.cpp) into a static library <target>, and its
# *_test.cpp files into one GoogleTest binary <target>_tests registered with CTest. QT marks a module that
# needs Qt: it is skipped when Qt layers are turned off. TSAN marks a module whose tests also run in the
# ThreadSanitizer build; there, the tests of other modules are not built.
add_custom_target(tsan_tests)

function(orvanta_module target)
  cmake_parse_arguments(ARG "QT;TSAN" "" "DEPS;TEST_DEPS" ${ARGN})
  if(ARG_QT AND NOT ORVANTA_WITH_QT)
    return()
  endif()
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(lib_sources ${all_sources})
  if(test_sources)
    list(REMOVE_ITEM lib_sources ${test_sources})
  endif()

  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
    if(ARG_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()

  if(ORVANTA_TSAN AND NOT ARG_TSAN)
    return()
  endif()
  set(labels ${target})
  if(ORVANTA_TSAN)
    set(labels tsan)
  endif()

  if(test_sources)
    add_executable(${target}_tests ${test_sources})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} orvanta_test_main GTest::gmock)
    if(ARG_QT)
      set_target_properties(${target}_tests PROPERTIES AUTOMOC ON)
    endif()
    gtest_discover_tests(${target}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS "${labels}")
    if(ORVANTA_TSAN)
      add_dependencies(tsan_tests ${target}_tests)
    endif()
  endif()
endfunction()
