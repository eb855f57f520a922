# label: content
# Each broken fixture house fails housebake --check with exit code 1 and the message that
# names its fault; a wrong command line is exit code 2.
get_filename_component(bin ${QUELLBROOK} DIRECTORY)
set(housebake ${bin}/housebake)
set(dir ${SOURCE_DIR}/tests/fixtures/houses)
set(cases
  "broken_overlap|rooms[2] \"room\": rects: overlaps room \"hall\""
  "broken_unreached|rooms[3] \"closet\": no door reaches it from the player's spawn"
  "broken_spawn_blocked|enemies[0]: at: (4, 3.25) is on a blocked cell"
  "broken_route_blocked|enemies[1]: route: (2.5, 2) is on a blocked cell"
  "broken_door_off_wall|doors[1]: at: (3.5, 3) is not on a wall between \"hall\" and \"room\""
  "broken_window_inner|windows[1]: at: (2.5, 2.25) is not on an outer wall"
  "broken_sample_outside|rooms[1] \"hall\": samples: (1.25, 0.75) lies outside the room"
  "broken_unknown_field|doors[0]: hinges: unknown field"
  "broken_json|not valid JSON")
foreach(case ${cases})
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${case}" ${from} -1 expected)
  execute_process(COMMAND ${housebake} --check ${dir}/${name}.json RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${name}: exit code ${rc}, expected 1:\n${err}")
  endif()
  string(FIND "${err}" "${dir}/${name}.json: ${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: expected \"${expected}\", got:\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${housebake} --check ${dir}/small_house.json RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sound fixture fails (${rc}):\n${err}")
endif()
execute_process(COMMAND ${housebake} --frobnicate RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a wrong command line gave ${rc}, expected 2")
endif()
