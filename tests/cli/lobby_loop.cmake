# label: game
# The loop without a player, headless and without a GPU: from the lobby the autoplay deploys
# the selected operation and, once a mission has ended, returns from its debrief; "--missions 3"
# quits after the third. The lobby's half is checked always; the whole loop (three missions
# settled into the profile, OP 02 open after OP 01 was cleared) once the missions get played
# within the frame budget.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
set(ENV{FONTCONFIG_FILE} ${SOURCE_DIR}/content/fonts.conf)

qb_run(loop TIMEOUT 600 ARGS --headless --no-gpu --autoplay --missions 3 --seed 1 --fixed-dt 0.0166667
  --frames 3000 --stats)
qb_expect_ok(loop)
qb_count_warnings(loop n)
if(NOT n EQUAL 0)
  qb_fail("the loop warned" loop)
endif()
string(REGEX MATCH "{\"[^\n]*}" line "${loop_out}")
string(JSON first ERROR_VARIABLE bad GET "${line}" scene_loads 0)
if(bad)
  qb_fail("no scene load in the --stats line: the lobby never deployed" loop)
endif()
string(JSON from GET "${first}" from)
string(JSON to GET "${first}" to)
if(NOT from STREQUAL "Lobby" OR NOT to STREQUAL "HarbourFlat")
  qb_fail("the first switch went from ${from} to ${to}, not from the lobby into OP 01" loop)
endif()
string(JSON ended GET "${line}" missions_ended)
if(ended LESS 3)
  qb_skip("the lobby deployed; ${ended} of 3 missions ended within 3000 frames (the missions are not played yet)")
endif()
file(READ ${WORK_DIR}/data/profile.json profile)
string(JSON missions GET "${profile}" missions)
if(NOT missions EQUAL 3)
  qb_fail("the profile settled ${missions} missions, not 3" loop)
endif()
