// The standard world shader: vertex colours (alpha is emission), a texture, forward lights
// with shadows and cookies, room lights, vision and the wall cut-away.
#include "common.glsl"
in vec3 qb_Position;
in vec3 qb_Normal;
in vec4 qb_Color;
in vec2 qb_Uv0;
in vec2 qb_Uv3;
uniform vec4 _MainTex_ST;
#pragma qb default _MainTex_ST 1 1 0 0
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
    vUv = qb_Uv0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vCut = qb_Uv3;
    gl_Position = qb_ViewProj * world;
}
