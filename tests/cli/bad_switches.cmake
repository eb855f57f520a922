# label: engine
# Bad flag values give one warning line each and the run goes on with the defaults.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

# --size 0x0: the default size.
qb_run(size ARGS --headless --no-gpu --frames 3 --size 0x0 --stats)
qb_expect_ok(size)
qb_count_warnings(size n)
if(NOT n EQUAL 1 OR NOT size_err MATCHES "\\[App\\] warning: --size [^\n]*0x0")
  qb_fail("expected one warning about --size" size)
endif()
string(STRIP "${size_out}" line)
string(JSON frames ERROR_VARIABLE bad GET "${line}" frames)
if(bad OR NOT frames EQUAL 3)
  qb_fail("the run did not go on for its 3 frames" size)
endif()

# --frames abc: the default is to run until closed, so the run is still going when stopped.
qb_run(frames TIMEOUT 3 ARGS --headless --no-gpu --frames abc)
if("${frames_rc}" STREQUAL "0")
  qb_fail("--frames abc ended on its own; it should run until closed" frames)
endif()
qb_count_warnings(frames n)
if(NOT n EQUAL 1 OR NOT frames_err MATCHES "\\[App\\] warning: --frames [^\n]*\"abc\"")
  qb_fail("expected one warning about --frames" frames)
endif()

# With a GPU, the bad size really renders at 1920x1080.
qb_run(shot ARGS --headless --frames 2 --size 0x0 --screenshot ${WORK_DIR}/size.png)
qb_has_gpu(shot gpu)
if(gpu)
  qb_expect_ok(shot)
  qb_png_size(${WORK_DIR}/size.png w h)
  if(NOT w EQUAL 1920 OR NOT h EQUAL 1080)
    qb_fail("rendered at ${w}x${h} instead of the default 1920x1080" shot)
  endif()
endif()
