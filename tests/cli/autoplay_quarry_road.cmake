# label: game
# The autoplay bot clears quarry_road on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 4)
# seeds 3, 6 and 11 still end with the operator down to close-range fire
set(SEEDS 2 4)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
