# label: game
# The autoplay bot clears meridian_offices on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 3)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
