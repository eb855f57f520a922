// Window glass: a tinted, lit, see-through pane with a highlight, cut away with its wall and
// hidden where the operator cannot see like the rest of the house.
#pragma qb blend alpha
#pragma qb zwrite off
#pragma qb cull off
#pragma qb queue transparent
#pragma qb shadowcaster off
#include "common.glsl"
#include "lighting.glsl"
#include "world.glsl"
uniform vec4 _BaseColor;
uniform float _CutId;      // the pane's wall piece when ≥ 0, else the fourth uv set's x
#pragma qb default _BaseColor 0.62 0.76 0.84 0.3
#pragma qb default _CutId -1
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec2 vCut;
out vec4 qb_FragColor;

void main() {
    QB_WallCut(_CutId >= 0.0 ? _CutId : vCut.x, vWorld.y);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 view = qb_CameraPos.w > 0.5 ? normalize(qb_CameraPos.xyz - vWorld) : normalize(vec3(qb_View[0][2], qb_View[1][2], qb_View[2][2]));
    float sun;
    vec3 ambient = QB_RoomAmbient(vWorld, qb_Ambient.rgb, sun);
    vec3 specular;
    vec3 direct = QB_DirectLight(vWorld, n, view, 0.6, 96.0, specular, sun);
    vec3 albedo = _BaseColor.rgb * vColor.rgb;
    float fresnel = pow(1.0 - abs(dot(n, view)), 3.0);
    vec3 colour = QB_Vision(vWorld, albedo * (ambient + direct) + specular);
    qb_FragColor = vec4(colour, clamp(_BaseColor.a + fresnel * 0.4 + length(specular) * 0.3, 0.0, 0.9));
}
