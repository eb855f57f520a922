# label: game
# Every baked house loads as a scene by its name and runs without a warning; one of them is
# drawn for real as its floor plan (--overview: no mission) and written out as a picture.
set(scenes HarbourFlat BirchLane QuarryRoad MeridianOffices Lobby)
foreach(scene ${scenes})
  execute_process(COMMAND ${QUELLBROOK} --headless --no-gpu --scene ${scene} --frames 5 --stats
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scene}: exit code ${rc}:\n${out}\n${err}")
  endif()
  string(FIND "${out}${err}" "[House] ${scene}: no \"" shown)
  string(FIND "${out}${err}" "[Round] " started)   # a mission scene's bootstrap rolled its round
  string(FIND "${out}${err}" "[Lobby] ready" lobby)   # the lobby's bootstrap built the lobby
  string(FIND "${out}${err}" "\"warnings\":0" clean)
  if((shown EQUAL -1 AND started EQUAL -1 AND lobby EQUAL -1) OR clean EQUAL -1)
    message(FATAL_ERROR "${scene}: did not load cleanly:\n${out}\n${err}")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})
set(png ${WORK_DIR}/HarbourFlat.png)
file(REMOVE ${png})
# Under the sanitizers the GL driver is the trouble, not the house: a plain GL run of the game
# reports a small leak from the driver at exit, and collecting allocation stacks while the
# driver's shader compiler registers its unwind tables can deadlock inside the unwinder. The
# runs above check the house's own code with the full options.
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0:malloc_context_size=0")
endif()
execute_process(COMMAND ${QUELLBROOK} --headless --scene HarbourFlat --overview --frames 3 --stats --screenshot ${png}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${png})
  message(FATAL_ERROR "no picture of HarbourFlat (${rc}):\n${out}\n${err}")
endif()
string(FIND "${out}${err}" "[Round] " started)
string(FIND "${out}${err}" "unknown flag" unknown)
if(NOT started EQUAL -1 OR NOT unknown EQUAL -1)
  message(FATAL_ERROR "--overview should show the house without starting its mission:\n${out}\n${err}")
endif()
# the flat's geometry, doors and windows were drawn, not an empty frame
string(REGEX MATCH "\"triangles_last\":([0-9]+)" m "${out}${err}")
if(NOT m OR CMAKE_MATCH_1 LESS 5000)
  message(FATAL_ERROR "HarbourFlat drew too little (${m}):\n${out}\n${err}")
endif()
string(REGEX MATCH "\"draw_calls_last\":([0-9]+)" m "${out}${err}")
if(NOT m OR CMAKE_MATCH_1 LESS 10)
  message(FATAL_ERROR "HarbourFlat made too few draws (${m}):\n${out}\n${err}")
endif()
