# cmake -DCHECK=<check_include_floors.cmake> -DFIXTURE=<fixture tree> -P check_include_floors_test.cmake
#
# The include check run over a small tree with every kind of fault it must name and every kind of include it must
# let pass: it has to fail, report exactly the faults below, and nothing else.
set(expected
  # An include one floor up, and one two floors up from a folder below a named one.
  "upward include: low/ground.h (ground) includes mid/named/middle.h (middle)"
  "upward include: low/upward.h (ground) includes high/view.h (top)"
  "upward include: low/sub/deep.cpp (ground) includes mid/named/middle.h (middle)"
  # The most specific named folder decides: high/special/ stands on the ground although high/ is the top.
  "upward include: high/special/helper.h (ground) includes high/view.h (top)"
  "unplaced folder: mid/other/ holds code but no floor of ARCHITECTURE.md names it")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")

set(failures "")
if(result EQUAL 0)
  list(APPEND failures "the check passed a tree with upward includes")
endif()
string(REGEX MATCHALL "(upward include|unplaced folder): [^\n]*" reported "${report}")
foreach(line IN LISTS expected)
  list(FIND reported "${line}" at)
  if(at EQUAL -1)
    list(APPEND failures "not reported: ${line}")
  endif()
endforeach()
# Test code, a same-floor include, an include of a folder the table does not name and the text after the table
# are not faults.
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
