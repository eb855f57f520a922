# label: progression
# The profile's save survives the game killed at random instants: after each SIGKILL the next
# start loads a whole profile holding every mission whose save had returned.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

find_program(BASH bash)
if(NOT BASH)
  qb_skip("no bash to run scripts/killsave")
endif()
execute_process(COMMAND ${BASH} ${SOURCE_DIR}/scripts/killsave 30 --bin ${QUELLBROOK}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE run_rc OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err TIMEOUT 120)
qb_expect_ok(run)
if(NOT run_out MATCHES "killsave: ok: 30 kills, ([0-9]+) missions settled in the profile, 0 lost, 0 torn, 0 failed runs")
  qb_fail("no clean summary line" run)
endif()
# The kills must land while it saves, not before the first save.
if(CMAKE_MATCH_1 LESS 30)
  qb_fail("only ${CMAKE_MATCH_1} missions were settled over 30 runs" run)
endif()
