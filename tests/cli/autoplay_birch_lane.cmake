# label: game
# The autoplay bot clears birch_lane on normal difficulty on several round seeds; see
# tests/support/AutoplayCheck.cmake.
set(OPERATION 2)
set(SEEDS 1 2 3)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
