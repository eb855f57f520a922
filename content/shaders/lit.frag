#include "common.glsl"
#include "lighting.glsl"
#include "world.glsl"
uniform vec4 _BaseColor;
uniform sampler2D _MainTex;
uniform float _Smoothness;
uniform float _Emission;   // scale on the vertex alpha
uniform float _WallCut;    // 1: a wall piece, cut away by its id
uniform float _CutId;      // the piece's id when ≥ 0, else the fourth uv set's x
#pragma qb default _BaseColor 1 1 1 1
#pragma qb default _MainTex white
#pragma qb default _Smoothness 0.2
#pragma qb default _Emission 1
#pragma qb default _CutId -1
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec2 vCut;
out vec4 qb_FragColor;

void main() {
    if (_WallCut > 0.5) QB_WallCut(_CutId >= 0.0 ? _CutId : vCut.x, vWorld.y);
    vec4 tex = texture(_MainTex, vUv);
    vec3 albedo = _BaseColor.rgb * tex.rgb * vColor.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 view = qb_CameraPos.w > 0.5 ? normalize(qb_CameraPos.xyz - vWorld) : normalize(vec3(qb_View[0][2], qb_View[1][2], qb_View[2][2]));
    float sun;
    vec3 ambient = QB_RoomAmbient(vWorld, qb_Ambient.rgb, sun);
    vec3 specular;
    float s = clamp(_Smoothness, 0.0, 1.0);
    vec3 direct = QB_DirectLight(vWorld, n, view, s * 0.5, mix(8.0, 256.0, s * s), specular, sun);
    vec3 colour = albedo * (ambient + direct) + specular + albedo * vColor.a * _Emission;
    colour = QB_Vision(vWorld, colour);
    qb_FragColor = vec4(colour, _BaseColor.a * tex.a);
}
