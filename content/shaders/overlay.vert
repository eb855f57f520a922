// Effects: particles, lines, sprites. Vertex colour × base colour × texture, alpha blended.
#include "common.glsl"
in vec3 qb_Position;
in vec4 qb_Color;
in vec2 qb_Uv0;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = qb_Color;
    vUv = qb_Uv0;
    gl_Position = qb_ViewProj * (qb_Model * vec4(qb_Position, 1.0));
}
