# Runs the skip fixture's cases through ctest, each as an entry with the
# properties every entry of the suite has, and checks how ctest reports each:
# a skip alone is Skipped (never Passed), and a skip followed by a failure,
# a leak, a failure in cleanupTestCase or a crash is Failed, so that ctest,
# and with it scripts/test and .ci/run, fails.
#   cmake -DFIXTURE=<the fixture program> "-DPROPERTIES=<the properties
#         that say how ctest reads each entry's result>" -DDIR=<a folder for
#         the run> -P CheckSkips.cmake
set(expected
  passes=run
  skips=notrun
  skipsForAnotherReason=notrun
  skipsThenFails=fail
  oneRowSkipsTheOtherFails=fail
  skipsThenFailsInCleanupTestCase=fail
  skipsThenCrashes=fail
  skipsThenLeaks=fail)

# The entries, as tests/CMakeLists.txt makes every entry of the suite.
set(properties "")
foreach(p IN LISTS PROPERTIES)
  string(APPEND properties "\"${p}\" ")
endforeach()
set(entries "")
foreach(pair IN LISTS expected)
  string(REGEX REPLACE "=.*" "" name ${pair})
  string(APPEND entries "add_test(${name} \"${FIXTURE}\")\n"
         "set_tests_properties(${name} PROPERTIES ENVIRONMENT \"KESTROW_FIXTURE_CASE=${name}\" "
         "${properties} TIMEOUT 60)\n")
endforeach()
file(REMOVE_RECURSE ${DIR})
file(WRITE ${DIR}/CTestTestfile.cmake "${entries}")
# Every test program keeps its counts in a temporary folder, which the case
# that crashes never gets to remove: the fixture's temporary files go into
# a folder of the run's own, removed when the run is over.
set(tmp ${DIR}/tmp)
file(MAKE_DIRECTORY ${tmp})
set(ENV{TMPDIR} ${tmp})

set(junit ${DIR}/results.xml)
file(REMOVE ${junit})
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${DIR} --output-junit ${junit}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${tmp})
message("${out}")
if(status EQUAL 0)
  message(FATAL_ERROR "ctest passed a run in which skipped programs failed afterwards")
endif()
file(READ ${junit} xml)
set(problems)
foreach(pair IN LISTS expected)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 want)
  if(NOT xml MATCHES "<testcase name=\"${name}\"[^>]* status=\"([a-z]+)\"")
    list(APPEND problems "${name}: not run")
  elseif(NOT CMAKE_MATCH_1 STREQUAL want)
    list(APPEND problems "${name}: status ${CMAKE_MATCH_1}, expected ${want}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "ctest reported the skip fixture wrongly:\n  ${problems}")
endif()
message("Every case was reported as it must be: a skip alone as Skipped, a skip with a failure as Failed.")
