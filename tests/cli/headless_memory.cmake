# label: render
# Headless rendering stays flat: a few hundred frames of the largest house need no more memory
# than a few dozen, and no frame stalls. The software GL driver only frees a frame's commands
# once the frame has been made to finish, as a real swap does.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

# The sanitizer's quarantine of freed blocks would otherwise look like growth.
set(ENV{ASAN_OPTIONS} "quarantine_size_mb=8:detect_leaks=0:abort_on_error=1")
set(args --headless --scene MeridianOffices --overview --fixed-dt 0.0166 --stats)
qb_run(short TIMEOUT 300 ARGS ${args} --frames 30)
qb_has_gpu(short gpu)
if(NOT gpu)
  qb_skip("no OpenGL ES 3.0 context on this machine")
endif()
qb_expect_ok(short)
qb_run(long TIMEOUT 300 ARGS ${args} --frames 330)
qb_expect_ok(long)

string(STRIP "${short_out}" short_line)
string(STRIP "${long_out}" long_line)
string(JSON short_mb GET "${short_line}" peak_rss_mb)
string(JSON long_mb GET "${long_line}" peak_rss_mb)
string(JSON frames GET "${long_line}" frames)
string(JSON slowest GET "${long_line}" frame_ms max)
if(NOT frames EQUAL 330)
  qb_fail("ran ${frames} frames, not 330" long)
endif()
string(REGEX REPLACE "\\..*" "" long_int "${long_mb}")
string(REGEX REPLACE "\\..*" "" short_int "${short_mb}")
math(EXPR grown "${long_int} - ${short_int}")
# 300 more frames used to add about 500 MB; allow a little for caches warming up.
if(grown GREATER 40)
  qb_fail("peak memory grew from ${short_mb} MB to ${long_mb} MB over 300 more frames" long)
endif()
# A stall used to last many seconds; a sanitized build on a busy machine stays far below this.
if(slowest GREATER 3000)
  qb_fail("one frame took ${slowest} ms" long)
endif()
message("peak ${short_mb} MB after 30 frames, ${long_mb} MB after 330; slowest frame ${slowest} ms")
