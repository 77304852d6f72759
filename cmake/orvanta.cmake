# orvanta_module(<target> [QT] [TSAN] [PROCESS_PER_TEST] [DEPS <libs>...] [TEST_DEPS <libs>...])
#
# Builds the directory's sources (every *.cpp except *_test.cpp) into a static library <target>, and its
# *_test.cpp files into one GoogleTest binary <target>_tests registered with CTest. QT marks a module that
# needs Qt: it is skipped when Qt layers are turned off. TSAN marks a module whose tests also run in the
# ThreadSanitizer build; there, the tests of other modules are not built. Mark the modules with threads, queues,
# timers or loops of their own (or whose tests drive them); pure rules and value types gain nothing there.
# CTest runs a module's test program once, every test in it; PROCESS_PER_TEST runs each test in a process of its
# own, for tests that set up process-wide services (the shared registry, the logger's outputs) which a later test
# in the same process would find already set.
add_custom_target(tsan_tests)

# Compile-time measures shared by every target (the sanitizer build runs on small CI machines).
#
# Options for test programs only (unit, integration, fuzz replay, Quick Test mains); both sanitizer builds are at -O0
# throughout, so none today.
set(ORVANTA_TEST_COMPILE_OPTIONS "")

# Precompiled headers: what nearly every file includes (the standard library, nlohmann/json, fmt; GoogleTest and
# GoogleMock for tests). Two are built, one for the libraries and one for the test programs (their optimisation
# and position-independence differ, which a precompiled header must match), and every target reuses one of them.
# Targets may add definitions of their own (Qt's, paths): none of these headers reads them.
option(ORVANTA_PCH "Precompile the headers every file includes" ON)
set(ORVANTA_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <set> <string>
  <string_view> <unordered_map> <utility> <variant> <vector> <fmt/format.h> <nlohmann/json.hpp>)
set(ORVANTA_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# Every file is compiled position-independent (Qt asks it of its users anyway, programs too), so one header serves
# them all.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fPIC)
if(ORVANTA_PCH)
  add_library(orvanta_pch_library STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_holder.cpp)
  target_link_libraries(orvanta_pch_library PRIVATE fmt::fmt nlohmann_json::nlohmann_json)
  target_precompile_headers(orvanta_pch_library PRIVATE ${ORVANTA_PCH_HEADERS})
  add_executable(orvanta_pch_test ${CMAKE_CURRENT_LIST_DIR}/pch_holder.cpp)
  target_link_libraries(orvanta_pch_test PRIVATE fmt::fmt nlohmann_json::nlohmann_json GTest::gmock GTest::gtest_main)
  target_compile_options(orvanta_pch_test PRIVATE ${ORVANTA_TEST_COMPILE_OPTIONS})
  target_precompile_headers(orvanta_pch_test PRIVATE ${ORVANTA_PCH_HEADERS} ${ORVANTA_PCH_TEST_HEADERS})
endif()

# Targets that use Qt get a second pair with the Qt headers most files include as well: parsing them took a Qt file
# about 4 s of CPU, again in every unit of every Qt target. A precompiled header may define macros the command line
# of its user does not (clang checks only the user's own against it), so one pair built with the Qt modules'
# definitions serves every Qt target.
set(ORVANTA_PCH_QT_HEADERS
  <QObject> <QString> <QStringList> <QVariant> <QVariantMap> <QVariantList> <QPointer> <QTimer> <QElapsedTimer>
  <QUrl> <QMetaObject> <QThread> <QCoreApplication> <QGuiApplication> <QImage> <QColor> <QPainter> <QScreen>
  <QWindow> <QQmlEngine> <QQmlComponent> <QQmlContext> <QQuickItem> <QQuickWindow> <QQuickView>)
if(ORVANTA_PCH AND ORVANTA_WITH_QT)
  set(qt_pch_libraries Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
  add_library(orvanta_pch_qt_library STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_holder.cpp)
  target_link_libraries(orvanta_pch_qt_library PRIVATE fmt::fmt nlohmann_json::nlohmann_json ${qt_pch_libraries})
  target_precompile_headers(orvanta_pch_qt_library PRIVATE ${ORVANTA_PCH_HEADERS} ${ORVANTA_PCH_QT_HEADERS})
  add_executable(orvanta_pch_qt_test ${CMAKE_CURRENT_LIST_DIR}/pch_holder.cpp)
  target_link_libraries(orvanta_pch_qt_test PRIVATE fmt::fmt nlohmann_json::nlohmann_json GTest::gmock GTest::gtest_main
    ${qt_pch_libraries})
  target_compile_options(orvanta_pch_qt_test PRIVATE ${ORVANTA_TEST_COMPILE_OPTIONS})
  target_precompile_headers(orvanta_pch_qt_test PRIVATE
    ${ORVANTA_PCH_HEADERS} ${ORVANTA_PCH_TEST_HEADERS} ${ORVANTA_PCH_QT_HEADERS})
endif()

# orvanta_links(<target> <regex> <result variable>): whether the target links a library whose name matches <regex>,
# directly or through the libraries it links.
function(orvanta_links target pattern result)
  set(pending ${target})
  set(seen "")
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "${pattern}")
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "${pattern}")
        set(found TRUE)
        break()
      endif()
      if(NOT link MATCHES "[$<>]")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# orvanta_uses_qt(<target> <result variable>): whether the target links Qt, directly or through the libraries it links.
function(orvanta_uses_qt target result)
  orvanta_links(${target} "^Qt6::" found)
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Unity builds: the files of a target are compiled in batches, each batch one compilation that parses the shared
# headers once. Names local to one file (anonymous namespaces, `using` aliases) are therefore kept unique within a
# target; a file that cannot share a compilation says why beside its SKIP_UNITY_BUILD_INCLUSION. Batches of 16 files
# keep most of the gain (nearly every module has fewer files) while an edit to one file recompiles at most 16.
option(ORVANTA_UNITY "Compile each target's files in batches (unity build)" ON)
set(ORVANTA_UNITY_BATCH 16 CACHE STRING "Files per unity batch")

# orvanta_build_settings(<target> [TEST]): the measures above for one target (a library, or a test program).
function(orvanta_build_settings target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(ARG_TEST)
    target_compile_options(${target} PRIVATE ${ORVANTA_TEST_COMPILE_OPTIONS})
  endif()
  if(ORVANTA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANTA_UNITY_BATCH})
  endif()
  if(NOT ORVANTA_PCH)
    return()
  endif()
  set(pch_kind "")
  if(ORVANTA_WITH_QT)
    orvanta_uses_qt(${target} uses_qt)
    # g++ takes a precompiled header only where each definition it was built with is defined alike (clang checks
    # only the user's own), and reads the headers' text instead where it is not, which needs their include folders:
    # with g++ the Qt pair serves only the users of Qt Quick, whose definitions and folders it was built with.
    if(uses_qt AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      orvanta_links(${target} "^Qt6::Quick$" uses_qt)
    endif()
    if(uses_qt)
      set(pch_kind "_qt")
    endif()
  endif()
  set(pch_libraries fmt::fmt nlohmann_json::nlohmann_json)
  if(ARG_TEST AND type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM orvanta_pch${pch_kind}_test)
    list(APPEND pch_libraries GTest::gmock)
  elseif(NOT ARG_TEST AND type STREQUAL "STATIC_LIBRARY")
    target_precompile_headers(${target} REUSE_FROM orvanta_pch${pch_kind}_library)
  else()
    return()
  endif()
  # For the same reason a user links, with g++, the libraries of the headers its pair holds (fmt's shared library
  # and GoogleTest come with definitions).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_libraries(${target} PRIVATE ${pch_libraries})
  endif()
endfunction()

function(orvanta_module target)
  cmake_parse_arguments(ARG "QT;TSAN;PROCESS_PER_TEST" "" "DEPS;TEST_DEPS" ${ARGN})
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
    orvanta_build_settings(${target})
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
    orvanta_build_settings(${target}_tests TEST)
    if(ARG_QT)
      set_target_properties(${target}_tests PROPERTIES AUTOMOC ON)
    endif()
    # One run of the whole program, not one per test: a sanitizer program spends about a second starting and
    # ending (the leak check at exit, ThreadSanitizer's wait for threads still running), far more than most unit
    # tests take, so a run per test made this the longest part of `make test` on two cores. GoogleTest's own
    # report names each failed test.
    if(ARG_PROCESS_PER_TEST)
      gtest_discover_tests(${target}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS "${labels}")
    else()
      add_test(NAME ${target}_tests COMMAND ${target}_tests)
      set_tests_properties(${target}_tests PROPERTIES TIMEOUT 1200 LABELS "${labels}")
    endif()
    if(ORVANTA_TSAN)
      add_dependencies(tsan_tests ${target}_tests)
    endif()
  endif()
endfunction()

# orvanta_fuzz(<name> SOURCES <files>... [DEPS <libs>...])
#
# A libFuzzer harness: SOURCES define `LLVMFuzzerTestOneInput` (and may define `LLVMFuzzerInitialize`). Its seed
# corpus, and every crash input kept as a regression, are the files of tests/fuzz/corpus/<name>/.
# - Ordinary builds (any compiler, the sanitizers of the build): <name>_fuzz_replay runs the harness once over
#   each file of the corpus; CTest runs it as "fuzz_replay.<name>".
# - ORVANTA_FUZZ builds (clang): <name>_fuzz is the libFuzzer program; CTest's label "fuzz" runs it for
#   ORVANTA_FUZZ_SECONDS, starting from the corpus (new inputs and crash files go to the build folder).
# The ThreadSanitizer build leaves harnesses out; so does a build without one of the DEPS (Qt turned off).
add_custom_target(fuzzers)

function(orvanta_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ORVANTA_TSAN)
    return()
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "orvanta_fuzz(${name}): the seed corpus ${corpus} is missing")
  endif()

  if(ORVANTA_FUZZ)
    add_executable(${name}_fuzz ${ARG_SOURCES})
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_DEPS} orvanta_fuzz_support)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzz)
    add_test(NAME fuzz.${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzzer $<TARGET_FILE:${name}_fuzz> ${ORVANTA_FUZZ_SECONDS}
                     ${corpus} ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  else()
    add_executable(${name}_fuzz_replay ${ARG_SOURCES})
    target_link_libraries(${name}_fuzz_replay PRIVATE ${ARG_DEPS} orvanta_fuzz_support orvanta_fuzz_replay_main)
    orvanta_build_settings(${name}_fuzz_replay TEST)
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_fuzz_replay ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz_replay TIMEOUT 300)
  endif()
endfunction()

# orvanta_install_configured(<template.in> <destination> [COMPONENT <name>])
#
# Installs <template> (named without its ".in") into <destination> below the install prefix, configured when it
# is installed, so that a file naming an installed program names it under the prefix it really goes to
# (`cmake --install --prefix`, the package's /usr), not the one the build was configured with. The template's
# placeholders are listed in cmake/install_configured.cmake.
function(orvanta_install_configured template destination)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  if(NOT IS_ABSOLUTE ${template})
    set(template ${CMAKE_CURRENT_SOURCE_DIR}/${template})
  endif()
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  set(component)
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT})
  endif()
  install(CODE "
    set(ORVANTA_TEMPLATE \"${template}\")
    set(ORVANTA_OUTPUT_FOLDER \"${CMAKE_CURRENT_BINARY_DIR}/install\")
    set(ORVANTA_OUTPUT_NAME \"${name}\")
    set(ORVANTA_DESTINATION \"${destination}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_configured.cmake\")"
    ${component})
endfunction()
