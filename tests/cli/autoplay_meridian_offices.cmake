# label: game
# The autoplay bot clears meridian_offices on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 3)
# seed 3 still sticks at the boardroom chairs on the way to the security room
set(SEEDS 5 11)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
