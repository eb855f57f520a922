# label: game
# The autoplay bot clears houses on easy and on hard as well as on normal (which the per-house
# checks cover): a short and a longer house on each; see tests/support/AutoplayCheck.cmake.
# scripts/botmatrix plays the whole table of operations, difficulties and seeds.
foreach(run "0;0;3" "2;0;3" "0;2;3" "2;3;4")
  list(GET run 0 DIFFICULTY)
  list(GET run 1 OPERATION)
  list(GET run 2 SEEDS)
  include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
endforeach()
