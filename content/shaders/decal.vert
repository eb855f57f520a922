// Decals (bullet holes, blood): an atlas cell × vertex colour (alpha fades a decal in),
// lit like the world, hidden like the world, and cut with the wall they sit on: the fourth
// uv set carries (wall cut id, lowest height of the decal).
#include "common.glsl"
in vec3 qb_Position;
in vec3 qb_Normal;
in vec4 qb_Color;
in vec2 qb_Uv0;
in vec2 qb_Uv3;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec2 vCut;

void main() {
    vec4 world = qb_Model * vec4(qb_Position, 1.0);
    vWorld = world.xyz;
    vNormal = qb_NormalMatrix * qb_Normal;
    vColor = qb_Color;
    vUv = qb_Uv0;
    vCut = qb_Uv3;
    gl_Position = qb_ViewProj * world;
}
