# The program's version, as the package, `kestrow --version` and the About
# window give it: the project's version, followed in a git checkout by the
# number of commits up to the one checked out and that commit's id
# (0.1.0+206.gbc2d8d1). A build of a later commit so carries a greater
# version, for dpkg and apt (which compare the count as a number) as for a
# person. A tree that is not a git checkout of its own (a source tarball, or
# a machine without git) has the project's version alone.

# The version made of the project's version, a commit count and a commit id.
function(kestrow_version_string out base count id)
  set(${out} "${base}+${count}.g${id}" PARENT_SCOPE)
endfunction()

# kestrow_find_version(<version> <date> <source> <base>) sets <version> to
# the version of the tree in <source> whose project version is <base>, and
# <date> to the date of its commit (RFC 2822), or to nothing outside a git
# checkout. In a
# checkout, the project is configured again when the commit checked out
# changes (a new commit, a checkout, a pull), so that `cmake --build` picks
# the new version up.
function(kestrow_find_version version date source base)
  set(${version} ${base} PARENT_SCOPE)
  set(${date} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    message(STATUS "Kestrow version ${base} (git not found)")
    return()
  endif()
  macro(git out)
    execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${source}
                    OUTPUT_VARIABLE ${out} OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
  endmacro()
  # Only a checkout of this tree counts, not one that holds it (a tarball
  # unpacked inside a repository of its own).
  git(top rev-parse --show-toplevel)
  if(NOT status EQUAL 0)
    message(STATUS "Kestrow version ${base} (not a git checkout, or git cannot read it)")
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${source}" real_source)
  if(NOT top STREQUAL real_source)
    message(STATUS "Kestrow version ${base} (${source} is not the top of a git checkout)")
    return()
  endif()

  # The files git changes when the commit checked out changes: HEAD (of
  # this worktree), and the branch it names, which is a file of its own or a
  # line of packed-refs (or, with the reftable format, in tables.list). A
  # branch file that does not exist yet is watched through the first of its
  # folders that does: its mtime changes when git writes the file.
  git(head_file rev-parse --path-format=absolute --git-path HEAD)
  set(watched ${head_file})
  git(branch symbolic-ref -q HEAD)
  if(status EQUAL 0 AND NOT branch STREQUAL "")
    git(branch_file rev-parse --path-format=absolute --git-path ${branch})
    while(NOT EXISTS ${branch_file})
      get_filename_component(branch_file ${branch_file} DIRECTORY)
    endwhile()
    list(APPEND watched ${branch_file})
  endif()
  foreach(path packed-refs reftable/tables.list)
    git(file rev-parse --path-format=absolute --git-path ${path})
    if(EXISTS ${file})
      list(APPEND watched ${file})
    endif()
  endforeach()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})

  git(count rev-list --count HEAD)
  if(NOT status EQUAL 0)
    message(STATUS "Kestrow version ${base} (no commit checked out)")
    return()
  endif()
  git(id rev-parse --short=7 HEAD)
  git(when log -1 --format=%cD HEAD)
  kestrow_version_string(full ${base} ${count} ${id})
  message(STATUS "Kestrow version ${full}")
  set(${version} ${full} PARENT_SCOPE)
  set(${date} "${when}" PARENT_SCOPE)
endfunction()
