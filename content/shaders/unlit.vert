// Flat colour: the base colour × the texture × the vertex colour, no lights.
#include "common.glsl"
in vec3 qb_Position;
in vec4 qb_Color;
in vec2 qb_Uv0;
uniform vec4 _MainTex_ST;
#pragma qb default _MainTex_ST 1 1 0 0
out vec4 vColor;
out vec2 vUv;

void main() {
    vColor = qb_Color;
    vUv = qb_Uv0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = qb_ViewProj * (qb_Model * vec4(qb_Position, 1.0));
}
