# label: game
# Writing the trace changes nothing: the bot plays the same round with --trace and without it,
# and the `mission` objects of --stats are the same, field for field. The round (its first
# 30 s) has the bot peek, shout, fight several hostiles at once and take hits.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)

set(common --headless --no-gpu --scene QuarryRoad --deploy --autoplay --missions 1 --seed 1 --round-seed 2
    --fixed-dt 0.025 --frames 1200 --stats)

function(mission_of prefix out)
  string(REGEX MATCH "\\{\"audio\"[^\n]*" stats "${${prefix}_out}")
  string(JSON m ERROR_VARIABLE no GET "${stats}" mission)
  if(no)
    qb_fail("no mission object in --stats" ${prefix})
  endif()
  set(${out} "${m}" PARENT_SCOPE)
endfunction()

# each run starts from the same empty profile and settings
function(fresh_run prefix)
  file(REMOVE_RECURSE ${WORK_DIR}/config ${WORK_DIR}/data)
  qb_run(r TIMEOUT 900 ARGS ${common} ${ARGN})
  qb_expect_ok(r)
  mission_of(r m)
  set(${prefix} "${m}" PARENT_SCOPE)
endfunction()

fresh_run(traced --trace ${WORK_DIR}/a.jsonl)
fresh_run(plain)

if(NOT traced STREQUAL plain)
  message(FATAL_ERROR "the trace changed the mission:\n  with --trace:    ${traced}\n  without --trace: ${plain}")
endif()
file(STRINGS ${WORK_DIR}/a.jsonl lines)
list(LENGTH lines n)
if(n LESS 50)
  message(FATAL_ERROR "the trace has only ${n} lines")
endif()
message(STATUS "the same mission with and without the trace: ${traced}")
