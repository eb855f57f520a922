# label: game
# The autoplay bot clears hollow_end on normal difficulty on several round seeds; see
# tests/support/AutoplayCheck.cmake.
set(OPERATION 7)
set(SEEDS 1 3 5)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
