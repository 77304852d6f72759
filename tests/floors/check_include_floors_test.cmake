# cmake -DCHECK=<check_include_floors.cmake> -DTARGETS_MODULE=<include_targets.cmake> -DFIXTURE=<fixture tree>
#       -DWORK=<empty folder> -DGENERATOR=<CMake generator> -DCXX=<C++ compiler> -P check_include_floors_test.cmake
#
# The include check run over a small tree with every kind of fault it must name and every kind of include it must
# let pass: it has to fail, report exactly the faults below, and nothing else. The tree's targets come from
# configuring its CMakeLists.txt in WORK, as the project's own build writes them.
set(expected
  # An include one floor up, and one two floors up from a folder below a named one.
  "upward include: low/ground.h (ground) includes mid/named/middle.h (middle)"
  "upward include: low/upward.h (ground) includes high/view.h (top)"
  "upward include: low/sub/deep.cpp (ground) includes mid/named/middle.h (middle)"
  # The most specific named folder decides: high/special/ stands on the ground although high/ is the top.
  "upward include: high/special/helper.h (ground) includes high/view.h (top)"
  "unplaced folder: mid/other/ holds code but no floor of ARCHITECTURE.md names it"
  # Three folders of one floor in a circle, each step named by its first include. The circle of low/ and mid/named/
  # is not one of a floor (it is an upward include), and neither is a step back made only by test code (low/pair/).
  "folder cycle: low/ring/one/, low/ring/three/ and low/ring/two/ (ground) include each other: low/ring/one/one.h \
includes low/ring/two/two.h; low/ring/three/three.cpp includes low/ring/one/one.h; low/ring/two/two.h includes \
low/ring/three/three.h"
  # A target not linked at all, from a library's file and from a program's file in a folder of its own.
  "undeclared dependency: deps/user/user.cpp (user) includes deps/inner/inner.h (inner), which user does not link"
  "undeclared dependency: deps/app/main/app_main.cpp (app) includes deps/inner/inner.h (inner), which app does not \
link"
  # A header-only library that the includer does not link (a program reaches it through an interface library), and
  # one that lists its header in a folder another library owns (a library linking it includes the header).
  "undeclared dependency: deps/inner/inner.cpp (inner) includes deps/inner/wire.h (inner_wire), which inner does not \
link"
  "undeclared dependency: deps/user/user.cpp (user) includes deps/only/only.h (only), which user does not link"
  # A private link of a linked library brings no headers; a public one does, through an alias too, and a library,
  # not a program declared before it, owns the headers of its folder.
  "undeclared dependency: deps/user/user.h (user) includes deps/secret/secret.h (secret), which user does not link")

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                        -DTARGETS_MODULE=${TARGETS_MODULE} -DTARGETS_FILE=${WORK}/include_targets.txt
  RESULT_VARIABLE configured OUTPUT_VARIABLE configure_out ERROR_VARIABLE configure_err)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fixture's targets failed:\n${configure_out}${configure_err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DTARGETS=${WORK}/include_targets.txt -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")

set(failures "")
if(result EQUAL 0)
  list(APPEND failures "the check passed a tree with upward includes")
endif()
string(REGEX MATCHALL "(upward include|unplaced folder|folder cycle|undeclared dependency): [^\n]*" reported
  "${report}")
foreach(line IN LISTS expected)
  list(FIND reported "${line}" at)
  if(at EQUAL -1)
    list(APPEND failures "not reported: ${line}")
  endif()
endforeach()
# Test code, a same-floor include, an include of a folder the table does not name and the text after the table
# are not faults; nor is an include of a header of a linked target or of a folder no target owns.
foreach(line IN LISTS reported)
  list(FIND expected "${line}" at)
  if(at EQUAL -1)
    list(APPEND failures "reported although it is no fault: ${line}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "check_include_floors over ${FIXTURE}:\n  ${text}\nits report:\n${report}")
endif()
