# label: game
# The sandbox's "characters" sample: every figure doing its act. Without a GPU it still
# poses, skins and counts what it would draw; drawn headless for real it writes its picture.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
set(ENV{FONTCONFIG_FILE} ${SOURCE_DIR}/content/fonts.conf)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{MESA_GLES_VERSION_OVERRIDE} 3.0)

function(run_sample prefix)
  execute_process(COMMAND ${SANDBOX} --headless --scene characters --frames 90 --fixed-dt 0.0166667 --size 640x360 --stats ${ARGN}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  set(${prefix}_rc "${rc}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

run_sample(counted --no-gpu)
qb_expect_ok(counted)
qb_count_warnings(counted n)
if(NOT n EQUAL 0)
  qb_fail("the sample warned" counted)
endif()
string(REGEX MATCH "{\"[a-z_]+\":[^\n]*\"frames\":[^\n]*" json "${counted_out}")
string(JSON tris ERROR_VARIABLE bad GET "${json}" triangles)
if(bad OR tris LESS 20000)
  qb_fail("fifteen figures with their guns should draw over 20000 triangles, got '${tris}'" counted)
endif()

set(png ${WORK_DIR}/characters.png)
run_sample(drawn --screenshot ${png})
qb_has_gpu(drawn gpu)
if(NOT gpu)
  qb_skip("no OpenGL ES 3.0 context on this machine")
endif()
qb_expect_ok(drawn)
qb_png_size(${png} w h)
if(NOT w EQUAL 640 OR NOT h EQUAL 360)
  qb_fail("the picture is ${w}x${h}, not 640x360" drawn)
endif()
