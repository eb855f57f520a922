# label: game
# The bot plays two missions from the lobby with the profile kept between them: each ends in time,
# is settled into the profile and draws no sanitizer report.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

find_program(BASH bash)
if(NOT BASH)
  qb_skip("no bash to run scripts/soak")
endif()
execute_process(COMMAND ${BASH} ${SOURCE_DIR}/scripts/soak 2 --bin ${QUELLBROOK}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE run_rc OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err TIMEOUT 1500)
qb_expect_ok(run)
if(NOT run_out MATCHES "soak: ok: 2 missions \\([^)]*\\) over [0-9]+ houses, 2 settled in the profile, 0 stuck")
  qb_fail("no clean summary line" run)
endif()
