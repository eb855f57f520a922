// Window glass: the world shader's vertex stage.
#include "lit.vert"
