// Depth only, for shadow maps.
#include "common.glsl"
in vec3 qb_Position;
void main() { gl_Position = qb_ViewProj * (qb_Model * vec4(qb_Position, 1.0)); }
