# label: game
# The autoplay bot clears birch_lane on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 1)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
