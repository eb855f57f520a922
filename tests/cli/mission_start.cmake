# label: game
# The first operation's mission scene starts headless with its title up, rolls its round and
# runs 600 frames without a warning.
file(READ ${SOURCE_DIR}/content/missions.json catalog)
string(JSON map GET "${catalog}" missions 0 id)
string(JSON scene GET "${catalog}" missions 0 scene)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/config ${WORK_DIR}/data)
set(ENV{QB_CONFIG_DIR} ${WORK_DIR}/config)
set(ENV{QB_DATA_DIR} ${WORK_DIR}/data)
execute_process(
  COMMAND ${QUELLBROOK} --headless --no-gpu --scene ${scene} --frames 600 --fixed-dt 0.0166667 -qbclean
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(log "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quellbrook exited with ${rc}:\n${log}")
endif()
if(log MATCHES "warning:|error:")
  message(FATAL_ERROR "the mission start logged a warning:\n${log}")
endif()
if(NOT log MATCHES "\\[Round\\] ${map} seed=[0-9]+ shuffled=False situation=Standard bonus=None")
  message(FATAL_ERROR "no round line for ${map} (a first visit plays the authored house):\n${log}")
endif()
if(log MATCHES "\\[Flow\\] mission")
  message(FATAL_ERROR "the mission ended without anyone deploying:\n${log}")
endif()
