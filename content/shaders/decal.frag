#pragma qb blend alpha
#pragma qb zwrite off
#pragma qb cull off
#pragma qb queue 2600
#pragma qb shadowcaster off
#include "common.glsl"
#include "lighting.glsl"
#include "world.glsl"
uniform vec4 _BaseColor;
uniform sampler2D _MainTex;
#pragma qb default _BaseColor 1 1 1 1
#pragma qb default _MainTex white
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec2 vCut;
out vec4 qb_FragColor;

void main() {
    QB_WallCut(vCut.x, max(vWorld.y, vCut.y));
    vec4 tex = texture(_MainTex, vUv);
    vec4 base = _BaseColor * tex * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sun;
    vec3 ambient = QB_RoomAmbient(vWorld, qb_Ambient.rgb, sun);
    vec3 specular;
    vec3 direct = QB_DirectLight(vWorld, n, normalize(qb_CameraPos.xyz - vWorld), 0.0, 8.0, specular, sun);
    vec3 colour = QB_Vision(vWorld, base.rgb * (ambient + direct));
    qb_FragColor = vec4(colour, clamp(base.a, 0.0, 1.0));
}
