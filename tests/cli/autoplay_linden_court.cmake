# label: game
# The autoplay bot clears linden_court on normal difficulty on several round seeds; see
# tests/support/AutoplayCheck.cmake.
set(OPERATION 3)
set(SEEDS 1 2 3)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
