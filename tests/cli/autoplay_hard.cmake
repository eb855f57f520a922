# label: game
# The autoplay bot clears Canal Row Flat, Ashgrove Split-Level and Hollow End Farm on hard too
# (autoplay_difficulties has Linden Court House on hard). See tests/support/AutoplayCheck.cmake.
set(DIFFICULTY 2)
foreach(run "1;2" "5;2" "7;4")
  list(GET run 0 OPERATION)
  list(GET run 1 SEEDS)
  include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
endforeach()
