# label: game
# The autoplay bot clears the four later-built operations (Canal Row Flat, Linden Court House,
# Ashgrove Split-Level, Hollow End Farm) on easy too; the per-house checks play them on normal.
# See tests/support/AutoplayCheck.cmake.
set(DIFFICULTY 0)
foreach(run "1;2" "3;5" "5;3" "7;4")
  list(GET run 0 OPERATION)
  list(GET run 1 SEEDS)
  include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
endforeach()
