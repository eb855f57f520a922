# label: engine
# --help lists the flags and the game's launch switches, then exits 0 without starting anything.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

qb_run(run TIMEOUT 30 ARGS --help)
qb_expect_ok(run)
foreach(word --headless --no-gpu --frames --fixed-dt --scene --screenshot --stats --log
             -qbclean -qbnohud -qbnoauto -qbdpi -qblang -qbko)
  string(FIND "${run_out}" "${word}" at)
  if(at LESS 0)
    qb_fail("--help does not mention ${word}" run)
  endif()
endforeach()
if(run_err MATCHES "GL:")
  qb_fail("--help started the renderer" run)
endif()
