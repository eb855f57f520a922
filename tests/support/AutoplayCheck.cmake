# The bot on one operation of content/missions.json (index OPERATION) for several round seeds
# (SEEDS) at one difficulty (DIFFICULTY: 0 easy, 1 normal, the default, 2 hard): each run must
# end Cleared within a bounded game time, and the `mission` object of --stats must agree with
# the trace. Every run starts from an empty profile, so that it plays the round its seed names
# (a house cleared before is played with its shuffled layouts and situations) and repeats alone.
# Included by tests/cli/autoplay_*.cmake.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
file(READ ${SOURCE_DIR}/content/missions.json catalog)
string(JSON scene GET "${catalog}" missions ${OPERATION} scene)

set(bound 300)   # s of game time
set(peeks 0)
if(NOT DEFINED DIFFICULTY)
  set(DIFFICULTY 1)
endif()

function(count_lines file pattern out)
  file(STRINGS ${file} hits REGEX "${pattern}")
  list(LENGTH hits n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

if(NOT DEFINED SEEDS)
  set(SEEDS 3 5 11)
endif()
foreach(seed ${SEEDS})
  set(trace ${WORK_DIR}/trace_${seed}.jsonl)
  file(REMOVE_RECURSE ${WORK_DIR}/config ${WORK_DIR}/data)
  file(WRITE ${WORK_DIR}/config/settings.json "{\"qb.difficulty\": ${DIFFICULTY}}\n")
  qb_run(r TIMEOUT 900 ARGS --headless --no-gpu --scene ${scene} --deploy --autoplay --missions 1 --seed 1
         --round-seed ${seed} --fixed-dt 0.025 --frames 16000 --stats --trace ${trace})
  qb_expect_ok(r)
  string(REGEX MATCH "\\{\"audio\"[^\n]*" stats "${r_out}")
  string(JSON result ERROR_VARIABLE no GET "${stats}" mission result)
  if(no)
    qb_fail("${scene} difficulty ${DIFFICULTY} seed ${seed}: no mission object in --stats" r)
  endif()
  string(JSON time GET "${stats}" mission time)
  if(NOT result STREQUAL "Cleared")
    qb_fail("${scene} difficulty ${DIFFICULTY} seed ${seed}: the bot's mission ended ${result} after ${time} s" r)
  endif()
  if(time GREATER ${bound})
    qb_fail("${scene} difficulty ${DIFFICULTY} seed ${seed}: cleared only after ${time} s" r)
  endif()

  # the mission object and the trace tell the same story
  string(JSON shots GET "${stats}" mission shots)
  string(JSON down GET "${stats}" mission hostiles down)
  string(JSON total GET "${stats}" mission hostiles total)
  string(JSON secured GET "${stats}" mission hostages secured)
  string(JSON hostages GET "${stats}" mission hostages total)
  string(JSON lost GET "${stats}" mission hostages lost)
  string(JSON rooms GET "${stats}" mission rooms cleared)
  string(JSON roomsTotal GET "${stats}" mission rooms total)
  count_lines(${trace} "\"ev\":\"shot\",\"by\":\"operator\"" traced_shots)
  count_lines(${trace} "\"ev\":\"hostile\".*\"to\":\"(Dead|Arrested)\"" traced_down)
  count_lines(${trace} "\"ev\":\"hostage\".*\"event\":\"secured\"" traced_secured)
  count_lines(${trace} "\"ev\":\"room\",\"why\":\"cleared\"" traced_rooms)
  count_lines(${trace} "\"ev\":\"debrief\",\"cleared\":true" traced_win)
  count_lines(${trace} "\"ev\":\"action\",\"kind\":\"peek\"" traced_peeks)
  math(EXPR peeks "${peeks} + ${traced_peeks}")
  math(EXPR resolved "${secured} + ${lost}")
  if(NOT down EQUAL total OR NOT rooms EQUAL roomsTotal OR NOT resolved EQUAL hostages)
    qb_fail("${scene} difficulty ${DIFFICULTY} seed ${seed}: Cleared with work left: ${stats}" r)
  endif()
  if(NOT traced_shots EQUAL shots OR NOT traced_down EQUAL down OR NOT traced_secured EQUAL secured
     OR NOT traced_rooms EQUAL rooms OR NOT traced_win EQUAL 1)
    qb_fail("${scene} difficulty ${DIFFICULTY} seed ${seed}: the trace (shots ${traced_shots}, down ${traced_down}, secured ${traced_secured}, rooms ${traced_rooms}, won ${traced_win}) disagrees with ${stats}" r)
  endif()
  message(STATUS "${scene} difficulty ${DIFFICULTY} seed ${seed}: Cleared in ${time} s, ${shots} shots, ${traced_peeks} peeks")
endforeach()

# a good player looks under doors before going through them
if(peeks EQUAL 0)
  qb_fail("${scene}: the bot never looked under a door" r)
endif()
