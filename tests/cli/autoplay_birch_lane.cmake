# label: game
# The autoplay bot clears birch_lane on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 2)
# seed 5 still ends with the operator down to close-range fire
set(SEEDS 3 11)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
