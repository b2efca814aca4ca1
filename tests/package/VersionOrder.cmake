# The versions of builds of two commits, as cmake/KestrowVersion.cmake makes
# them, are valid Debian versions and in dpkg's order the later commit's is
# the greater: its count is compared as a number (10 after 9, 100 after 99),
# whatever the commits' ids, and any commit's after the project's version
# alone (a build from a source tarball).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/KestrowVersion.cmake)

set(failed FALSE)
function(expect_before earlier later)
  foreach(v ${earlier} ${later})
    execute_process(COMMAND dpkg --validate-version ${v} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(SEND_ERROR "FAIL: ${v} is not a valid Debian version")
    endif()
  endforeach()
  execute_process(COMMAND dpkg --compare-versions ${earlier} lt ${later} RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(STATUS "${earlier} < ${later}")
  else()
    message(SEND_ERROR "FAIL: dpkg does not take ${later} as later than ${earlier}")
  endif()
endfunction()

kestrow_version_string(v9 0.1.0 9 fffffff)
kestrow_version_string(v10 0.1.0 10 0000000)
kestrow_version_string(v99 0.1.0 99 abcdef0)
kestrow_version_string(v100 0.1.0 100 1234567)
kestrow_version_string(v1 0.1.0 1 9999999)
kestrow_version_string(next 0.2.0 1 0000000)
if(NOT v9 STREQUAL "0.1.0+9.gfffffff")
  message(SEND_ERROR "FAIL: the version of commit 9 is ${v9}, not 0.1.0+9.gfffffff")
endif()
expect_before(${v9} ${v10})
expect_before(${v99} ${v100})
expect_before(0.1.0 ${v1})
expect_before(${v100} ${next})
