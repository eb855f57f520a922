# label: game
# The frame governor on the GL device (llvmpipe, headless), in the lobby:
#  - a steady 45 fps clock (--fixed-dt 1/45) steps the render scale down one level per 2 s window,
#    from 1 to 0.86, 0.74 and 0.64, and no further; a steady 60 fps clock holds it at 1;
#  - an artificial load holding every real frame to at least 22.2 ms (--load-ms, 45 fps or slower
#    on a busy machine) steps it down the same way, one decision per 2 s of real time.
# What the governor decided is in the trace (one "quality" event a step) and the statistics.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

# The governor's steps in a trace: checks levels 1, 2, 3 at 0.86, 0.74, 0.64, each on an average
# frame over 20 ms and at least `gap` ms of real time after the one before; sets <out>_frames.
function(check_steps trace gap prefix out)
  file(STRINGS ${trace} steps REGEX "\"ev\":\"quality\"")
  message("governor steps (${prefix}):\n${steps}")
  list(LENGTH steps n)
  if(NOT n EQUAL 3)
    qb_fail("${n} governor steps in the trace, not 3 (1 to 0.64, one level at a time)" ${prefix})
  endif()
  set(level 0)
  set(last -100000)
  set(frames "")
  foreach(step ${steps})
    math(EXPR level "${level} + 1")
    # the numbers as the trace wrote them (three decimals)
    string(REGEX REPLACE ".*\"level\":([0-9]+).*" "\\1" got "${step}")
    string(REGEX REPLACE ".*\"scale\":([0-9.]+).*" "\\1" scale "${step}")
    string(REGEX REPLACE ".*\"average_ms\":([0-9]+)\\..*" "\\1" average "${step}")
    string(REGEX REPLACE ".*\"clock\":([0-9.]+).*" "\\1" clock "${step}")
    string(REGEX REPLACE ".*\"frame\":([0-9]+).*" "\\1" frame "${step}")
    list(APPEND frames ${frame})
    set(scales 1.000 0.860 0.740 0.640)
    list(GET scales ${level} want)
    if(NOT got EQUAL level OR NOT scale STREQUAL want)
      qb_fail("step to level ${got} at scale ${scale}; wanted level ${level} at ${want}" ${prefix})
    endif()
    if(average LESS 20)
      qb_fail("stepped down on a ${average} ms average frame: only under 50 fps" ${prefix})
    endif()
    string(REPLACE "." "" clock_ms "${clock}")   # the trace writes three decimals
    math(EXPR since "${clock_ms} - ${last}")
    if(since LESS gap)
      qb_fail("two steps ${since} ms apart: one decision per 2 s window" ${prefix})
    endif()
    set(last ${clock_ms})
  endforeach()
  set(${out}_frames "${frames}" PARENT_SCOPE)
endfunction()

# A steady 60 fps clock: no step.
qb_run(calm TIMEOUT 300 ARGS --headless --size 320x180 --frames 200 --fixed-dt 0.0166667 --trace ${WORK_DIR}/calm.trace)
qb_has_gpu(calm gpu)
if(NOT gpu)
  qb_skip("no OpenGL ES 3.0 context on this machine")
endif()
qb_expect_ok(calm)
file(STRINGS ${WORK_DIR}/calm.trace calm_steps REGEX "\"ev\":\"quality\"")
if(calm_steps)
  qb_fail("the governor stepped at a steady 60 fps: ${calm_steps}" calm)
endif()

# A steady 45 fps clock: a step every 90 frames once the average has passed 20 ms.
qb_run(clock TIMEOUT 300 ARGS --headless --size 320x180 --frames 400 --fixed-dt 0.0222222 --stats --trace ${WORK_DIR}/clock.trace)
qb_expect_ok(clock)
check_steps(${WORK_DIR}/clock.trace 1990 clock clock)
list(GET clock_frames 2 third)
if(third GREATER 280)
  qb_fail("the third step came at frame ${third}: a 45 fps clock steps every 90 frames (${clock_frames})" clock)
endif()

# The artificial load, on real time.
qb_run(run TIMEOUT 300 ARGS --headless --size 320x180 --frames 420 --load-ms 22.2 --stats --trace ${WORK_DIR}/load.trace)
qb_expect_ok(run)
string(STRIP "${run_out}" line)
string(JSON device ERROR_VARIABLE bad GET "${line}" render device)
if(bad OR device STREQUAL "none")
  qb_fail("the run did not render on the GL device (${device})" run)
endif()
string(JSON floor ERROR_VARIABLE bad GET "${line}" frame_ms p50)
if(bad OR floor LESS 22)
  qb_fail("the median frame took ${floor} ms under a 22.2 ms load" run)
endif()
string(REGEX MATCH "\"lowest_render_scale\":([0-9.]+)" lowest "${line}")
if(NOT CMAKE_MATCH_1 STREQUAL "0.64")
  qb_fail("the lowest render scale under load is ${CMAKE_MATCH_1}, not 0.64" run)
endif()
check_steps(${WORK_DIR}/load.trace 1990 run load)
