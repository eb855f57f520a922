# Helpers for the command-line checks in tests/cli/*.cmake (run with cmake -P).
#   include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

# A fresh work folder; the program's settings and data go there, never to the user's.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{QB_CONFIG_DIR} ${WORK_DIR}/config)
set(ENV{QB_DATA_DIR} ${WORK_DIR}/data)

# qb_run(<prefix> [TIMEOUT s] ARGS ...): runs the game; sets <prefix>_rc, <prefix>_out, <prefix>_err.
function(qb_run prefix)
  cmake_parse_arguments(RUN "" "TIMEOUT" "ARGS" ${ARGN})
  if(NOT RUN_TIMEOUT)
    set(RUN_TIMEOUT 120)
  endif()
  execute_process(COMMAND ${QUELLBROOK} ${RUN_ARGS}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${RUN_TIMEOUT})
  set(${prefix}_rc "${rc}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

# qb_fail(<message> <prefix>): fails the check, showing what the run printed.
function(qb_fail text prefix)
  message(FATAL_ERROR "${text}\n--- exit: ${${prefix}_rc}\n--- stdout:\n${${prefix}_out}\n--- stderr:\n${${prefix}_err}")
endfunction()

# qb_expect_ok(<prefix>): exit code 0.
function(qb_expect_ok prefix)
  if(NOT "${${prefix}_rc}" STREQUAL "0")
    qb_fail("the program failed" ${prefix})
  endif()
endfunction()

# qb_skip(<reason>): ends the check as skipped (the tests match "[skip] "). A macro, so that
# its return() ends the calling script.
macro(qb_skip reason)
  message("[skip] ${reason}")
  return()
endmacro()

# qb_has_gpu(<prefix> <var>): whether the run got a GL context (it warns when it falls back).
function(qb_has_gpu prefix var)
  if("${${prefix}_err}" MATCHES "running without GPU")
    set(${var} FALSE PARENT_SCOPE)
  else()
    set(${var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# qb_count_warnings(<prefix> <var>): lines on stderr that are warnings or errors.
function(qb_count_warnings prefix var)
  string(REGEX MATCHALL "\\] (warning|error): [^\n]*" hits "${${prefix}_err}")
  list(LENGTH hits n)
  set(${var} ${n} PARENT_SCOPE)
endfunction()

# qb_png_size(<path> <wvar> <hvar>): the size from a PNG's header; fails if it is not a PNG.
function(qb_png_size path wvar hvar)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no PNG at ${path}")
  endif()
  file(READ ${path} head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 magic)
  string(SUBSTRING "${head}" 24 8 chunk)
  if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
    message(FATAL_ERROR "${path} is not a PNG (starts ${head})")
  endif()
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${wvar} ${w} PARENT_SCOPE)
  set(${hvar} ${h} PARENT_SCOPE)
endfunction()
