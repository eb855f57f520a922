# label: engine
# A headless run still renders with GL and writes its last frame as a PNG.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

# A video driver without GL: one warning, and the run goes on without a GPU.
set(driver "$ENV{SDL_VIDEODRIVER}")
set(ENV{SDL_VIDEODRIVER} dummy)
qb_run(nogl ARGS --headless --frames 3 --stats --screenshot ${WORK_DIR}/nogl.png)
set(ENV{SDL_VIDEODRIVER} "${driver}")
qb_expect_ok(nogl)
qb_has_gpu(nogl gpu)
string(STRIP "${nogl_out}" line)
string(JSON reported ERROR_VARIABLE bad GET "${line}" gpu)
if(gpu OR bad OR reported OR EXISTS ${WORK_DIR}/nogl.png)
  qb_fail("without GL the run should warn and carry on without a GPU" nogl)
endif()

set(png ${WORK_DIR}/out.png)
qb_run(run ARGS --headless --frames 10 --screenshot ${png})
qb_has_gpu(run gpu)
if(NOT gpu)
  qb_skip("no OpenGL ES 3.0 context on this machine")
endif()
qb_expect_ok(run)
qb_png_size(${png} w h)
if(NOT w EQUAL 1920 OR NOT h EQUAL 1080)
  qb_fail("the screenshot is ${w}x${h}, not 1920x1080" run)
endif()
file(SIZE ${png} bytes)
if(bytes LESS 1000)
  qb_fail("the screenshot is only ${bytes} bytes" run)
endif()

# Without a GPU there is nothing to read back: a warning, no file, still exit 0.
qb_run(nogpu ARGS --headless --no-gpu --frames 2 --screenshot ${WORK_DIR}/none.png)
qb_expect_ok(nogpu)
if(EXISTS ${WORK_DIR}/none.png OR NOT nogpu_err MATCHES "warning: no screenshot without a GPU")
  qb_fail("--no-gpu with --screenshot should warn and write nothing" nogpu)
endif()
