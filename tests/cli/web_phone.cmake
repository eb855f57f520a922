# label: web
# The phone build in headless Chromium (scripts/web-test): the first screen draws, deploy, the
# move stick walks, the fire button fires, pause pauses, settings survive a reload. Skipped when
# emscripten, node or Chromium is not installed, or the web libraries are not built yet
# (scripts/web-deps).
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
find_program(EMCC emcc)
find_program(NODE node)
if(NOT EMCC OR NOT NODE OR NOT EXISTS /usr/bin/chromium)
  message("[skip] emscripten, node or Chromium is not installed")
  return()
endif()
if(NOT EXISTS ${SOURCE_DIR}/build/web-deps/harfbuzz.done)
  message("[skip] the web libraries are not built: run scripts/web-deps")
  return()
endif()
execute_process(COMMAND ${SOURCE_DIR}/scripts/web-test ${WORK_DIR}/out
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 540)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the phone build failed its browser checks (${rc}):\n${out}\n${err}")
endif()
