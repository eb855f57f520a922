# label: content
# A few seconds of every libFuzzer target on its corpus: no crash, no hang, no sanitizer report.
# libFuzzer comes with clang; without it the check is skipped.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

find_program(CLANGXX clang++)
find_program(BASH bash)
if(NOT CLANGXX OR NOT BASH)
  qb_skip("no clang++ (or no bash): the fuzz targets need libFuzzer")
endif()
set(ENV{QB_JOBS} 2)
execute_process(COMMAND ${BASH} ${SOURCE_DIR}/scripts/fuzz --seconds 3 --no-merge
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE run_rc OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err TIMEOUT 1500)
qb_expect_ok(run)
if(NOT run_out MATCHES "fuzz: ok: 7 targets, 3s each, [0-9]+ inputs, 0 with findings, 0 not built")
  qb_fail("no clean summary line" run)
endif()
